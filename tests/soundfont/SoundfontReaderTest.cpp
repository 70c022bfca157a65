/*
 * Checks how SfzSoundfont reads a bank in its List, Convert and SampleBytes modes, then the
 * generator names and the WAV name filter. Most banks are composed by BankBuilder and read from
 * memory through Read, so a test can replace a chunk's contents or claim a false size; a few tests
 * read files, among them an installed bank. List mode fills a list of preset names, Convert mode
 * the reader's public tables and texts, and SampleBytes mode the caller's buffer.
 */
#include "BankBuilder.h"
#include "TestFiles.h"

#include "platform/core/LogPane.h"
#include "platform/core/RiffFile.h"
#include "platform/core/StringList.h"
#include "soundfont/Sf2Generators.h"
#include "soundfont/SfzSoundfont.h"
#include "tests/support/StringListTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* const RealBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Reads bytes at hand in one mode; the log and the list are the caller's.
void Read(SfzSoundfont& bank, const std::string& bytes, int mode, LogPane& log,
          StringList* list = nullptr, void* buffer = nullptr, int32_t count = 0,
          int64_t offset = 0) {
    RiffMemorySource source(bytes.data(), bytes.size());
    bank.ReadSoundfont(source, "bank.sf2", "", nullptr, list, &log, buffer, count, offset, mode);
}

// The entry put in beforehand must be gone afterwards: list mode replaces the contents of the
// caller's list, and a comparison with the result fails otherwise.
std::vector<std::string> ListOf(const std::string& bytes, LogPane& log) {
    SfzSoundfont bank;
    StringList list;
    list.Add("left over");
    Read(bank, bytes, SfzSoundfont::List, log, &list);
    return Texts(list);
}

PresetSpec Preset(const std::string& name, int preset, int bank) {
    return {name, static_cast<uint16_t>(preset), static_cast<uint16_t>(bank), {}};
}

// Wide (bank 0, preset 300) comes after Bank one, whose key is 256, and Drums is last with 128 *
// 256 = 32768. Dup A and Dup B share key 3. The third name fills all 20 bytes of its field.
TEST(SoundfontList, OrdersByBankTimes256PlusPresetKeepingFileOrderOfEquals) {
    BankBuilder b;
    b.Presets = {
        Preset("Drums", 0, 128), Preset("Organ", 5, 0),   Preset("Twenty characters ab", 1, 0),
        Preset("Dup A", 3, 0),   Preset("Wide", 300, 0),  Preset("Piano", 0, 0),
        Preset("Dup B", 3, 0),   Preset("Bank one", 0, 1)};
    LogPane log;
    EXPECT_EQ(ListOf(b.Build(), log),
              (std::vector<std::string>{"Piano", "Twenty characters ab", "Dup A", "Dup B", "Organ",
                                        "Bank one", "Wide", "Drums"}));
    EXPECT_EQ(log.Count(), 0);
}

TEST(SoundfontList, NameFieldWithoutZeroByteKeepsAll20Characters) {
    BankBuilder b;
    b.Presets = {Preset("12345678901234567890", 0, 0)};
    std::string bytes = b.Build();
    SfzSoundfont bank;
    LogPane log;
    Read(bank, bytes, SfzSoundfont::Convert, log);
    ASSERT_EQ(bank.PresetCount, 1);
    EXPECT_EQ(bank.PresetHeaders[0].Name, "12345678901234567890");
    EXPECT_EQ(bank.PresetHeaders[1].Name, "EOP"); // the terminal record stays, uncounted
}

TEST(SoundfontList, FilesThatAreNoBankListNothingAndSayNothing) {
    TempFolder folder;
    BankBuilder b;
    b.Presets = {Preset("Piano", 0, 0)};
    std::string wave = b.Build();
    // Bytes 8 to 11 of a RIFF file hold the form type, so only the kind of file changes here and
    // the chunks stay intact.
    wave.replace(8, 4, "WAVE");
    WriteBytes(folder.File("sound.wav"), wave);
    WriteBytes(folder.File("notes.txt"), "just some text, long enough for a header");
    WriteBytes(folder.File("empty.sf2"), "");
    for (const std::string name : {"sound.wav", "notes.txt", "empty.sf2", "missing.sf2", ""}) {
        SCOPED_TRACE(name);
        SfzSoundfont bank;
        StringList list;
        list.Add("left over");
        LogPane log;
        bank.ReadSoundfont(folder.File(name), "", nullptr, &list, &log, nullptr, 0, 0,
                           SfzSoundfont::List);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(log.Count(), 0);
    }
}

