/*
 * Checks how SoundFont presets become SFZ regions. Most tests describe a small bank with
 * BankBuilder, turn it into bytes, convert it with ConvertBank and compare the one line per active
 * region that Dump returns. The log passed along shows which damaged parts were skipped. Two tests
 * read an installed bank instead, and two others call the merging and the opcode translation of
 * SfzSoundfont directly, without reading a bank. RegionLine prints opcodes in list order, so the
 * expected strings fix the order of the opcodes as well as their values.
 */
#include "ConvertSupport.h"

#include "model/SfzScanner.h"
#include "model/SfzWriter.h"
#include "platform/core/StringList.h"
#include "soundfont/Sf2Generators.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Lines = std::vector<std::string>;

// Tests that use this bank need it installed at this path, and their expected names and tunings
// come from its contents.
const char* const RealBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Loop points count from the sample's own start, and the end is exclusive: a loopEnd of 900 comes
// out as loop_end=899 where a region states its loop.
SampleSpec Looped(const std::string& name, int length, int loopStart, int loopEnd) {
    SampleSpec s = MonoSample(name, Ramp(length, 0));
    s.LoopStart = loopStart;
    s.LoopEnd = loopEnd;
    return s;
}

// One preset "P" over one instrument "I" with the given zones.
BankBuilder OnePreset(std::vector<ZoneSpec> presetZones, std::vector<ZoneSpec> instrumentZones,
                      std::vector<SampleSpec> samples = {MonoSample("Tone", Ramp(1000, 0))}) {
    BankBuilder b;
    b.Samples = std::move(samples);
    // The single instrument has index 0, so a preset zone reaches it with GenInstrument 0.
    // GenSampleId in an instrument zone counts within the samples given here.
    b.Instruments = {{"I", std::move(instrumentZones)}};
    b.Presets = {{"P", 0, 0, std::move(presetZones)}};
    return b;
}

// Sets the generators alone; other fields of ZoneSpec, such as the GenIndex that a damage case
// overrides, keep their defaults.
ZoneSpec Zone(std::vector<GenSpec> gens) {
    return ZoneSpec{std::move(gens)};
}

// The generator lists leave out the closing instrument and sample generators, which the test
// appends. An empty Expected means that no region survives.
struct RangeCase {
    const char* Name;
    std::vector<GenSpec> PresetGens;
    std::vector<GenSpec> InstrumentGens;
    Lines Expected;
};

// GoogleTest finds this overload through the namespace of the argument and prints the case by
// name; otherwise it would show the bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.Name;
}

// ConvertTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ConvertRanges : public ConvertTest, public ::testing::WithParamInterface<RangeCase> {};

// Key and velocity ranges of the preset zone and the instrument zone intersect; an empty
// intersection drops the region.
TEST_P(ConvertRanges, IntersectPresetAndInstrumentRanges) {
    const RangeCase& c = GetParam();
    std::vector<GenSpec> presetGens = c.PresetGens;
    // In a SoundFont zone the ranges come first and the instrument generator closes the list, so
    // it has to be appended after the generators of the case.
    presetGens.push_back(Gen(GenInstrument, 0));
    std::vector<GenSpec> instrumentGens = c.InstrumentGens;
    // The sample generator likewise closes an instrument zone. A zone without it would not become
    // a region of its own.
    instrumentGens.push_back(Gen(GenSampleId, 0));
    LogPane log;
    auto doc = ConvertBank(OnePreset({Zone(presetGens)}, {Zone(instrumentGens)}).Build(), "P", log);
    EXPECT_EQ(Dump(*doc), c.Expected);
    // An empty intersection is a normal outcome and not damage, so even the disjoint cases must
    // leave the log empty.
    EXPECT_EQ(log.Count(), 0);
}

// The intersection takes the higher low end and the lower high end: 0-64 with 60-72 gives max(0,
// 60) = 60 and min(64, 72) = 64. A range that the instrument zone has keeps its place before the
// sample, while one that comes from the preset zone alone is added at the end of the region.
INSTANTIATE_TEST_SUITE_P(
    Zones, ConvertRanges,
    ::testing::Values(
        RangeCase{"Overlap",
                  {Range(GenKeyRange, 0, 64)},
                  {Range(GenKeyRange, 60, 72)},
                  {"lokey=60 hikey=64 sample=Tone.wav pitch_keycenter=60"}},
        RangeCase{"Disjoint", {Range(GenKeyRange, 80, 100)}, {Range(GenKeyRange, 60, 72)}, {}},
        RangeCase{"OnlyPresetRange",
                  {Range(GenKeyRange, 36, 48)},
                  {},
                  {"sample=Tone.wav pitch_keycenter=60 lokey=36 hikey=48"}},
        RangeCase{"VelocitiesToo",
                  {Range(GenVelRange, 64, 127)},
                  {Range(GenVelRange, 0, 100)},
                  {"lovel=64 hivel=100 sample=Tone.wav pitch_keycenter=60"}},
        RangeCase{
            "DisjointVelocities", {Range(GenVelRange, 0, 10)}, {Range(GenVelRange, 20, 30)}, {}}),
    [](const auto& row) { return std::string(row.param.Name); });

