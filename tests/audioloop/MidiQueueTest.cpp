/*
 * Checks MidiQueue without an audio device or a second thread: how messages become player events,
 * how the ring wraps, and what happens when it is full. A writer calls SendMidi; a reader asks
 * HasEvents, takes a run with CollectEvents and gives the returned end index to Consumed, which
 * frees the slots. A full ring refuses new messages except releases, which wait beside it and go
 * out after the entries already queued. The key table and its flags must agree with what was
 * accepted, so that no key is left sounding.
 */
#include "audition/MidiQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Packs a message as the queue takes it, status lowest: 0x90, 60, 100 gives 0x643C90.
std::uint32_t Message(int status, int data1, int data2) {
    return std::uint32_t(status) | std::uint32_t(data1) << 8 | std::uint32_t(data2) << 16;
}

// The status bytes of the events handed over by one block.
std::vector<int> Block(MidiQueue& q) {
    // The result holds slot numbers: the distance of each event pointer from the start of Ring.
    std::vector<int> slots;
    if (!q.HasEvents())
        return slots;
    int end = q.CollectEvents();
    for (int i = 0; i < q.Events->numEvents; ++i)
        slots.push_back(int(reinterpret_cast<VstMidiEvent*>(q.Events->events[i]) - q.Ring));
    // The slots are given back only after they have been read, since a writer may fill them again
    // from then on.
    q.Consumed(end);
    return slots;
}

// Writes and reads `n` events so that both indexes stand at `n` mod 100.
void Advance(MidiQueue& q, int n) {
    // Each event is read before the next is written, so the ring cannot fill up, however large the
    // count.
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(q.SendMidi(Message(0xB0, 1, 0)));
        Block(q);
    }
}

TEST(MidiQueue, EntryLayout) {
    // Channel messages lose their channel, 0x93 becoming 0x90, while system messages such as 0xF2
    // and 0xF8 keep the whole status byte.
    struct Case {
        const char* name;
        std::uint32_t message;
        unsigned char status, data1, data2;
    } cases[] = {
        {"note-on on channel 4", Message(0x93, 60, 100), 0x90, 60, 100},
        {"note-off on channel 16", Message(0x8F, 61, 64), 0x80, 61, 64},
        {"controller", Message(0xB5, 7, 127), 0xB0, 7, 127},
        {"pitch bend", Message(0xE3, 0, 64), 0xE0, 0, 64},
        {"timing clock", 0xF8, 0xF8, 0, 0},
        {"song position", Message(0xF2, 5, 6), 0xF2, 5, 6},
        {"bits above 23 ignored", 0xFF000000u | Message(0x91, 1, 2), 0x90, 1, 2},
    };
    for (const Case& c : cases) {
        // A new queue for each case puts its event in slot 0.
        auto q = std::make_unique<MidiQueue>();
        ASSERT_TRUE(q->SendMidi(c.message)) << c.name;
        const VstMidiEvent& e = q->Ring[0];
        EXPECT_EQ(e.type, kVstMidiType) << c.name;
        // The size leaves out the type and size fields themselves: 32 bytes less 8.
        EXPECT_EQ(e.byteSize, 24) << c.name;
        EXPECT_EQ(e.deltaFrames, 0) << c.name;
        EXPECT_EQ(e.flags, 0) << c.name;
        EXPECT_EQ(e.noteLength, 0) << c.name;
        EXPECT_EQ(e.noteOffset, 0) << c.name;
        EXPECT_EQ((unsigned char)e.midiData[0], c.status) << c.name;
        EXPECT_EQ((unsigned char)e.midiData[1], c.data1) << c.name;
        EXPECT_EQ((unsigned char)e.midiData[2], c.data2) << c.name;
        EXPECT_EQ(e.midiData[3], 0) << c.name;
        EXPECT_EQ(e.detune, 0) << c.name;
        EXPECT_EQ(e.noteOffVelocity, 0) << c.name;
        EXPECT_EQ(q->WriteIndex, 1) << c.name;
    }
}

