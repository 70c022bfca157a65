#include "audition/AudioThread.h"
#include "tests/player/PlayerFixture.h"
#include "tests/support/JackRecorder.h"
#include "tests/support/JackServer.h"
#include "tests/support/Polling.h"
#include "tests/support/SoundEnd.h"

#include <RtMidi.h>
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

// An instrument of one four-second A4 sine for every key; returns its path.
std::string SineInstrument(const ScratchFolder& folder) {
    WaveParams sine;
    sine.frequency = 440.0;
    sine.seconds = 4.0;
    WriteWave(folder.Path() + "/a4.wav", sine);
    return folder.Write("sine.sfz",
                        "<region> sample=a4.wav pitch_keycenter=69 ampeg_release=0.01\n");
}

// A JACK server with the dummy driver, the sine instrument, and an audio thread on our player
// made the current one; the thread ends before the server.
class PlayerLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Error();
        sfz_ = SineInstrument(folder_);
        audio_ = IndexOfContaining(WaveOut::DeviceNames(), "system");
        ASSERT_GE(audio_, 0);
        thread_ = std::make_unique<AudioThread>(true, SFZ_DLL);
        ASSERT_NE(thread_->Effect, nullptr);
        CurrentAudioThread = thread_.get();
    }
    void TearDown() override { EndThread(); }

    void EndThread() {
        thread_.reset();
        CurrentAudioThread = nullptr;
    }

    JackServer server_;
    ScratchFolder folder_;
    std::string sfz_;
    int audio_ = -1;
    std::unique_ptr<AudioThread> thread_;
};

// The whole road: a JACK MIDI port plays a key through the MIDI input, the player renders the
// instrument, and the audio device plays the blocks; then Stop closes everything.
TEST_F(PlayerLoop, AJackKeyboardPlaysTheInstrumentOnTheDevice) {
    RtMidiOut keyboard(RtMidi::UNIX_JACK, "zumar-keys");
    keyboard.openVirtualPort("out");
    int midi = IndexOfContaining(MidiIn::DeviceNames(), "zumar-keys:out");
    ASSERT_GE(midi, 0);

    EXPECT_EQ(thread_->LoadSfz(sfz_), 0);
    ASSERT_EQ(thread_->Start(audio_, midi), 0);
    JackRecorder recorder("Zumar", 8.0);
    ASSERT_EQ(recorder.Error(), "");

    // E5, seven semitones above the sample's key.
    const double expected = 440.0 * std::pow(2.0, 7.0 / 12.0);
    std::vector<unsigned char> on = {0x91, 76, 127}, off = {0x81, 76, 0};
    keyboard.sendMessage(&on);
    ASSERT_TRUE(WaitUntil([&] { return thread_->KeyVelocity[76] == 127; }));
    EXPECT_EQ(thread_->NoteStruck, 1);
    EXPECT_EQ(thread_->KeysChanged, 1);
    thread_->KeysChanged = 0;
    std::size_t onAt = recorder.Frames();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > onAt + 2 * 44100; }));
    keyboard.sendMessage(&off);
    ASSERT_TRUE(WaitUntil([&] { return thread_->KeyVelocity[76] == 0; }));
    EXPECT_EQ(thread_->KeysChanged, 1);
    std::size_t offAt = recorder.Frames();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > offAt + 44100; }));

    auto stopping = Clock::now();
    EXPECT_EQ(thread_->Stop(), 0);
    EXPECT_LT(Clock::now() - stopping, 1500ms);
    EXPECT_EQ(thread_->Running, 0);
    EXPECT_EQ(thread_->Effect, nullptr);
    EXPECT_EQ(thread_->MidiInHandle, nullptr);
    EXPECT_EQ(thread_->WaveOutHandle, nullptr);
    EXPECT_EQ(thread_->Overloaded, 0);
    EndThread();

    // The note sounds within the three queued blocks (279 ms) after the key went down, and
    // then without a gap until it is released: the loop keeps the device fed in real time.
    const std::vector<float>& left = recorder.Channel(0);
    const std::vector<float>& right = recorder.Channel(1);
    std::size_t from = onAt + 3 * 4096 + 2048, to = offAt;
    EXPECT_LT(std::abs(Cents(MeasureFrequency(left, from, to), expected)), 5.0);
    EXPECT_LT(std::abs(Cents(MeasureFrequency(right, from, to), expected)), 5.0);
    for (std::size_t at = from; at + 512 <= to; at += 512)
        ASSERT_GT(Rms(left, at, at + 512), 0.05) << "a gap at frame " << at - onAt;
    std::size_t released = offAt + 3 * 4096 + 4096;
    EXPECT_LT(Rms(left, released, offAt + 44100), 1e-3);
}

// Stop while a steady tone sounds: the blocks played last fall to silence instead of ending on
// a sample of the tone, so the device's output has no step larger than the tone's own.
TEST_F(PlayerLoop, StopFadesTheSoundingVoicesOut) {
    thread_->LoadSfz(sfz_);
    ASSERT_EQ(thread_->Start(audio_, -1), 0);
    JackRecorder recorder("Zumar", 6.0);
    ASSERT_EQ(recorder.Error(), "");
    thread_->SendMidi(0x7F4590);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > 44100 + 22050; }, 5000ms));
    const std::size_t stopAt = recorder.Frames();
    EXPECT_EQ(thread_->Stop(), 0);
    EXPECT_EQ(thread_->Running, 0);
    const std::size_t stopped = recorder.Frames();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > stopped + 8192; }));
    EndThread();

    const std::size_t frames = recorder.Frames();
    constexpr float Lsb = 1.0f / 32768;
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        const SoundEnding ending = EndingOf(recorder.Channel(channel), stopAt, frames);
        ASSERT_GT(ending.steadyStep, 0.01f) << "the tone sounds until Stop";
        ASSERT_GT(ending.end, stopAt) << "the queued blocks play after Stop";
        ASSERT_LT(ending.end, frames);
        // 16-bit truncation adds an LSB either way.
        EXPECT_LE(ending.endingStep, ending.steadyStep + 2 * Lsb);
        EXPECT_LE(ending.tail, 0.02f * ending.peak) << "the last samples";
    }
}

// One block hands the player 64 events: 32 keys struck, 31 of them released again. Only the
// last key sounds, so every event reached the player in order.
TEST_F(PlayerLoop, ABlockOfManyEventsReachesThePlayerWhole) {
    EXPECT_EQ(thread_->LoadSfz(sfz_), 0);
    // Queued before the thread starts, so that its first block takes them all.
    thread_->SendMidi(0x7F07B0);
    for (int key = 45; key <= 76; ++key)
        thread_->SendMidi(0x640090u | std::uint32_t(key) << 8);
    for (int key = 45; key < 76; ++key)
        thread_->SendMidi(0x000080u | std::uint32_t(key) << 8);
    ASSERT_EQ(thread_->WriteIndex, 64);
    ASSERT_EQ(thread_->Start(audio_, -1), 0);
    ASSERT_TRUE(WaitUntil([&] { return thread_->ReadIndex == 64; }));
    JackRecorder recorder("Zumar", 2.0);
    ASSERT_EQ(recorder.Error(), "");
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > 44100; }));
    EXPECT_EQ(thread_->Stop(), 0);
    EndThread();

    const double expected = 440.0 * std::pow(2.0, 7.0 / 12.0);
    EXPECT_LT(std::abs(Cents(MeasureFrequency(recorder.Channel(0), 0, 44100), expected)), 5.0);
}

} // namespace
