/*
 * Plays caller-owned 16-bit PCM buffers in order through an RtAudio stream. Write puts a prepared
 * header in a fixed ring, and the audio callback copies its bytes out, marks it done and calls the
 * done callback. Two atomic counters, head and tail, connect the two threads without a lock, so
 * only one thread at a time may call Write. A header and its data must stay in place from Write
 * until the done bit is set.
 */
#include "platform/audio/WaveOut.h"

#include "platform/audio/BrokenPipes.h"

#include <RtAudio.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The derived fields must agree because Fill takes BlockAlign as the size of a frame while the
// stream is opened by channel count. Stereo at 44100 needs BlockAlign 4 and AvgBytesPerSec 176400.
bool IsPcm16(const WaveFormat& f) {
    return f.FormatTag == WaveFormat::Pcm && f.BitsPerSample == 16 && f.Channels >= 1 &&
           f.SamplesPerSec > 0 && f.BlockAlign == f.Channels * 2 &&
           f.AvgBytesPerSec == f.SamplesPerSec * f.BlockAlign;
}

std::unique_ptr<RtAudio> MakeAudio() {
    auto audio = std::make_unique<RtAudio>();
    audio->showWarnings(false);
    return audio;
}

// Device ids of the devices that can play, in the library's order.
std::vector<unsigned> OutputIds(RtAudio& audio) {
    std::vector<unsigned> ids;
    unsigned count = audio.getDeviceCount();
    for (unsigned id = 0; id < count; ++id) {
        RtAudio::DeviceInfo info = audio.getDeviceInfo(id);
        if (info.probed && info.outputChannels > 0)
            ids.push_back(id);
    }
    return ids;
}

} // namespace

struct WaveOut::Impl {
    std::unique_ptr<RtAudio> audio;
    unsigned blockAlign = 0;
    DoneCallback done = nullptr;
    void* instance = nullptr;

    // Single producer (Write) and single consumer (the callback).
    std::array<WaveHeader*, QueueCapacity> queue{};
    // Both counters only go up, and the slot is the counter modulo QueueCapacity. Equal counters
    // mean empty, and a difference of QueueCapacity means full.
    std::atomic<std::size_t> head{0};
    std::atomic<std::size_t> tail{0};
    std::size_t position = 0; // bytes of the head buffer already played; callback only

    ~Impl() {
        if (audio && audio->isStreamOpen()) {
            // closeStream stops a running stream itself; RtAudio's JACK stopStream waits on a
            // condition without holding its mutex.
            try {
                audio->closeStream();
            } catch (const RtAudioError&) {
            }
        }
        // No callback runs any more: what is still queued is given back unplayed.
        for (std::size_t i = head.load(); i != tail.load(); ++i)
            Finish(*queue[i % QueueCapacity]);
    }

    // Relies on Write having set the queue bit and cleared the done bit; a second call for the
    // same header would turn both back.
    static void Finish(WaveHeader& header) {
        // In the queue and not done: one step turns both bits over.
        header.Flags.fetch_xor(WaveHeaderInQueue | WaveHeaderDone, std::memory_order_acq_rel);
    }

    // Fills one request from as many buffers as it takes. If 2048 bytes are wanted and 1000 are
    // left in the head buffer, it finishes that one and takes 1048 from the next.
    void Fill(char* out, std::size_t bytes) {
        std::size_t h = head.load(std::memory_order_relaxed);
        while (bytes > 0 && h != tail.load(std::memory_order_acquire)) {
            WaveHeader& header = *queue[h % QueueCapacity];
            // Only whole frames are played: of 1003 bytes with frames of 4, the last 3 are left
            // out.
            std::size_t length = header.BufferLength - header.BufferLength % blockAlign;
            std::size_t n = std::min(bytes, length - position);
            std::memcpy(out, header.Data + position, n);
            out += n;
            bytes -= n;
            position += n;
            if (position >= length) {
                position = 0;
                // The slot is freed before the header is marked done, so an owner that sees the
                // mark can write again at once. After Finish the header belongs to its owner and
                // must not be read here.
                head.store(++h, std::memory_order_release);
                Finish(header);
                if (done)
                    done(instance);
            }
        }
        // Zero is silence in signed 16-bit samples, so an empty queue plays silence and the stream
        // keeps running.
        std::memset(out, 0, bytes);
    }

