/*
 * Checks how opcode texts become cells and how cells become text again, using the parameter
 * definitions of a catalogue fixture. `Parse` looks up a definition and stores a text through it,
 * and `Shown` adds the way back, so a test can compare the stored number, its flags and the
 * displayed spelling. The results also depend on shared state: the text pool, the current sample
 * list, the note display mode and the C locale. Tests that swap the sample list or the locale put
 * it back themselves. A table of cases covers parsing, and single tests cover stepping, rounding
 * and formatting.
 */
#include "model/ValueCodec.h"
#include "CatalogueFixture.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using Codec = FreshCatalogue;

// Texts beyond what a double holds.
const std::string HugeNumber(400, '9');
// The 1 stands in the 401st decimal place, far below the smallest double, so it can only become
// zero. The strings live as long as the program, which keeps the `c_str()` pointers in the case
// table valid.
const std::string TinyNumber = "0." + std::string(400, '0') + "1";

// The lookup result is used unchecked, so the opcode must exist in the catalogue.
ValueCell Parse(const char* opcode, const std::string& text) {
    ValueCell cell;
    FindParamDef(opcode)->ParseValue(text, cell);
    return cell;
}

std::string Shown(const char* opcode, const std::string& text) {
    return FindParamDef(opcode)->ValueToText(Parse(opcode, text));
}

// Blanks around a number and a missing digit on one side of the point are fine. A plus sign, an
// exponent, a comma, hex and inner blanks are not, though common library parsers take some of
// them.
TEST(IsNumber, AcceptsOnlyPlainDecimals) {
    for (const char* text : {"5", "-5", "5.", ".5", "-.5", " 7 ", "\t0.25\r\n", "007", "-0"})
        EXPECT_TRUE(IsNumber(text)) << text;
    for (const char* text : {"", "  ", "-", ".", "-.", "+5", "1e3", "1,5", "5-", "--5", "5..0",
                             "0x10", "5 5", "\xc2\xbd"})
        EXPECT_FALSE(IsNumber(text)) << text;
}

struct ParseCase {
    const char* Name;
    const char* Opcode;
    const char* Text;
    // The number times ten to the power of the definition's decimals, so volume 1.5 with three
    // decimals is 1500. An empty text without a default gives -1. A text that can't be a value
    // goes into the pool and is stored as its negated index, -3 for the first one here.
    int32_t Value;
    // 1 marks the default or an empty input, 2 a text kept because it is no valid value, and 0
    // everything else. String kinds such as keyword hold pool texts as a matter of course and so
    // get no 2.
    uint8_t Flags;
    const char* Shown; // in note style 1
};

// GoogleTest finds this by argument lookup and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.Name;
}

// The fixture base supplies the catalogue and the interface supplies the row, so `TEST_P` can use
// both.
class Parsing : public FreshCatalogue, public testing::WithParamInterface<ParseCase> {};

TEST_P(Parsing, StoresAndShows) {
    const ParseCase& c = GetParam();
    const ValueCell cell = Parse(c.Opcode, c.Text);
    EXPECT_EQ(cell.Value, c.Value);
    EXPECT_EQ(cell.Flags, c.Flags);
    EXPECT_EQ(FindParamDef(c.Opcode)->ValueToText(cell), c.Shown);
}

