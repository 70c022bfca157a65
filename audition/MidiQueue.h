#pragma once

// The MIDI event ring between the note sources and the audio thread, and the table of held keys.
//
// Threads:
// - Any thread: SendMidi. Writers take RingLock while they write into the ring and the key table.
// - Audio thread only: HasEvents, CollectEvents and Consumed (the one reader; no lock, no
//   allocation).
// - GUI thread: reads and clears KeyVelocity, NoteStruck and KeysChanged.
//
// A note-off that finds the ring full is kept per key in DeferredOff and goes out as soon as
// there is room: the next writer moves it into the ring first, or the reader hands it over
// after the ring's entries. Nothing is written into the ring while a note-off waits, so the
// waiting ones always come after every queued entry.

#include "platform/vst/Vst2.h"
#include "platform/vst/VstEventList.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class MidiQueue {
public:
    static constexpr int RingSize = 1024;
    static constexpr int KeyCount = 128;
    // The byte size recorded in every ring entry.
    static constexpr VstInt32 EntryByteSize = 24;

    // Queues one short message (status in bits 0-7, data bytes in bits 8-15 and 16-23) and
    // follows note-ons and note-offs in the key table. When the ring is full a note-off waits
    // for room and any other message is dropped, leaving the key table and flags alone; the
    // result is false only for a dropped message. Any thread.
    bool SendMidi(std::uint32_t message);

    bool HasEvents() const {
        return WriteIndex.load(std::memory_order_acquire) !=
                   ReadIndex.load(std::memory_order_relaxed) ||
               deferredCount_.load(std::memory_order_acquire) > 0;
    }
    // Puts the unread entries up to WriteIndex, or up to the ring's end after a wrap, in Events,
    // followed by the waiting note-offs when the ring's entries are all in; returns the position
    // after the last ring entry. The ring entries stay unread until Consumed. Audio thread.
    int CollectEvents();
    // Marks the entries before `end` (from CollectEvents) as read. Audio thread.
    void Consumed(int end) {
        ReadIndex.store(end == RingSize ? 0 : end, std::memory_order_release);
    }

    VstMidiEvent Ring[RingSize] = {};
    std::atomic<std::int32_t> WriteIndex{0};
    std::atomic<std::int32_t> ReadIndex{0};
    // The list handed to the player: a whole ring and a note-off for every key.
    VstEventList Events{RingSize + KeyCount};
    std::mutex RingLock;
    std::atomic<std::int32_t> KeyVelocity[KeyCount] = {};
    std::atomic<std::uint8_t> NoteStruck{0};
    std::atomic<std::uint8_t> KeysChanged{0};
    // A note-off waiting for room in the ring, as its message word (channel cleared); 0: none.
    // Set by writers under RingLock; taken by a writer or by the reader.
    std::atomic<std::uint32_t> DeferredOff[KeyCount] = {};

private:
    // Writes one entry when the ring has room. RingLock held.
    bool Put(std::uint32_t message);
    // Moves waiting note-offs into the ring while it has room. RingLock held.
    void FlushDeferred();
    // Takes the waiting note-offs into `list` after its entries. Audio thread.
    void HandOverDeferred(VstEvents& list);

    std::atomic<int> deferredCount_{0};
    // The entries of the note-offs the reader hands over itself. Audio thread.
    VstMidiEvent handedOver_[KeyCount] = {};
};
