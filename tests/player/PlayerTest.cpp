/*
 * Plays small generated instruments through the plug-in's interface and measures what comes out.
 * Most tests write samples and a short .sfz text to a scratch folder, load them, send MIDI events,
 * render blocks and check pitch, level or silence in a span of frames. Events belong to the block
 * rendered after them, so their place among the Render calls decides when they take effect. The
 * output grows until Clear, which is why spans are counted in blocks since the last one. Tests
 * that run a table of cases on one player end the sound between cases with controller 120 and a
 * further block, or empty the output before they load the next text.
 */
#include "tests/player/PlayerTestBase.h"

#include <sndfile.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

TEST_F(PlayerTest, AnswersAsTheHostExpects) {
    AEffect* effect = player_.Effect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, VstFourCC("rsfz"));
    EXPECT_EQ(player_.Dispatch(effIdentify), VstFourCC("NvEf"));
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_TRUE(effect->flags & effFlagsIsSynth);
    // The dispatcher takes a plain void pointer, so the constness of the literal has to be cast
    // away.
    EXPECT_EQ(player_.Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(player_.Dispatch(effCanDo, 0, 0, const_cast<char*>("sendVstMidiEvent")), 0);

    // There is no such file, yet the chunk must still give the path back.
    player_.Load("/some/where/piano.sfz");
    char* chunk = nullptr;
    const VstIntPtr size = player_.Dispatch(effGetChunk, 1, 0, &chunk);
    // The path has 21 characters and a terminating zero. The size is asserted because the next
    // line reads from byte 1056 on.
    ASSERT_GE(size, 1056 + 22);
    EXPECT_STREQ(chunk + 1056, "/some/where/piano.sfz");
}

TEST_F(PlayerTest, ProcessAddsIntoTheBuffers) {
    // A frequency of 0 makes a constant, so any frame can be compared with one number.
    Wave("a.wav", {.frequency = 0.0, .amplitude = 0.25});
    LoadText("<region> sample=a.wav\n");
    player_.NoteOn(60, 127);
    // One block through the driver first, so the voice is past its start when the buffers below
    // are filled.
    player_.Render(1);
    // The buffers start at 1 and -1, so a player that overwrote them would be noticed. The centre
    // position gives each side 0.25 * 0.707 = 0.177, so the results are about 1.177 and -0.823.
    std::vector<float> left(TestBlock, 1.0f), right(TestBlock, -1.0f);
    float* outputs[2] = {left.data(), right.data()};
    float* inputs[2] = {nullptr, nullptr};
    player_.Effect()->process(player_.Effect(), inputs, outputs, TestBlock);
    EXPECT_NEAR(left[100], 1.0 + 0.25 * M_SQRT1_2, 1e-4);
    EXPECT_NEAR(right[100], -1.0 + 0.25 * M_SQRT1_2, 1e-4);
}

// One note and the pitch it must have; the status byte carries the channel as well.
struct NoteCase {
    const char* name;
    int status, key, velocity;
    double frequency; // 0: silence
};