// Rounding works on the scaled number: pan 0.125 is exactly 12.5 and becomes 13, while the float
// nearest to 2.675 lies just below it and gives 267. The range is checked after scaling: volume
// 3000000 would need 3000000000, more than an int32_t holds, so it stays text. For width,
// 21474836.48 becomes 2147483648, one too many. The last argument turns each `Name` into a test
// name, so names must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codec, Parsing,
    testing::Values(
        ParseCase{"EmptyWithDefault", "volume", "", 0, 1, "0"},
        ParseCase{"EmptyWithoutDefault", "cutoff", "", -1, 1, ""},
        ParseCase{"ScaledExactly", "volume", "1.5", 1500, 0, "1.500"},
        ParseCase{"DefaultValue", "volume", "0.000", 0, 1, "0"},
        ParseCase{"BelowMinimumIsNotClamped", "lokey", "-5", -5, 0, "-5"},
        ParseCase{"NoteName", "pitch_keycenter", "c4", 60, 1, "c4"},
        ParseCase{"NoteNameUpper", "lokey", "C4", 60, 0, "c4"},
        ParseCase{"NoteNumber", "lokey", "60", 60, 0, "c4"},
        ParseCase{"FlatName", "lokey", "db4", 61, 0, "c#4"},
        ParseCase{"FlatNameMixedCase", "lokey", "Db4", 61, 0, "c#4"},
        ParseCase{"NoteFraction", "lokey", "60.4", 60, 0, "c4"},
        ParseCase{"NoteFromFloatHalf", "lokey", "60.5", 61, 0, "c#4"},
        ParseCase{"NumericKeycenterIsNoNote", "fil_keycenter", "c4", -3, 2, "c4"},
        ParseCase{"ChoiceOtherCase", "fil_type", "LPF_2P", 2, 1, "lpf_2p"},
        ParseCase{"ChoiceNotDefault", "fil_type", "hpf_1p", 1, 0, "hpf_1p"},
        ParseCase{"InvalidNumber", "volume", "abc", -3, 2, "abc"},
        ParseCase{"InvalidChoice", "loop_mode", "forever", -3, 2, "forever"},
        ParseCase{"StringKindHasNoTextBit", "keyword", "Piano", -3, 0, "Piano"},
        ParseCase{"FloatHalfUp", "pan", "0.125", 13, 0, "0.13"},
        ParseCase{"FloatJustBelowHalf", "pan", "0.005", 0, 1, "0"},
        ParseCase{"FloatPath", "transpose", "0.15", 0, 1, "0"},
        ParseCase{"TwoDecimalsDown", "pan", "2.675", 267, 0, "2.67"},
        ParseCase{"NegativeHalfToZero", "pan", "-0.005", 0, 1, "0"},
        ParseCase{"Exact24BitPlusOne", "offset", "16777217", 16777217, 0, "16777217"},
        ParseCase{"ExactLoopEnd", "loop_end", "20000001", 20000001, 0, "20000001"},
        ParseCase{"LargestCell", "offset", "2147483647", 2147483647, 0, "2147483647"},
        ParseCase{"TooLargeIsText", "offset", "2147483648", -3, 2, "2147483648"},
        ParseCase{"TooLargeScaledIsText", "volume", "3000000", -3, 2, "3000000"},
        ParseCase{"TooLargeFloatIsText", "volume", "3000000.0001", -3, 2, "3000000.0001"},
        ParseCase{"HugeIsText", "offset", HugeNumber.c_str(), -3, 2, HugeNumber.c_str()},
        ParseCase{"TinyIsZero", "pan", TinyNumber.c_str(), 0, 1, "0"},
        ParseCase{"SmallestCell", "tune", "-2147483648", std::numeric_limits<int32_t>::min(), 0,
                  "-2147483648"},
        // Whether a value fits is decided on its digits, not on the float that gives it.
        ParseCase{"TooSmallIsText", "loop_start", "-2147483649", -3, 2, "-2147483649"},
        ParseCase{"TooLargeAfterScalingIsText", "width", "21474836.48", -3, 2, "21474836.48"},
        ParseCase{"LargestWithFraction", "offset", "2147483647.4", 2147483647, 0, "2147483647"},
        ParseCase{"SmallestWithFraction", "tune", "-2147483648.4",
                  std::numeric_limits<int32_t>::min(), 0, "-2147483648"},
        ParseCase{"RoundsBeyondTheRangeIsText", "tune", "-2147483648.5", -3, 2, "-2147483648.5"},
        ParseCase{"NegativeFraction", "pan", "-0.5", -50, 0, "-0.50"},
        ParseCase{"PointOnly", "transpose", "5.", 5, 0, "5"},
        ParseCase{"LeadingPoint", "pan", ".5", 50, 0, "0.50"}),
    [](const testing::TestParamInfo<ParseCase>& row) { return row.param.Name; });

// With one decimal 0.15 scales to 1.5 and rounds up to 2, which shows as 0.2. Transpose, without
// decimals, turns the same text into 0.
TEST_F(Codec, OneDecimal) {
    const SfzParamDef* def = AddParamDef("x_one", "1", "", "", "", "", "");
    ValueCell cell;
    def->ParseValue("0.15", cell);
    EXPECT_EQ(cell.Value, 2);
    EXPECT_EQ(def->ValueToText(cell), "0.2");
}

