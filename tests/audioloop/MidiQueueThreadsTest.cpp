#include "audition/MidiQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Must stay at or below 16384, because the message number is carried in two data bytes of 7 bits
// each.
constexpr int PerWriter = 16000;

// A numbered message of one writer: writer 0 sends controllers, writer 1 pitch bends, the
// number in the two data bytes. Every fourth number also plays and releases a key of the
// writer's own half of the keyboard. A refused message tells the reader that the ring is full.
void Write(MidiQueue& q, int writer, std::atomic<int>& queued, std::atomic<bool>& full) {
    const std::uint32_t status = writer == 0 ? 0xB3 : 0xE5;
    auto send = [&](std::uint32_t message) {
        bool accepted = q.SendMidi(message);
        if (!accepted)
            full = true;
        return accepted;
    };
    for (int n = 0; n < PerWriter; ++n) {
        if (send(status | std::uint32_t(n & 0x7F) << 8 | std::uint32_t(n >> 7) << 16))
            queued++;
        if (n % 4 == 0) {
            std::uint32_t key = std::uint32_t(writer * 64 + n % 64) << 8;
            send(0x90 | key | 100 << 16);
            EXPECT_TRUE(send(0x80 | key)); // a note-off is never refused
        }
    }
}

// Two writers against the audio thread's side, which takes a block only once the ring has
// filled, and a thread that reads the key table as the GUI timer does. No message is handed
// over out of its writer's order, and in the end no key is held.
TEST(MidiQueueThreads, TwoWritersTheAudioThreadAndTheTimer) {
    auto q = std::make_unique<MidiQueue>();
    std::atomic<int> queued[2] = {0, 0};
    std::atomic<int> writing{2};
    std::atomic<bool> full{false};

    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            Write(*q, w, queued[w], full);
            writing--;
        });

    std::atomic<bool> stop{false};
    int struck = 0;
    std::thread timer([&] {
        while (!stop.load()) {
            for (auto& key : q->KeyVelocity) {
                int velocity = key.load();
                EXPECT_TRUE(velocity == 0 || velocity == 100) << velocity;
            }
            struck += q->NoteStruck.exchange(0);
            q->KeysChanged.exchange(0);
            std::this_thread::yield();
        }
    });

    int received[2] = {0, 0};
    int last[2] = {-1, -1};
    bool rising = true;
    bool held[128] = {};
    int blocks = 0, fullBlocks = 0;
    for (;;) {
        bool finished = writing.load() == 0;
        if (!finished && !full.load()) {
            std::this_thread::yield();
            continue;
        }
        fullBlocks += full.exchange(false);
        if (!q->HasEvents()) {
            if (finished)
                break;
            continue;
        }
        int end = q->CollectEvents();
        ++blocks;
        for (int i = 0; i < q->Events->numEvents; ++i) {
            const auto& e = *reinterpret_cast<const VstMidiEvent*>(q->Events->events[i]);
            int status = (unsigned char)e.midiData[0];
            if (status == 0x90 || status == 0x80) {
                held[(unsigned char)e.midiData[1]] = status == 0x90;
                continue;
            }
            int writer = status == 0xB0 ? 0 : 1;
            int n = (unsigned char)e.midiData[1] | (unsigned char)e.midiData[2] << 7;
            rising = rising && n > last[writer];
            last[writer] = n;
            received[writer]++;
        }
        q->Consumed(end);
    }
    for (auto& w : writers)
        w.join();
    stop = true;
    timer.join();

    EXPECT_TRUE(rising);
    for (int w = 0; w < 2; ++w)
        EXPECT_EQ(received[w], queued[w].load()) << "writer " << w;
    for (int key = 0; key < 128; ++key) {
        EXPECT_FALSE(held[key]) << "key " << key;
        EXPECT_EQ(q->KeyVelocity[key], 0) << "key " << key;
    }
    EXPECT_GT(struck, 0);
    EXPECT_GT(fullBlocks, 1);
    EXPECT_GT(blocks, 2);
}

} // namespace