TEST_F(PlayerTest, TheRightRegionSoundsAtTheRightPitch) {
    Wave("a220.wav", {.frequency = 220.0, .seconds = 2.0});
    Wave("a440-48k.wav", {.frequency = 440.0, .seconds = 2.0, .rate = 48000});
    LoadText(R"(
// key, velocity and channel ranges
<group> lokey=48 hikey=59 pitch_keycenter=57
<region> sample=a220.wav
<group> lokey=c4 hikey=72
<region> sample=a440-48k.wav pitch_keycenter=a4 lovel=1 hivel=64
<region> sample=a220.wav pitch_keycenter=57 lovel=65 hivel=127 transpose=12 tune=-50
<region> sample=a220.wav lokey=84 hikey=96 pitch_keycenter=84 pitch_keytrack=50
<region> sample=a220.wav key=100 lochan=2 hichan=2
<region> sample=a220.wav key=101 pitch_keycenter=90 pitch_keytrack=0
)");
    // Velocity 100 on key 69 takes the layer centred on 57: 12 keys, 12 from transpose and -0.5
    // from tune make 23.5 semitones. Key 96 is 12 keys above its centre at 50 cents a key, which
    // makes 6 semitones. The 48 kHz file must sound at 440 Hz in an output of 44100 Hz.
    const NoteCase cases[] = {
        {"key centre", 0x90, 57, 100, 220.0},
        {"two keys up", 0x90, 59, 100, 220.0 * std::exp2(2.0 / 12.0)},
        {"below every region", 0x90, 47, 100, 0.0},
        {"other sample rate", 0x90, 69, 50, 440.0},
        {"velocity layer", 0x90, 69, 100, 220.0 * std::exp2(23.5 / 12.0)},
        {"half key tracking", 0x90, 96, 100, 220.0 * std::exp2(6.0 / 12.0)},
        {"channel 2 region", 0x91, 100, 100, 220.0},
        {"channel 1 outside channel range", 0x90, 100, 100, 0.0},
        {"key with no tracking", 0x90, 101, 100, 220.0},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        player_.Clear();
        player_.Send(c.status, c.key, c.velocity);
        player_.Render(4);
        // Keeps the channel of the note, since a region on channel 2 is played with 0x91 and must
        // be silenced with 0xB1.
        player_.Send((c.status & 0x0F) | 0xB0, 120, 0);
        player_.Render(1);
        if (c.frequency == 0.0) {
            // Compared with exactly 0, because no voice should have started at all.
            EXPECT_EQ(Peak(L(), 0, 4 * TestBlock), 0.0);
            continue;
        }
        const double measured = MeasureFrequency(L(), TestBlock, 4 * TestBlock);
        EXPECT_NEAR(Cents(measured, c.frequency), 0.0, 1.0) << measured;
        // The voice may fade for 300 frames, about 7 ms, after the sound-off; beyond that nothing
        // may be left.
        EXPECT_LT(Peak(L(), 4 * TestBlock + 300, 5 * TestBlock), 1e-6) << "sound off";
    }
}

// Levels of both sides relative to a sine of amplitude 0.5, the amplitude of the samples.
struct LevelCase {
    const char* name;
    const char* opcodes;
    int velocity;
    double leftDb, rightDb; // -200: silent
    int channels = 1;
};

// A mono sample's side at a pan position, in dB: constant power, -3 dB each in the centre.
double PanDb(double pan, bool left) {
    // Positions from -100 to 100 become angles from 0 to 90 degrees. At 50 the angle is 67.5
    // degrees, which gives -8.34 dB on the left and -0.69 dB on the right.
    const double angle = (pan + 100.0) / 200.0 * M_PI / 2.0;
    return 20.0 * std::log10(left ? std::cos(angle) : std::sin(angle));
}

TEST_F(PlayerTest, VolumeVelocityAndPanSetTheLevel) {
    Wave("sine.wav", {.frequency = 441.0, .amplitude = 0.5, .seconds = 1.0});
    Wave("stereo.wav", {.frequency = 441.0, .amplitude = 0.5, .seconds = 1.0, .channels = 2});
    const double centre = Centre;
    // The gain follows the square of the velocity: 64/127 squared is 0.254, or -11.9 dB.
    const double curve64 = 20.0 * std::log10((64.0 / 127.0) * (64.0 / 127.0));
    // Half tracking takes away half of the loss: 1 - 0.5 * (1 - 0.254) = 0.627, or about -4.1 dB.
    const double half64 = 20.0 * std::log10(1.0 - 0.5 * (1.0 - std::pow(64.0 / 127.0, 2)));
    // For stereo samples pan is a balance: at 50 the left side has 1.414 * 0.383 = 0.541, or -5.3
    // dB, while the right side stays at 0 dB instead of rising above it.
    const LevelCase cases[] = {
        {"centre", "", 127, centre, centre},
        {"volume", "volume=-6", 127, centre - 6.0, centre - 6.0},
        {"velocity", "", 64, centre + curve64, centre + curve64},
        {"no velocity tracking", "amp_veltrack=0", 1, centre, centre},
        {"half tracking", "amp_veltrack=50", 64, centre + half64, centre + half64},
        {"hard right", "pan=100", 127, -200.0, 0.0},
        {"hard left", "pan=-100", 127, 0.0, -200.0},
        {"half right", "pan=50", 127, PanDb(50, true), PanDb(50, false)},
        {"volume and pan", "volume=3 pan=-50", 127, 3.0 + PanDb(-50, true),
         3.0 + PanDb(-50, false)},
        {"stereo in the centre", "sample=stereo.wav", 127, 0.0, 0.0, 2},
        {"stereo balance", "sample=stereo.wav pan=50", 127,
         20.0 * std::log10(M_SQRT2 * std::cos(3.0 * M_PI / 8.0)), 0.0, 2},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        player_.Clear();
        // The stereo cases name a second sample in the same region, and the later opcode replaces
        // the first.
        LoadText(std::string("<region> sample=sine.wav ") + c.opcodes + "\n");
        player_.NoteOn(60, c.velocity);
        player_.Render(3);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
        const std::int64_t from = TestBlock, to = 3 * TestBlock;
        for (auto [samples, db] : {std::pair{&L(), c.leftDb}, std::pair{&R(), c.rightDb}}) {
            // A silent side is checked by its peak from the first frame on, since it has no level
            // in dB to compare.
            if (db == -200.0)
                EXPECT_LT(Peak(*samples, 0, to), 1e-6);
            else
                EXPECT_NEAR(SineLevelDb(*samples, from, to, 0.5), db, 0.5);
        }
    }
}

