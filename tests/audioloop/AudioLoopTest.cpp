/*
 * Runs AudioThread against a JACK server with test plugins as its player, and checks pace, event
 * order, gain, failures and the sound that comes out. The fixture loads the tone plugin itself to
 * reach the state that the player shares with the test, and Open builds the host on the same
 * library and publishes it in CurrentAudioThread. Events go in through SendMidi or a MIDI port,
 * wait in a ring and reach the player before a block is rendered. The audio thread runs alongside
 * the test, so tests poll counters with WaitUntil and lock the player's mutex to read its event
 * lists.
 */
#include "audition/AudioThread.h"
#include "tests/audioloop/TonePlugin.h"
#include "tests/audition/ThrowingPlugin.h"
#include "tests/support/JackRecorder.h"
#include "tests/support/JackServerTest.h"
#include "tests/support/Polling.h"

#include <RtMidi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Frequency from the upward zero crossings of frames [from, to), interpolated between samples.
double Pitch(const std::vector<float>& x, std::size_t from, std::size_t to) {
    // Positions found below are not negative, so -1 can stand for no crossing yet.
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // The line between the two samples is followed to zero: from -0.25 to 0.75 the
            // crossing lies 0.25 of a frame after the first sample.
            double at = double(i - 1) + x[i - 1] / double(x[i - 1] - x[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // Crossings enclose one period fewer than their number: 3 crossings over 200 frames are 2
    // periods, or 441 Hz. Fewer than two give no period, and the result is 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * 44100.0 / (last - first);
}

// An empty or reversed range gives 0 and avoids a division by zero.
double Rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

class AudioLoopTest : public JackServerTest {
protected:
    void SetUp() override {
        JackServerTest::SetUp();
        // A fatal assertion in the base class returns only from its own SetUp, so this one has to
        // look for the failure and leave as well.
        if (HasFatalFailure())
            return;
        // Opening a library that is already loaded gives the same instance, so the state found
        // here is the one the host's player uses.
        handle_ = dlopen(TONE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto get = reinterpret_cast<TonePluginStateProc>(dlsym(handle_, "TonePluginGetState"));
        ASSERT_NE(get, nullptr);
        player_ = get();
        audio_ = IndexOfContaining(WaveOut::DeviceNames(), "system");
        ASSERT_GE(audio_, 0);
    }
    // This also runs after a SetUp that failed halfway, hence the null checks. The host goes
    // before the library is closed, since its thread may still be running code from it.
    void TearDown() override {
        if (thread_) {
            thread_->Stop();
            thread_.reset();
        }
        CurrentAudioThread = nullptr;
        if (handle_)
            dlclose(handle_);
    }
    // Constructs the host as RestartAudio does: suspended, then the global pointer.
    AudioThread& Open() {
        thread_ = std::make_unique<AudioThread>(true, TONE_PLUGIN);
        EXPECT_NE(thread_->Effect, nullptr);
        CurrentAudioThread = thread_.get();
        return *thread_;
    }
    // Counts the player's process calls, one for each block rendered.
    int Blocks() const { return player_->processCalls.load(); }

    void* handle_ = nullptr;
    TonePluginState* player_ = nullptr;
    int audio_ = -1;
    std::unique_ptr<AudioThread> thread_;
};

TEST_F(AudioLoopTest, RendersInRealTimeAndStopsWithinItsBounds) {
    AudioThread& thread = Open();
    // An index of -1 asks for no MIDI input, which is why Start succeeds and the handle stays
    // null.
    ASSERT_EQ(thread.Start(audio_, -1), 0);
    EXPECT_TRUE(thread.Started());
    EXPECT_EQ(thread.MidiInHandle, nullptr);
    // The fourth block shows that the device has begun to give buffers back, since only three are
    // queued ahead.
    ASSERT_TRUE(WaitUntil([&] { return Blocks() >= 4; }));

    // Three blocks are queued ahead; then each block played brings one more.
    int before = Blocks();
    auto start = Clock::now();
    std::this_thread::sleep_for(1500ms);
    int after = Blocks();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The pace is 10.77 blocks a second, or about 16 in the time slept. The tolerance allows for a
    // block more or less at either end.
    EXPECT_NEAR((after - before) / seconds, 44100.0 / 4096, 1.5);
    EXPECT_EQ(thread.Running, 1);

    start = Clock::now();
    EXPECT_EQ(thread.Stop(), 0);
    // The queue plays out (at most 279 ms) before the device closes.
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_EQ(thread.Running, 0);
    EXPECT_EQ(thread.Stopping, 1);
    EXPECT_EQ(thread.Effect, nullptr);
    EXPECT_EQ(thread.WaveOutHandle, nullptr);
    for (const WaveHeader& header : thread.Headers)
        EXPECT_FALSE(header.Flags & WaveHeaderInQueue);
}

TEST_F(AudioLoopTest, EventsReachThePlayerInRingOrderBeforeABlock) {
    AudioThread& thread = Open();
    ASSERT_EQ(thread.Start(audio_, -1), 0);
    thread.SendMidi(0x643C93);
    thread.SendMidi(0x0107B2);
    thread.SendMidi(0xF8);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(player_->mutex);
        return player_->events.size() >= 3;
    }));
    // The audio thread is still running, so the lists are compared under the player's lock.
    std::lock_guard lock(player_->mutex);
    using Event = std::array<unsigned char, 3>;
    // The channel is taken out of channel messages, 0x93 becoming 0x90 and 0xB2 becoming 0xB0,
    // while the system status 0xF8 stays whole.
    EXPECT_EQ(player_->events,
              (std::vector<Event>{{0x90, 0x3C, 0x64}, {0xB0, 7, 1}, {0xF8, 0, 0}}));
    EXPECT_EQ(player_->byteSizes, (std::vector<VstInt32>{24, 24, 24}));
    EXPECT_EQ(thread.ReadIndex, 3);
}

