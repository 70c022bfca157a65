#include "audition/MidiQueue.h"

namespace {

// Channel messages lose their channel; system messages pass as they are.
char StatusOf(std::uint32_t message) {
    std::uint32_t status = message & 0xFF;
    if (status >= 0x80 && status <= 0xEF)
        status &= 0xF0;
    return static_cast<char>(status);
}

} // namespace

bool MidiQueue::SendMidi(std::uint32_t message) {
    {
        std::lock_guard lock(RingLock);
        std::int32_t w = WriteIndex.load(std::memory_order_relaxed);
        std::int32_t next = w < RingSize - 1 ? w + 1 : 0;
        if (next == ReadIndex.load(std::memory_order_acquire))
            return false;
        VstMidiEvent& e = Ring[w];
        e.type = kVstMidiType;
        e.byteSize = EntryByteSize;
        e.deltaFrames = 0;
        e.flags = 0;
        e.noteLength = 0;
        e.noteOffset = 0;
        e.midiData[0] = StatusOf(message);
        e.midiData[1] = static_cast<char>((message >> 8) & 0xFF);
        e.midiData[2] = static_cast<char>((message >> 16) & 0xFF);
        e.detune = 0;
        e.noteOffVelocity = 0;
        WriteIndex.store(next, std::memory_order_release);
    }
    std::uint32_t kind = message & 0xF0;
    if (kind == 0x90 || kind == 0x80) {
        int key = (message >> 8) & 0x7F;
        int velocity = (message >> 16) & 0x7F;
        if (kind == 0x90 && velocity > 0) {
            NoteStruck.store(1, std::memory_order_relaxed);
            KeyVelocity[key].store(velocity, std::memory_order_relaxed);
        } else {
            KeyVelocity[key].store(0, std::memory_order_relaxed);
        }
        KeysChanged.store(1, std::memory_order_relaxed);
    }
    return true;
}

int MidiQueue::CollectEvents() {
    std::int32_t read = ReadIndex.load(std::memory_order_relaxed);
    std::int32_t write = WriteIndex.load(std::memory_order_acquire);
    std::int32_t end = write < read ? RingSize : write;
    VstEvents& list = *Events;
    list.numEvents = end - read;
    list.reserved = 0;
    for (std::int32_t i = read; i < end; ++i)
        list.events[i - read] = reinterpret_cast<VstEvent*>(&Ring[i]);
    return end;
}
