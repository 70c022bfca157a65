/*
 * Hosts a VST player and plays its sound block by block on a thread of its own. The constructor
 * loads and checks the library, LoadSfz hands it an instrument, and Start opens the devices before
 * letting the thread run. Execute then renders each buffer the output has finished with, while the
 * MIDI callback passes incoming messages to SendMidi. An exception from the player sets a flag
 * that keeps Call and Process from entering it again. Stop, or else the destructor, ends the
 * thread first and closes the player only once the body no longer runs.
 */
#include "audition/AudioThread.h"

#include "audition/PcmBlock.h"

#include <dlfcn.h>
#include <fenv.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

std::atomic<AudioThread*> CurrentAudioThread{nullptr};

namespace {

constexpr VstInt32 PlayerId = VstFourCC("rsfz");
constexpr VstInt32 PlayerIdentifyAnswer = VstFourCC("NvEf");

// A name without a slash would make dlopen search the system's library folders; requiring an
// absolute path rules that out.
bool IsAbsoluteRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

void CopyText(void* target, const char* text) {
    if (target)
        std::memcpy(target, text, std::strlen(text) + 1);
}

void BufferDone(void* thread) {
    static_cast<AudioThread*>(thread)->BufferEvent.Set();
}

constexpr std::uint32_t ActiveSensing = 0xFE;
// Added to a MIDI device error so that Start's result tells the two devices apart: error 5 comes
// back as 10005.
constexpr int MidiStartError = 10000;

} // namespace

// The player passes no pointer to the host object, so the current thread is looked up. While none
// is set, only the version query gets a real answer, 2000; the rest get 0.
VstIntPtr AudioMasterCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt) noexcept {
    if (AudioThread* thread = CurrentAudioThread.load())
        return thread->HostCallback(effect, opcode, index, value, ptr, opt);
    return opcode == audioMasterVersion ? 2000 : 0;
}

AudioThread::AudioThread(bool createSuspended, const std::string& libraryPath) {
    LoadLibrary(libraryPath);
    if (Effect) {
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(SampleRate));
        Dispatch(effSetBlockSize, 0, BlockFrames);
        if (PlayerFailed())
            Effect = nullptr; // rejected as a library that does not load
    }
    Outputs[0] = LeftBuffer;
    Outputs[1] = RightBuffer;
    soundOff_.type = kVstMidiType;
    soundOff_.byteSize = EntryByteSize;
    // Controller 120 on channel 1 is MIDI's All Sound Off; FadeOut hands this list to the player
    // when playing ends.
    soundOff_.midiData[0] = static_cast<char>(0xB0);
    soundOff_.midiData[1] = 120;
    soundOffList_->numEvents = 1;
    soundOffList_->events[0] = reinterpret_cast<VstEvent*>(&soundOff_);
    if (!createSuspended)
        Resume();
}

void AudioThread::LoadLibrary(const std::string& path) {
    if (!IsAbsoluteRegularFile(path))
        return;
    Library.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!Library)
        return;
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(Library.get(), "main"));
    if (!entry)
        return;
    try {
        Effect = entry(AudioMasterCallback);
    } catch (...) {
        playerFailed_ = true;
        return;
    }
    if (!Effect)
        return;
    if (Effect->uniqueID != PlayerId || Dispatch(effIdentify) != PlayerIdentifyAnswer)
        Effect = nullptr;
}

// A thread that does not end within a second is left behind with its player open and its library
// loaded, since unmapping code it may still be running would crash the program.
AudioThread::~AudioThread() {
    if (!Finished()) {
        Terminate();
        if (!WaitFor(std::chrono::seconds(1))) {
            Abandon();
            abandoned_ = true;
        }
    }
    if (abandoned_) {
        Library.release(); // the body may still call the player: keep it loaded
        return;
    }
    if (Effect) {
        Dispatch(effClose);
        Effect = nullptr;
    }
    Library.reset();
}

void AudioThread::LibraryCloser::operator()(void* library) const {
    dlclose(library);
}

// An exception leaving a noexcept function would end the program, so it is caught here. The first
// throw sets the flag, and later calls return 0 without reaching the player.
VstIntPtr AudioThread::Call(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt) noexcept {
    if (!effect || PlayerFailed())
        return 0;
    try {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    } catch (...) {
        playerFailed_ = true;
        return 0;
    }
}

void AudioThread::Process() noexcept {
    if (!Effect->process || PlayerFailed())
        return;
    try {
        Effect->process(Effect, Inputs, Outputs, BlockFrames);
    } catch (...) {
        playerFailed_ = true;
        // What it wrote before it threw is not played.
        std::fill(std::begin(LeftBuffer), std::end(LeftBuffer), 0.0f);
        std::fill(std::begin(RightBuffer), std::end(RightBuffer), 0.0f);
    }
}

void AudioThread::Idle() {
    if (!Effect)
        return;
    Dispatch(effIdle);
    Dispatch(effEditIdle);
}