// The first instrument zone names no sample, which makes it global. With the loop of the sample
// starting at 100, the first zone after it gets 100 + 20 + 30 = 150 and the second gets 100 + 100
// = 200. The local tune of -5 replaces the global 10 but keeps its place at the front of the line.
// The exclusive end 900 becomes the inclusive 899.
TEST_F(ConvertTest, GlobalZonesFoldIntoTheZonesAfterThem) {
    BankBuilder b = OnePreset({Zone({Gen(GenInstrument, 0)})},
                              {Zone({Gen(GenFineTune, 10), Gen(GenStartloopAddrsOffset, 100)}),
                               Zone({Range(GenKeyRange, 60, 72), Gen(GenFineTune, -5),
                                     Gen(GenSampleModes, 1), Gen(GenStartloopAddrsOffset, 20),
                                     Gen(GenStartloopAddrsOffset, 30), Gen(GenSampleId, 0)}),
                               Zone({Gen(GenSampleModes, 1), Gen(GenSampleId, 0)})},
                              {Looped("Tone", 1000, 100, 900)});
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log);
    // The local offsets replace the global one and add up; a zone without offsets keeps it.
    EXPECT_EQ(Dump(*doc), (Lines{"tune=-5 lokey=60 hikey=72 loop_mode=loop_continuous "
                                 "sample=Tone.wav pitch_keycenter=60 loop_start=150 loop_end=899",
                                 "tune=10 loop_mode=loop_continuous sample=Tone.wav "
                                 "pitch_keycenter=60 loop_start=200 loop_end=899"}));
    // Both regions play the same sample header, so they share one entry.
    ASSERT_EQ(Entries(*doc).size(), 1u);
    // The two regions loop from different points, which one wav file could not express; the loop
    // is stated in the regions and left out of the file.
    EXPECT_EQ(Entries(*doc)[0]->Soundfont->WriteLoop, 0);
}

// With no offset to apply, the region gets a loop mode but no loop_start or loop_end, and
// WriteLoop asks for the loop points to go into the wav file. Sample mode 3 becomes loop_sustain,
// where mode 1 gives loop_continuous.
TEST_F(ConvertTest, LoopWithoutOffsetsTravelsInTheWavFile) {
    BankBuilder b = OnePreset({Zone({Gen(GenInstrument, 0)})},
                              {Zone({Gen(GenSampleModes, 3), Gen(GenSampleId, 0)})},
                              {Looped("Tone", 1000, 100, 900)});
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log);
    EXPECT_EQ(Dump(*doc), (Lines{"loop_mode=loop_sustain sample=Tone.wav pitch_keycenter=60"}));
    ASSERT_EQ(Entries(*doc).size(), 1u);
    EXPECT_EQ(Entries(*doc)[0]->Soundfont->WriteLoop, 1);
}

TEST_F(ConvertTest, SampleEntryCarriesWhatExtractionNeeds) {
    SampleSpec s = Looped("Tone", 1000, 100, 900);
    s.Rate = 22050;
    s.Pitch = 62;
    s.Correction = -7;
    // The zones play the samples in reverse order, and both are played despite the name of the
    // first. A table built in order of first use would therefore put Tone at the front and fail
    // below.
    BankBuilder b = OnePreset({Zone({Gen(GenInstrument, 0)})},
                              {Zone({Gen(GenSampleId, 1)}), Zone({Gen(GenSampleId, 0)})},
                              {MonoSample("Unused", Ramp(10, 0)), s});
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log, "/banks/My Bank.sf2");
    ASSERT_EQ(Entries(*doc).size(), 2u);
    // Entries follow the order of the sample headers.
    EXPECT_EQ(Entries(*doc)[0]->Name, "Unused.wav");
    const SfzSample& entry = *Entries(*doc)[1];
    EXPECT_EQ(entry.Name, "Tone.wav");
    EXPECT_EQ(entry.Path(), "");
    // Conversion leaves the entry marked 1, the value by which PendingEntries picks the samples
    // still to be written out.
    EXPECT_EQ(entry.Pending, 1);
    EXPECT_EQ(entry.LoopEnd(), 900);
    ASSERT_TRUE(entry.Soundfont);
    // The SfzSoundfont inside ConvertBank is gone once it returns, so the entry itself has to keep
    // the bank's path and the place of the sample in it.
    const SoundfontSample& e = *entry.Soundfont;
    EXPECT_EQ(e.SoundfontPath, "/banks/My Bank.sf2");
    // Start and End are positions in the sample data of the whole bank, with End exclusive: End -
    // Start = 1000 = Length. LoopStart below is counted from Start instead, so it stays 100
    // although another sample lies in front.
    EXPECT_EQ(e.Start, b.SampleStart(1));
    EXPECT_EQ(e.End, b.SampleStart(1) + 1000);
    EXPECT_EQ(e.Length, 1000);
    EXPECT_EQ(e.SampleType, SampleMono);
    EXPECT_EQ(e.LoopStart, 100);
    // The header has loop points, but no zone sets a sample mode, so nothing asks for a loop in
    // the wav file.
    EXPECT_EQ(e.WriteLoop, 0);
    EXPECT_EQ(e.SampleRate, 22050);
    EXPECT_EQ(e.OriginalPitch, 62);
    EXPECT_EQ(e.PitchCorrection, -7);
    EXPECT_EQ(e.Channels, 1);
    EXPECT_EQ(doc->SampleNames.Count(), 2);
    // The name list runs parallel to the entries, so index 1 is Tone in both.
    EXPECT_EQ(doc->SampleNames[1], "Tone.wav");
}

