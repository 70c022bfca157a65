/*
 * Starts a real AudioThread on the JACK device and lets three other threads use its shared state
 * at once: two queue notes through SendMidi while one reads the key table and swaps the flags back
 * to zero. After 1.5 seconds the helpers are joined first, then Stop must return 0 with Running
 * cleared.
 */
#include "audition/AudioThread.h"
#include "tests/audioloop/TonePlugin.h"
#include "tests/support/JackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The audio thread renders on the JACK device while two threads play notes through SendMidi
// and a third reads and clears the key table and flags as the GUI timer does.
TEST(AudioThreadThreads, ExecuteAgainstTwoWritersAndTheTimer) {
    JackServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    std::vector<std::string> names = WaveOut::DeviceNames();
    auto system = std::find(names.begin(), names.end(), "system");
    ASSERT_NE(system, names.end());

    AudioThread thread(true, TONE_PLUGIN);
    ASSERT_NE(thread.Effect, nullptr);
    // Set before Start, because the host callback answers little besides its version while no
    // thread is current.
    CurrentAudioThread = &thread;
    ASSERT_EQ(thread.Start(int(system - names.begin()), -1), 0);

    std::atomic<bool> stop{false};
    auto writer = [&](int firstKey) {
        for (int n = 0; !stop.load(); ++n) {
            // Twelve keys per writer, 48 to 59 and 72 to 83, so the two never press the same key;
            // n = 13 with firstKey 48 gives key 49.
            std::uint32_t key = std::uint32_t(firstKey + n % 12) << 8;
            thread.SendMidi(0x90 | key | 90 << 16);
            std::this_thread::sleep_for(1ms);
            thread.SendMidi(0x80 | key);
        }
    };
    std::thread writers[2] = {std::thread(writer, 48), std::thread(writer, 72)};
    // A plain int is enough: the timer thread alone adds to it, and the test reads it after the
    // join.
    int struck = 0;
    std::thread timer([&] {
        while (!stop.load()) {
            for (auto& velocity : thread.KeyVelocity)
                velocity.load();
            struck += thread.NoteStruck.exchange(0);
            thread.KeysChanged.exchange(0);
            thread.Overloaded.exchange(0);
            thread.Gain = 0.7f;
            std::this_thread::sleep_for(5ms);
        }
    });
    std::this_thread::sleep_for(1500ms);
    stop = true;
    for (auto& w : writers)
        w.join();
    timer.join();

    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.Running, 0);
    EXPECT_GT(struck, 0);
    CurrentAudioThread = nullptr;
}

} // namespace