// Changes the instrument through the player's saved state: the path goes into a copy of its chunk
// as zero-ended text at ChunkPathOffset, and the copy is given back. A 20-character path needs at
// least ChunkPathOffset + 21 bytes. The result is 0 even when there is no player to load into.
int AudioThread::LoadSfz(const std::string& path) {
    if (!Effect || PlayerFailed())
        return 0;
    void* chunk = nullptr;
    VstIntPtr size = Dispatch(effGetChunk, 1, 0, &chunk);
    if (!chunk || size < 0)
        size = 0;
    // A chunk too short for the path is copied into a zero-filled one that holds it.
    std::vector<char> copy(
        std::max<std::size_t>(static_cast<std::size_t>(size), ChunkPathOffset + path.size() + 1),
        0);
    if (size > 0)
        std::memcpy(copy.data(), chunk, static_cast<std::size_t>(size));
    std::copy(path.begin(), path.end(), copy.begin() + ChunkPathOffset);
    copy[ChunkPathOffset + path.size()] = 0;
    Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(copy.size()), copy.data());
    Dispatch(effSetProgram, 0, 0);
    Dispatch(effMainsChanged, 0, 1);
    return 0;
}

int AudioThread::ShowEditor(bool show, void* window) {
    if (!Effect)
        return 0;
    if (show) {
        Dispatch(effEditOpen, 0, 0, window);
        Dispatch(effEditTop, 0, 0, window);
        Dispatch(effEditIdle, 0, 0, window);
    } else {
        Dispatch(effEditClose);
    }
    Dispatch(effEditIdle);
    return 0;
}

