/*
 * Pins down the state that building the opcode catalogue leaves behind. The defs form a chain from
 * OpcodeCatalogue through Next, and the build also fills global lists of texts, note names,
 * aliases and range pairs. The tests walk the chain, compare it with the table it is built from,
 * and then look up single defs. The totals are literals, so a line added to the table can move
 * several of them at once.
 */
#include "CatalogueFixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Catalogue = FreshCatalogue;

int CountDefs() {
    int n = 0;
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next)
        ++n;
    return n;
}

TEST_F(Catalogue, SideListsAfterBuilding) {
    EXPECT_EQ(TextPool.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TextPool[i], "");
    ASSERT_EQ(CurrentSampleList->Count(), 1);
    EXPECT_EQ((*CurrentSampleList)[0], "");
    EXPECT_EQ(OpcodeAliases.Count(), 14);
    EXPECT_EQ(CountDefs(), 199);
    EXPECT_EQ(CurrentSection, "");
    EXPECT_EQ(RangePairs.Count(), 26);
    EXPECT_EQ(NoteDisplayMode, 1);
}

TEST_F(Catalogue, NoteNames) {
    ASSERT_EQ(NoteNames.Count(), 256);
    // The 128 notes are listed twice, with sharps at 0 to 127 and with flats at 128 to 255. Index
    // 189 is note 61: 61 / 12 is 5, less one gives octave 4, and the remainder 1 gives db.
    const std::map<int, std::string> expected = {
        {0, "c-1"},   {1, "c#-1"}, {11, "b-1"},  {12, "c0"},   {60, "c4"},
        {61, "c#4"},  {69, "a4"},  {127, "g9"},  {128, "c-1"}, {129, "db-1"},
        {189, "db4"}, {190, "d4"}, {191, "eb4"}, {255, "g9"}};
    for (const auto& [index, name] : expected)
        EXPECT_EQ(NoteNames[index], name) << index;
    // The search ignores case and returns the first match: g9 stands at both 127 and 255, and 127
    // comes back.
    EXPECT_EQ(NoteNames.IndexOf("C4"), 60);
    EXPECT_EQ(NoteNames.IndexOf("Db4"), 189);
    EXPECT_EQ(NoteNames.IndexOf("g9"), 127);
}

TEST_F(Catalogue, IndexesRunInChainOrder) {
    int expected = 1;
    std::set<std::string> names;
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next) {
        EXPECT_EQ(def->Index, expected);
        EXPECT_EQ(DefByIndex(expected), def);
        EXPECT_TRUE(names.insert(def->Name).second) << def->Name;
        EXPECT_EQ(def->PairName.empty(), def->Role.empty()) << def->Name;
        ++expected;
    }
}

// Each opcode line of the table gives one def with exactly its texts, in order, under the
// heading above it.
TEST_F(Catalogue, DefsCarryTheirLinesTexts) {
    const SfzParamDef* def = OpcodeCatalogue;
    std::string section;
    int headings = 0;
    for (const CatalogueLine& line : CatalogueLines) {
        // An empty Kind marks a heading. It has no def, so the chain pointer stays put while the
        // table moves on.
        if (*line.Kind == 0) {
            section = line.Name;
            ++headings;
            continue;
        }
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->Name, line.Name);
        EXPECT_EQ(def->Kind, line.Kind);
        EXPECT_EQ(def->DefaultText, line.DefaultText);
        EXPECT_EQ(def->MinText, line.MinText);
        EXPECT_EQ(def->MaxText, line.MaxText);
        EXPECT_EQ(def->PairName, line.PairName);
        EXPECT_EQ(def->Role, line.Role);
        EXPECT_EQ(def->Section, section);
        def = def->Next;
    }
    // A def without a line in the table would still be waiting here.
    EXPECT_EQ(def, nullptr);
    EXPECT_EQ(headings, 13);
}

TEST_F(Catalogue, CountsByKindNumberedAndPairs) {
    std::map<std::string, int> kinds;
    int numbered = 0;
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next) {
        ++kinds[def->Kind];
        numbered += def->Numbered;
        if (def->Role == "range1") {
            // The members of a pair must be neighbours in the chain, range1 first.
            ASSERT_NE(def->Next, nullptr);
            EXPECT_EQ(def->Next->Role, "range2") << def->Name;
            EXPECT_EQ(def->Next->PairName, def->PairName);
            EXPECT_EQ(def->FixedWidth, 64);
        }
    }
    // These add up to the 199 defs of the chain.
    const std::map<std::string, int> expected = {
        {"3", 103}, {"0", 64}, {"2", 13}, {"note", 9}, {"choice", 8}, {"sample", 1}, {"string", 1}};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(numbered, 35);
}