// Attacks rise linearly in amplitude; decays and releases fall 96 dB per their time, linearly in
// dB, as SoundFont players render them.
TEST_F(PlayerTest, AmplifierEnvelopeShapesTheNote) {
    Wave("sine.wav", {.frequency = 1000.0, .amplitude = 0.5, .seconds = 3.0});
    LoadText("<region> sample=sine.wav ampeg_delay=0.05 ampeg_attack=0.1 ampeg_hold=0.05 "
             "ampeg_decay=1 ampeg_sustain=25 ampeg_release=1\n");
    player_.NoteOn(60, 127);
    player_.RenderUntil(1.0);
    // RenderUntil may run past the time it is given, so the moment of the note-off is taken from
    // the frames rendered.
    const std::int64_t off = player_.Frames();
    player_.NoteOff(60);
    player_.RenderUntil(2.5);
    auto level = [&](double at) {
        const std::int64_t centre = static_cast<std::int64_t>(at * TestRate);
        // The 441 frames around the moment hold ten whole cycles of 1000 Hz, so the level does not
        // depend on the phase.
        return SineLevelDb(L(), centre - 220, centre + 221, 0.5) - Centre;
    };
    const double offAt = static_cast<double>(off) / TestRate;
    // A sustain of 25 % is a gain of 0.25, about -12 dB.
    const double sustain = 20.0 * std::log10(0.25);
    // The attack runs from 0.05 to 0.15 s and the hold to 0.2 s. The decay then falls 9.6 dB in
    // each 0.1 s and meets the sustain level after about 0.125 s, so 0.5 s lies well within the
    // sustain. The release falls at the same rate from there.
    const std::pair<double, double> points[] = {
        {0.1, -6.02},                 // half way up the attack
        {0.175, 0.0},                 // hold
        {0.25, -4.8},                 // 50 ms into the decay
        {0.3, -9.6},                  // 100 ms into the decay
        {0.5, sustain},               // sustain
        {offAt + 0.1, sustain - 9.6}, // the release, at three points
        {offAt + 0.2, sustain - 19.2},
        {offAt + 0.4, sustain - 38.4},
    };
    EXPECT_LT(Peak(L(), 0, At(0.049)), 1e-6) << "delay";
    for (const auto& [at, db] : points)
        EXPECT_NEAR(level(at), db, 0.5) << at << " s";
    // -96 dB is reached (96 + sustain) / 96 of the release time after the note-off.
    EXPECT_EQ(Peak(L(), off + At((96.0 + sustain) / 96.0 + 0.01), At(2.5)), 0.0) << "after";
}

// One way through a sample: when the key is released, a moment at which the tone must sound at its
// full level, and the time from which there must be silence.
struct LoopCase {
    const char* name;
    const char* opcodes;
    bool fileLoop;
    double noteOff;    // seconds
    double soundingAt; // seconds; 0: none
    double silentFrom; // seconds; 0: none
};

