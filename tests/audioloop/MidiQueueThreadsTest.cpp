#include "audition/MidiQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int PerWriter = 16000;

// A numbered message of one writer: writer 0 sends controllers, writer 1 pitch bends, the
// number in the two data bytes. Every eighth number also plays and releases a key of the
// writer's own half of the keyboard.
void Write(MidiQueue& q, int writer, std::atomic<int>& queued) {
    const std::uint32_t status = writer == 0 ? 0xB3 : 0xE5;
    for (int n = 0; n < PerWriter; ++n) {
        if (q.SendMidi(status | std::uint32_t(n & 0x7F) << 8 | std::uint32_t(n >> 7) << 16))
            queued++;
        if (n % 8 == 0) {
            std::uint32_t key = std::uint32_t(writer * 64 + n % 64) << 8;
            if (q.SendMidi(0x90 | key | 100 << 16))
                queued++;
            while (!q.SendMidi(0x80 | key))
                std::this_thread::yield();
            queued++;
        }
    }
}

TEST(MidiQueueThreads, TwoWritersTheAudioThreadAndTheTimer) {
    auto q = std::make_unique<MidiQueue>();
    std::atomic<int> queued[2] = {0, 0};
    std::atomic<int> writing{2};

    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            Write(*q, w, queued[w]);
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

    // The audio thread's side: one block at a time, each writer's numbers must rise.
    int received[2] = {0, 0};
    int last[2] = {-1, -1};
    bool rising = true;
    for (;;) {
        bool finished = writing.load() == 0;
        if (!q->HasEvents()) {
            if (finished)
                break;
            std::this_thread::yield();
            continue;
        }
        int end = q->CollectEvents();
        for (int i = 0; i < q->Events->numEvents; ++i) {
            const auto& e = *reinterpret_cast<const VstMidiEvent*>(q->Events->events[i]);
            int status = (unsigned char)e.midiData[0];
            int writer = status == 0xB0 ? 0 : status == 0xE0 ? 1 : -1;
            if (writer < 0) {
                int key = (unsigned char)e.midiData[1];
                received[key / 64]++;
                continue;
            }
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
    for (auto& velocity : q->KeyVelocity)
        EXPECT_EQ(velocity, 0);
    EXPECT_GT(struck, 0);
}

} // namespace