// Stop tells the player to silence its voices, after every event still queued.
TEST_F(AudioLoopTest, StopEndsWithAllSoundOffAfterTheQueuedEvents) {
    AudioThread& thread = Open();
    ASSERT_EQ(thread.Start(audio_, -1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Blocks() >= 4; }));
    // The shift binds tighter than the or, so key 60 gives 0x403C90: a note-on with velocity 0x40.
    for (int key = 60; key < 63; ++key)
        thread.SendMidi(0x400090 | key << 8);
    EXPECT_EQ(thread.Stop(), 0);
    std::lock_guard lock(player_->mutex);
    using Event = std::array<unsigned char, 3>;
    EXPECT_EQ(
        player_->events,
        (std::vector<Event>{{0x90, 60, 0x40}, {0x90, 61, 0x40}, {0x90, 62, 0x40}, {0xB0, 120, 0}}));
    EXPECT_EQ(player_->byteSizes.back(), 24);
}

TEST_F(AudioLoopTest, EventsStayQueuedWhileThePlayerDoesNotTakeThem) {
    // The player turns events down at first and takes them later, while the same host keeps
    // running.
    player_->receivesMidi = false;
    AudioThread& thread = Open();
    ASSERT_EQ(thread.Start(audio_, -1), 0);
    for (int key = 60; key < 63; ++key)
        thread.SendMidi(0x400090 | key << 8);
    int seen = Blocks();
    // Three more blocks give the host several chances to hand the events over, so an unmoved
    // ReadIndex means that it kept them.
    ASSERT_TRUE(WaitUntil([&] { return Blocks() >= seen + 3; }));
    {
        std::lock_guard lock(player_->mutex);
        EXPECT_TRUE(player_->events.empty());
    }
    EXPECT_EQ(thread.ReadIndex, 0);
    EXPECT_EQ(thread.WriteIndex, 3);

    player_->receivesMidi = true;
    ASSERT_TRUE(WaitUntil([&] { return thread.ReadIndex == 3; }));
    std::lock_guard lock(player_->mutex);
    // The whole backlog arrives in one call, not one event per block.
    EXPECT_EQ(player_->eventsPerCall, std::vector<int>{3});
}

TEST_F(AudioLoopTest, GainClampAndOverload) {
    // Level times gain is a quarter of full scale in the first case and is stored as 8191. In the
    // second the product reaches full scale, is stored as 32766 and raises the overload mark.
    struct Case {
        const char* name;
        float level, gain;
        std::int16_t stored;
        bool overload;
    } cases[] = {
        {"half level at half gain", 0.5f, 0.5f, 8191, false},
        {"full scale at gain 1.0", 1.0f, 1.0f, 32766, true},
    };
    for (const Case& c : cases) {
        player_->constant = true;
        player_->level = c.level;
        // The player's state outlives each host, so the count starts again here; otherwise blocks
        // of the previous case would satisfy the wait below.
        player_->processCalls = 0;
        AudioThread& thread = Open();
        thread.Gain = c.gain;
        ASSERT_EQ(thread.Start(audio_, -1), 0) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return Blocks() >= 4; })) << c.name;
        thread.Stop();
        EXPECT_EQ(thread.Overloaded != 0, c.overload) << c.name;
        for (int b = 0; b < AudioThread::BufferCount; ++b) {
            const std::int16_t* pcm = thread.Pcm[b];
            // A block of 4096 stereo frames holds 8192 samples.
            EXPECT_TRUE(std::all_of(pcm, pcm + 8192, [&](std::int16_t s) { return s == c.stored; }))
                << c.name << ", buffer " << b << ": " << pcm[0];
        }
        thread_.reset();
        CurrentAudioThread = nullptr;
    }
}