TEST_F(PlayerTest, LoopModesAndTheFileLoop) {
    // 441 Hz repeats every 100 frames: both loops are seamless.
    Wave("plain.wav", {.frequency = 441.0, .seconds = 0.2});
    // The sample has 8820 frames. The loop holds 4400 frames, last one included, which is 44 whole
    // cycles; the loop from 2000 to 7999 in the table holds 60.
    Wave("looped.wav", {.frequency = 441.0, .seconds = 0.2, .loopStart = 4400, .loopEnd = 8799});
    // A note-off in the sustain loop leaves at most 6820 frames to the end of the sample, about
    // 0.155 s. Its release of 5 s is too slow to end the note by then, so the silence comes from
    // the sample running out. The end at frame 4409 and the offset of 4410 each leave 4410 frames,
    // or 0.1 s, hence silence from 0.11 s.
    const LoopCase cases[] = {
        {"no loop ends with the sample", "sample=plain.wav", false, 1.0, 0.1, 0.21},
        {"continuous loop",
         "sample=plain.wav loop_mode=loop_continuous loop_start=2000 "
         "loop_end=7999",
         false, 1.0, 0.9, 1.03},
        {"sustain loop, then to the end",
         "sample=plain.wav loop_mode=loop_sustain "
         "loop_start=2000 loop_end=7999 ampeg_release=5",
         false, 0.5, 0.45, 0.73},
        {"one shot ignores note-off", "sample=plain.wav loop_mode=one_shot", false, 0.01, 0.15,
         0.21},
        {"the file's loop", "sample=looped.wav", true, 1.0, 0.9, 1.03},
        {"no_loop overrides the file", "sample=looped.wav loop_mode=no_loop", true, 1.0, 0.1, 0.21},
        {"end shortens the sample", "sample=plain.wav end=4409", false, 1.0, 0.05, 0.11},
        {"offset skips into the sample", "sample=plain.wav offset=4410", false, 1.0, 0.05, 0.11},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        player_.Clear();
        LoadText(std::string("<region> ") + c.opcodes + "\n");
        // Renders 0.1 s past the later of the two times, so the silent span has frames to measure.
        Play(60, 127, c.noteOff, std::max(c.silentFrom, c.soundingAt) + 0.1);
        const std::int64_t at = At(c.soundingAt);
        // The window reaches 1000 frames either way; even the earliest moment, 0.05 s or frame
        // 2205, keeps it clear of the note's start.
        EXPECT_NEAR(SineLevelDb(L(), at - 1000, at + 1000, 0.5), Centre, 0.5);
        EXPECT_NEAR(Cents(MeasureFrequency(L(), at - 1000, at + 1000), 441.0), 0.0, 1.0);
        EXPECT_LT(Peak(L(), At(c.silentFrom), player_.Frames()), 1e-6);
    }
}

TEST_F(PlayerTest, SustainPedalHoldsReleasedNotes) {
    Wave("sine.wav", {.frequency = 441.0, .seconds = 3.0});
    LoadText("<region> sample=sine.wav ampeg_release=0.1\n");
    player_.Send(0xB0, 64, 127);
    player_.NoteOn(60, 127);
    player_.Render(2);
    // The note-off comes after two blocks, about 0.19 s. Without the pedal the release of 0.1 s
    // would be over long before the span measured from 0.5 s.
    player_.NoteOff(60);
    player_.RenderUntil(0.6);
    EXPECT_NEAR(SineLevelDb(L(), At(0.5), At(0.6), 0.5), Centre, 0.5) << "held by the pedal";
    // Taken before the pedal event is sent, so it marks the first frame of the block in which the
    // release begins.
    const std::int64_t up = player_.Frames();
    player_.Send(0xB0, 64, 0);
    player_.RenderUntil(1.0);
    // The release takes 0.1 s at most; one millisecond is added for the end of it.
    EXPECT_LT(Peak(L(), up + At(0.101), player_.Frames()), 1e-6);
}

TEST_F(PlayerTest, ReleaseTriggerSoundsOnNoteOff) {
    Wave("sine.wav", {.frequency = 441.0, .seconds = 0.3});
    LoadText("<region> sample=sine.wav trigger=release\n");
    player_.NoteOn(60, 127);
    player_.Render(3);
    // The note-on alone must start nothing.
    EXPECT_EQ(Peak(L(), 0, player_.Frames()), 0.0);
    const std::int64_t off = player_.Frames();
    player_.NoteOff(60);
    player_.Render(3);
    // The voice starts at the note-off, so the span is counted from there and ends before the
    // sample's 0.3 s are over.
    EXPECT_NEAR(SineLevelDb(L(), off + 1000, off + 9000, 0.5), Centre, 0.5);
}