// A sample's pitch correction is added to the fine tuning of the zones that play it.
TEST_F(ConvertTest, PitchCorrectionGoesIntoTune) {
    struct Case {
        int8_t Correction;
        std::vector<GenSpec> Preset;
        std::vector<GenSpec> Instrument;
        std::string Expected;
    };
    // The three parts are summed: -50 + 30 + 40 = 20. If the instrument zone already has a tune,
    // the sum takes its place at the front; otherwise it is added after pitch_keycenter. A sum
    // made of nothing but a zero correction writes no tune at all.
    const Case cases[] = {
        {49, {}, {}, "sample=Tone.wav pitch_keycenter=60 tune=49"},
        {-33, {}, {Gen(GenFineTune, 10)}, "tune=-23 sample=Tone.wav pitch_keycenter=60"},
        {20, {Gen(GenFineTune, -5)}, {}, "sample=Tone.wav pitch_keycenter=60 tune=15"},
        {-50,
         {Gen(GenFineTune, 30)},
         {Gen(GenFineTune, 40)},
         "tune=20 sample=Tone.wav pitch_keycenter=60"},
        {0, {}, {}, "sample=Tone.wav pitch_keycenter=60"},
    };
    for (const Case& c : cases) {
        SampleSpec tone = MonoSample("Tone", Ramp(100, 0));
        tone.Correction = c.Correction;
        std::vector<GenSpec> presetGens = c.Preset, instrumentGens = c.Instrument;
        // The closing generators go onto copies, since the cases are const.
        presetGens.push_back(Gen(GenInstrument, 0));
        instrumentGens.push_back(Gen(GenSampleId, 0));
        LogPane log;
        auto doc = ConvertBank(
            OnePreset({Zone(presetGens)}, {Zone(instrumentGens)}, {tone}).Build(), "P", log);
        // An int8_t would be streamed as a character, so it is widened to show the number in a
        // failure message.
        EXPECT_EQ(Dump(*doc), Lines{c.Expected}) << int{c.Correction};
    }
}

TEST_F(ConvertTest, RealBankPitchCorrections) {
    LogPane log;
    auto doc = ConvertPreset(RealBank, "Flute TB", log);
    // Keyed by sample name, so if several regions play one sample, the last one's tune is kept. A
    // name that no region plays reads as an empty string below and fails the comparison.
    std::map<std::string, std::string> tunes;
    // The walk starts after HeadRegion, which heads the list and carries the document's comment.
    for (SfzRegion* r = doc->HeadRegion->Next; r != nullptr; r = r->Next)
        tunes[r->GetOpcodeText("sample")] = r->GetOpcodeText("tune");
    EXPECT_EQ(tunes["FluteD5.wav"], "49");
    EXPECT_EQ(tunes["FluteA#5.wav"], "-47");
    EXPECT_EQ(tunes["FluteB7.wav"], "-21");
}

// Two zones panned hard left and hard right, whose samples link to each other, merge into one
// region. Their pans of -500 and 500 cancel out to pan=0, and a single entry describes both
// channels.
TEST_F(ConvertTest, StereoPairBecomesOneStereoSample) {
    SampleSpec left = MonoSample("Piano(L)", Ramp(100, 0));
    SampleSpec right = MonoSample("Piano(R)", Ramp(100, 1000));
    left.Type = SampleLeft;
    // Link is the index of the partner's sample header: left is 0 and right is 1, so each names
    // the other.
    left.Link = 1;
    right.Type = SampleRight;
    right.Link = 0;
    BankBuilder b = OnePreset({Zone({Gen(GenInstrument, 0)})},
                              {Zone({Gen(GenPan, -500), Gen(GenSampleId, 0)}),
                               Zone({Gen(GenPan, 500), Gen(GenSampleId, 1)})},
                              {left, right});
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log);
    EXPECT_EQ(Dump(*doc), (Lines{"pan=0 sample=Piano1.wav pitch_keycenter=60"}));
    ASSERT_EQ(Entries(*doc).size(), 1u);
    ASSERT_TRUE(Entries(*doc)[0]->Soundfont);
    const SoundfontSample& e = *Entries(*doc)[0]->Soundfont;
    EXPECT_EQ(e.Channels, 2);
    // The headers say SampleLeft and SampleRight; conversion marks the joined pair with this type.
    // The right sample gives the main position and the left one the linked position, so swapping
    // them would exchange the channels.
    EXPECT_EQ(e.SampleType, SampleStereoRight);
    EXPECT_EQ(e.Start, b.SampleStart(1));
    EXPECT_EQ(e.LinkedStart, b.SampleStart(0));
    // The linked end is exclusive too, 100 past the start of the left sample.
    EXPECT_EQ(e.LinkedEnd, b.SampleStart(0) + 100);
}