TEST(SoundfontList, RealBankListsInBankPresetOrder) {
    SfzSoundfont bank;
    StringList list;
    LogPane log;
    bank.ReadSoundfont(RealBank, "", nullptr, &list, &log, nullptr, 0, 0, SfzSoundfont::List);
    ASSERT_EQ(list.Count(), 136);
    EXPECT_EQ(log.Count(), 0);
    // The bank stores its presets out of order: "Flute TB" (bank 0, preset 73) comes first.
    std::vector<std::string> items = Texts(list);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 3),
              (std::vector<std::string>{"Piano 1", "Piano 2", "Piano 3"}));
    // In bank 0 the key is the preset number itself, so with no gaps before it preset 73 lands at
    // index 73.
    EXPECT_EQ(items[73], "Flute TB");
    EXPECT_EQ(items[127], "Gun Shot");
    EXPECT_EQ(std::vector<std::string>(items.end() - 3, items.end()),
              (std::vector<std::string>{"Jazz", "Brush", "Orchestra"}));
}

TEST(SoundfontRead, RealBankTablesAndTexts) {
    SfzSoundfont bank;
    LogPane log;
    bank.ReadSoundfont(RealBank, "", nullptr, nullptr, &log, nullptr, 0, 0, SfzSoundfont::Convert);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(bank.BankName, "TimGM6mb1.sf2");
    EXPECT_EQ(bank.InfoText, "SoundFont version 2.1\r\nEMU8000\r\nUsing Awave Studio v8.5\r\n");
    EXPECT_EQ(bank.PresetCount, 136);
    EXPECT_EQ(bank.SampleCount, 520);
    EXPECT_EQ(bank.Usage.size(), 520u);
}

TEST(SoundfontRead, InfoTextsInFileOrder) {
    BankBuilder b;
    // INAM goes to BankName and the other texts to InfoText. An empty irom or IENG adds no line,
    // while an empty ICRD still adds its Created prefix. The second IENG shows that a repeated
    // chunk is read again.
    b.Info = {{"INAM", "My Bank"}, {"isng", "EMU8000"}, {"irom", ""},       {"ICRD", ""},
              {"IENG", ""},        {"IPRD", "Tests"},   {"ICOP", "Nobody"}, {"ICMT", "x"},
              {"ISFT", "Builder"}, {"IENG", "Someone"}};
    b.RomVersion = {{1, 2}};
    b.ReplaceData["ICMT"] = "no zero"; // text up to the chunk's end
    SfzSoundfont bank;
    LogPane log;
    Read(bank, b.Build(), SfzSoundfont::Convert, log);
    EXPECT_EQ(bank.BankName, "My Bank");
    EXPECT_EQ(bank.InfoText, "SoundFont version 2.1\r\n"
                             "EMU8000\r\n"
                             "Created \r\n"
                             "For Tests\r\n"
                             "Copyright Nobody\r\n"
                             "no zero\r\n"
                             "Using Builder\r\n"
                             "By Someone\r\n"
                             "ROM version 1.2\r\n");
    EXPECT_EQ(log.Count(), 0);

    SfzSoundfont listing;
    Read(listing, b.Build(), SfzSoundfont::List, log);
    EXPECT_EQ(listing.InfoText, "");
}

