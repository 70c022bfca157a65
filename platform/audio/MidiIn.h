#pragma once

// A MIDI input device over RtMidi: the ALSA sequencer, or JACK where the sequencer cannot be
// opened. Short messages arrive as 32-bit words: status in bits 0-7, first data byte in bits
// 8-15, second data byte in bits 16-23.
//
// Threads: one owning thread opens, starts, stops, resets and closes the device. The callback
// runs on the library's input thread, only between Start and Stop, and never after Close (or
// the destructor) has returned.

#include "platform/audio/DeviceResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class MidiInMessage { Open, Close, Data, LongData };

class MidiIn {
public:
    // Data: param1 is the message word, param2 the milliseconds since Start. LongData (a system
    // exclusive message): both 0. Open and Close come on the owning thread.
    using Callback = void (*)(MidiIn* device, MidiInMessage kind, void* instance,
                              std::uintptr_t param1, std::uintptr_t param2);

    // Names of the input ports, in the library's order; an index into this list opens one.
    static std::vector<std::string> DeviceNames();

    // Opens input port `index`; DeviceOk and `device` set, or DeviceBadId, DeviceNoDriver,
    // DeviceError.
    static int Open(std::unique_ptr<MidiIn>& device, int index, Callback callback, void* instance);

    ~MidiIn();
    MidiIn(const MidiIn&) = delete;
    MidiIn& operator=(const MidiIn&) = delete;

    int Start();
    int Stop();
    int Reset();
    int Close();

    struct Impl;

private:
    explicit MidiIn(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
