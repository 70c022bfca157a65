#include "audition/MidiQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::uint32_t Message(int status, int data1, int data2) {
    return std::uint32_t(status) | std::uint32_t(data1) << 8 | std::uint32_t(data2) << 16;
}

// The status bytes of the events handed over by one block.
std::vector<int> Block(MidiQueue& q) {
    std::vector<int> slots;
    if (!q.HasEvents())
        return slots;
    int end = q.CollectEvents();
    for (int i = 0; i < q.Events->numEvents; ++i)
        slots.push_back(int(reinterpret_cast<VstMidiEvent*>(q.Events->events[i]) - q.Ring));
    q.Consumed(end);
    return slots;
}

// Writes and reads `n` events so that both indexes stand at `n` mod 100.
void Advance(MidiQueue& q, int n) {
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(q.SendMidi(Message(0xB0, 1, 0)));
        Block(q);
    }
}

TEST(MidiQueue, EntryLayout) {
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
        auto q = std::make_unique<MidiQueue>();
        ASSERT_TRUE(q->SendMidi(c.message)) << c.name;
        const VstMidiEvent& e = q->Ring[0];
        EXPECT_EQ(e.type, kVstMidiType) << c.name;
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
        q->KeyVelocity[60] = c.heldBefore;
        q->SendMidi(c.message);
        EXPECT_EQ(q->KeyVelocity[60], c.heldAfter) << c.name;
        EXPECT_EQ(q->NoteStruck != 0, c.struck) << c.name;
        EXPECT_EQ(q->KeysChanged != 0, c.changed) << c.name;
    }
}

TEST(MidiQueue, WriteIndexWrapsFrom99To0) {
    auto q = std::make_unique<MidiQueue>();
    Advance(*q, 99);
    ASSERT_EQ(q->WriteIndex, 99);
    ASSERT_TRUE(q->SendMidi(Message(0x90, 60, 1)));
    EXPECT_EQ(q->WriteIndex, 0);
    EXPECT_EQ(Block(*q), std::vector<int>{99});
    EXPECT_EQ(q->ReadIndex, 0);
}

TEST(MidiQueue, AWrappedRunIsHandedOverInTwoBlocks) {
    auto q = std::make_unique<MidiQueue>();
    Advance(*q, 98);
    for (int key = 0; key < 5; ++key)
        ASSERT_TRUE(q->SendMidi(Message(0x90, key, 1)));
    ASSERT_EQ(q->ReadIndex, 98);
    ASSERT_EQ(q->WriteIndex, 3);
    EXPECT_EQ(Block(*q), (std::vector<int>{98, 99}));
    EXPECT_EQ(q->ReadIndex, 0);
    EXPECT_EQ(Block(*q), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(q->ReadIndex, 3);
    EXPECT_EQ(q->Ring[1].midiData[1], 3);
    EXPECT_TRUE(Block(*q).empty());
}

TEST(MidiQueue, EventsStayQueuedUntilConsumed) {
    auto q = std::make_unique<MidiQueue>();
    q->SendMidi(Message(0x90, 60, 1));
    q->CollectEvents();
    EXPECT_TRUE(q->HasEvents());
    EXPECT_EQ(Block(*q), std::vector<int>{0});
}

TEST(MidiQueue, AFullRingDropsTheNewEventAndLeavesKeysAlone) {
    auto q = std::make_unique<MidiQueue>();
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(q->SendMidi(Message(0xB0, 1, i))) << i;
    ASSERT_EQ(q->WriteIndex, 99);
    EXPECT_FALSE(q->SendMidi(Message(0x90, 60, 100)));
    EXPECT_EQ(q->WriteIndex, 99);
    EXPECT_EQ(q->KeyVelocity[60], 0);
    EXPECT_EQ(q->NoteStruck, 0);
    EXPECT_EQ(q->KeysChanged, 0);
    EXPECT_EQ(q->Ring[99].type, 0);
    // The reader gets all 99 in one block; then there is room again.
    EXPECT_EQ(Block(*q).size(), 99u);
    EXPECT_TRUE(q->SendMidi(Message(0x90, 60, 100)));
    EXPECT_EQ(q->KeyVelocity[60], 100);
}

} // namespace
