// Voices that end before their time: stolen, stopped, silenced. And values no file should hold.

#include "tests/player/PlayerTestBase.h"

namespace {

// Holds the two waves that the tests' regions name. gtest builds a new fixture for each test, so
// each has its own folder and player.
class VoiceTest : public PlayerTest {
protected:
    VoiceTest() {
        // 441 Hz repeats every 100 frames: the loop is seamless.
        Wave("sine.wav", {.frequency = 441.0, .seconds = 0.5, .loopStart = 0, .loopEnd = 21999});
        // Takes up voices without adding to the output, so what is measured is the sine alone.
        Wave(
            "silence.wav",
            {.frequency = 0.0, .amplitude = 0.0, .seconds = 0.5, .loopStart = 0, .loopEnd = 21999});
    }
};

struct StealCase {
    const char* name;
    const char* sineVolume;
    const char* otherVolume;
    bool sineStolen;
};

TEST_F(VoiceTest, TheQuietestVoiceIsStolenAndFadesWithoutAClick) {
    const StealCase cases[] = {
        {"the sine is the quietest", "-6", "0", true},
        {"the others are quieter", "0", "-20", false},
    };
    for (const StealCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(std::string("<region> key=60 sample=sine.wav volume=") + c.sineVolume +
                 "\n<region> lokey=0 hikey=59 sample=silence.wav volume=" + c.otherVolume + "\n");
        player_.Clear();
        player_.NoteOn(60, 127);
        player_.Render(2);
        // The second block is the reference, since the first holds the note's start.
        const double steady = LargestStep(L(), TestBlock, 2 * TestBlock);
        const double level = SineLevelDb(L(), TestBlock, 2 * TestBlock, 0.5);
        // Keys stay within 0 to 59, so key 60 isn't struck again. Four rounds of 60 and 15 more
        // make 255 silent voices, 256 with the sine.
        for (int n = 0; n < 255; ++n)
            player_.NoteOn(n % 60, 127);
        player_.Render(1);
        EXPECT_NEAR(SineLevelDb(L(), 2 * TestBlock, 3 * TestBlock, 0.5), level, 0.1)
            << "256 voices sound";
        player_.NoteOn(30, 127); // one more
        player_.Render(2);
        // The range begins at the last frame of the block before, so a jump across the block
        // boundary counts too.
        EXPECT_LE(LargestStep(L(), 3 * TestBlock - 1, 5 * TestBlock), steady * 1.001);
        // The fade gets 300 frames. After it the peak must be exactly zero, as the remaining
        // voices are silent.
        if (c.sineStolen)
            EXPECT_EQ(Peak(L(), 3 * TestBlock + 300, 5 * TestBlock), 0.0);
        else
            EXPECT_NEAR(SineLevelDb(L(), 3 * TestBlock, 5 * TestBlock, 0.5), level, 0.1);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
    }
}

// A case uses either the opcode or the channel count; the other is 0 and its step does nothing.
struct StopCase {
    const char* name;
    VstInt32 opcode; // 0: All Sound Off instead
    int channels;    // that get All Sound Off
};

// A host that stops tells the player, by the suspend call, the stop call or All Sound Off, and
// renders one more block: it ends in silence, with no step larger than the note's own.
TEST_F(VoiceTest, StoppingFadesEveryVoiceWithoutAClick) {
    // With a release of 2 seconds a mere note-off would still be heard in the next block, so the
    // silence must come from the stop itself.
    LoadText("<region> sample=sine.wav ampeg_release=2\n");
    const StopCase cases[] = {
        {"suspended", effMainsChanged, 0},
        {"stopped", effStopProcess, 0},
        {"all sound off", 0, 4},
        {"all sound off on one channel", 0, 1},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        player_.Clear();
        for (int channel = 1; channel <= 4; ++channel)
            player_.NoteOn(60, 127, channel);
        player_.Render(2);
        const double steady = LargestStep(L(), TestBlock, 2 * TestBlock);
        if (c.opcode)
            player_.Dispatch(c.opcode);
        // Channels count from 1 here but from 0 in the status byte: channel 4 sends 0xB3.
        for (int channel = 1; channel <= c.channels; ++channel)
            player_.Send(0xB0 | (channel - 1), 120, 0);
        player_.Render(1);
        EXPECT_LE(LargestStep(L(), 2 * TestBlock - 1, 3 * TestBlock), steady * 1.001);
        const double rest = Peak(L(), 2 * TestBlock + 300, 3 * TestBlock);
        if (c.channels == 1)
            EXPECT_GT(rest, 0.1) << "channels 2, 3 and 4 sound on";
        else
            EXPECT_EQ(rest, 0.0);
        // Value 1 resumes the player for the next case. All Sound Off then ends the three voices
        // that the one-channel case leaves, and the block after it takes their fade.
        player_.Dispatch(effMainsChanged, 0, 1);
        for (int channel = 1; channel <= 4; ++channel)
            player_.Send(0xB0 | (channel - 1), 120, 0);
        player_.Render(1);
    }
}

TEST_F(VoiceTest, HostileValuesStayInRange) {
    const char* cases[] = {
        "volume=1e300",
        "volume=1e300 amp_keytrack=1e300 amp_keycenter=0 gain_cc7=1e300",
        "loop_mode=loop_continuous loop_start=1e30 loop_end=1e40",
        "loop_mode=loop_continuous loop_start=-1e30 loop_end=1e30",
        "offset=1e300 end=1e300",
        "offset=-1e300 end=-1e300",
        "tune=1e300 transpose=-1e300 pitch_keytrack=1e300 pitch_veltrack=1e300",
        "pitch_keycenter=1e300 pitch_random=1e300 amp_random=1e300",
        "ampeg_attack=1e300 ampeg_release=-1e300 ampeg_vel2sustain=1e300",
        "ampeg_decay=-1e300 ampeg_sustain=1e300 ampeg_start=1e300",
        "cutoff=1e300 resonance=1e300 fil_type=lpf_4p fil_keytrack=1e300",
        "cutoff=-1e300 fil_veltrack=-1e300",
        "cutoff=100 fileg_depth=1e300 fileg_attack=1e-300 fillfo_depth=1e300 fillfo_freq=1e300",
        "seq_length=1e300 seq_position=-1e300 lorand=1e300",
        "amplfo_freq=1e300 amplfo_depth=1e300 pitchlfo_freq=1e300 pitchlfo_depth=1e300",
        "pitcheg_depth=-1e300 pitcheg_decay=1e300 bend_up=1e300 bend_step=1e300",
        "amp_velcurve_64=1e300 amp_velcurve_200=1 xfin_lovel=1e300 xfout_hivel=-1e300",
        "offset_cc1=1e300 ampeg_sustain_oncc1=1e300 pitch_oncc1=1e300 volume_curvecc1=1e300",
        "pan=1e300 width=-1e300 position=1e300 pan_oncc1=1e300",
        "delay=1e-300 delay_random=1e300 rt_decay=1e300",
    };
    for (const char* opcodes : cases) {
        SCOPED_TRACE(opcodes);
        // Controller 1 starts at its maximum so that the cc1 opcodes get their full depth.
        LoadText(std::string("<control> set_cc1=127\n<region> sample=sine.wav ") + opcodes + "\n");
        player_.Clear();
        // Full bend up, 127 * 128 + 127 = 16383, brings bend_up into play; 0 and 0x40 below return
        // to the centre, 8192.
        player_.Send(0xE0, 0x7F, 0x7F);
        Play(60, 127, 0.2, 0.4);
        player_.Send(0xE0, 0, 0x40);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
        EXPECT_TRUE(AllFinite(L()));
        // Volume, controllers and key tracking add up to +24 dB at most.
        EXPECT_LE(Peak(L(), 0, player_.Frames()), 0.5 * 16.0);
    }
}

// LoadText writes test.sfz, so both includes name the file itself. Followed without a limit, the
// readings would double at each level: 1, 2, 4, and 1024 ten levels down. The region ahead of the
// includes must still play.
TEST_F(VoiceTest, AFileThatIncludesItselfEnds) {
    LoadText("<region> sample=sine.wav\n#include \"test.sfz\"\n#include \"test.sfz\"\n");
    player_.NoteOn(60, 127);
    player_.Render(1);
    EXPECT_GT(Peak(L(), 0, TestBlock), 0.1);
}

} // namespace