TEST(MidiQueue, HeldKeysAndFlags) {
    // In the 7-bit case the key byte is 0xBC and the velocity byte 0xE4; without their top bits
    // they are 60 and 100.
    struct Case {
        const char* name;
        int heldBefore; // velocity of key 60 before the message
        std::uint32_t message;
        int heldAfter;
        bool struck, changed;
    } cases[] = {
        {"note-on", 0, Message(0x90, 60, 100), 100, true, true},
        {"note-on on another channel", 0, Message(0x9A, 60, 5), 5, true, true},
        {"note-on with velocity 0", 90, Message(0x90, 60, 0), 0, false, true},
        {"note-off", 90, Message(0x80, 60, 64), 0, false, true},
        {"key and velocity read from 7 bits", 0, Message(0x90, 60 | 0x80, 100 | 0x80), 100, true,
         true},
        {"controller", 90, Message(0xB0, 60, 0), 90, false, false},
        {"aftertouch on the key", 90, Message(0xA0, 60, 0), 90, false, false},
        {"timing clock", 90, 0xF8, 90, false, false},
    };
    for (const Case& c : cases) {
        auto q = std::make_unique<MidiQueue>();
        // The table is set directly and not by a message, so the flags are still clear and
        // whatever is raised comes from the case's own message.
        q->KeyVelocity[60] = c.heldBefore;
        q->SendMidi(c.message);
        EXPECT_EQ(q->KeyVelocity[60], c.heldAfter) << c.name;
        EXPECT_EQ(q->NoteStruck != 0, c.struck) << c.name;
        EXPECT_EQ(q->KeysChanged != 0, c.changed) << c.name;
    }
}

TEST(MidiQueue, WriteIndexWrapsFromTheLastSlotTo0) {
    auto q = std::make_unique<MidiQueue>();
    constexpr int last = MidiQueue::RingSize - 1;
    Advance(*q, last);
    ASSERT_EQ(q->WriteIndex, last);
    ASSERT_TRUE(q->SendMidi(Message(0x90, 60, 1)));
    EXPECT_EQ(q->WriteIndex, 0);
    EXPECT_EQ(Block(*q), std::vector<int>{last});
    EXPECT_EQ(q->ReadIndex, 0);
}