// Two halves linked by index and with equal loops become a stereo pair and lose their side suffix.
// A name already in use then gets its own index added: Piano(R) at 1 turns into Piano1, Str_R at 7
// into Str7. Samples 4 and 5 stay apart over loop ends of 30 and 31. The second name of 18
// characters is cut to 14 before 12 is added.
TEST(SoundfontRead, SamplePassPairsCleansAndRenames) {
    auto sample = [](const std::string& name, uint16_t type, uint16_t link, int length,
                     int loopEnd) {
        SampleSpec s;
        s.Name = name;
        s.Type = type;
        s.Link = link;
        s.Data = Ramp(length, 0);
        s.LoopStart = 2;
        s.LoopEnd = loopEnd;
        return s;
    };
    BankBuilder b;
    b.Samples = {
        sample("Piano(L)", SampleLeft, 1, 40, 30),  // 0: pair with 1
        sample("Piano(R)", SampleRight, 0, 40, 30), // 1
        sample("Str_L", SampleLeft, 3, 20, 10),     // 2: pair with 3
        sample("Flute", SampleMono, 0, 20, 10),     // 3: a mono link target still pairs
        sample("Bad(L)", SampleLeft, 5, 40, 30),    // 4: loops differ from 5
        sample("Bad(R)", SampleRight, 4, 40, 31),   // 5
        sample("Far_L", SampleLeft, 999, 8, 4),     // 6: link outside the table
        sample("Str_R", SampleRight, 2, 20, 10),    // 7: pairs with 2 whatever 3 is
        sample("(L)", SampleLeft, 9, 8, 4),         // 8: too short for the (L) rule
        sample("(L)", SampleRight, 8, 8, 4),        // 9
        sample("Flute", SampleMono, 0, 10, 5),      // 10
        sample("Eighteen character", SampleMono, 0, 4, 2),
        sample("Eighteen character", SampleMono, 0, 4, 2), // 12
    };
    SfzSoundfont bank;
    LogPane log;
    Read(bank, b.Build(), SfzSoundfont::Convert, log);
    ASSERT_EQ(bank.SampleCount, 13);
    struct Expected {
        const char* Name;
        uint16_t Type;
    };
    const Expected expected[] = {
        {"Piano", SampleStereoLeft},
        {"Piano1", SampleStereoRight},
        {"Str", SampleStereoLeft},
        {"Flute", SampleMono},
        {"Bad(L)", SampleLeft},
        {"Bad(R)", SampleRight},
        {"Far_L", SampleLeft},
        {"Str7", SampleStereoRight},
        {"(L)", SampleStereoLeft},
        {"(L)9", SampleStereoRight},
        {"Flute10", SampleMono},
        {"Eighteen character", SampleMono},
        {"Eighteen chara12", SampleMono},
    };
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bank.SampleHeaders[i].Name, expected[i].Name);
        EXPECT_EQ(bank.SampleHeaders[i].SampleType, expected[i].Type);
    }
    EXPECT_EQ(bank.Usage, std::vector<int32_t>(13, 0));
}

// The added index has at most four digits: 9999 is the last one used, and from 10000 on a repeated
// name stays as it is. Names are therefore no unique key in tables that large.
TEST(SoundfontRead, RepeatedNamesFromIndex10000OnKeepTheirNames) {
    BankBuilder b;
    b.Samples.resize(10002);
    for (SampleSpec& s : b.Samples)
        s.Name = "Same";
    SfzSoundfont bank;
    LogPane log;
    Read(bank, b.Build(), SfzSoundfont::Convert, log);
    ASSERT_EQ(bank.SampleCount, 10002);
    EXPECT_EQ(bank.SampleHeaders[0].Name, "Same");
    EXPECT_EQ(bank.SampleHeaders[9999].Name, "Same9999");
    EXPECT_EQ(bank.SampleHeaders[10000].Name, "Same");
    EXPECT_EQ(bank.SampleHeaders[10001].Name, "Same");
}

// A bag record has 4 bytes, so 7 bytes hold one; without the terminal record the count is 0,
// though the record stays in the vector. A sample header has 46 bytes, so 45 hold none. An empty
// table counts 0 as well, not -1.
TEST(SoundfontRead, CountsWholeRecordsMinusTheTerminalOne) {
    BankBuilder b;
    b.Presets = {Preset("Piano", 0, 0)};
    b.ReplaceData["pbag"] = std::string(7, '\0'); // one whole record and a part
    b.ReplaceData["inst"] = "";
    b.ReplaceData["shdr"] = std::string(45, 'x'); // no whole record
    SfzSoundfont bank;
    LogPane log;
    Read(bank, b.Build(), SfzSoundfont::Convert, log);
    EXPECT_EQ(bank.PresetCount, 1);
    EXPECT_EQ(bank.PresetBagCount, 0);
    EXPECT_EQ(bank.PresetBags.size(), 1u);
    EXPECT_EQ(bank.InstrumentCount, 0);
    EXPECT_EQ(bank.SampleCount, 0);
    EXPECT_TRUE(bank.SampleHeaders.empty());
    EXPECT_EQ(log.Count(), 0);
}