// Characters are dropped to make a file name, so "Horn 1" and "Horn1" both become Horn1, and the
// second gets the suffix _1. Nothing is left of "***", which falls back to its header index, 2.
// The last zone plays sample 0 again and must reuse Horn1.wav instead of getting a new name.
TEST_F(ConvertTest, WavNamesAreUniqueWithinTheConversion) {
    BankBuilder b = OnePreset({Zone({Gen(GenInstrument, 0)})},
                              {Zone({Gen(GenSampleId, 0)}), Zone({Gen(GenSampleId, 1)}),
                               Zone({Gen(GenSampleId, 2)}), Zone({Gen(GenSampleId, 0)})},
                              {MonoSample("Horn 1", Ramp(10, 0)), MonoSample("Horn1", Ramp(10, 0)),
                               MonoSample("***", Ramp(10, 0))});
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log);
    EXPECT_EQ(
        Dump(*doc),
        (Lines{"sample=Horn1.wav pitch_keycenter=60", "sample=Horn1_1.wav pitch_keycenter=60",
               "sample=sample2.wav pitch_keycenter=60", "sample=Horn1.wav pitch_keycenter=60"}));
    std::vector<std::string> names;
    for (const SfzSample* e : Entries(*doc))
        names.push_back(e->Name);
    // Four regions, but three entries: a repeated sample adds none.
    EXPECT_EQ(names, (Lines{"Horn1.wav", "Horn1_1.wav", "sample2.wav"}));
}

// Preset values are relative. They add to what the instrument zone sets, or to the SoundFont
// default where it sets nothing: attack -12000 - 2400 = -14400, filter cutoff 13500 - 1000 =
// 12500, scale tuning 100 - 50 = 50. The results are still in SoundFont units, because
// ConvertOpcode is not called here, and the attack sum is not held at the default as a lower
// limit.
TEST_F(ConvertTest, PresetValuesAddToTheInstrumentsOrToTheDefault) {
    SfzSoundfont bank;
    // One header made by hand stands in for a bank that was read. It runs from 0 to 1000, which is
    // where the SampleLength of 1000 checked below comes from.
    bank.SampleHeaders = {Sf2SampleHeader{"S", 0, 1000, 0, 0, 44100, 60, 0, 0, SampleMono}};
    bank.SampleCount = 1;
    struct Case {
        std::vector<GenSpec> Instrument;
        std::vector<GenSpec> Preset;
        std::string Expected;
    };
    const Case cases[] = {
        {{}, {Gen(GenAttackVolEnv, -2400)}, "sf2AttackVolEnv=-14400"},
        {{Gen(GenAttackVolEnv, -1200)}, {Gen(GenAttackVolEnv, -2400)}, "sf2AttackVolEnv=-3600"},
        {{}, {Gen(GenInitialFilterFc, -1000)}, "sf2InitialFilterFc=12500"},
        {{}, {Gen(GenScaleTuning, -50)}, "sf2ScaleTuning=50"},
        {{Gen(GenCoarseTune, 2)}, {Gen(GenCoarseTune, 3)}, "transpose=5"},
        {{}, {Gen(GenInitialAttenuation, 30)}, "sf2InitialAttenuation=30"},
    };
    for (const Case& c : cases) {
        // Both regions are new for each case, since merging changes the first one and values left
        // over would add up.
        SfzRegion region, preset;
        for (const GenSpec& g : c.Instrument)
            bank.ApplyGenerator(region, g.Oper, 30, g.Amount);
        for (const GenSpec& g : c.Preset)
            bank.ApplyGenerator(preset, g.Oper, 10, g.Amount);
        // The instrument values have to be in the region before this call; otherwise the preset
        // values would be added to the defaults.
        bank.MergePresetZone(region, preset);
        EXPECT_EQ(RegionLine(region), c.Expected);
        EXPECT_EQ(region.SampleLength, 1000);
    }
}

// SoundFont defines the loop address offsets for instrument zones only, so the preset's 7 is
// dropped: the region shows neither a loop_start nor a raw sf2 opcode.
TEST_F(ConvertTest, PresetLevelLoopOffsetsNeverReachARegion) {
    BankBuilder b = OnePreset({Zone({Gen(GenStartloopAddrsOffset, 7), Gen(GenInstrument, 0)})},
                              {Zone({Gen(GenSampleId, 0)})});
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log);
    EXPECT_EQ(Dump(*doc), (Lines{"sample=Tone.wav pitch_keycenter=60"}));
}

TEST_F(ConvertTest, TargetGetsCommentNameAndProposedPath) {
    BankBuilder b;
    b.Info = {{"INAM", "Strings"}, {"ICRD", "2026"}};
    b.Samples = {MonoSample("Tone", Ramp(10, 0))};
    b.Instruments = {{"I", {Zone({Gen(GenSampleId, 0)})}}};
    // The blanks around the name show where it is trimmed: ShortName and the file name lose them,
    // while the comment keeps the name as the bank spells it.
    b.Presets = {{" Grand ", 0, 0, {Zone({Gen(GenInstrument, 0)})}}};
    LogPane log;
    auto doc = ConvertBank(b.Build(), " Grand ", log, "/banks/v1.2/Piano.sf2");
    // With a single preset in the bank the proposed path is the bank's path with a new extension,
    // and the preset name is not added.
    EXPECT_EQ(doc->FullPath, "/banks/v1.2/Piano.sfz");
    EXPECT_EQ(doc->ShortName, "Grand");
    // FullPath is a proposal at this point, so the document must not claim to have a file.
    EXPECT_EQ(doc->HasFile, 0);
    EXPECT_EQ(doc->HeadRegion->GetComment(), "***** Strings -  Grand  *****\r\n"
                                             "Soundfont converted using Zumar\r\n"
                                             "SoundFont version 2.1\r\n"
                                             "Created 2026\r\n"
                                             "\r\n");

    // A second preset makes the bank's name ambiguous, so from here on the preset name becomes
    // part of the path. The slash and the backslash in this name would otherwise act as folder
    // separators, and turn into underscores.
    b.Presets.push_back({"A/B\\C", 1, 0, {Zone({Gen(GenInstrument, 0)})}});
    auto several = ConvertBank(b.Build(), " Grand ", log, "/banks/v1.2/Piano.sf2");
    EXPECT_EQ(several->FullPath, "/banks/v1.2/Piano Grand.sfz");
    // This path has no extension, while its folder has a dot. Cutting at the last dot of the whole
    // path would lose "2/Piano" and leave "/banks/v1".
    auto slashed = ConvertBank(b.Build(), "A/B\\C", log, "/banks/v1.2/Piano");
    EXPECT_EQ(slashed->FullPath, "/banks/v1.2/Piano A_B_C.sfz");
    // One log serves all three conversions, so this single check covers them together.
    EXPECT_EQ(log.Count(), 0);
}

