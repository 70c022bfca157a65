#pragma once

// The MIDI event ring between the note sources and the audio thread, and the table of held keys.
//
// Threads:
// - Any thread: SendMidi. Writers take RingLock only while one entry is written.
// - Audio thread only: CollectEvents and Consumed (the one reader; no lock, no allocation).
// - GUI thread: reads and clears KeyVelocity, NoteStruck and KeysChanged.

#include "platform/vst/Vst2.h"
#include "platform/vst/VstEventList.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class MidiQueue {
public:
    static constexpr int RingSize = 100;
    // The byte size recorded in every ring entry.
    static constexpr VstInt32 EntryByteSize = 24;

    // Queues one short message (status in bits 0-7, data bytes in bits 8-15 and 16-23) and
    // follows note-ons and note-offs in the key table. A full ring drops the message, leaving
    // the key table and flags alone; the result says whether it was queued. Any thread.
    bool SendMidi(std::uint32_t message);

    bool HasEvents() const {
        return WriteIndex.load(std::memory_order_acquire) !=
               ReadIndex.load(std::memory_order_relaxed);
    }
    // Puts the unread entries up to WriteIndex, or up to the ring's end after a wrap, in Events
    // and returns the position after the last one. The entries stay unread until Consumed.
    // Audio thread.
    int CollectEvents();
    // Marks the entries before `end` (from CollectEvents) as read. Audio thread.
    void Consumed(int end) {
        ReadIndex.store(end == RingSize ? 0 : end, std::memory_order_release);
    }

    VstMidiEvent Ring[RingSize] = {};
    std::atomic<std::int32_t> WriteIndex{0};
    std::atomic<std::int32_t> ReadIndex{0};
    // The list handed to the player, with room for a whole ring.
    VstEventList Events{RingSize};
    std::mutex RingLock;
    std::atomic<std::int32_t> KeyVelocity[128] = {};
    std::atomic<std::uint8_t> NoteStruck{0};
    std::atomic<std::uint8_t> KeysChanged{0};
};