// Claimed is written into the size field of Chunk while the real contents stay as they are. Lists
// tells whether the preset name is still found.
struct SizeCase {
    const char* Name;
    const char* Chunk;
    uint32_t Claimed;
    bool Lists;
    std::vector<std::string> Log;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.Name;
}

class SoundfontDamagedSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SoundfontDamagedSize, NeverReadsBeyondParentOrFile) {
    const SizeCase& c = GetParam();
    BankBuilder b;
    b.Presets = {Preset("Piano", 0, 0)};
    b.Samples = {MonoSample("One", Ramp(100, 0))};
    b.ClaimedSize[c.Chunk] = c.Claimed;
    LogPane log;
    std::vector<std::string> names = ListOf(b.Build(), log);
    EXPECT_EQ(names, c.Lists ? std::vector<std::string>{"Piano"} : std::vector<std::string>{});
    EXPECT_EQ(log.Lines, c.Log);
}

// A table whose size runs past its list or the file fails with a message and lists nothing. An
// oversized smpl chunk or form still lets the preset be listed. A form claiming 40 bytes ends too
// early for the preset table, which gives an empty list without a message.
INSTANTIATE_TEST_SUITE_P(
    Claims, SoundfontDamagedSize,
    ::testing::Values(
        SizeCase{"TableBeyondItsList", "phdr", 1u << 30, false, {"Failed to read data"}},
        SizeCase{"LastTableBeyondTheFile", "shdr", 0xFFFFFFFFu, false, {"Failed to read data"}},
        SizeCase{"SampleDataBeyondItsList", "smpl", 0x7FFFFFFFu, true, {}},
        SizeCase{"FormBeyondTheFile", "RIFF", 0xFFFFFFFFu, true, {}},
        SizeCase{"FormShorterThanItsLists", "RIFF", 40, false, {}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(SoundfontRead, ListsNestedDeeperThanTheStackAreSkipped) {
    for (int depth : {28, 29, 200}) {
        SCOPED_TRACE(depth);
        BankBuilder b;
        b.Presets = {Preset("Piano", 0, 0)};
        b.PdtaDepth = depth; // the pdta list then sits at stack depth depth + 1
        LogPane log;
        std::vector<std::string> names = ListOf(b.Build(), log);
        // Depth 28 puts pdta at 29, the last level read; depth 29 puts it at 30 and the preset is
        // lost.
        EXPECT_EQ(names.size(), depth + 1 < 30 ? 1u : 0u);
        EXPECT_EQ(log.Count(), 0);
    }
}

// Two samples of 10 frames start at 100 and 200, so a value tells which sample and frame it came
// from. The builder is kept beside the bytes because SampleStart gives the tests their offsets and
// the compressed case builds the bank anew.
class SoundfontSampleBytes : public ::testing::Test {
protected:
    void SetUp() override {
        b.Samples = {MonoSample("A", Ramp(10, 100)), MonoSample("B", Ramp(10, 200))};
        bytes = b.Build();
    }
    BankBuilder b;
    std::string bytes;
    LogPane log;
};

TEST_F(SoundfontSampleBytes, CopiesTheRangeAtTheOffset) {
    int16_t buffer[4] = {};
    SfzSoundfont bank;
    // Offset and count are in bytes, hence the factor 2. Frame 3 of sample B holds 203, and 8
    // bytes take four frames from there.
    Read(bank, bytes, SfzSoundfont::SampleBytes, log, nullptr, buffer, sizeof buffer,
         2 * (b.SampleStart(1) + 3));
    EXPECT_EQ(std::vector<int16_t>(buffer, buffer + 4), (std::vector<int16_t>{203, 204, 205, 206}));
    EXPECT_EQ(log.Count(), 0);
    EXPECT_TRUE(bank.PresetHeaders.empty()); // nothing else is kept
}

TEST_F(SoundfontSampleBytes, StopsAtTheEndOfTheSampleData) {
    const int32_t total = b.SampleStart(2); // frames in the chunk, gaps included
    std::vector<int16_t> buffer(8, -1);
    SfzSoundfont bank;
    // Only two frames, 4 bytes, are left at this offset although 16 bytes are asked for. The short
    // copy gives no message, and the rest of the buffer keeps its -1. The zeros are the gap after
    // the last sample.
    Read(bank, bytes, SfzSoundfont::SampleBytes, log, nullptr, buffer.data(), 16, 2 * (total - 2));
    EXPECT_EQ(buffer, (std::vector<int16_t>{0, 0, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(log.Count(), 0);

    // An offset at the very end has nothing to copy, which is logged, unlike the short copy above.
    Read(bank, bytes, SfzSoundfont::SampleBytes, log, nullptr, buffer.data(), 16, 2 * total);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"Failed to read sample - EOF"});
}

TEST_F(SoundfontSampleBytes, CompressedBanksYieldNoBytes) {
    b.Major = 3;
    int16_t buffer[2] = {7, 7};
    SfzSoundfont bank;
    Read(bank, b.Build(), SfzSoundfont::SampleBytes, log, nullptr, buffer, sizeof buffer, 0);
    EXPECT_TRUE(bank.CompressedSamples);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(log.Count(), 0);

    b.ReplaceData["ifil"] = ""; // a bank without a version, read by the same reader
    // The second read has to clear the flag left by the first, or the buffer would keep its 7.
    Read(bank, b.Build(), SfzSoundfont::SampleBytes, log, nullptr, buffer, sizeof buffer, 0);
    EXPECT_FALSE(bank.CompressedSamples);
    EXPECT_EQ(buffer[0], 100);
}

// An opcode is built from sf2 and the generator's name with its first letter raised. Number 14
// gives its digits and a dot, and 60 gives an empty string. The reverse lookup answers -1 for EOF
// and sampleID although both have an opcode.
TEST(Sf2Generators, NamesAndPseudoOpcodes) {
    EXPECT_EQ(Sf2PseudoOpcode(GenInitialFilterFc), "sf2InitialFilterFc");
    EXPECT_EQ(Sf2PseudoOpcode(GenDelayVolEnv), "sf2DelayVolEnv");
    EXPECT_EQ(Sf2PseudoOpcode(GenSampleId), "sf2SampleId");
    EXPECT_EQ(Sf2PseudoOpcode(14), "sf214.");
    EXPECT_EQ(Sf2PseudoOpcode(GenEof), "sf2EOF");
    EXPECT_EQ(Sf2PseudoOpcode(60), "");
    EXPECT_EQ(Sf2GeneratorNumber("overridingRootKey"), GenOverridingRootKey);
    EXPECT_EQ(Sf2GeneratorNumber("delayModLFO"), GenDelayModLfo);
    EXPECT_EQ(Sf2GeneratorNumber("EOF"), -1);
    EXPECT_EQ(Sf2GeneratorNumber("sampleID"), -1);
}

struct WavNameCase {
    const char* Name;
    const char* Wav;
};

// Characters are dropped, not replaced, so Horn 1 and Horn1 give the same file name and a name of
// spaces leaves only the extension. An accented letter, two bytes in UTF-8, vanishes whole, which
// leaves t.wav.
TEST(MakeWavName, KeepsOnlyFileNameSafeCharacters) {
    const WavNameCase cases[] = {
        {"Horn 1", "Horn1.wav"},
        {"Horn1", "Horn1.wav"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij.wav"},
        {"$%'`-@{}~!#()&_^+,.=[]", "$%'`-@{}~!#()&_^+,.=[].wav"},
        {"\xC3\xA9t\xC3\xA9", "t.wav"},
        {"   ", ".wav"},
    };
    for (const WavNameCase& c : cases)
        EXPECT_EQ(SfzSoundfont::MakeWavName(c.Name), c.Wav) << c.Name;
}

} // namespace
