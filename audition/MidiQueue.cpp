#include "audition/MidiQueue.h"

namespace {

// Channel messages lose their channel; system messages pass as they are.
std::uint32_t StatusOf(std::uint32_t message) {
    std::uint32_t status = message & 0xFF;
    if (status >= 0x80 && status <= 0xEF)
        status &= 0xF0;
    return status;
}

bool IsNoteOff(std::uint32_t status, int velocity) {
    return status == 0x80 || (status == 0x90 && velocity == 0);
}

void Fill(VstMidiEvent& e, std::uint32_t message) {
    e.type = kVstMidiType;
    e.byteSize = MidiQueue::EntryByteSize;
    e.deltaFrames = 0;
    e.flags = 0;
    e.noteLength = 0;
    e.noteOffset = 0;
    e.midiData[0] = static_cast<char>(StatusOf(message));
    e.midiData[1] = static_cast<char>((message >> 8) & 0xFF);
    e.midiData[2] = static_cast<char>((message >> 16) & 0xFF);
    e.detune = 0;
    e.noteOffVelocity = 0;
}

} // namespace

bool MidiQueue::Put(std::uint32_t message) {
    std::int32_t w = WriteIndex.load(std::memory_order_relaxed);
    std::int32_t next = w < RingSize - 1 ? w + 1 : 0;
    if (next == ReadIndex.load(std::memory_order_acquire))
        return false;
    Fill(Ring[w], message);
    WriteIndex.store(next, std::memory_order_release);
    return true;
}

void MidiQueue::FlushDeferred() {
    for (int key = 0; key < KeyCount && deferredCount_.load(std::memory_order_acquire) > 0; ++key) {
        std::uint32_t off = DeferredOff[key].load(std::memory_order_acquire);
        if (off == 0)
            continue;
        std::int32_t w = WriteIndex.load(std::memory_order_relaxed);
        if ((w < RingSize - 1 ? w + 1 : 0) == ReadIndex.load(std::memory_order_acquire))
            return;
        // The reader may take it first; then it is not written twice.
        if (DeferredOff[key].exchange(0, std::memory_order_acq_rel) == 0)
            continue;
        deferredCount_.fetch_sub(1, std::memory_order_acq_rel);
        Put(off);
    }
}

bool MidiQueue::SendMidi(std::uint32_t message) {
    const std::uint32_t status = StatusOf(message);
    const int key = (message >> 8) & 0x7F;
    const int velocity = (message >> 16) & 0x7F;
    const bool note = status == 0x90 || status == 0x80;
    std::lock_guard lock(RingLock);
    FlushDeferred();
    // While a note-off waits, the ring counts as full, so nothing overtakes it.
    if (deferredCount_.load(std::memory_order_acquire) > 0 || !Put(message)) {
        if (!note || !IsNoteOff(status, velocity))
            return false;
        // Counted before it is set and uncounted after it is taken: the count never falls
        // below the number waiting.
        deferredCount_.fetch_add(1, std::memory_order_acq_rel);
        if (DeferredOff[key].exchange(status | (message & 0xFFFF00), std::memory_order_acq_rel))
            deferredCount_.fetch_sub(1, std::memory_order_acq_rel); // replaces one waiting
    }
    // Under the lock, so that the table follows the ring's order among writers.
    if (note) {
        if (!IsNoteOff(status, velocity)) {
            NoteStruck.store(1, std::memory_order_relaxed);
            KeyVelocity[key].store(velocity, std::memory_order_relaxed);
        } else {
            KeyVelocity[key].store(0, std::memory_order_relaxed);
        }
        KeysChanged.store(1, std::memory_order_relaxed);
    }
    return true;
}

void MidiQueue::HandOverDeferred(VstEvents& list) {
    for (int key = 0; key < KeyCount && deferredCount_.load(std::memory_order_acquire) > 0; ++key) {
        if (DeferredOff[key].load(std::memory_order_relaxed) == 0)
            continue;
        std::uint32_t off = DeferredOff[key].exchange(0, std::memory_order_acq_rel);
        if (off == 0)
            continue;
        deferredCount_.fetch_sub(1, std::memory_order_acq_rel);
        Fill(handedOver_[key], off);
        list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&handedOver_[key]);
    }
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
    // After a wrap the rest of the ring comes first in the next block.
    if (end == write)
        HandOverDeferred(list);
    return end;
}
