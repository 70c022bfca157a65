/*
 * Puts a running AudioThread under load from several threads at once, then replays the events its
 * player logged to see that no key stayed down. The order at the end matters: the writers are
 * joined, the ring gets time to drain, and the host is stopped and destroyed before the log is
 * judged. The plugin's library stays open to the last, since the logged state lives in it.
 */
#include "audition/AudioThread.h"
#include "tests/audioloop/TonePlugin.h"
#include "tests/support/JackServer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The audio thread renders on the JACK device while two threads play notes through SendMidi,
// one of them in bursts larger than the ring, and a third reads and clears the key table and
// flags as the GUI timer does. Afterwards the player holds no key.
TEST(AudioThreadThreads, ExecuteAgainstTwoWritersAndTheTimer) {
    JackServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    std::vector<std::string> names = WaveOut::DeviceNames();
    auto system = std::find(names.begin(), names.end(), "system");
    ASSERT_NE(system, names.end());
    void* plugin = dlopen(TONE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto state = reinterpret_cast<TonePluginStateProc>(dlsym(plugin, "TonePluginGetState"))();

    auto thread = std::make_unique<AudioThread>(true, TONE_PLUGIN);
    ASSERT_NE(thread->Effect, nullptr);
    CurrentAudioThread = thread.get();
    ASSERT_EQ(thread->Start(int(system - names.begin()), -1), 0);

    std::atomic<bool> stop{false};
    // The loop looks at stop only before a new note, so a note once struck is also released. Keys
    // 36 to 47 are used here and 72 to 95 by the bursts, so neither writer releases the other's
    // notes.
    auto player = [&](int firstKey) {
        for (int n = 0; !stop.load(); ++n) {
            // Key 37 with velocity 90 makes the word 0x5A2590.
            std::uint32_t key = std::uint32_t(firstKey + n % 12) << 8;
            thread->SendMidi(0x90 | key | 90 << 16);
            std::this_thread::sleep_for(1ms);
            thread->SendMidi(0x80 | key);
        }
    };
    auto bursts = [&](int firstKey) {
        while (!stop.load()) {
            // Each round sends two messages, so a burst is twice the size of the ring.
            for (int n = 0; n < MidiQueue::RingSize; ++n) {
                std::uint32_t key = std::uint32_t(firstKey + n % 24) << 8;
                thread->SendMidi(0x90 | key | 90 << 16);
                thread->SendMidi(0x80 | key);
            }
            std::this_thread::sleep_for(100ms);
        }
    };
    std::thread writers[2] = {std::thread(player, 36), std::thread(bursts, 72)};
    // A plain int is enough: only the timer thread changes it, and it is read after that thread is
    // joined.
    int struck = 0;
    std::thread timer([&] {
        while (!stop.load()) {
            for (auto& velocity : thread->KeyVelocity)
                velocity.load();
            // Reading and clearing are one step, so a note struck in between is not lost.
            struck += thread->NoteStruck.exchange(0);
            thread->KeysChanged.exchange(0);
            thread->Overloaded.exchange(0);
            thread->Gain = 0.7f;
            std::this_thread::sleep_for(5ms);
        }
    });
    std::this_thread::sleep_for(1500ms);
    stop = true;
    for (auto& w : writers)
        w.join();
    timer.join();
    // Let the last events reach the player.
    auto deadline = std::chrono::steady_clock::now() + 3s;
    while (thread->HasEvents() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(thread->HasEvents());

    EXPECT_EQ(thread->Stop(), 0);
    EXPECT_EQ(thread->Running, 0);
    EXPECT_GT(struck, 0);
    CurrentAudioThread = nullptr;
    thread.reset();

    bool held[128] = {};
    {
        std::lock_guard lock(state->mutex);
        // The last event of a key decides, and a note-on with velocity 0 counts as a release.
        for (const auto& e : state->events)
            if (e[0] == 0x90 || e[0] == 0x80)
                held[e[1] & 0x7F] = e[0] == 0x90 && e[2] > 0;
    }
    for (int key = 0; key < 128; ++key)
        EXPECT_FALSE(held[key]) << "key " << key;
    dlclose(plugin);
}

} // namespace