TEST_F(AudioLoopTest, StartFailures) {
    {
        AudioThread& thread = Open();
        // The audio index is one past the list. The MIDI index is not at fault here, yet no MIDI
        // handle may remain after the failure.
        EXPECT_EQ(thread.Start(int(WaveOut::DeviceNames().size()), 0), DeviceBadId);
        EXPECT_FALSE(thread.Started());
        EXPECT_EQ(thread.WaveOutHandle, nullptr);
        EXPECT_EQ(thread.MidiInHandle, nullptr);
        thread_.reset();
    }
    // A MIDI input that cannot be opened fails to start; the audio runs on without it.
    AudioThread& thread = Open();
    // Errors of the MIDI input come back with 10000 added, which tells them from audio errors such
    // as the plain DeviceBadId above.
    EXPECT_EQ(thread.Start(audio_, int(MidiIn::DeviceNames().size())), 10000 + DeviceInvalidHandle);
    EXPECT_TRUE(thread.Started());
    EXPECT_EQ(thread.MidiInHandle, nullptr);
    int seen = Blocks();
    EXPECT_TRUE(WaitUntil([&] { return Blocks() > seen; }));
    thread.Stop();
    EXPECT_EQ(thread.Running, 0);
    EXPECT_EQ(thread.WaveOutHandle, nullptr);
}

// A device that stops giving buffers back cannot hold Stop for long: the drain has a deadline.
TEST_F(AudioLoopTest, TheDrainEndsWhenTheDeviceStopsPlaying) {
    AudioThread& thread = Open();
    ASSERT_EQ(thread.Start(audio_, -1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Blocks() >= 4; }));
    // With the server gone the queued buffers no longer play. The pointer is cleared at once so
    // that the same server is not deleted twice.
    delete server_;
    server_ = nullptr;
    auto start = Clock::now();
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_LT(Clock::now() - start, 2000ms);
    EXPECT_EQ(thread.Running, 0);
    EXPECT_EQ(thread.WaveOutHandle, nullptr);
}

// A JACK MIDI port plays A4 through the MIDI input; the key table follows, and what the device
// plays holds 440 Hz while the key is down and silence after it is released.
TEST_F(AudioLoopTest, NotesFromAJackMidiPortArePlayedAtTheirPitch) {
    RtMidiOut keyboard(RtMidi::UNIX_JACK, "zumar-keys");
    keyboard.openVirtualPort("out");
    int midi = IndexOfContaining(MidiIn::DeviceNames(), "zumar-keys:out");
    ASSERT_GE(midi, 0);

    AudioThread& thread = Open();
    // At a gain of 1.0 the recording has the player's own level, a sine of amplitude 0.5, whose
    // RMS is about 0.354.
    thread.Gain = 1.0f;
    ASSERT_EQ(thread.Start(audio_, midi), 0);
    ASSERT_NE(thread.MidiInHandle, nullptr);
    JackRecorder recorder("Zumar", 6.0);
    ASSERT_EQ(recorder.Error(), "");

    std::vector<unsigned char> on = {0x90, 69, 100}, off = {0x80, 69, 0}, sensing = {0xFE};
    keyboard.sendMessage(&sensing);
    keyboard.sendMessage(&on);
    ASSERT_TRUE(WaitUntil([&] { return thread.KeyVelocity[69] == 100; }));
    EXPECT_EQ(thread.NoteStruck, 1);
    EXPECT_EQ(thread.KeysChanged, 1);
    // Both flags stay set until someone clears them. Cleared here, they show that the release
    // changes the keys but strikes no note.
    thread.NoteStruck = 0;
    thread.KeysChanged = 0;
    // The recorder's frame count serves as the clock: positions in the recording are measured from
    // it, and 44100 frames are one second.
    std::size_t onAt = recorder.Frames();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > onAt + 44100; }));

    keyboard.sendMessage(&off);
    ASSERT_TRUE(WaitUntil([&] { return thread.KeyVelocity[69] == 0; }));
    EXPECT_EQ(thread.KeysChanged, 1);
    EXPECT_EQ(thread.NoteStruck, 0);
    std::size_t offAt = recorder.Frames();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > offAt + 44100; }));
    thread.Stop();
    EXPECT_EQ(thread.MidiInHandle, nullptr);
    EXPECT_EQ(thread.WaveOutHandle, nullptr);

    // The sensing byte never reached the ring: the two notes did.
    EXPECT_EQ(thread.WriteIndex, 2);
    const std::vector<float>& left = recorder.Channel(0);
    const std::vector<float>& right = recorder.Channel(1);
    // The note sounds within the three queued blocks (279 ms) after the key went down.
    std::size_t held = onAt + 12288 + 2048;
    EXPECT_NEAR(Pitch(left, held, offAt), 440.0, 2.0);
    EXPECT_NEAR(Pitch(right, held, offAt), 440.0, 2.0);
    EXPECT_NEAR(Rms(left, held, offAt), 0.5 / std::sqrt(2.0), 0.05);
    // A whole block of margin follows the queue here. The wait above made sure that the recording
    // reaches the end of the measured range.
    std::size_t released = offAt + 12288 + 4096;
    EXPECT_LT(Rms(left, released, offAt + 44100), 1e-4);
}