// These integers lie above 2^24, where a float can't hold each whole number: 16777217 would come
// back as 16777216. They must therefore reach the cell without passing through a float.
TEST_F(Codec, ExactDigitsSurviveAWriteBack) {
    for (const char* text : {"16777217", "20000001", "123456789"}) {
        EXPECT_EQ(Shown("offset", text), text);
        EXPECT_EQ(Shown("loop_end", text), text);
    }
    EXPECT_EQ(Shown("volume", "-143.999"), "-143.999");
}

// The pool is shared by all these opcodes and compares without regard to case, so "piano" gets the
// entry of "Piano" and its spelling. The count of 4 shows that only one text was added at index 3,
// and the next new one gets -4.
TEST_F(Codec, PoolKeepsTheFirstSpellingOfAText) {
    const ValueCell first = Parse("volume", "Piano");
    const ValueCell second = Parse("pan", "piano");
    EXPECT_EQ(first.Value, second.Value);
    EXPECT_EQ(FindParamDef("pan")->ValueToText(second), "Piano");
    EXPECT_EQ(TextPool.Count(), 4);
    EXPECT_EQ(Parse("volume", "other").Value, -4);
}

TEST_F(Codec, SampleNamesKeepTheirLetterCase) {
    CurrentSampleList->Add("a.wav");
    // A listed sample is stored as its index in the list, an unlisted one as a negative pool
    // reference. The sign tells them apart.
    const ValueCell listed = Parse("sample", "a.wav");
    EXPECT_EQ(listed.Value, 1);
    EXPECT_EQ(listed.Flags, 0);
    const ValueCell upper = Parse("sample", "A.wav");
    EXPECT_EQ(upper.Flags, 2);
    EXPECT_EQ(FindParamDef("sample")->ValueToText(upper), "A.wav");
    // A case-blind text of another kind entered first does not capture the sample's spelling.
    Parse("keyword", "piano.wav");
    const ValueCell sample = Parse("sample", "Piano.wav");
    EXPECT_EQ(FindParamDef("sample")->ValueToText(sample), "Piano.wav");
    EXPECT_EQ(Parse("sample", "Piano.wav").Value, sample.Value);
    // Other kinds keep the case-blind first match, whichever kind put the text there.
    const ValueCell keyword = Parse("keyword", "A.WAV");
    EXPECT_EQ(keyword.Value, upper.Value);
}

TEST_F(Codec, SampleListIsReadAtTheTimeOfUse) {
    StringList samples;
    samples.Add("");
    samples.Add("x.wav");
    // The replacement list is local to this test, so the old pointer must be back before it ends.
    // The checks in between are `EXPECT`, which carry on after a failure, so the restore is always
    // reached.
    StringList* const original = CurrentSampleList;
    CurrentSampleList = &samples;
    EXPECT_EQ(Parse("sample", "x.wav").Value, 1);
    CurrentSampleList = original;
    EXPECT_EQ(Parse("sample", "x.wav").Flags, 2);
}

TEST_F(Codec, NoteStyles) {
    // The cell is parsed once and holds 61 throughout. Only the display mode changes: 0 gives the
    // number, 1 the sharp name and 2 the flat name.
    const SfzParamDef& lokey = Def("lokey");
    const ValueCell cell = Parse("lokey", "db4");
    NoteDisplayMode = 0;
    EXPECT_EQ(lokey.ValueToText(cell), "61");
    NoteDisplayMode = 1;
    EXPECT_EQ(lokey.ValueToText(cell), "c#4");
    NoteDisplayMode = 2;
    EXPECT_EQ(lokey.ValueToText(cell), "db4");
    // Outside 0..127 a note shows as its number in every style.
    const ValueCell previous = Parse("sw_previous", "");
    EXPECT_EQ(Def("sw_previous").ValueToText(previous), "-1");
    ValueCell high;
    lokey.StoreValue(high, 200);
    EXPECT_EQ(lokey.ValueToText(high), "200");
}

struct TextCase {
    const char* Opcode;
    int32_t Value;
    const char* Shown;
};

