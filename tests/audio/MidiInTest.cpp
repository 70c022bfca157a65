/*
 * Sends MIDI bytes through a virtual JACK port and checks the packed words and the open and close
 * notices that reach the MidiIn callback; a second test checks that bad indexes are refused. The
 * callback runs on another thread, so Received gathers what arrives under one mutex and wakes the
 * test, which waits for a number of words with a time limit. The device is closed before the list
 * of kinds is judged, because the close notice must be its last entry.
 */
#include "platform/audio/MidiIn.h"
#include "tests/support/JackServerTest.h"
#include "tests/support/Polling.h"

#include <RtMidi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class MidiInTest : public JackServerTest {};

struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<MidiInMessage> kinds;
    std::vector<std::uint32_t> words;
    std::vector<std::thread::id> threads;

    static void Callback(MidiIn*, MidiInMessage kind, void* self, std::uintptr_t word,
                         std::uintptr_t) {
        auto* r = static_cast<Received*>(self);
        std::lock_guard lock(r->mutex);
        // Both kinds and threads grow on every call, so one index names the same call in both;
        // words grows on data only and has its own count.
        r->kinds.push_back(kind);
        r->threads.push_back(std::this_thread::get_id());
        if (kind == MidiInMessage::Data)
            r->words.push_back(std::uint32_t(word));
        r->changed.notify_all();
    }

    bool WaitForWords(std::size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(3), [&] { return words.size() >= n; });
    }
};

TEST_F(MidiInTest, DeliversMessagesFromAJackPortAsWords) {
    RtMidiOut out(RtMidi::UNIX_JACK, "zumar-test");
    out.openVirtualPort("notes");
    int index = IndexOfContaining(MidiIn::DeviceNames(), "zumar-test:notes");
    ASSERT_GE(index, 0);

    // Declared before the device and so destroyed after it: the callback writes through a raw
    // pointer to this object.
    Received received;
    std::unique_ptr<MidiIn> device;
    ASSERT_EQ(MidiIn::Open(device, index, &Received::Callback, &received), DeviceOk);
    ASSERT_EQ(device->Start(), DeviceOk);

    const std::vector<std::vector<unsigned char>> sent = {
        {0x93, 60, 100},                      // note-on, channel 4
        {0x83, 60, 0},                        // note-off
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, // system exclusive: not delivered
        {0xF8},                               // timing clock
        {0xFE},                               // active sensing
        {0xB0, 7, 64},                        // controller
    };
    for (const auto& m : sent)
        out.sendMessage(&m);
    ASSERT_TRUE(received.WaitForWords(5));

    // The status is the low byte, then the two data bytes: 0x93, 60, 100 becomes 0x643C93. Six
    // messages were sent, and five words remain without the system exclusive one.
    const std::vector<std::uint32_t> expected = {0x643C93, 0x003C83, 0xF8, 0xFE, 0x4007B0};
    EXPECT_EQ(received.words, expected);

    ASSERT_EQ(device->Close(), DeviceOk);
    std::lock_guard lock(received.mutex);
    ASSERT_GE(received.kinds.size(), 2u);
    EXPECT_EQ(received.kinds.front(), MidiInMessage::Open);
    EXPECT_EQ(received.kinds.back(), MidiInMessage::Close);
    // Data comes on the library's thread, not on the one that opened the device.
    for (std::size_t i = 0; i < received.kinds.size(); ++i) {
        if (received.kinds[i] == MidiInMessage::Data) {
            EXPECT_NE(received.threads[i], std::this_thread::get_id());
        }
    }
}

TEST_F(MidiInTest, OpenRejectsAnIndexPastTheList) {
    std::unique_ptr<MidiIn> device;
    // The size of the list is the smallest index that is too large.
    int count = int(MidiIn::DeviceNames().size());
    EXPECT_EQ(MidiIn::Open(device, count, nullptr, nullptr), DeviceBadId);
    EXPECT_EQ(MidiIn::Open(device, -1, nullptr, nullptr), DeviceBadId);
    EXPECT_EQ(device, nullptr);
}

} // namespace