// Waits up to 5 seconds, 50 steps of 100 ms, for the body to end. If it does not, Effect stays set
// and the rest is left to the destructor; otherwise the player is closed here and Effect is
// cleared, so the destructor does not close it twice.
int AudioThread::Stop() {
    if (!Effect)
        return 0;
    Stopping = 1;
    Dispatch(effEditIdle);
    Dispatch(effEditClose);
    // Closed before the wait, so that no MIDI callback comes during it.
    if (MidiInHandle) {
        MidiInHandle->Stop();
        MidiInHandle->Reset();
        MidiInHandle->Close();
        MidiInHandle.reset();
    }
    Terminate();
    for (int i = 0; i < 50 && StillRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (StillRunning())
        return 0; // the body may still call the player: it stays open and loaded
    WaitFor(std::chrono::milliseconds(0));
    Dispatch(effClose);
    Effect = nullptr;
    return 0;
}

int AudioThread::Start(int audioIndex, int midiIndex) {
    std::memset(Pcm, 0, sizeof Pcm);
    for (WaveHeader& header : Headers) {
        header.Clear();
        // Marked done although never played, so that Execute's first pass fills every buffer.
        header.Flags.store(WaveHeaderDone);
    }
    BufferEvent.Reset();
    WaveFormat format;
    format.Channels = 2;
    format.SamplesPerSec = SampleRate;
    format.BitsPerSample = 16;
    format.BlockAlign = 4;
    format.AvgBytesPerSec = SampleRate * 4;
    if (int result = WaveOut::Open(WaveOutHandle, audioIndex, format, &BufferDone, this))
        return result;
    int result = 0;
    if (midiIndex >= 0) {
        MidiIn::Open(MidiInHandle, midiIndex, &MidiInCallback, this);
        result = MidiInHandle ? MidiInHandle->Start() : DeviceInvalidHandle;
        // A MIDI failure drops only the input: the thread is still resumed and sound still plays,
        // though the result is not 0.
        if (result) {
            MidiInHandle.reset();
            result += MidiStartError;
        }
    }
    Resume();
    return result;
}

// Returns whether last reached the player. It goes only once the event queue is empty, so that
// notes still waiting do not start after it; FadeOut offers it again with the next block when this
// gives false.
bool AudioThread::RenderBlock(int buffer, float gain, VstEvents* last) {
    std::fill(std::begin(LeftBuffer), std::end(LeftBuffer), 0.0f);
    std::fill(std::begin(RightBuffer), std::end(RightBuffer), 0.0f);
    bool lastHandedOver = false;
    if ((HasEvents() || last) &&
        Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")) != 0) {
        if (HasEvents()) {
            int end = CollectEvents();
            if (Events->numEvents > 0)
                Dispatch(effProcessEvents, 0, 0, Events.get());
            Consumed(end);
        }
        if (last && !HasEvents()) {
            Dispatch(effProcessEvents, 0, 0, last);
            lastHandedOver = true;
        }
    }
    WaveHeader& header = Headers[buffer];
    WaveOutHandle->Unprepare(header);
    // The player's arithmetic may divide by zero or give NaN; with traps enabled on this thread
    // that would raise SIGFPE and end the program.
    fedisableexcept(FE_ALL_EXCEPT);
    Process();
    if (ConvertBlock(LeftBuffer, RightBuffer, BlockFrames, gain, Pcm[buffer]))
        Overloaded = 1;
    header.Clear();
    header.Data = reinterpret_cast<char*>(Pcm[buffer]);
    header.BufferLength = sizeof Pcm[buffer];
    if (WaveOutHandle->Prepare(header) == DeviceOk)
        WaveOutHandle->Write(header);
    return lastHandedOver;
}

void AudioThread::Execute() {
    Running = 1;
    while (!Terminated()) {
        float gain = static_cast<float>(Gain.load() * 32767.0);
        bool refilled = false;
        for (int buffer = 0; buffer < BufferCount; ++buffer) {
            if (Headers[buffer].Flags.load() & WaveHeaderDone) {
                RenderBlock(buffer, gain);
                refilled = true;
            }
        }
        // BufferDone ends this wait early; the 10 ms limit makes the loop look at Terminated again
        // even when no buffer comes back.
        if (!refilled)
            BufferEvent.Wait(10);
    }
    Stopping = 1;
    // One second for the fade and for the queued audio to play out.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
    if (WaveOutHandle) {
        if (!PlayerFailed())
            FadeOut(deadline);
        while (WaitForBuffer(deadline)) {
        }
    }
    WaveOutHandle.reset();
    Running = 0;
}

// Renders at most BufferCount more blocks, so a sound that does not fall silent cannot hold up the
// end.
void AudioThread::FadeOut(Clock::time_point deadline) {
    // A block that ends in this many frames of silence has faded out.
    constexpr int QuietFrames = 64;
    bool told = false;
    for (int blocks = 0; blocks < BufferCount;) {
        auto free = std::find_if(std::begin(Headers), std::end(Headers), [](const WaveHeader& h) {
            return (h.Flags.load() & WaveHeaderDone) != 0;
        });
        if (free == std::end(Headers)) {
            if (!WaitForBuffer(deadline))
                return;
            continue;
        }
        const auto buffer = static_cast<int>(free - std::begin(Headers));
        const float gain = static_cast<float>(Gain.load() * 32767.0);
        // RenderBlock stands left of the || so that it runs even when told is already true.
        told = RenderBlock(buffer, gain, told ? nullptr : soundOffList_.get()) || told;
        ++blocks;
        const std::int16_t* end = std::end(Pcm[buffer]);
        // Samples are interleaved stereo, so 64 frames are the last 128 values. Silence counts
        // only after the message has gone out, as before that it may be a mere pause.
        if (told && std::all_of(end - 2 * QuietFrames, end, [](std::int16_t s) { return s == 0; }))
            return;
    }
}

bool AudioThread::WaitForBuffer(Clock::time_point deadline) {
    // A buffer never queued is not waited for.
    const bool queued =
        std::any_of(std::begin(Headers), std::end(Headers),
                    [](const WaveHeader& h) { return (h.Flags.load() & WaveHeaderInQueue) != 0; });
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // True means only that it is worth looking again, as the wait may have timed out. With 0.4 ms
    // left the count truncates to 0 and the answer is false.
    if (!queued || left.count() <= 0)
        return false;
    BufferEvent.Wait(static_cast<int>(std::min<long>(left.count(), 1000)));
    return true;
}

void MidiInCallback(MidiIn*, MidiInMessage kind, void*, std::uintptr_t param1, std::uintptr_t) {
    if (kind != MidiInMessage::Data || param1 == ActiveSensing)
        return;
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->SendMidi(static_cast<std::uint32_t>(param1));
}

VstIntPtr AudioThread::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr,
                                    void* ptr, float) noexcept {
    switch (opcode) {
    case audioMasterVersion:
        return 2000;
    case audioMasterCurrentId:
        return 1;
    case audioMasterIdle:
        Call(effect, effIdle);
        Call(effect, effEditIdle);
        return 0;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetTime:
        // A member and not a local, because the player reads the struct through the returned
        // pointer after this function has ended.
        TimeInfo = {};
        TimeInfo.sampleRate = SampleRate;
        TimeInfo.tempo = 120.0;
        TimeInfo.timeSigNumerator = 4;
        TimeInfo.timeSigDenominator = 4;
        TimeInfo.smpteFrameRate = kVstSmpte25fps;
        TimeInfo.flags = kVstTempoValid | kVstTimeSigValid;
        return reinterpret_cast<VstIntPtr>(&TimeInfo);
    case audioMasterTempoAt:
        // 120 beats per minute in units of 1/10000, matching the tempo given above.
        return 1200000;
    case audioMasterNeedIdle:
        Call(effect, effIdle);
        return 0;
    case audioMasterGetSampleRate:
        return SampleRate;
    case audioMasterGetBlockSize:
        return BlockFrames;
    case audioMasterGetVendorString:
        CopyText(ptr, "Tessaline");
        return 1;
    case audioMasterGetProductString:
        CopyText(ptr, "Zumar");
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterGetLanguage:
        return kVstLangEnglish;
    default:
        return 0;
    }
}