// A whole number loses its decimals, so 1000 shows as 1, but any other keeps all of them: 1050
// shows as 1.050. The smallest int32_t is included because it has no positive counterpart, so its
// digits can't be had by simply negating it.
TEST_F(Codec, NumbersAreShownWithExactlyTheirDecimals) {
    const TextCase cases[] = {{"volume", 1500, "1.500"},
                              {"volume", 1050, "1.050"},
                              {"volume", 1000, "1"},
                              {"volume", -1, "-0.001"},
                              {"volume", -144000, "-144"},
                              {"pan", -50, "-0.50"},
                              {"pan", 5, "0.05"},
                              {"pan", 1234567, "12345.67"},
                              {"transpose", -1, "-1"},
                              {"offset", std::numeric_limits<int32_t>::min(), "-2147483648"},
                              {"volume", std::numeric_limits<int32_t>::min(), "-2147483.648"}};
    for (const TextCase& c : cases) {
        ValueCell cell;
        FindParamDef(c.Opcode)->StoreValue(cell, c.Value);
        EXPECT_EQ(FindParamDef(c.Opcode)->ValueToText(cell), c.Shown) << c.Opcode << c.Value;
    }
    ValueCell zero;
    Def("volume").StoreValue(zero, 0);
    EXPECT_EQ(Def("volume").ValueToText(zero), "0");
    EXPECT_EQ(Def("volume").FormatLine(zero), "volume=0");
}

// An index past the last choice must not be used to read the list, so the bare number is shown.
TEST_F(Codec, ListValueBeyondTheListShowsItsNumber) {
    ValueCell cell;
    Def("fil_type").StoreValue(cell, 9);
    EXPECT_EQ(Def("fil_type").ValueToText(cell), "9");
}

// The float is given in user units and scaled before rounding: 1.5 for volume gives 1500. A number
// beyond the cell's range must be limited first, as converting it directly to an integer is
// undefined behaviour.
TEST_F(Codec, StoreFloatRoundsHalvesAwayFromZero) {
    const SfzParamDef& transpose = Def("transpose");
    ValueCell cell;
    transpose.StoreFloat(cell, 2.5f);
    EXPECT_EQ(cell.Value, 3);
    transpose.StoreFloat(cell, -2.5f);
    EXPECT_EQ(cell.Value, -3);
    Def("volume").StoreFloat(cell, 1.5f);
    EXPECT_EQ(cell.Value, 1500);
    transpose.StoreFloat(cell, 3e9f); // saturates
    EXPECT_EQ(cell.Value, std::numeric_limits<int32_t>::max());
    // `StoreInt` takes the value first and the cell second, the reverse of `StoreFloat`. It scales
    // as well, so -2 for volume is stored as -2000.
    transpose.StoreInt(0, cell);
    EXPECT_EQ(cell.Flags, 1);
    Def("volume").StoreInt(-2, cell);
    EXPECT_EQ(cell.Value, -2000);
    EXPECT_EQ(cell.Flags, 0);
}

// The cell starts with flag 2 to show that the old flags are replaced. The same 0 is the default
// of lokey and sets bit 1, but cutoff has no default to match. Marking the cell as changed is left
// to the caller.
TEST_F(Codec, StoreValueSetsTheDefaultBitOnlyForDefsWithADefault) {
    ValueCell cell;
    cell.Flags = 2;
    cell.Changed = 1;
    Def("lokey").StoreValue(cell, 0);
    EXPECT_EQ(cell.Flags, 1);
    EXPECT_EQ(cell.Changed, 1); // not touched
    Def("cutoff").StoreValue(cell, 0);
    EXPECT_EQ(cell.Flags, 0);
}

// Downward steps stop at entry 0, so -100 still shows no_loop. Upward steps have no such limit
// here: 100 added to 0 leaves 100.
TEST_F(Codec, SteppingAChoice) {
    const SfzParamDef& loop = Def("loop_mode");
    ValueCell cell = Parse("loop_mode", "");
    loop.AddToValue(1, cell);
    EXPECT_EQ(loop.ValueToText(cell), "no_loop");
    loop.AddToValue(-1, cell);
    EXPECT_EQ(loop.ValueToText(cell), "no_loop");
    loop.AddToValue(-100, cell);
    EXPECT_EQ(loop.ValueToText(cell), "no_loop");
    loop.AddToValue(100, cell);
    EXPECT_EQ(cell.Value, 100); // the stepper does not clamp; Clamp brings it to the last entry
}

