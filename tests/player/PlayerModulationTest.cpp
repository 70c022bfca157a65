// What moves while a note plays, and what velocity, key and controllers make of its level, pitch
// and tone: crossfades, curves, envelopes of the filter and the pitch, LFOs, the pitch wheel.

#include "tests/player/PlayerTestBase.h"

#include <algorithm>

namespace {

// One crossfade and the way its value is swept: as the key, as the velocity, or, with both flags
// false, as the data of the event in status and data1.
struct FadeCase {
    const char* name;
    const char* text;
    int status, data1; // the event that sets the faded value before the note; 0: none
    bool byKey, byVelocity;
};

// Two layers fading across each other keep the level of one: uncorrelated layers by power, one
// sample twice by amplitude.
TEST_F(PlayerTest, CrossfadesKeepTheSummedLevel) {
    // The two frequencies differ, so the layers add by power. At velocity 70, half way from 40 to
    // 100, each layer has a gain of 0.707 and the powers add to 1; in the gain case the same
    // sample has 0.5 twice, which adds to 1 in amplitude.
    Wave("a.wav", {.frequency = 441.0, .seconds = 1.0});
    Wave("b.wav", {.frequency = 661.5, .seconds = 1.0});
    // amp_veltrack=0 and pitch_keytrack=0 keep the swept velocity or key from changing anything
    // but the fade.
    const FadeCase cases[] = {
        {"velocity, power",
         "<global> amp_veltrack=0\n"
         "<region> sample=a.wav xfout_lovel=40 xfout_hivel=100\n"
         "<region> sample=b.wav xfin_lovel=40 xfin_hivel=100\n",
         0, 0, false, true},
        {"velocity, gain, one sample",
         "<global> amp_veltrack=0 xf_velcurve=gain\n"
         "<region> sample=a.wav xfout_lovel=40 xfout_hivel=100\n"
         "<region> sample=a.wav xfin_lovel=40 xfin_hivel=100\n",
         0, 0, false, true},
        {"key, power",
         "<global> pitch_keytrack=0\n"
         "<region> sample=a.wav xfout_lokey=50 xfout_hikey=70\n"
         "<region> sample=b.wav xfin_lokey=50 xfin_hikey=70\n",
         0, 0, true, false},
        {"controller, power",
         "<region> sample=a.wav xfout_locc1=20 xfout_hicc1=100\n"
         "<region> sample=b.wav xfin_locc1=20 xfin_hicc1=100\n",
         0xB0, 1, false, false},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(c.text);
        // The velocity and key sweeps start below their fades and end above them, so the spans
        // where one layer plays alone are checked too.
        for (int value = 30; value <= 110; value += 10) {
            SCOPED_TRACE(value);
            if (c.status)
                player_.Send(c.status, c.data1, value);
            PlayAlone(c.byKey ? value : 60, c.byVelocity ? value : 127);
            EXPECT_NEAR(SineLevelDb(L(), TestBlock, 3 * TestBlock, 0.5), Centre, 0.5);
        }
    }
}

// The level in db is relative to Centre, the level of the plain sample at full velocity.
struct CurveCase {
    const char* name;
    const char* opcodes;
    int velocity;
    double db;
};

TEST_F(PlayerTest, VelocityKeyAndControllerCurvesSetTheLevel) {
    Wave("a.wav", {.frequency = 441.0, .seconds = 1.0});
    // A curve is linear between its points and starts from 0 at velocity 0: with 1 at 64, velocity
    // 32 gives 0.5, or -6.02 dB. Key 60 is six keys above the centre 54, so -1 dB a key makes -6
    // dB. Built-in curve 2 falls from 1 to 0, so a controller at 100 leaves 27/127 of -12 dB,
    // about -2.55 dB.
    const CurveCase cases[] = {
        {"a point of the velocity curve", "amp_velcurve_64=1", 64, 0.0},
        {"between its points", "amp_velcurve_64=1", 32, 20.0 * std::log10(32.0 / 64.0)},
        {"two points", "amp_velcurve_0=0.5 amp_velcurve_127=0.5", 100, -6.02},
        {"key tracking", "amp_keytrack=-1 amp_keycenter=54", 127, -6.0},
        {"controller volume", "gain_cc1=-12", 127, -12.0 * 100.0 / 127.0},
        {"through a built-in curve", "volume_oncc1=-12 volume_curvecc1=2", 127,
         -12.0 * 27.0 / 127.0},
        {"through the file's curve", "volume_oncc1=-12 volume_curvecc1=9", 127, -6.0},
        {"amplitude by controller", "amplitude_oncc1=100", 127, 20.0 * std::log10(100.0 / 127.0)},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // set_cc1 puts the controller at 100 without an event. Curve 9 reaches 0.5 at 100, which
        // halves the -12 dB of the case that uses it; the other cases carry the curve along
        // without effect.
        LoadText(std::string("<control> set_cc1=100\n<curve> curve_index=9 v000=0 v100=0.5\n"
                             "<region> sample=a.wav ") +
                 c.opcodes + "\n");
        PlayAlone(60, c.velocity);
        EXPECT_NEAR(SineLevelDb(L(), TestBlock, 3 * TestBlock, 0.5), Centre + c.db, 0.5);
    }
}

struct PitchCase {
    const char* name;
    const char* opcodes;
    int velocity;
    int bend; // -8192 .. 8191
    double cents;
};

TEST_F(PlayerTest, WheelAndVelocityMoveThePitch) {
    Wave("a.wav", {.frequency = 441.0, .seconds = 1.0});
    // With no opcodes the wheel spans 200 cents either way. A bend of 4096 is half of 8191 and
    // gives 600 of 1200 cents. A bend of 3000 would give about 439 cents, which steps of 100 turn
    // into 400.
    const PitchCase cases[] = {
        {"bent fully up", "", 127, 8191, 200.0},
        {"bent fully down", "", 127, -8192, -200.0},
        {"half up a wider range", "bend_up=1200", 127, 4096, 600.0},
        {"down a chosen range", "bend_down=-700", 127, -8192, -700.0},
        {"in steps", "bend_up=1200 bend_step=100", 127, 3000, 400.0},
        {"velocity", "pitch_veltrack=1200", 127, 0, 1200.0},
        {"half velocity", "pitch_veltrack=-1200", 64, 0, -1200.0 * 64 / 127},
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(std::string("<region> sample=a.wav ") + c.opcodes + "\n");
        // The wheel message carries 14 bits, low seven first, with 8192 as the centre: a bend of
        // 4096 becomes 12288, sent as 0 and 96. It is sent for the velocity cases too, where it
        // puts the wheel back to the centre after the bends before them.
        const int wheel = c.bend + 8192;
        player_.Send(0xE0, wheel & 0x7F, wheel >> 7);
        PlayAlone(60, c.velocity);
        EXPECT_NEAR(Cents(MeasureFrequency(L(), TestBlock, 3 * TestBlock), 441.0), c.cents, 1.0);
    }
}

TEST_F(PlayerTest, FilterEnvelopeMovesTheSpectralCentroid) {
    Wave("saw.wav", {.frequency = 110.0, .saw = true, .amplitude = 0.5, .seconds = 2.0});
    // A depth of 4800 cents is four octaves, so the cutoff starts near 3200 Hz and falls to 200
    // Hz. The second region has a fixed cutoff and shows that the centroid stands still without an
    // envelope.
    LoadText("<region> sample=saw.wav cutoff=200 fileg_depth=4800 fileg_decay=1.2 "
             "fileg_sustain=0 key=60 pitch_keycenter=60\n"
             "<region> sample=saw.wav cutoff=1000 key=61 pitch_keycenter=61\n");
    player_.NoteOn(60, 127);
    player_.RenderUntil(1.5);
    std::vector<double> centroids;
    for (double at : {0.05, 0.4, 0.8, 1.3})
        centroids.push_back(SpectralCentroid(L(), At(at), 2048));
    // Sorted when read from the back, so the centroids must fall with time.
    EXPECT_TRUE(std::is_sorted(centroids.rbegin(), centroids.rend()))
        << centroids[0] << " " << centroids[1] << " " << centroids[2] << " " << centroids[3];
    EXPECT_GT(centroids.front(), 4.0 * centroids.back());

    player_.Send(0xB0, 120, 0);
    // At counts from the start of the output, so the output is emptied for the times below to
    // count from the new note.
    player_.Clear();
    player_.NoteOn(61, 127);
    player_.RenderUntil(1.0);
    const double still = SpectralCentroid(L(), At(0.1), 2048);
    EXPECT_NEAR(SpectralCentroid(L(), At(0.8), 2048), still, 0.02 * still) << "no envelope";
}

TEST_F(PlayerTest, VelocityAndKeyMoveTheCutoff) {
    Wave("saw.wav", {.frequency = 110.0, .saw = true, .amplitude = 0.5, .seconds = 1.0});
    // pitch_keytrack=0 holds the saw at 110 Hz, so the key moves the cutoff alone.
    LoadText("<region> sample=saw.wav cutoff=300 fil_veltrack=2400 fil_keytrack=100 "
             "pitch_keytrack=0\n");
    // A weighted mean does not depend on the level, so a note at velocity 1 can be compared with
    // one at 127.
    auto centroid = [&](int key, int velocity) {
        PlayAlone(key, velocity);
        return SpectralCentroid(L(), TestBlock, 2048);
    };
    // Velocity 1 adds only 2400/127, about 19 cents, so this is close to the plain cutoff of 300
    // Hz. Full velocity brings it to about 1200 Hz, and key 72 to about 600 Hz.
    const double base = centroid(60, 1);
    EXPECT_GT(centroid(60, 127), 2.0 * base) << "two octaves up at full velocity";
    EXPECT_GT(centroid(72, 1), 1.4 * base) << "an octave up an octave higher";
    LoadText("<region> sample=saw.wav cutoff=300 cutoff_chanaft=2400\n");
    // Before any pressure is sent the cutoff must stay where the text puts it.
    EXPECT_NEAR(centroid(60, 1), base, 0.05 * base);
    player_.Send(0xD0, 127, 0);
    EXPECT_GT(centroid(60, 1), 2.0 * base) << "two octaves up at full pressure";
}

TEST_F(PlayerTest, LfosModulateAtTheirFrequency) {
    Wave("a.wav", {.frequency = 1000.0, .amplitude = 0.5, .seconds = 3.0});
    // A sustain of 50 % lies 6 dB below the peak, which leaves the LFO of key 60 room to lift the
    // level by its full 6 dB. Key 62 has no such envelope and stays at the peak.
    LoadText("<global> sample=a.wav\n"
             "<region> key=60 amplfo_freq=4 amplfo_depth=6 amplfo_delay=0.25 ampeg_decay=0.01 "
             "ampeg_sustain=50\n"
             "<region> key=61 pitchlfo_freq=5 pitchlfo_depth=50 pitch_keycenter=61\n"
             "<region> key=62 amplfo_freq=4 amplfo_depth=6 pitch_keycenter=62\n");
    player_.NoteOn(60, 127);
    player_.RenderUntil(2.3);
    // Levels of 5 ms windows: steady through the delay, then 6 dB either way at 4 Hz.
    const std::int64_t window = At(0.005);
    const std::vector<double> delayed = LevelsDb(L(), At(0.01), At(0.24), window);
    const auto [low, high] = std::minmax_element(delayed.begin(), delayed.end());
    EXPECT_LT(*high - *low, 0.2) << "the delay";
    const std::vector<double> levels = LevelsDb(L(), At(0.3), At(2.3), window);
    const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    const double mean = (*lowest + *highest) / 2.0;
    EXPECT_NEAR(*highest - *lowest, 12.0, 0.5);
    EXPECT_NEAR(mean, *low, 0.3) << "around the sustain level";
    int rises = 0;
    // Counts upward crossings of the mean, one for each LFO cycle.
    for (std::size_t i = 1; i < levels.size(); ++i)
        rises += levels[i - 1] < mean && levels[i] >= mean;
    EXPECT_EQ(rises, 8) << "four cycles a second for two seconds";

    // At the envelope's peak the LFO only takes away.
    player_.Send(0xB0, 120, 0);
    player_.Clear();
    player_.NoteOn(62, 127);
    player_.RenderUntil(1.0);
    const std::vector<double> peak = LevelsDb(L(), At(0.01), At(0.9), window);
    const auto [least, most] = std::minmax_element(peak.begin(), peak.end());
    // The amplitude 0.5, times 0.707 for the centre position and 0.707 for the RMS of a sine, is
    // 0.25, or about -12 dB.
    const double full = 20.0 * std::log10(0.5 * M_SQRT1_2 * M_SQRT1_2);
    EXPECT_NEAR(*most, full, 0.2);
    EXPECT_NEAR(*least, full - 6.0, 0.5);

    player_.Send(0xB0, 120, 0);
    player_.Clear();
    player_.NoteOn(61, 127);
    player_.RenderUntil(1.0);
    double lowestCents = 0.0, highestCents = 0.0;
    // Spans of 10 ms are a twentieth of the 5 Hz cycle, short enough for the pitch to be nearly
    // constant in each. Together they cover four cycles, so both extremes are met.
    for (double at = 0.1; at < 0.9; at += 0.01) {
        const double cents = Cents(MeasureFrequency(L(), At(at), At(at + 0.01)), 1000.0);
        lowestCents = std::min(lowestCents, cents);
        highestCents = std::max(highestCents, cents);
    }
    EXPECT_NEAR(highestCents, 50.0, 5.0);
    EXPECT_NEAR(lowestCents, -50.0, 5.0);
}

TEST_F(PlayerTest, PitchEnvelopeBendsTheNote) {
    Wave("a.wav", {.frequency = 441.0, .amplitude = 0.5, .seconds = 2.0});
    LoadText("<region> sample=a.wav pitcheg_depth=1200 pitcheg_attack=0 pitcheg_hold=0.5 "
             "pitcheg_decay=0.5 pitcheg_sustain=0\n");
    player_.NoteOn(60, 127);
    player_.RenderUntil(1.5);
    EXPECT_NEAR(Cents(MeasureFrequency(L(), At(0.1), At(0.4)), 441.0), 1200.0, 2.0) << "hold";
    // The decay runs from 0.5 to 1.0 s, so 0.75 s is its middle. The pitch falls by 2400 cents a
    // second and changes by about 48 cents within this 20 ms span, hence the wider tolerance.
    EXPECT_NEAR(Cents(MeasureFrequency(L(), At(0.74), At(0.76)), 441.0), 600.0, 30.0)
        << "half way down";
    EXPECT_NEAR(Cents(MeasureFrequency(L(), At(1.1), At(1.4)), 441.0), 0.0, 1.0) << "sustain";
}

} // namespace