// The bank's texts may hold any byte: those a file cannot hold become blanks in the comment, so
// that the saved instrument reads back whole.
TEST_F(ConvertTest, BankTextsTheFileCannotHoldBecomeBlanks) {
    BankBuilder b = OnePreset({Zone({Gen(GenInstrument, 0)})}, {Zone({Gen(GenSampleId, 0)})});
    // The second text is split into two literals because b is a hexadecimal digit: written in one
    // piece, \x1a followed by "by" would be read as a longer escape.
    b.Info = {{"INAM", "Str\x01ings"},
              {"ICMT", "Made\x1a"
                       "by\tme"}};
    // The bank is searched for the name with its control byte, so the call below has to pass the
    // same byte; only the comment gets the blank. The tab in the other text is kept, as a text
    // file can hold it.
    b.Presets[0].Name = "P\x02";
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P\x02", log);
    EXPECT_EQ(doc->HeadRegion->GetComment(), "***** Str ings - P  *****\r\n"
                                             "Soundfont converted using Zumar\r\n"
                                             "SoundFont version 2.1\r\n"
                                             "Made by\tme\r\n"
                                             "\r\n");
    doc->SortRegions();
    const SfzFileText saved = PrepareSfzFileText(BuildSfzFileText(doc.get(), "/banks/P.sfz", 1));
    EXPECT_TRUE(saved.Valid);
    // Finding the region's sample shows that the bytes from the bank did not cost the saved text
    // its instrument data.
    EXPECT_NE(saved.Text.find("sample=Tone.wav"), std::string::npos);
}

// The first and third presets share a name, and their regions follow in preset order: One from the
// first, then Two and One from the third. Other is left out although it uses an instrument that
// Dup plays as well.
TEST_F(ConvertTest, EveryPresetOfTheNameIsConvertedIntoOneDocument) {
    BankBuilder b;
    b.Samples = {MonoSample("One", Ramp(10, 0)), MonoSample("Two", Ramp(10, 0))};
    b.Instruments = {{"I1", {Zone({Gen(GenSampleId, 0)})}}, {"I2", {Zone({Gen(GenSampleId, 1)})}}};
    b.Presets = {{"Dup", 0, 0, {Zone({Gen(GenInstrument, 0)})}},
                 {"Other", 1, 0, {Zone({Gen(GenInstrument, 1)})}},
                 {"Dup", 2, 0, {Zone({Gen(GenInstrument, 1)}), Zone({Gen(GenInstrument, 0)})}}};
    LogPane log;
    auto doc = ConvertBank(b.Build(), "Dup", log);
    EXPECT_EQ(Dump(*doc),
              (Lines{"sample=One.wav pitch_keycenter=60", "sample=Two.wav pitch_keycenter=60",
                     "sample=One.wav pitch_keycenter=60"}));
    std::vector<std::string> names;
    for (const SfzSample* e : Entries(*doc)) {
        names.push_back(e->Name);
        EXPECT_EQ(e->Pending, 1);
    }
    // Sample One is played by both presets but is listed once, so the presets have to share one
    // sample table rather than each start its own.
    EXPECT_EQ(names, (Lines{"One.wav", "Two.wav"}));
    EXPECT_EQ(doc->SampleNames.Count(), 2);
}

// Damage alters an intact bank before it is built. Log holds the exact lines expected, in order,
// and Regions the number of active regions that remain.
struct DamageCase {
    const char* Name;
    std::function<void(BankBuilder&)> Damage;
    Lines Log;
    size_t Regions;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.Name;
}

class ConvertDamaged : public ConvertTest, public ::testing::WithParamInterface<DamageCase> {};

// Indexes that point outside their tables are never followed: the zone or the preset is
// skipped with one line, the rest converts.
TEST_P(ConvertDamaged, SkipsWhatCannotBeFollowed) {
    BankBuilder b;
    b.Samples = {MonoSample("One", Ramp(10, 0))};
    // Two zones with the same sample let a case damage one of them and show that the other still
    // converts. Undamaged, they give two regions.
    b.Instruments = {{"Inst", {Zone({Gen(GenSampleId, 0)}), Zone({Gen(GenSampleId, 0)})}}};
    b.Presets = {{"P", 0, 0, {Zone({Gen(GenInstrument, 0)})}}};
    // The change has to come before Build, which turns the description into the bytes that are
    // converted.
    GetParam().Damage(b);
    LogPane log;
    auto doc = ConvertBank(b.Build(), "P", log);
    EXPECT_EQ(log.Lines, GetParam().Log);
    EXPECT_EQ(Dump(*doc).size(), GetParam().Regions);
}