// A pool reference is no quantity. Adding 5 to -3 would give 2, which volume would show as 0.002,
// and the text would be lost; adding 1 to a keyword would select another pool entry.
TEST_F(Codec, SteppingLeavesTextsAndStringsAlone) {
    ValueCell text = Parse("volume", "abc");
    Def("volume").AddToValue(5, text);
    EXPECT_EQ(text.Value, -3);
    EXPECT_EQ(Def("volume").ValueToText(text), "abc");
    ValueCell keyword = Parse("keyword", "drum");
    Def("keyword").AddToValue(1, keyword);
    EXPECT_EQ(Def("keyword").ValueToText(keyword), "drum");
    // An unset sample with an empty list stays unset.
    StringList empty;
    StringList* const original = CurrentSampleList;
    CurrentSampleList = &empty;
    ValueCell sample = Parse("sample", "");
    // Adding 1 to the unset -1 would give index 0, which doesn't exist in an empty list.
    Def("sample").AddToValue(1, sample);
    EXPECT_EQ(sample.Value, -1);
    CurrentSampleList = original;
}

// One step is the last decimal place: pan 1 is stored as 100, so a step gives 101, shown as 1.01.
// Taking off 101 reaches 0 and sets the default flag again. At the upper end the sum saturates
// instead of overflowing.
TEST_F(Codec, SteppingInStoredUnits) {
    ValueCell pan = Parse("pan", "1");
    Def("pan").AddToValue(1, pan);
    EXPECT_EQ(Def("pan").ValueToText(pan), "1.01");
    Def("pan").AddToValue(-101, pan);
    EXPECT_EQ(pan.Flags, 1); // back on the default
    ValueCell big;
    Def("offset").StoreValue(big, std::numeric_limits<int32_t>::max());
    Def("offset").AddToValue(10, big);
    EXPECT_EQ(big.Value, std::numeric_limits<int32_t>::max());
}

// The conversion only divides by the scale and doesn't single out the unset value, so an empty
// cutoff, stored as -1, reads as -0.01. `ScaledToFloat` does the same for a bare number without a
// cell.
TEST_F(Codec, Floats) {
    EXPECT_DOUBLE_EQ(Def("cutoff").ValueToFloat(Parse("cutoff", "")), -0.01);
    EXPECT_DOUBLE_EQ(Def("volume").ValueToFloat(Parse("volume", "-1.5")), -1.5);
    EXPECT_DOUBLE_EQ(Def("pan").ScaledToFloat(250), 2.5);
}

// A locale whose decimal separator is a comma: an installed one, else one built with localedef
// into a scratch folder.
bool UseCommaLocale() {
    // A locale that isn't installed makes `setlocale` return null and leaves the current one in
    // force. On success the new locale applies to the whole program.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_ALL, name) != nullptr)
            return true;
    const std::string folder = testing::TempDir() + "zumar-locale";
    const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                                folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    // The C library looks here for locales outside the system folders, so this must be set before
    // the next `setlocale` call.
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Numbers never go through the C locale: a comma-decimal locale changes nothing.
TEST_F(Codec, NumbersIgnoreTheLocale) {
    if (!UseCommaLocale())
        GTEST_SKIP() << "no comma-decimal locale available";
    // Guards the test itself: with a point as separator, the checks below would pass without
    // proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(Parse("volume", "1.5").Value, 1500);
    EXPECT_EQ(Parse("pan", "2.675").Value, 267);
    EXPECT_EQ(Parse("pan", "1,5").Flags, 2); // a comma is no decimal point here
    EXPECT_EQ(Shown("volume", "-0.25"), "-0.250");
    EXPECT_EQ(FormatGeneral(0.5), "0.5");
    EXPECT_EQ(ComposeHelpText(Def("pan"), ""),
              "\nOpcode 'pan'\n\n\n\nMinimum value: -100  Maximum value: 100  Default: 0  ");
    // The locale is program-wide, so it is set back for the tests that run after this one in the
    // same process.
    std::setlocale(LC_ALL, "C");
}

} // namespace