TEST_F(PlayerTest, GroupTurnsOffItsOffByVoices) {
    Wave("sine.wav", {.frequency = 441.0, .seconds = 0.3});
    // A silent sample lets key 62 act on the groups without adding sound, so the output shows only
    // what becomes of the other voice.
    Wave("silence.wav", {.frequency = 0.0, .amplitude = 0.0, .seconds = 2.0});
    // Key 60 names group 2 as the one that turns it off, while key 61 names none. The loops keep
    // both sounding past the end of the short sample.
    LoadText("<region> key=60 sample=sine.wav loop_mode=loop_continuous group=1 off_by=2\n"
             "<region> key=61 sample=sine.wav loop_mode=loop_continuous group=3\n"
             "<region> key=62 sample=silence.wav group=2\n");
    player_.NoteOn(60, 127);
    player_.Render(2);
    player_.NoteOn(62, 127);
    player_.Render(2);
    // The voice of key 60 has 300 frames from the start of note 62 to fade.
    EXPECT_LT(Peak(L(), 2 * TestBlock + 300, 4 * TestBlock), 1e-6);

    player_.Clear();
    player_.NoteOn(61, 127); // group 3 turns nothing off
    // The same silent note as before, now beside a voice without off_by, which has to keep its
    // level.
    player_.NoteOn(62, 127);
    player_.Render(2);
    EXPECT_NEAR(SineLevelDb(L(), 1000, 2 * TestBlock, 0.5), Centre, 0.5);
}

// One tone through one filter, with the range its level may have relative to the unfiltered tone.
struct FilterCase {
    const char* name;
    double frequency;
    const char* opcodes;
    double minDb, maxDb;
};

TEST_F(PlayerTest, FilterShapesTheSpectrum) {
    // A pole takes about 6 dB an octave, so two octaves above the cutoff one pole gives about -12
    // dB, two about -24 and four about -48. For the one-pole high-pass two octaves below the tone,
    // the loss is only about 0.3 dB.
    const FilterCase cases[] = {
        {"below a low-pass cutoff", 100.0, "cutoff=5000", -0.5, 0.5},
        {"two octaves above, 2 poles", 2000.0, "cutoff=500 fil_type=lpf_2p", -30.0, -20.0},
        {"two octaves above, 1 pole", 2000.0, "cutoff=500 fil_type=lpf_1p", -15.0, -9.0},
        {"two octaves above, 4 poles", 2000.0, "cutoff=500 fil_type=lpf_4p", -100.0, -45.0},
        // The peak of 12 dB, less half its height as SoundFont players take it.
        {"resonance lifts the cutoff", 1000.0, "cutoff=1000 resonance=12", 2.5, 3.5},
        {"band-pass passes its centre", 1000.0, "cutoff=1000 fil_type=bpf_2p", -0.5, 0.5},
        {"band-pass stops an octave off", 250.0, "cutoff=1000 fil_type=bpf_2p", -100.0, -8.0},
        {"band reject", 1000.0, "cutoff=1000 fil_type=brf_2p", -300.0, -30.0},
        {"one-pole high-pass", 2000.0, "cutoff=500 fil_type=hpf_1p", -1.0, 0.0},
        {"high-pass", 100.0, "cutoff=2000 fil_type=hpf_2p", -100.0, -40.0},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        player_.Clear();
        // The same file is written anew for each case, so the load that follows has to take up the
        // new frequency.
        Wave("sine.wav", {.frequency = c.frequency, .amplitude = 0.5, .seconds = 1.0});
        LoadText(std::string("<region> sample=sine.wav ") + c.opcodes + "\n");
        player_.NoteOn(60, 127);
        player_.Render(3);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
        // Subtracting Centre removes the 3 dB of the centre position and leaves the gain of the
        // filter alone.
        const double db = SineLevelDb(L(), TestBlock, 3 * TestBlock, 0.5) - Centre;
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
    }
}

TEST_F(PlayerTest, MissingSamplesAndFilesAreSilent) {
    Wave("sine.wav", {.frequency = 441.0, .seconds = 1.0});
    // The first region names a file that is not there; the second shows that the rest of the
    // instrument still loads.
    LoadText("<region> key=60 sample=missing.wav\n<region> key=61 sample=sine.wav\n");
    player_.NoteOn(60, 127);
    player_.Render(2);
    EXPECT_EQ(Peak(L(), 0, player_.Frames()), 0.0);
    player_.NoteOn(61, 127);
    player_.Render(2);
    EXPECT_GT(Peak(L(), 2 * TestBlock, player_.Frames()), 0.3) << "the other region plays";

    // A path without a file, a folder and a text of stray bytes. The length of the last is given
    // because it begins with a zero byte, at which a plain literal would end.
    for (const std::string& path : {std::string("C:?.sfz"), folder_.Path(),
                                    folder_.Write("bad.sfz", std::string("\0\1\2<region>", 12))}) {
        SCOPED_TRACE(path);
        player_.Load(path);
        player_.Clear();
        player_.NoteOn(61, 127);
        player_.Render(2);
        // Key 61 was still sounding when the first of these paths was loaded, so its voice gets
        // 300 frames to fade. After that the new note must find no region to play.
        EXPECT_LT(Peak(L(), 300, player_.Frames()), 1e-6);
    }
}