// The log names the level at which the damage is met: the preset for its bags or its instrument
// index, the instrument for its bags, generators or samples. A bad sample index costs one zone, so
// one region of two remains. If both zones fail on their own, as with an empty igen or shdr table,
// the same line appears twice, once for each zone.
INSTANTIATE_TEST_SUITE_P(
    Tables, ConvertDamaged,
    ::testing::Values(
        DamageCase{"Intact", [](BankBuilder&) {}, {}, 2},
        DamageCase{"InstrumentOutsideTable",
                   [](BankBuilder& b) { b.Presets[0].Zones[0].Gens[0] = Gen(GenInstrument, 5); },
                   {"P has damaged data - skipped"},
                   0},
        DamageCase{"SampleOutsideTable",
                   [](BankBuilder& b) { b.Instruments[0].Zones[1].Gens[0] = Gen(GenSampleId, 9); },
                   {"Inst has damaged data - skipped"},
                   1},
        DamageCase{"PresetBagsRunBackwards",
                   [](BankBuilder& b) {
                       b.Presets.push_back({"Q", 1, 0, {}});
                       // The zones of a preset run from its own bag index up to that of the next
                       // preset. Q is added to be that next preset: with 1 for P and 0 for Q, the
                       // zones of P would run from 1 back to 0.
                       b.Presets[0].BagIndex = 1;
                       b.Presets[1].BagIndex = 0;
                   },
                   {"P has damaged data - skipped"},
                   0},
        DamageCase{"PresetBagsBeyondTable",
                   [](BankBuilder& b) { b.ReplaceData["pbag"] = std::string(4, '\0'); },
                   {"P has damaged data - skipped"},
                   0},
        DamageCase{"InstrumentBagsBeyondTable",
                   [](BankBuilder& b) { b.Instruments[0].BagIndex = 200; },
                   {"Inst has damaged data - skipped"},
                   0},
        DamageCase{"GeneratorsRunBackwards",
                   [](BankBuilder& b) { b.Instruments[0].Zones[1].GenIndex = 3; },
                   {"Inst has damaged data - skipped"},
                   0},
        DamageCase{"MissingInstrumentGenerators",
                   [](BankBuilder& b) { b.ReplaceData["igen"] = ""; },
                   {"Inst has damaged data - skipped", "Inst has damaged data - skipped"},
                   0},
        DamageCase{"MissingSampleTable",
                   [](BankBuilder& b) { b.ReplaceData["shdr"] = ""; },
                   {"Inst has damaged data - skipped", "Inst has damaged data - skipped"},
                   0},
        DamageCase{"StereoTypeWrittenInTheFile",
                   [](BankBuilder& b) {
                       // This is the type conversion itself gives to a joined pair. Coming from
                       // the file it must not be taken as such a pair, since its link of 500
                       // points far outside a table with one sample; the zones convert as usual
                       // and nothing is logged.
                       b.Samples[0].Type = SampleStereoRight;
                       b.Samples[0].Link = 500;
                   },
                   {},
                   2},
        DamageCase{"MissingPresetTables",
                   [](BankBuilder& b) {
                       // With both tables empty there is still just one line, because the preset
                       // is given up as a whole before any zone is looked at.
                       b.ReplaceData["pbag"] = "";
                       b.ReplaceData["pgen"] = "";
                   },
                   {"P has damaged data - skipped"},
                   0}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(ConvertTest, RealBankPresetsConvert) {
    for (const char* preset : {"Piano 1", "Flute TB", "Standard"}) {
        // Adds the preset's name to the failure messages, as the checks are the same on every turn
        // of the loop.
        SCOPED_TRACE(preset);
        LogPane log;
        auto doc = ConvertPreset(RealBank, preset, log);
        EXPECT_EQ(log.Count(), 0);
        // The bank holds several presets, so the preset name is part of the proposed path.
        EXPECT_EQ(doc->FullPath, std::string("/usr/share/sounds/sf2/TimGM6mb ") + preset + ".sfz");
        Lines regions = Dump(*doc);
        // Stops here if nothing was converted, because the loop over the regions at the end would
        // then pass without checking anything.
        ASSERT_FALSE(regions.empty());
        StringList names;
        for (const SfzSample* e : Entries(*doc)) {
            EXPECT_EQ(e->Pending, 1);
            names.Add(e->Name);
        }
        // Every region plays a sample of the table.
        for (SfzRegion* r = doc->HeadRegion->Next; r != nullptr; r = r->Next)
            EXPECT_GE(names.IndexOfExact(r->GetOpcodeText("sample")), 0) << RegionLine(*r);
    }
}

// Source lists the opcodes of a region before translation, in the order in which they are set and
// later translated. An empty Expected means that nothing is written.
struct TranslateCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Source;
    std::string Expected;
    // Needed where an end offset is translated, since SFZ gives the end as a position: 1000 - 10 =
    // 990, and with one coarse step 1000 - 10 + 32768 = 33758.
    int32_t SampleLength = 0;
};

void PrintTo(const TranslateCase& c, std::ostream* out) {
    *out << c.Name;
}

class ConvertOpcodes : public ConvertTest, public ::testing::WithParamInterface<TranslateCase> {};

// ConvertOpcode handles one opcode at a time but also gets the whole source region, because some
// results depend on neighbours: an original pitch gives way to pitch_keycenter, a coarse offset
// joins its fine one, and LFO or envelope settings are written only for targets whose depth is not
// zero.
TEST_P(ConvertOpcodes, TranslateIntoSfzOpcodesAndUnits) {
    const TranslateCase& c = GetParam();
    SfzRegion source, target;
    source.SampleLength = c.SampleLength;
    for (const auto& [name, value] : c.Source)
        source.SetOpcode(name, value);
    // Translation follows list order, so when both LFOs set a pitch depth the later one wins but
    // stays in the earlier one's place. An LFO frequency that is absent from the source is written
    // along with the depth, one that is present at its own turn.
    for (SfzParam* p = source.Params; p != nullptr; p = p->Next)
        SfzSoundfont::ConvertOpcode(*p, source, target);
    EXPECT_EQ(RegionLine(target), c.Expected);
}

// Times are 2^(timecents/1200) seconds, so -2400 gives 0.25. Frequencies are 8.176 Hz *
// 2^(cents/1200), so 1200 gives about 16.35; a cutoff above 20000 Hz is left out. Volume sustain
// is 100 * 10^(-centibels/200) percent, so 60 gives about 50.1, while the modulation envelope's
// sustain is linear: 100 - 500/10 = 50. Attenuation 60 is 6 dB, times 0.4 is 2.4, written as a
// negative volume that stops at -144. Pan is divided by 5, and effect sends and filter resonance
// by 10.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertOpcodes,
    ::testing::Values(
        TranslateCase{"SfzOpcodesAsTheyStand",
                      {{"sample", "a.wav"}, {"tune", "-5"}, {"loop_mode", "loop_continuous"}},
                      "sample=a.wav tune=-5 loop_mode=loop_continuous"},
        TranslateCase{"OriginalPitch", {{"sf2OriginalPitch", "60"}}, "pitch_keycenter=60"},
        TranslateCase{"RootKeyWins",
                      {{"pitch_keycenter", "48"}, {"sf2OriginalPitch", "60"}},
                      "pitch_keycenter=48"},
        TranslateCase{"OriginalPitchClamped", {{"sf2OriginalPitch", "255"}}, "pitch_keycenter=127"},
        TranslateCase{"Cutoff", {{"sf2InitialFilterFc", "13500"}}, "cutoff=19910"},
        TranslateCase{"CutoffAbove20000", {{"sf2InitialFilterFc", "13600"}}, ""},
        TranslateCase{"ShortAttack", {{"sf2AttackVolEnv", "-12000"}}, "ampeg_attack=0.001"},
        // 0 timecents is one second, written like any other time that is present.
        TranslateCase{"AttackOfOneSecond", {{"sf2AttackVolEnv", "0"}}, "ampeg_attack=1"},
        TranslateCase{"HoldOfOneSecond", {{"sf2HoldVolEnv", "0"}}, "ampeg_hold=1"},
        TranslateCase{"VolEnvTimes",
                      {{"sf2DelayVolEnv", "-7973"},
                       {"sf2HoldVolEnv", "3000"},
                       {"sf2DecayVolEnv", "1200"},
                       {"sf2ReleaseVolEnv", "0"}},
                      "ampeg_delay=0.010 ampeg_hold=5.660 ampeg_decay=2 ampeg_release=1"},
        // The sustain level is an attenuation in centibels.
        TranslateCase{"SustainFull", {{"sf2SustainVolEnv", "0"}}, "ampeg_sustain=100"},
        TranslateCase{"Sustain13Centibels", {{"sf2SustainVolEnv", "13"}}, "ampeg_sustain=86.100"},
        TranslateCase{"Sustain6Decibels", {{"sf2SustainVolEnv", "60"}}, "ampeg_sustain=50.100"},
        TranslateCase{"SustainSilent", {{"sf2SustainVolEnv", "1000"}}, "ampeg_sustain=0"},
        TranslateCase{"SustainBelowSilent", {{"sf2SustainVolEnv", "1440"}}, "ampeg_sustain=0"},
        TranslateCase{"SustainAboveFull", {{"sf2SustainVolEnv", "-100"}}, "ampeg_sustain=100"},
        TranslateCase{"PanLeft", {{"sf2Pan", "-500"}}, "pan=-100"},
        // SoundFont players apply 0.4 of the attenuation.
        TranslateCase{"Attenuation", {{"sf2InitialAttenuation", "60"}}, "volume=-2.400"},
        TranslateCase{"Attenuation140", {{"sf2InitialAttenuation", "140"}}, "volume=-5.600"},
        TranslateCase{"AttenuationClamped", {{"sf2InitialAttenuation", "4000"}}, "volume=-144"},
        TranslateCase{"ExclusiveClass", {{"sf2ExclusiveClass", "2"}}, "group=2 off_by=2"},
        TranslateCase{"ModLfoDelayToVolumeOnly",
                      {{"sf2ModLfoToVolume", "30"}, {"sf2DelayModLFO", "-2400"}},
                      "amplfo_depth=3 amplfo_freq=8.180 amplfo_delay=0.250"},
        TranslateCase{"ModLfoTargetPresentButZero",
                      {{"sf2ModLfoToFilterFc", "0"}, {"sf2DelayModLFO", "-2400"}},
                      ""},
        // A frequency of 0 cents, present or absent (the default), is 8.176 Hz; SFZ reads an
        // LFO without a frequency as one that never moves.
        TranslateCase{"ModLfoFrequencyZero",
                      {{"sf2ModLfoToVolume", "30"}, {"sf2FreqModLFO", "0"}},
                      "amplfo_depth=3 amplfo_freq=8.180"},
        TranslateCase{"VibratoFrequencyAbsent",
                      {{"sf2VibLfoToPitch", "20"}},
                      "pitchlfo_depth=20 pitchlfo_freq=8.180"},
        TranslateCase{"ModLfoFrequencyAbsentPerTarget",
                      {{"sf2ModLfoToFilterFc", "300"}, {"sf2ModLfoToPitch", "0"}},
                      "fillfo_depth=300 fillfo_freq=8.180"},
        TranslateCase{
            "NoLfoTargetNoFrequency", {{"sf2ModLfoToVolume", "0"}, {"sf2VibLfoToPitch", "0"}}, ""},
        TranslateCase{"FrequencyWithoutTarget", {{"sf2FreqVibLFO", "0"}}, ""},
        // 0 timecents is one second; an absent delay (-12000) is no delay.
        TranslateCase{"LfoDelaysOfOneSecond",
                      {{"sf2ModLfoToVolume", "30"},
                       {"sf2FreqModLFO", "0"},
                       {"sf2DelayModLFO", "0"},
                       {"sf2VibLfoToPitch", "20"},
                       {"sf2FreqVibLFO", "0"},
                       {"sf2DelayVibLFO", "0"}},
                      "amplfo_depth=3 amplfo_freq=8.180 amplfo_delay=1 pitchlfo_depth=20 "
                      "pitchlfo_freq=8.180 pitchlfo_delay=1"},
        TranslateCase{
            "ModLfoFrequency",
            {{"sf2ModLfoToPitch", "50"}, {"sf2ModLfoToFilterFc", "0"}, {"sf2FreqModLFO", "1200"}},
            "pitchlfo_depth=50 pitchlfo_freq=16.350"},
        TranslateCase{
            "VibratoLfo",
            {{"sf2VibLfoToPitch", "20"}, {"sf2DelayVibLFO", "-1200"}, {"sf2FreqVibLFO", "-1200"}},
            "pitchlfo_depth=20 pitchlfo_delay=0.500 pitchlfo_freq=4.090"},
        TranslateCase{"LaterPitchDepthWins",
                      {{"sf2VibLfoToPitch", "20"}, {"sf2ModLfoToPitch", "-30"}},
                      "pitchlfo_depth=-30 pitchlfo_freq=8.180"},
        TranslateCase{"ModEnvSustainToFilter",
                      {{"sf2ModEnvToFilterFc", "1200"}, {"sf2SustainModEnv", "500"}},
                      "fileg_depth=1200 fileg_sustain=50"},
        TranslateCase{"ModEnvTimesToPitchAndFilter",
                      {{"sf2ModEnvToPitch", "100"},
                       {"sf2ModEnvToFilterFc", "-200"},
                       {"sf2AttackModEnv", "0"},
                       {"sf2DecayModEnv", "-1200"}},
                      "pitcheg_depth=100 fileg_depth=-200 pitcheg_attack=1 fileg_attack=1 "
                      "pitcheg_decay=0.500 fileg_decay=0.500"},
        TranslateCase{"ModEnvUnused", {{"sf2SustainModEnv", "500"}, {"sf2HoldModEnv", "100"}}, ""},
        TranslateCase{"Effects",
                      {{"sf2ReverbEffectsSend", "200"},
                       {"sf2ChorusEffectsSend", "150"},
                       {"sf2InitialFilterQ", "30"}},
                      "effect1=20 effect2=15 resonance=3"},
        TranslateCase{"ScaleTuning", {{"sf2ScaleTuning", "50"}}, "pitch_keytrack=50"},
        TranslateCase{"StartOffsetWithCoarse",
                      {{"sf2StartAddrsCoarseOffset", "1"}, {"sf2StartAddrsOffset", "100"}},
                      "offset=32868"},
        TranslateCase{"EndOffset", {{"sf2EndAddrsOffset", "-10"}}, "end=990", 1000},
        // A coarse offset alone applies as if its fine offset were 0.
        TranslateCase{
            "CoarseStartOffsetAlone", {{"sf2StartAddrsCoarseOffset", "1"}}, "offset=32768"},
        TranslateCase{
            "CoarseEndOffsetAlone", {{"sf2EndAddrsCoarseOffset", "-1"}}, "end=1000", 33768},
        TranslateCase{"CoarseAfterFine",
                      {{"sf2EndAddrsOffset", "-10"}, {"sf2EndAddrsCoarseOffset", "1"}},
                      "end=33758",
                      1000},
        TranslateCase{"NoEquivalent",
                      {{"sf2KeynumToVolEnvHold", "5"}, {"sf2Keynum", "60"}, {"sf2Velocity", "100"}},
                      ""},
        TranslateCase{"CopiedUnderTheirNames",
                      {{"sf2SampleId", "3"}, {"sf214.", "1"}, {"sf2EOF", "2"}},
                      "sf2SampleId=3 sf214.=1 sf2EOF=2"}),
    [](const auto& row) { return std::string(row.param.Name); });

} // namespace