TEST_F(Catalogue, SpotChecks) {
    EXPECT_EQ(Def("keyword").Section, "");
    EXPECT_EQ(Def("sample").Section, "");
    EXPECT_EQ(Def("lokey").Index, 5);
    EXPECT_EQ(Def("lokey").Section, "Input Controls");
    EXPECT_EQ(Def("effect2").Index, 199);
    EXPECT_EQ(Def("effect2").Section, "Effects");
    EXPECT_EQ(Def("effect2").Next, nullptr);

    const StringList& trigger = Def("trigger").Choices;
    ASSERT_EQ(trigger.Count(), 4);
    EXPECT_EQ(trigger[0], "attack");
    EXPECT_EQ(trigger[1], "release");
    EXPECT_EQ(trigger[2], "first");
    EXPECT_EQ(trigger[3], "legato");

    // For a list kind the default is a zero-based place in Choices and Max is the last place, so 5
    // means six choices.
    EXPECT_EQ(Def("fil_type").Default, 2);
    EXPECT_EQ(Def("fil_type").HasDefault, 1);
    EXPECT_EQ(Def("fil_type").Max, 5);
    EXPECT_EQ(Def("loop_mode").HasDefault, 0);
    EXPECT_EQ(Def("loop_mode").Choices.Count(), 4);

    // Limits are stored as whole numbers times Scale, which is ten to the power of Decimals: 20000
    // with two decimals becomes 2000000.
    const SfzParamDef& cutoff = Def("cutoff");
    EXPECT_EQ(cutoff.Decimals, 2);
    EXPECT_EQ(cutoff.Scale, 100);
    EXPECT_EQ(cutoff.Min, 0);
    EXPECT_EQ(cutoff.Max, 2000000);
    EXPECT_EQ(cutoff.HasDefault, 0);

    const SfzParamDef& volume = Def("volume");
    EXPECT_EQ(volume.Decimals, 3);
    EXPECT_EQ(volume.Min, -144000);
    EXPECT_EQ(volume.Max, 6000);
    EXPECT_EQ(volume.HasDefault, 1);
    EXPECT_EQ(volume.Default, 0);

    // The default lies below the minimum here, so defaults must not be clamped to the limits.
    EXPECT_EQ(Def("sw_previous").Default, -1);
    EXPECT_EQ(Def("sw_previous").Min, 0);
    for (const char* name : {"group", "off_by", "offset", "offset_random", "offset_ccN", "end",
                             "loop_count", "loop_start", "loop_end", "resonance"}) {
        EXPECT_EQ(Def(name).HasMin, 1) << name;
        EXPECT_EQ(Def(name).HasMax, 0) << name;
    }
    EXPECT_EQ(Def("fil_keycenter").IsNote, 0);
    EXPECT_EQ(Def("amp_keycenter").IsNote, 0);
    EXPECT_EQ(Def("pitch_keycenter").IsNote, 1);
    // The def holds the address of the global pointer, not of a list, so it follows
    // CurrentSampleList when that is turned to another list.
    EXPECT_EQ(Def("sample").ListSource, &CurrentSampleList);
    EXPECT_EQ(Def("lokey").Holder.As<SfzParamDef>(), &Def("lokey"));
}

TEST_F(Catalogue, RangePairEntriesCarryTheirMembers) {
    // An entry's text is the pair name with the role appended directly.
    const int low = RangePairs.IndexOf("lokey/hikeyrange1");
    const int high = RangePairs.IndexOf("lokey/hikeyrange2");
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    EXPECT_EQ(RangePairs.Objects(low)->As<SfzParamDef>(), &Def("lokey"));
    EXPECT_EQ(RangePairs.Objects(high)->As<SfzParamDef>(), &Def("hikey"));
}

TEST_F(Catalogue, Aliases) {
    // One alias can stand for several opcodes, with an entry for each, and their order counts.
    std::vector<std::string> key;
    for (int i = 0; i < OpcodeAliases.Count(); ++i)
        if (OpcodeAliases[i] == "key")
            key.push_back(OpcodeAliases.Objects(i)->As<const char>());
    EXPECT_EQ(key, (std::vector<std::string>{"lokey", "hikey", "pitch_keycenter"}));
    const int count = OpcodeAliases.IndexOf("COUNT");
    ASSERT_GE(count, 0);
    EXPECT_STREQ(OpcodeAliases.Objects(count)->As<const char>(), "loop_count");
    EXPECT_STREQ(OpcodeAliases.Objects(OpcodeAliases.Count() - 1)->As<const char>(), "rt_decay");
}

} // namespace
