// Which regions a note plays: keyswitches, round robins, randomness, triggers, controllers, and
// the text features that lay regions out.

#include "tests/player/PlayerTestBase.h"

#include <map>

namespace {

// Neighbours are a ratio of 1.5 apart, about 702 cents, so the one-cent check in Heard cannot take
// one for another.
constexpr double A = 220.0, B = 330.0, C = 495.0;

class SelectionTest : public PlayerTest {
protected:
    SelectionTest() {
        Wave("a.wav", {.frequency = A, .seconds = 2.0});
        Wave("b.wav", {.frequency = B, .seconds = 2.0});
        Wave("c.wav", {.frequency = C, .seconds = 2.0});
    }
    // Plays a note alone and names the layer heard: "a", "b" or "c" when one of them sounds at
    // its own pitch and level, "" for silence, "?" for anything else.
    std::string Heard(int key, int velocity = 127) {
        PlayAlone(key, velocity, 2);
        // Tested first and exactly: a silent output has no pitch to measure.
        if (Peak(L(), 0, 2 * TestBlock) == 0.0)
            return "";
        const double frequency = MeasureFrequency(L(), 1000, 2 * TestBlock);
        const double db = SineLevelDb(L(), 1000, 2 * TestBlock, 0.5);
        // The level is checked as well as the pitch, because a second layer of equal strength
        // would add about 3 dB and so give "?".
        for (auto [name, expected] : {std::pair{"a", A}, std::pair{"b", B}, std::pair{"c", C}})
            if (std::fabs(Cents(frequency, expected)) < 1.0 && std::fabs(db - Centre) < 0.5)
                return name;
        return "?";
    }
    // Note-on and note-off go out before the same block, so the key is no longer held when the
    // next note comes.
    void Tap(int key) {
        player_.NoteOn(key, 100);
        player_.NoteOff(key);
        player_.Render(1);
    }
};

TEST_F(SelectionTest, KeyswitchPicksOneLayer) {
    // c4 is key 60, so d2 is key 38, the top of the keyswitch range.
    LoadText(R"(
<global> sw_lokey=36 sw_hikey=38 sw_default=36 lokey=60 hikey=72
<master> sw_last=36 <region> sample=a.wav
<master> sw_last=37 <region> sample=b.wav
<master> sw_last=d2 <region> sample=c.wav
)");
    EXPECT_EQ(Heard(60), "a") << "the default";
    Tap(37);
    EXPECT_EQ(Heard(60), "b");
    // Key 64 plays a note but lies outside 36..38, so it must not move the switch.
    Tap(64);
    EXPECT_EQ(Heard(60), "b") << "the switch holds";
    Tap(38);
    EXPECT_EQ(Heard(60), "c");
    Tap(50); // outside the keyswitch range
    EXPECT_EQ(Heard(60), "c");
    Tap(36);
    EXPECT_EQ(Heard(60), "a");
}

TEST_F(SelectionTest, HeldAndPreviousKeysSelect) {
    LoadText(R"(
<region> key=60 sample=a.wav sw_down=40
<region> key=61 sample=b.wav sw_up=40
<region> key=62 sample=c.wav sw_previous=41
)");
    EXPECT_EQ(Heard(60), "");
    EXPECT_EQ(Heard(61), "b");
    player_.NoteOn(40, 100);
    EXPECT_EQ(Heard(60), "a") << "while 40 is held";
    EXPECT_EQ(Heard(61), "");
    player_.NoteOff(40);
    // The last key played before this one is 61, so the region that wants 41 stays silent.
    EXPECT_EQ(Heard(62), "");
    player_.NoteOn(41, 100);
    player_.NoteOff(41);
    EXPECT_EQ(Heard(62), "c") << "right after 41";
}

TEST_F(SelectionTest, RoundRobinsCycleAndRandomRangesShare) {
    LoadText(R"(
<group> key=60 seq_length=3
<region> sample=a.wav seq_position=1
<region> sample=b.wav seq_position=2
<region> sample=c.wav seq_position=3
<group> key=61
<region> sample=a.wav lorand=0 hirand=0.5
<region> sample=b.wav lorand=0.5 hirand=1
)");
    // Seven notes go twice round the three positions and one further, so the wrap is seen twice. A
    // wrong layer would show as "?" in the string.
    std::string sequence;
    for (int note = 0; note < 7; ++note)
        sequence += Heard(60);
    EXPECT_EQ(sequence, "abcabca");

    // The ranges meet at 0.5 and must not overlap or leave a gap. About 20 of the 40 notes are
    // expected for each layer; the bound of 8 leaves wide room for chance.
    std::map<std::string, int> heard;
    for (int note = 0; note < 40; ++note)
        ++heard[Heard(61)];
    EXPECT_EQ(heard["a"] + heard["b"], 40) << "exactly one of the two each time";
    EXPECT_GE(heard["a"], 8);
    EXPECT_GE(heard["b"], 8);
}

TEST_F(SelectionTest, TriggersAndControllerRanges) {
    LoadText(R"(
<region> key=60 sample=a.wav trigger=first
<region> key=60 sample=b.wav trigger=legato
<region> key=62 sample=a.wav locc1=0 hicc1=63
<region> key=62 sample=b.wav locc1=64
<region> key=63 sample=c.wav lobend=1000
<region> key=64 sample=b.wav lovel=1 hivel=50 amp_veltrack=0
<region> key=64 sample=c.wav lovel=51 lochan=2 hichan=3
)");
    EXPECT_EQ(Heard(60), "a") << "the first note";
    // Key 50 has no region, so it is held without adding sound to what Heard measures.
    player_.NoteOn(50, 100);
    EXPECT_EQ(Heard(60), "b") << "legato over a held note";
    player_.NoteOff(50);
    EXPECT_EQ(Heard(62), "a") << "the controller at 0";
    player_.Send(0xB0, 1, 100);
    EXPECT_EQ(Heard(62), "b");
    EXPECT_EQ(Heard(63), "");
    // 0x60 is 96, and 96 * 128 - 8192 = 4096, above the region's 1000. Half of the default 200
    // cents shifts the pitch by 100, so Heard cannot name the layer.
    player_.Send(0xE0, 0, 0x60); // bend +4096
    EXPECT_EQ(Heard(63), "?") << "plays, bent up by a semitone";
    player_.Send(0xE0, 0, 0x40);
    EXPECT_EQ(Heard(64, 40), "b");
    // Heard plays on channel 1.
    EXPECT_EQ(Heard(64, 90), "") << "channel 1 is not in 2..3";
}

TEST_F(SelectionTest, ControllersStartTheirRegions) {
    LoadText("<region> sample=a.wav pitch_keycenter=60 on_locc64=64 on_hicc64=127 "
             "loop_mode=one_shot\n");
    player_.Send(0xB0, 64, 127);
    player_.Render(2);
    EXPECT_NEAR(SineLevelDb(L(), 1000, 2 * TestBlock, 0.5), Centre, 0.5);
    EXPECT_NEAR(Cents(MeasureFrequency(L(), 1000, 2 * TestBlock), A), 0.0, 1.0);
    player_.Clear();
    player_.Send(0xB0, 64, 100); // still in the range: nothing new starts
    player_.Render(2);
    // The level of a single layer: a second start of the same sample would change it.
    EXPECT_NEAR(SineLevelDb(L(), 0, 2 * TestBlock, 0.5), Centre, 0.5);
    // No Clear here: the third block continues the sounding voice, and a region started by the
    // note would add to it.
    player_.NoteOn(60, 100);
    player_.Render(1);
    EXPECT_NEAR(SineLevelDb(L(), 2 * TestBlock, 3 * TestBlock, 0.5), Centre, 0.5)
        << "notes do not start it";
}

TEST_F(SelectionTest, TextLaysOutRegionsAsRealFilesDo) {
    // $UPPER is defined in the including text, so this works only if definitions reach into
    // included files.
    folder_.Write("more.sfz", "<region> key=$UPPER sample=b.wav locc1=0 hicc1=63\n");
    LoadText(R"(
#define $LOWER 60
#define $UPPER 61
<control> set_cc1=100 note_offset=2 octave_offset=-1
<curve> curve_index=7 v000=1 v127=0
<region> key=$LOWER sample=a.wav locc1=64
#include "more.sfz"
)");
    // Incoming notes move down by 10.
    EXPECT_EQ(Heard(70), "a") << "the controller's default";
    EXPECT_EQ(Heard(71), "");
    // 60 becomes 50, which has no region.
    EXPECT_EQ(Heard(60), "");
    // Controller 1 goes from the default 100 to 10, which leaves the range of the first region and
    // enters that of the second.
    player_.Send(0xB0, 1, 10);
    EXPECT_EQ(Heard(71), "b") << "from the included file";
    EXPECT_EQ(Heard(70), "");
}

} // namespace