TEST(MidiQueue, AWrappedRunIsHandedOverInTwoBlocks) {
    auto q = std::make_unique<MidiQueue>();
    constexpr int n = MidiQueue::RingSize;
    Advance(*q, n - 2);
    // The five events take slots n - 2, n - 1, 0, 1 and 2, which leaves the write index at 3.
    for (int key = 0; key < 5; ++key)
        ASSERT_TRUE(q->SendMidi(Message(0x90, key, 1)));
    ASSERT_EQ(q->ReadIndex, n - 2);
    ASSERT_EQ(q->WriteIndex, 3);
    // A block ends at the last slot even though more is queued, and the next one starts at slot 0.
    EXPECT_EQ(Block(*q), (std::vector<int>{n - 2, n - 1}));
    EXPECT_EQ(q->ReadIndex, 0);
    EXPECT_EQ(Block(*q), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(q->ReadIndex, 3);
    // Slot 1 holds the fourth event, whose key is 3.
    EXPECT_EQ(q->Ring[1].midiData[1], 3);
    EXPECT_TRUE(Block(*q).empty());
}

TEST(MidiQueue, EventsStayQueuedUntilConsumed) {
    auto q = std::make_unique<MidiQueue>();
    q->SendMidi(Message(0x90, 60, 1));
    // Collecting alone does not move the read index, so the same event is handed over again below.
    q->CollectEvents();
    EXPECT_TRUE(q->HasEvents());
    EXPECT_EQ(Block(*q), std::vector<int>{0});
}

// Fills the ring with controllers, the first one striking key 60.
void Fill(MidiQueue& q) {
    ASSERT_TRUE(q.SendMidi(Message(0x90, 60, 90)));
    // The ring is full with one slot still free. Were that slot filled too, the write index would
    // meet the read index, which is how an empty ring looks.
    for (int i = 1; i < MidiQueue::RingSize - 1; ++i)
        ASSERT_TRUE(q.SendMidi(Message(0xB0, 1, i & 0x7F))) << i;
    ASSERT_EQ(q.WriteIndex, MidiQueue::RingSize - 1);
}

TEST(MidiQueue, AFullRingDropsAllButNoteOffs) {
    struct Case {
        const char* name;
        std::uint32_t message;
        bool accepted;
        int held; // velocity of key 60 afterwards
        bool changed;
    } cases[] = {
        {"note-on", Message(0x91, 60, 100), false, 90, false},
        {"controller", Message(0xB0, 7, 100), false, 90, false},
        {"note-off", Message(0x82, 60, 64), true, 0, true},
        {"note-on with velocity 0", Message(0x93, 60, 0), true, 0, true},
    };
    for (const Case& c : cases) {
        auto q = std::make_unique<MidiQueue>();
        Fill(*q);
        // Filling the ring struck a note and raised both flags; they are cleared so that only the
        // case's message can raise them.
        q->NoteStruck = 0;
        q->KeysChanged = 0;
        EXPECT_EQ(q->SendMidi(c.message), c.accepted) << c.name;
        EXPECT_EQ(q->WriteIndex, MidiQueue::RingSize - 1) << c.name;
        // The free slot stays untouched even when a release is accepted: it is kept outside the
        // ring. A refused note-on leaves the key table alone too, because the player will not hear
        // it.
        EXPECT_EQ(q->Ring[MidiQueue::RingSize - 1].type, 0) << c.name;
        EXPECT_EQ(q->KeyVelocity[60], c.held) << c.name;
        EXPECT_EQ(q->NoteStruck, 0) << c.name;
        EXPECT_EQ(q->KeysChanged != 0, c.changed) << c.name;
    }
}

// The status, key and velocity of every event of one block, in order.
std::vector<std::uint32_t> Words(MidiQueue& q) {
    std::vector<std::uint32_t> words;
    if (!q.HasEvents())
        return words;
    int end = q.CollectEvents();
    for (int i = 0; i < q.Events->numEvents; ++i) {
        // The contents are compared here, not the slots, so releases that waited outside the ring
        // can be checked too.
        const auto& e = *reinterpret_cast<const VstMidiEvent*>(q.Events->events[i]);
        EXPECT_EQ(e.type, kVstMidiType);
        EXPECT_EQ(e.byteSize, 24);
        words.push_back(Message((unsigned char)e.midiData[0], (unsigned char)e.midiData[1],
                                (unsigned char)e.midiData[2]));
    }
    q.Consumed(end);
    return words;
}

TEST(MidiQueue, AWaitingNoteOffFollowsTheRingsEntries) {
    auto q = std::make_unique<MidiQueue>();
    Fill(*q);
    ASSERT_TRUE(q->SendMidi(Message(0x85, 60, 64)));
    ASSERT_TRUE(q->SendMidi(Message(0x80, 61, 0)));
    ASSERT_TRUE(q->SendMidi(Message(0x80, 60, 10))); // the later release of a waiting key
    std::vector<std::uint32_t> words = Words(*q);
    // Three releases were sent but two wait, one for each key: the second for key 60 replaced the
    // first, and so its velocity of 10 comes out. Their order is by key.
    ASSERT_EQ(words.size(), std::size_t(MidiQueue::RingSize - 1 + 2));
    EXPECT_EQ(words[0], Message(0x90, 60, 90));
    EXPECT_EQ(words[MidiQueue::RingSize - 1], Message(0x80, 60, 10));
    EXPECT_EQ(words[MidiQueue::RingSize], Message(0x80, 61, 0));
    EXPECT_FALSE(q->HasEvents());
}

TEST(MidiQueue, TheNextWriterQueuesAWaitingNoteOffFirst) {
    auto q = std::make_unique<MidiQueue>();
    Fill(*q);
    ASSERT_TRUE(q->SendMidi(Message(0x90, 60, 0)));
    q->Consumed(1); // room for one: the waiting note-off takes it
    // The release takes the last slot and the write index wraps to 0. The ring is then full again
    // and the note-on is refused; had it gone first, the older release would have ended the new
    // note.
    EXPECT_FALSE(q->SendMidi(Message(0x90, 60, 70)));
    EXPECT_EQ(q->WriteIndex, 0);
    q->Consumed(2);
    EXPECT_TRUE(q->SendMidi(Message(0x90, 60, 70)));
    EXPECT_EQ(q->KeyVelocity[60], 70);
    std::vector<std::uint32_t> words = Words(*q);
    // Slots 2 up to the last make one block that ends with the release. The new note stands in
    // slot 0 and needs a block of its own.
    ASSERT_EQ(words.size(), std::size_t(MidiQueue::RingSize - 2));
    EXPECT_EQ(words.back(), Message(0x90, 60, 0));
    EXPECT_EQ(Words(*q), std::vector<std::uint32_t>{Message(0x90, 60, 70)});
}

TEST(MidiQueue, AWaitingNoteOffWaitsForTheRestOfAWrappedRun) {
    auto q = std::make_unique<MidiQueue>();
    constexpr int n = MidiQueue::RingSize;
    Advance(*q, n - 2);
    ASSERT_TRUE(q->SendMidi(Message(0x90, 60, 90)));
    // With the note-on these controllers make n - 1 entries, a full ring that starts two slots
    // before its end.
    for (int i = 1; i < n - 1; ++i)
        ASSERT_TRUE(q->SendMidi(Message(0xB0, 1, 0)));
    ASSERT_TRUE(q->SendMidi(Message(0x80, 60, 0)));
    EXPECT_EQ(Words(*q), (std::vector<std::uint32_t>{Message(0x90, 60, 90), Message(0xB0, 1, 0)}));
    std::vector<std::uint32_t> rest = Words(*q);
    // The first block took two entries, so n - 3 controllers are left, and the release follows
    // them. Sent with the first block, it would have overtaken entries queued before it.
    ASSERT_EQ(rest.size(), std::size_t(n - 3 + 1));
    EXPECT_EQ(rest.back(), Message(0x80, 60, 0));
}

// What a player holds after it was handed `words` in order.
int KeysHeld(const std::vector<std::uint32_t>& words, bool (&keys)[128]) {
    // The key array is the caller's and carries over from call to call, so a burst can be replayed
    // block by block; an empty list of words just counts the keys still held.
    for (std::uint32_t w : words) {
        int status = w & 0xFF, key = (w >> 8) & 0x7F, velocity = (w >> 16) & 0x7F;
        if (status == 0x90 || status == 0x80)
            keys[key] = status == 0x90 && velocity > 0;
    }
    int held = 0;
    for (bool k : keys)
        held += k;
    return held;
}

// Bursts of notes, each struck and released at once, while the reader takes a block now and
// then: whatever is dropped, no key is left sounding and the key table agrees.
TEST(MidiQueue, BurstsLeaveNoKeyHeld) {
    struct Case {
        const char* name;
        int pairs;      // note-on and note-off pairs in the burst
        int blockEvery; // the reader takes a block after this many messages; 0: at the end only
    } cases[] = {
        {"128 keys", 128, 0},
        {"three rings' worth", 3 * MidiQueue::RingSize / 2, 0},
        {"three rings' worth, read meanwhile", 3 * MidiQueue::RingSize / 2, 700},
        {"a ring's worth and a controller each", MidiQueue::RingSize / 2, 333},
    };
    for (const Case& c : cases) {
        auto q = std::make_unique<MidiQueue>();
        bool keys[128] = {};
        int sent = 0;
        auto send = [&](std::uint32_t message) {
            q->SendMidi(message);
            // A value of 0 ends the condition early, which also keeps it from being a divisor.
            if (c.blockEvery && ++sent % c.blockEvery == 0)
                KeysHeld(Words(*q), keys);
        };
        for (int i = 0; i < c.pairs; ++i) {
            // Steps of 7 reach all 128 keys before one repeats, since 7 and 128 share no factor.
            // The velocity below runs from 1 to 127 and avoids 0, which would mean a release.
            int key = (i * 7) % 128;
            send(Message(0x90 | (i % 16), key, 1 + i % 127));
            if (c.blockEvery == 333)
                send(Message(0xB0, 1, i & 0x7F));
            send(Message(0x80 | (i % 16), key, 0));
        }
        // More than one block may be left: a wrapped run takes two, and waiting releases come
        // after it.
        while (q->HasEvents())
            KeysHeld(Words(*q), keys);
        EXPECT_EQ(KeysHeld({}, keys), 0) << c.name;
        for (auto& velocity : q->KeyVelocity)
            EXPECT_EQ(velocity, 0) << c.name;
    }
}

} // namespace
