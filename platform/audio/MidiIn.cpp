/*
 * Receives MIDI through RtMidi and passes each message to one callback with a word and a time.
 * Open sets up the port, but Receive drops what arrives until Start sets the started flag. That
 * flag is shared between the owning thread and the library's input thread under the deliver mutex,
 * which is also held during the callback. The callback must therefore not call Start, Stop, Reset
 * or Close on a Data or LongData message, since it would wait for its own lock.
 */
#include "platform/audio/MidiIn.h"

#include "platform/audio/BrokenPipes.h"

#include <RtMidi.h>

#include <chrono>
#include <mutex>

namespace {

void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

// The ALSA sequencer where it can be opened, else JACK; null when neither can.
std::unique_ptr<RtMidiIn> MakeInput() {
    for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        try {
            auto in = std::make_unique<RtMidiIn>(api, "Zumar");
            // With an error callback set, RtMidi reports later errors to it instead of throwing,
            // which is why Open has to ask isPortOpen.
            in->setErrorCallback(&IgnoreError, nullptr);
            return in;
        } catch (const RtMidiError&) {
        }
    }
    return nullptr;
}

} // namespace

struct MidiIn::Impl {
    MidiIn* owner = nullptr;
    Callback callback = nullptr;
    void* instance = nullptr;
    std::unique_ptr<RtMidiIn> input;
    // Held while a message is delivered, so that Stop and Close wait for a delivery to end.
    std::mutex deliver;
    bool started = false;
    std::chrono::steady_clock::time_point startTime;

    static void Receive(double, std::vector<unsigned char>* message, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (message->empty())
            return;
        std::lock_guard lock(impl->deliver);
        if (!impl->started)
            return;
        const std::vector<unsigned char>& m = *message;
        if (m[0] == 0xF0 || m.size() > 3) {
            impl->callback(impl->owner, MidiInMessage::LongData, impl->instance, 0, 0);
            return;
        }
        // Note on 0x90 with data 0x3C and 0x64 becomes 0x643C90; bytes a shorter message lacks
        // stay 0.
        std::uint32_t word = m[0];
        if (m.size() > 1)
            word |= std::uint32_t(m[1]) << 8;
        if (m.size() > 2)
            word |= std::uint32_t(m[2]) << 16;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - impl->startTime)
                      .count();
        impl->callback(impl->owner, MidiInMessage::Data, impl->instance, word, std::uintptr_t(ms));
    }
};

MidiIn::MidiIn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->owner = this;
}

MidiIn::~MidiIn() {
    Close();
}

std::vector<std::string> MidiIn::DeviceNames() {
    std::vector<std::string> names;
    if (auto in = MakeInput()) {
        unsigned count = in->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(in->getPortName(i));
    }
    return names;
}

int MidiIn::Open(std::unique_ptr<MidiIn>& device, int index, Callback callback, void* instance) {
    // Closes a device still held here, so its Close callback comes before the new device's Open.
    device.reset();
    IgnoreBrokenPipes();
    auto impl = std::make_unique<Impl>();
    impl->callback = callback;
    impl->instance = instance;
    impl->input = MakeInput();
    if (!impl->input)
        return DeviceNoDriver;
    if (index < 0 || unsigned(index) >= impl->input->getPortCount())
        return DeviceBadId;
    // Timing clock and active sensing are delivered; system exclusive is not.
    impl->input->ignoreTypes(true, false, false);
    // The pointer stays valid when the device takes over impl, since only the unique_ptr moves.
    // Messages arriving before owner is set are dropped, because started is still false.
    impl->input->setCallback(&Impl::Receive, impl.get());
    impl->input->openPort(unsigned(index), "Zumar MIDI In");
    if (!impl->input->isPortOpen())
        return DeviceError;
    device.reset(new MidiIn(std::move(impl)));
    if (callback)
        callback(device.get(), MidiInMessage::Open, instance, 0, 0);
    return DeviceOk;
}

int MidiIn::Start() {
    if (!impl_->input)
        return DeviceInvalidHandle;
    std::lock_guard lock(impl_->deliver);
    // A second Start keeps the running time base; only a Start after Stop sets it to zero again.
    if (!impl_->started) {
        impl_->started = true;
        impl_->startTime = std::chrono::steady_clock::now();
    }
    return DeviceOk;
}

int MidiIn::Stop() {
    if (!impl_->input)
        return DeviceInvalidHandle;
    std::lock_guard lock(impl_->deliver);
    impl_->started = false;
    return DeviceOk;
}

int MidiIn::Reset() {
    return Stop();
}

int MidiIn::Close() {
    if (!impl_->input)
        return DeviceInvalidHandle;
    // Stop waits for a delivery to end and releases the lock before the input is destroyed. An
    // input thread waiting for the lock can then get it, find started false and leave. A second
    // Close finds no input and sends no callback.
    Stop();
    impl_->input.reset();
    if (impl_->callback)
        impl_->callback(this, MidiInMessage::Close, impl_->instance, 0, 0);
    return DeviceOk;
}