// A player that throws on the audio thread is called no more: the thread goes on playing
// silence until it is stopped, and says that the player failed.
TEST_F(AudioLoopTest, APlayerThatThrowsWhileRenderingFallsSilent) {
    void* library = dlopen(THROWING_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto* player =
        reinterpret_cast<ThrowingPluginStateProc>(dlsym(library, "ThrowingPluginGetState"))();
    // The player can throw while rendering, while taking events or when asked what it can do; the
    // host must survive each of them.
    for (int call : {int(ThrowInProcess), int(effProcessEvents), int(effCanDo)}) {
        SCOPED_TRACE(call);
        player->throwIn = ThrowNowhere;
        player->thrown = false;
        player->callsAfterThrow = 0;
        auto thread = std::make_unique<AudioThread>(true, THROWING_PLUGIN);
        ASSERT_NE(thread->Effect, nullptr);
        CurrentAudioThread = thread.get();
        thread->Gain = 1.0f;
        ASSERT_EQ(thread->Start(audio_, -1), 0);
        JackRecorder recorder("Zumar", 4.0);
        ASSERT_EQ(recorder.Error(), "");
        ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > 22050; }));

        player->throwIn = call;
        // The note gives the host an event to hand over, so that the calls concerned with events
        // are reached as well as rendering.
        thread->SendMidi(0x643C90);
        ASSERT_TRUE(WaitUntil([&] { return thread->PlayerFailed(); }));
        const std::size_t failedAt = recorder.Frames();
        // Three queued blocks and one of margin take 16384 of these frames, which leaves 5666 to
        // be checked for exact silence.
        ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > failedAt + 22050; }));
        EXPECT_EQ(thread->Running, 1);
        EXPECT_EQ(thread->Stop(), 0);
        EXPECT_EQ(thread->Running, 0);
        thread.reset();
        CurrentAudioThread = nullptr;
        // The player counts calls made after its throw, including those made while the host was
        // stopped and destroyed.
        EXPECT_EQ(player->callsAfterThrow, 0);

        const std::vector<float>& left = recorder.Channel(0);
        EXPECT_NEAR(Rms(left, 0, 11025), 0.25, 0.01);
        // The three blocks queued at the throw play out; then silence.
        EXPECT_EQ(Rms(left, failedAt + 3 * 4096 + 4096, failedAt + 22050), 0.0);
    }
    dlclose(library);
}

TEST(MidiInCallback, PassesDataButActiveSensing) {
    // This thread is never started and needs no JACK server: the callback is called directly, and
    // only the ring and the key table are looked at.
    AudioThread thread(true, "");
    struct Case {
        const char* name;
        MidiInMessage kind;
        std::uintptr_t param1;
        bool queued;
    } cases[] = {
        {"note-on", MidiInMessage::Data, 0x643C93, true},
        {"timing clock", MidiInMessage::Data, 0xF8, true},
        {"active sensing", MidiInMessage::Data, 0xFE, false},
        {"open", MidiInMessage::Open, 0, false},
        {"close", MidiInMessage::Close, 0, false},
        {"long data", MidiInMessage::LongData, 0x643C93, false},
    };
    CurrentAudioThread = &thread;
    for (const Case& c : cases) {
        // Two messages are queued in all, far from the end of the ring, so the difference of the
        // indexes is the number queued.
        int before = thread.WriteIndex;
        MidiInCallback(nullptr, c.kind, nullptr, c.param1, 0);
        EXPECT_EQ(thread.WriteIndex - before, c.queued ? 1 : 0) << c.name;
    }
    EXPECT_EQ(thread.KeyVelocity[0x3C], 0x64);
    CurrentAudioThread = nullptr;
    // Without a current audio thread the callback drops the message, and the index still shows the
    // two queued before.
    MidiInCallback(nullptr, MidiInMessage::Data, nullptr, 0x643C93, 0);
    EXPECT_EQ(thread.WriteIndex, 2);
}

} // namespace