    static int Play(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->Fill(static_cast<char*>(output), std::size_t(frames) * impl->blockAlign);
        return 0;
    }
};

WaveOut::WaveOut(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying impl_ needs the complete Impl.
WaveOut::~WaveOut() = default;

std::vector<std::string> WaveOut::DeviceNames() {
    std::vector<std::string> names;
    try {
        auto audio = MakeAudio();
        for (unsigned id : OutputIds(*audio))
            names.push_back(audio->getDeviceInfo(id).name);
    } catch (const RtAudioError&) {
    }
    return names;
}

int WaveOut::Open(std::unique_ptr<WaveOut>& device, int index, const WaveFormat& format,
                  DoneCallback done, void* instance) {
    device.reset();
    if (!IsPcm16(format))
        return DeviceBadFormat;
    IgnoreBrokenPipes();
    auto impl = std::make_unique<Impl>();
    impl->blockAlign = format.BlockAlign;
    impl->done = done;
    impl->instance = instance;
    try {
        impl->audio = MakeAudio();
        std::vector<unsigned> ids = OutputIds(*impl->audio);
        if (index < 0 || std::size_t(index) >= ids.size())
            return DeviceBadId;
        RtAudio::DeviceInfo info = impl->audio->getDeviceInfo(ids[index]);
        // The device has to offer the channel count and the exact sample rate; nothing is
        // converted here.
        if (info.outputChannels < format.Channels ||
            std::find(info.sampleRates.begin(), info.sampleRates.end(), format.SamplesPerSec) ==
                info.sampleRates.end())
            return DeviceBadFormat;
        RtAudio::StreamParameters params;
        params.deviceId = ids[index];
        params.nChannels = format.Channels;
        RtAudio::StreamOptions options;
        options.streamName = "Zumar";
        // A request that RtAudio may change; Fill works from the frame count of each call, so the
        // size it settles on does not matter.
        unsigned frames = 512;
        impl->audio->openStream(&params, nullptr, RTAUDIO_SINT16, format.SamplesPerSec, &frames,
                                &Impl::Play, impl.get(), &options);
        // The stream runs from here on and plays silence until the first Write.
        impl->audio->startStream();
    } catch (const RtAudioError&) {
        return DeviceError;
    }
    device.reset(new WaveOut(std::move(impl)));
    return DeviceOk;
}

int WaveOut::Prepare(WaveHeader& header) {
    if (!header.Data || header.BufferLength == 0)
        return DeviceInvalidParam;
    header.Flags.fetch_or(WaveHeaderPrepared, std::memory_order_acq_rel);
    return DeviceOk;
}

int WaveOut::Unprepare(WaveHeader& header) {
    // Outside the queue the audio thread does not touch the flags, so a separate load and store
    // are enough.
    std::uint32_t flags = header.Flags.load(std::memory_order_acquire);
    if (flags & WaveHeaderInQueue)
        return DeviceStillPlaying;
    header.Flags.store(flags & ~WaveHeaderPrepared, std::memory_order_release);
    return DeviceOk;
}

int WaveOut::Write(WaveHeader& header) {
    std::uint32_t flags = header.Flags.load(std::memory_order_acquire);
    if (!(flags & WaveHeaderPrepared))
        return DeviceUnprepared;
    if (flags & WaveHeaderInQueue)
        return DeviceStillPlaying;
    // A buffer shorter than one frame would have a playable length of 0.
    if (header.BufferLength < impl_->blockAlign)
        return DeviceInvalidParam;
    // Relaxed is enough for tail, which only Write changes. The acquire on head pairs with the
    // release in Fill, so a slot counted as free has really been given up.
    std::size_t t = impl_->tail.load(std::memory_order_relaxed);
    if (t - impl_->head.load(std::memory_order_acquire) == QueueCapacity)
        return DeviceError;
    // The flags and the slot must be set before tail is published, because the callback may play
    // and finish the header as soon as it sees the new tail.
    header.Flags.store((flags & ~WaveHeaderDone) | WaveHeaderInQueue, std::memory_order_release);
    impl_->queue[t % QueueCapacity] = &header;
    impl_->tail.store(t + 1, std::memory_order_release);
    return DeviceOk;
}