// make puts the damaged file at the path it is given, so each case can create whatever it needs
// there, even a pipe or a folder.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool plays; // what the file really holds
};

TEST_F(PlayerTest, DamagedSamplesSilenceOnlyTheirRegions) {
    Wave("good.wav", {.frequency = 441.0});
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a load that
    // did so would hang. The FLAC header has 36 bits for the number of frames, so 2^36 - 1 is the
    // largest claim it can make; memory set aside by such a claim would be far more than the
    // second of sound needs.
    const DamageCase cases[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         false},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
        {"bytes that are no sound",
         [](const std::string& p) {
             // The length is given because the header holds zero bytes, at which the string would
             // otherwise end.
             WriteFile(p, std::string("RIFF\x10\0\0\0WAVEdata garbage garbage", 32));
         },
         false},
        {"no frames", [](const std::string& p) { WriteWave(p, {.seconds = 0.0}); }, false},
        {"a FLAC claiming 2^31 frames",
         [](const std::string& p) { WriteLyingFlac(p, std::uint64_t{1} << 31); }, true},
        {"a FLAC claiming 2^36 - 1 frames",
         [](const std::string& p) { WriteLyingFlac(p, (std::uint64_t{1} << 36) - 1); }, true},
        {"a WAV cut short",
         [](const std::string& p) {
             WriteWave(p, {.frequency = 441.0});
             // Half a second is left, well over the two blocks that are measured.
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         true},
    };
    int n = 0;
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so no sample kept from an earlier case can stand in for this
        // one. It has no extension, so the kind of file has to be told from its content.
        const std::string name = "damaged" + std::to_string(++n);
        c.make(folder_.Path() + "/" + name);
        LoadText("<region> key=60 sample=" + name + "\n<region> key=61 sample=good.wav\n");
        player_.Clear();
        player_.NoteOn(60, 127);
        player_.Render(2);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
        player_.NoteOn(61, 127);
        player_.Render(2);
        if (c.plays)
            EXPECT_NEAR(SineLevelDb(L(), 1000, 2 * TestBlock, 0.5), Centre, 0.5);
        else
            EXPECT_EQ(Peak(L(), 0, 3 * TestBlock), 0.0);
        // Key 61 starts after three blocks, and its span skips the first 1000 frames.
        EXPECT_NEAR(SineLevelDb(L(), 3 * TestBlock + 1000, 5 * TestBlock, 0.5), Centre, 0.5)
            << "the other region plays";
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
    }
}

// Writes 16-bit values as they stand in the given format; a float file gets them scaled by 2^-15.
void WritePcm(const std::string& path, int format, int channels,
              const std::vector<std::int16_t>& values) {
    SF_INFO info = {};
    info.samplerate = TestRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The values are interleaved, so a frame takes one from each channel.
    const auto frames = static_cast<sf_count_t>(values.size()) / channels;
    // A 16-bit value fits in the mantissa of a float and 32768 is a power of two, so the scaling
    // is exact. Any rounding here would break the comparison for equality.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        std::vector<float> scaled(values.begin(), values.end());
        for (float& value : scaled)
            value /= 32768.0f;
        sf_writef_float(file, scaled.data(), frames);
    } else {
        // libsndfile converts to the resolution of the file; values on the grid of the format lose
        // nothing by it.
        sf_writef_short(file, values.data(), frames);
    }
    sf_close(file);
}

// One file format and the grid its values must lie on: 256 for 8 bits, since one step there is 256
// steps of 16 bits.
struct ResolutionCase {
    const char* name;
    int format;
    int channels;
    int step; // the format's resolution in 16-bit units
};

// 16-bit and 8-bit files are kept at their own resolution; they play exactly as the same values
// read from a float file.
TEST_F(PlayerTest, ShortSamplesPlayExactlyAsFloatOnes) {
    const ResolutionCase cases[] = {
        {"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1},
        {"16-bit stereo WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1},
        {"16-bit FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 1},
        {"16-bit AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 1},
        {"8-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 256},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A sine with a little noise from a fixed seed, on the format's grid.
        std::vector<std::int16_t> values(static_cast<std::size_t>(TestRate * c.channels));
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Unsigned arithmetic wraps, so each run makes the same values. The top ten bits give
            // 0 to 1023, which becomes noise from -512 to 511.
            seed = seed * 1664525u + 1013904223u;
            // The phase runs over the interleaved index, so the two channels of a stereo file
            // differ and a mix-up between them would show. The sum stays within 20512 and fits in
            // 16 bits.
            const double x = 20000.0 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) /
                                                (TestRate * c.channels)) +
                             static_cast<double>(seed >> 22) - 512.0;
            // Rounds to the nearest multiple of the step: with 256, a value of 1000 becomes 1024.
            values[i] = static_cast<std::int16_t>(std::lround(x / c.step) * c.step);
        }
        WritePcm(folder_.Path() + "/short", c.format, c.channels, values);
        WritePcm(folder_.Path() + "/float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.channels,
                 values);
        std::vector<float> output[2][2];
        for (int i = 0; i < 2; ++i) {
            // Two keys up and 13 cents make 213 cents, so the samples are read between their
            // frames and the comparison covers the interpolation too.
            LoadText(std::string("<region> pitch_keycenter=60 tune=13 sample=") +
                     (i == 0 ? "short" : "float.wav") + "\n");
            player_.Clear();
            player_.NoteOn(62, 100);
            player_.Render(3);
            player_.Send(0xB0, 120, 0);
            player_.Render(1);
            output[i][0] = L();
            output[i][1] = R();
        }
        // Two silent outputs would also be equal, so this makes sure that there is sound. About
        // 0.61 * 0.62 * 0.71 = 0.27 is expected from the sine, the velocity and the centre
        // position.
        EXPECT_GT(Peak(output[0][0], 0, TestBlock), 0.2);
        // No tolerance: each frame must have the same value in both outputs.
        EXPECT_TRUE(output[0][0] == output[1][0]);
        EXPECT_TRUE(output[0][1] == output[1][1]);
    }
}

TEST_F(PlayerTest, SamplesAreFoundLikeRealInstrumentsName) {
    std::filesystem::create_directories(folder_.Path() + "/samples/sub");
    Wave("samples/sub/a.wav", {.frequency = 441.0});
    Wave("samples/b.flac", {.frequency = 441.0, .format = SF_FORMAT_FLAC});
    Wave("samples/c.ogg", {.frequency = 441.0, .format = SF_FORMAT_OGG});
    Wave("samples/with blank.wav", {.frequency = 441.0});
    Wave("abs.wav", {.frequency = 441.0});
    // The text uses backslashes, which must lead to folders on a system that separates them with
    // slashes. A name with a blank goes on until the next opcode, here pan=0. The comment in the
    // global header spans two lines, and the last sample has an absolute path, to which
    // default_path must not be added.
    LoadText("<control> default_path=samples\\\n"
             "<global> volume=0 /* a block\ncomment */\n"
             "<master> lovel=1\n"
             "<group>\n"
             "<region> key=60 sample=sub\\a.wav\n"
             "<region> key=61 sample=b.flac\n"
             "<region> key=62 sample=c.ogg // a comment\n"
             "<region> key=63 sample=with blank.wav pan=0\n"
             "<region> key=64 sample=" +
             folder_.Path() + "/abs.wav\n");
    // Each region has a key and a sample of its own, and the samples are alike, so one expected
    // level serves for all five.
    for (int key = 60; key <= 64; ++key) {
        SCOPED_TRACE(key);
        player_.Clear();
        player_.NoteOn(key, 127);
        player_.Render(2);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
        EXPECT_NEAR(SineLevelDb(L(), 1000, 2 * TestBlock, 0.5), Centre, 0.5);
    }
}

TEST_F(PlayerTest, VoicesStartAndStopWithoutClicks) {
    // A constant has no movement of its own, so any change in the output comes from the voice
    // starting or stopping.
    Wave("dc.wav", {.frequency = 0.0, .amplitude = 0.5, .seconds = 2.0});
    LoadText("<region> sample=dc.wav\n");
    player_.NoteOn(60, 127);
    player_.Render(2);
    player_.NoteOff(60);
    player_.Render(1);
    // The first frame counts as a step from silence; a voice that began at full level would fail
    // here.
    double largestStep = std::fabs(L()[0]);
    for (std::int64_t i = 1; i < player_.Frames(); ++i)
        largestStep =
            std::max(largestStep, std::fabs(static_cast<double>(L()[static_cast<std::size_t>(i)]) -
                                            L()[static_cast<std::size_t>(i - 1)]));
    // The steady level is 0.5 * 0.707 = 0.354, so the rise and the fall must each be spread over
    // at least eight frames.
    EXPECT_LT(largestStep, 0.05);
    // The other bound: the fade must be over within 100 frames of the note-off.
    EXPECT_EQ(L()[2 * TestBlock + 100], 0.0f) << "released";
}

TEST_F(PlayerTest, LoadingReplacesTheInstrumentCleanly) {
    // Three seconds, so the old voice would still be sounding during the later blocks if the load
    // did not end it.
    Wave("low.wav", {.frequency = 220.0, .seconds = 3.0});
    Wave("high.wav", {.frequency = 880.0, .seconds = 3.0});
    const std::string low =
        folder_.Write("low.sfz", "<region> sample=low.wav pitch_keycenter=60\n");
    const std::string high =
        folder_.Write("high.sfz", "<region> sample=high.wav pitch_keycenter=60\n");
    player_.Load(low);
    player_.NoteOn(60, 127);
    player_.Render(2);
    // Loaded without a note-off, so the voice of the old instrument is still playing at this
    // point.
    player_.Load(high);
    player_.Render(2);
    // The first 300 frames after the change may hold the fade, which ends the old sound without a
    // click.
    EXPECT_LT(Peak(L(), 2 * TestBlock + 300, 4 * TestBlock), 1e-6) << "old voices faded";
    player_.NoteOn(60, 127);
    player_.Render(2);
    // The same key now has to play the new sample, 880 Hz instead of 220.
    EXPECT_NEAR(Cents(MeasureFrequency(L(), 4 * TestBlock + 500, 6 * TestBlock), 880.0), 0.0, 1.0);
}

TEST_F(PlayerTest, ReloadingReadsOnlyTheSamplesThatChanged) {
    const std::string sample = Wave("a.wav", {.frequency = 441.0});
    // Taken once, so that the file can later be given exactly the same time again.
    const auto clock = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(sample, clock - std::chrono::hours(1));
    // Loads the text, plays one note and returns its pitch, which tells which content of a.wav is
    // in use.
    auto pitchAfterLoading = [&](const std::string& text) {
        LoadText(text);
        player_.Clear();
        player_.NoteOn(60, 127);
        player_.Render(2);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
        return MeasureFrequency(L(), 1000, 2 * TestBlock);
    };
    EXPECT_NEAR(pitchAfterLoading("<region> sample=a.wav\n"), 441.0, 1.0);
    // Other content of the same size and time is taken for the same file.
    Wave("a.wav", {.frequency = 882.0});
    std::filesystem::last_write_time(sample, clock - std::chrono::hours(1));
    EXPECT_NEAR(pitchAfterLoading("<region> sample=a.wav volume=-1\n"), 441.0, 1.0);
    // A new time alone, with the size unchanged, must be enough to have the file read again.
    std::filesystem::last_write_time(sample, clock - std::chrono::minutes(30));
    EXPECT_NEAR(pitchAfterLoading("<region> sample=a.wav volume=-1\n"), 882.0, 1.0);
}

TEST_F(PlayerTest, EditorDoesNothingWithoutADisplay) {
    // Changes the environment of the whole test process, so that no X display can be found from
    // here on.
    unsetenv("DISPLAY");
    ERect* rect = nullptr;
    // The host can ask for the size before it opens the editor, so this must work without a
    // display too.
    EXPECT_EQ(player_.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    // Asserted, because the next line reads through the pointer.
    ASSERT_NE(rect, nullptr);
    EXPECT_GT(rect->right - rect->left, 0);
    EXPECT_EQ(player_.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x400001)), 0);
    // These calls follow an open that was refused. Nothing is expected of their answers; the test
    // passes if they return with no editor there.
    player_.Dispatch(effEditTop, 0, 0, reinterpret_cast<void*>(0x400001));
    player_.Dispatch(effEditIdle, 0, 0, reinterpret_cast<void*>(0x400001));
    player_.Dispatch(effEditClose);
    player_.Dispatch(effEditIdle);
}

} // namespace
