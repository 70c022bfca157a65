/*
 * Checks how opcode names turn into defs while a program runs. LookupDef takes a known name, a
 * pair name, or a name that fits a template ending in N, and otherwise makes a new def at the end
 * of the chain; FindParamDef just looks. Further tests cover how limits, choices, defaults and
 * help texts are derived, and how the catalogue is trimmed back to a mark. Lookups change the
 * shared catalogue, so their order within a test matters, and the fixture rebuilds it for the next
 * one.
 */
#include "CatalogueFixture.h"
#include "model/OpcodeHelp.h"

#include <string>

namespace {

using ParamDefs = FreshCatalogue;

int Count() {
    int n = 0;
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next)
        ++n;
    return n;
}

TEST_F(ParamDefs, NumberedOpcodeIsInstantiatedOnce) {
    SfzParamDef* locc = LookupDef("locc64");
    ASSERT_NE(locc, nullptr);
    EXPECT_EQ(locc->Name, "locc64");
    EXPECT_EQ(locc->Kind, "0");
    EXPECT_EQ(locc->Min, 0);
    EXPECT_EQ(locc->Max, 127);
    EXPECT_EQ(locc->Default, 0);
    EXPECT_EQ(locc->HasDefault, 1);
    // The part of the name that stands for the N, here 64, is appended to the template's pair
    // name. Both members of one number thus share a pair name, and other numbers do not.
    EXPECT_EQ(locc->PairName, "loccN/hiccN64");
    EXPECT_EQ(locc->Role, "range1");
    // The fixed width of range1 defs; that it equals the number in the name is chance.
    EXPECT_EQ(locc->FixedWidth, 64);
    EXPECT_EQ(locc->Section, "");
    // The build makes 199 defs, and the instance is appended as the next.
    EXPECT_EQ(locc->Index, 200);
    EXPECT_EQ(locc->Numbered, 0);
    EXPECT_EQ(locc->HelpText, Def("loccN").HelpText);
    EXPECT_EQ(locc->HintText, Def("loccN").HintText);
    EXPECT_EQ(OpcodeCatalogue->Next->Next->Next->Next->Name, "lokey"); // chain unchanged ahead
    EXPECT_EQ(LookupDef("locc64"), locc);
    EXPECT_EQ(Count(), 200);
    EXPECT_EQ(DefByIndex(200), locc);

    SfzParamDef* hicc = LookupDef("hicc64");
    EXPECT_EQ(hicc->PairName, "loccN/hiccN64");
    EXPECT_EQ(hicc->Default, 127);
    const int low = RangePairs.IndexOf("loccN/hiccN64range1");
    const int high = RangePairs.IndexOf("loccN/hiccN64range2");
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    EXPECT_EQ(RangePairs.Objects(low)->As<SfzParamDef>(), locc);
    EXPECT_EQ(RangePairs.Objects(high)->As<SfzParamDef>(), hicc);
    // The pair name of the instance finds its range1 member.
    EXPECT_EQ(LookupDef("loccN/hiccN64"), locc);
}

struct LookupCase {
    const char* Name;
    const char* Lookup;
    const char* Template; // the def whose help an instance carries; "" for none
    const char* Kind;
    const char* PairName;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.Name;
}

class Lookup : public FreshCatalogue, public testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, MakesTheRightDef) {
    const LookupCase& c = GetParam();
    // Taken before the lookup, to show that one def is made, that it goes to the end, and that a
    // second lookup makes no other.
    const int before = Count();
    SfzParamDef* def = LookupDef(c.Lookup);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name, c.Lookup);
    EXPECT_EQ(def->Kind, c.Kind);
    EXPECT_EQ(def->PairName, c.PairName);
    EXPECT_EQ(def->Role.empty(), def->PairName.empty());
    EXPECT_EQ(def->Index, before + 1);
    EXPECT_EQ(def->Section, "");
    if (*c.Template != 0) {
        EXPECT_EQ(def->HelpText, Def(c.Template).HelpText);
    }
    EXPECT_EQ(LookupDef(c.Lookup), def);
    EXPECT_EQ(Count(), before + 1);
}

// Whatever follows the prefix is accepted, so loccX is an instance just like locc7. Matching
// respects case: Lokey is not lokey and becomes a plain string def, and the sf2 prefix gives a
// numeric def in lower case only.
INSTANTIATE_TEST_SUITE_P(
    ParamDefs, Lookup,
    testing::Values(
        // The common prefix must be the template's name without its "N".
        LookupCase{"OnLocc", "on_locc7", "on_loccN", "0", "on_loccN/on_hiccN7"},
        LookupCase{"Unpaired", "delay_cc64", "delay_ccN", "3", ""},
        LookupCase{"Xfin", "xfin_hicc1", "xfin_hiccN", "0", "xfin_loccN/xfin_hiccN1"},
        LookupCase{"AnyRest", "loccX", "loccN", "0", "loccN/hiccNX"},
        LookupCase{"Velcurve", "amp_velcurve_64", "amp_velcurve_N", "3", ""},
        LookupCase{"OtherCase", "Lokey", "", "string", ""},
        LookupCase{"Unknown", "my_opcode", "", "string", ""},
        LookupCase{"SoundFont", "sf2InitialFilterFc", "", "3", ""},
        LookupCase{"SoundFontUpper", "SF2InitialFilterFc", "", "string", ""}),
    [](const testing::TestParamInfo<LookupCase>& row) { return row.param.Name; });

// A name read that ends in "N" is a template too, after the catalogue's; "N" stands for every
// name that does not begin with "N".
TEST_F(ParamDefs, NamesReadThatEndInNAreTemplatesInChainOrder) {
    const SfzParamDef* mine = LookupDef("mineN");
    // Made after mineN, so mine7 still goes to mineN although this template would fit as well: the
    // first match in the chain wins.
    const SfzParamDef* any = LookupDef("N");
    EXPECT_EQ(LookupDef("mine7")->HelpText, mine->HelpText);
    EXPECT_EQ(LookupDef("locc5")->HelpText, Def("loccN").HelpText);
    EXPECT_EQ(LookupDef("my_opcode")->HelpText, any->HelpText);
    EXPECT_NE(LookupDef("Nope")->HelpText, any->HelpText);
}

TEST_F(ParamDefs, UnpairedInstanceAddsNoRangePairEntry) {
    const int pairs = RangePairs.Count();
    LookupDef("delay_cc64");
    LookupDef("locc64"); // numbered 64 as well, but no partner of delay_cc64
    // One new entry, from locc64. The other instance has no pair name, and the next check makes
    // sure that its number was not entered with a role alone.
    EXPECT_EQ(RangePairs.Count(), pairs + 1);
    EXPECT_EQ(RangePairs.IndexOf("64range2"), -1);
}

TEST_F(ParamDefs, PairNameFindsTheFirstMember) {
    const int before = Count();
    EXPECT_EQ(LookupDef("lokey/hikey"), &Def("lokey"));
    EXPECT_EQ(LookupDef("lokey"), &Def("lokey"));
    // The strict search knows neither pair names nor other spellings, and none of these calls adds
    // a def.
    EXPECT_EQ(FindParamDef("lokey/hikey"), nullptr);
    EXPECT_EQ(FindParamDef("Lokey"), nullptr);
    EXPECT_EQ(Count(), before);
}

TEST_F(ParamDefs, SoundFontNamesAreNumericWithoutLimits) {
    const SfzParamDef* def = LookupDef("sf2CoarseTune");
    EXPECT_EQ(def->Decimals, 3);
    EXPECT_EQ(def->Scale, 1000);
    EXPECT_EQ(def->HasMin, 0);
    EXPECT_EQ(def->HasMax, 0);
    EXPECT_EQ(def->HasDefault, 0);
    EXPECT_EQ(def->IsList, 0);
}

TEST_F(ParamDefs, RunTimeStringDef) {
    const SfzParamDef* def = LookupDef("Lokey");
    EXPECT_EQ(def->IsList, 1);
    EXPECT_EQ(def->IsString, 1);
    EXPECT_EQ(def->HasDefault, 0);
    EXPECT_EQ(def->Min, 0);
    // The highest place in the list is the number of choices less one, so an empty list gives -1.
    EXPECT_EQ(def->Max, -1);
    EXPECT_EQ(&def->List(), &def->Choices);
}

TEST_F(ParamDefs, EmptyNameIsARunTimeDef) {
    const SfzParamDef* def = LookupDef("");
    EXPECT_EQ(def->Name, "");
    EXPECT_EQ(def->Kind, "string");
    // An empty name is remembered like another, so the second lookup finds the first def.
    EXPECT_EQ(LookupDef(""), def);
}

struct ListCase {
    const char* Name;
    const char* Kind;
    const char* DefaultText;
    const char* Choices;
    int Count;
    int HasDefault;
    int Default;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.Name;
}

class ListDefs : public FreshCatalogue, public testing::WithParamInterface<ListCase> {};

TEST_P(ListDefs, LimitsAndDefault) {
    const ListCase& c = GetParam();
    // The fourth argument is the minimum for numeric kinds but the comma-separated choices for
    // list kinds.
    const SfzParamDef* def = AddParamDef("x_test", c.Kind, c.DefaultText, c.Choices, "", "", "");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Choices.Count(), c.Count);
    EXPECT_EQ(def->Min, 0);
    EXPECT_EQ(def->Max, c.Count - 1);
    EXPECT_EQ(def->HasMin, 1);
    EXPECT_EQ(def->HasMax, 1);
    EXPECT_EQ(def->HasDefault, c.HasDefault);
    EXPECT_EQ(def->Default, c.Default);
    EXPECT_EQ(def->Scale, 1);
}

// A default is looked up without regard to case, so C is found at place 2. One that is not among
// the choices still counts as a default and falls back to place 0. Sample and string kinds ignore
// the default text.
INSTANTIATE_TEST_SUITE_P(
    ParamDefs, ListDefs,
    testing::Values(ListCase{"Found", "choice", "b", "a, b, c", 3, 1, 1},
                    ListCase{"FoundOtherCase", "choice", "C", "a, b, c", 3, 1, 2},
                    ListCase{"NotAmongChoices", "choice", "z", "a, b, c", 3, 1, 0},
                    ListCase{"NoDefault", "choice", "", "a, b", 2, 0, 0},
                    ListCase{"BlankChoices", "choice", "", "   ", 0, 0, 0},
                    ListCase{"SampleNeverHasDefault", "sample", "a", "a", 1, 0, 0},
                    ListCase{"StringNeverHasDefault", "string", "a", "", 0, 0, 0}),
    [](const testing::TestParamInfo<ListCase>& row) { return row.param.Name; });

TEST_F(ParamDefs, NumericLimitsAreReadAsWholeNumbersAndScaled) {
    // The text 1.9 is read as 1 and then multiplied by 100. A leading blank is accepted, so the
    // minimum is -300, and a text without a number leaves that limit unset.
    const SfzParamDef* def = AddParamDef("x_num", "2", "1.9", " -3", "abc", "", "");
    EXPECT_EQ(def->Decimals, 2);
    EXPECT_EQ(def->Scale, 100);
    EXPECT_EQ(def->Default, 100); // the fraction is dropped
    EXPECT_EQ(def->Min, -300);
    EXPECT_EQ(def->HasMax, 0);
    // A kind that is not known is treated as numeric with no decimals.
    const SfzParamDef* odd = AddParamDef("x_odd", "weird", "1", "", "", "", "");
    EXPECT_EQ(odd->Decimals, 0);
    EXPECT_EQ(odd->Default, 1);
}

TEST_F(ParamDefs, HeadingLineSetsTheSectionAndMakesNoDef) {
    const int before = Count();
    // An empty kind makes this a heading. It returns null and uses up no index, so the def that
    // follows still gets the next number.
    EXPECT_EQ(AddParamDef("Extra", "", "", "", "", "", ""), nullptr);
    EXPECT_EQ(CurrentSection, "Extra");
    const SfzParamDef* def = AddParamDef("x_after", "0", "", "", "", "", "");
    EXPECT_EQ(def->Section, "Extra");
    EXPECT_EQ(def->Index, before + 1);
}

TEST_F(ParamDefs, ConstructorSeedsAnEmptyTextPool) {
    // Without the catalogue built by SetUp the pool is empty, so the first def has to supply its
    // initial texts itself, and the numbering starts again at 1.
    ClearOpcodeCatalogue();
    AddParamDef("x", "0", "", "", "", "", "");
    EXPECT_EQ(TextPool.Count(), 2);
    EXPECT_EQ(OpcodeCatalogue->Index, 1);
}

TEST_F(ParamDefs, CommonPrefix) {
    EXPECT_EQ(CommonPrefix("locc64", "loccN"), "locc");
    EXPECT_EQ(CommonPrefix("abc", "abc"), "abc");
    EXPECT_EQ(CommonPrefix("ab", "abc"), "ab");
    EXPECT_EQ(CommonPrefix("Abc", "abc"), "");
    EXPECT_EQ(CommonPrefix("", "abc"), "");
}

TEST_F(ParamDefs, UsedNamesAndColumns) {
    SfzParamDef& lokey = Def("lokey");
    SfzParamDef& hikey = Def("hikey");
    SfzParamDef& volume = Def("volume");
    // Flags and columns are set by hand, so the walk is tested without a grid.
    lokey.Used = hikey.Used = volume.Used = 1;
    lokey.Column = 1;
    hikey.Column = 2;
    volume.Column = 3;
    StringList names;
    names.Add("first");
    OpcodeCatalogue->ListUsedNames(names);
    // Names are appended to what the list holds: one entry from before and three used opcodes.
    ASSERT_EQ(names.Count(), 4);
    EXPECT_EQ(names[1], "lokey");
    EXPECT_EQ(names[3], "volume");
    EXPECT_EQ(names.Objects(2), &hikey.Holder);
    // Starts at hikey and so adds just hikey and volume.
    hikey.ListUsedNames(names); // from that def on
    EXPECT_EQ(names.Count(), 6);

    EXPECT_EQ(OpcodeCatalogue->FindByColumn(2), &hikey);
    EXPECT_EQ(OpcodeCatalogue->FindByColumn(0), nullptr);
    // The search runs forward from the def it is called on, and lokey lies before volume.
    EXPECT_EQ(volume.FindByColumn(1), nullptr);
}

// The long help: a heading with the name, the raw help split at its first "|", and the limits.
struct HelpCase {
    const char* Name;
    const char* Opcode;
    const char* Raw;
    const char* Expected;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.Name;
}

class HelpComposition : public FreshCatalogue, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpComposition, ComposesHeadingTextAndLimits) {
    const HelpCase& c = GetParam();
    EXPECT_EQ(ComposeHelpText(Def(c.Opcode), c.Raw), c.Expected);
}

// The first bar splits the help into a short and a long part, both trimmed, and a second bar stays
// as text. Limits are printed in the opcode's own units, not as stored, and a limit or default
// that is not set is left out. Without any help text the blank lines around it remain.
INSTANTIATE_TEST_SUITE_P(
    ParamDefs, HelpComposition,
    testing::Values(HelpCase{"SplitAtFirstBar", "pan", " Short. |\n\nLong text.|more ",
                             "\nOpcode 'pan'\n\nShort.\n\nLong text.|more\n\n"
                             "Minimum value: -100  Maximum value: 100  Default: 0  "},
                    HelpCase{"NoBar", "volume", "Loudness in dB. ",
                             "\nOpcode 'volume'\n\nLoudness in dB.\n\n"
                             "Minimum value: -144  Maximum value: 6  Default: 0  "},
                    HelpCase{"NoHelpNoMax", "loop_count", "",
                             "\nOpcode 'loop_count'\n\n\n\nMinimum value: 0  Default: 0  "},
                    HelpCase{
                        "NoDefault", "cutoff", "Cutoff.",
                        "\nOpcode 'cutoff'\n\nCutoff.\n\nMinimum value: 0  Maximum value: 20000  "},
                    HelpCase{"DefaultBelowMinimum", "sw_previous", "x",
                             "\nOpcode 'sw_previous'\n\nx\n\n"
                             "Minimum value: 0  Maximum value: 127  Default: -1  "},
                    HelpCase{"ListKindHasNoLimits", "keyword", "", "\nOpcode 'keyword'\n\n\n\n"},
                    HelpCase{"ChoiceHasNoLimits", "fil_type", "Filter.|Types.",
                             "\nOpcode 'fil_type'\n\nFilter.\n\nTypes.\n\n"}),
    [](const testing::TestParamInfo<HelpCase>& row) { return row.param.Name; });

TEST_F(ParamDefs, ConstructorTakesHelpAndHintFromTheHelpTable) {
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next) {
        // The expected texts come from the same functions the constructor is expected to use, so
        // this checks that each def gets the help of its own name, not the wording.
        const std::string raw = GetOpcodeHelpText(def->Name);
        EXPECT_EQ(def->HelpText, ComposeHelpText(*def, raw)) << def->Name;
        EXPECT_EQ(def->HintText, MakeOpcodeHint(raw)) << def->Name;
    }
}

TEST_F(ParamDefs, InstanceShowsItsTemplatesTexts) {
    const SfzParamDef* def = LookupDef("amp_velcurve_64");
    EXPECT_EQ(def->HelpText, Def("amp_velcurve_N").HelpText);
    EXPECT_EQ(def->HintText, Def("amp_velcurve_N").HintText);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // heading names the template, not the instance.
    EXPECT_EQ(def->HelpText.rfind("\nOpcode 'amp_velcurve_N'\n\n", 0), 0u);
}

TEST_F(ParamDefs, TrimmingForgetsWhatCameAfterTheMarkAndKeepsTheRest) {
    SfzParamDef* tune = &Def("tune");
    SfzParamDef* kept = LookupDef("locc5");
    // The column is a value set on a def before the mark; it must survive the trimming.
    LookupDef("hicc5")->Column = 3;
    SfzParamDef* alone = LookupDef("locc9"); // its partner comes after the mark
    const CatalogueMark mark = MarkOpcodeCatalogue();
    SfzParamDef* added = LookupDef("locc7");
    LookupDef("hicc7");
    ASSERT_EQ(alone->RangePartner(), LookupDef("hicc9"));
    LookupDef("fooN"); // a template of its own
    LookupDef("my_opcode");
    for (int n = 1000; n < 3000; ++n) // enough to grow the name tables
        LookupDef("hicc" + std::to_string(n));
    ValueCell cell;
    // Free text goes into the text pool, which gives the trimming something to remove there too.
    Def("keyword").ParseValue("some free text", cell);
    ASSERT_EQ(added->RangePartner(), &Def("hicc7"));
    // Without growth since the mark, the equal counts after the trimming would prove nothing.
    ASSERT_GT(TextPool.Count(), mark.Texts);
    ASSERT_GT(RangePairs.Count(), mark.Pairs);

    TrimOpcodeCatalogue(mark);
    // Counted along the chain and then in the index table, since both have to be shortened
    // together.
    EXPECT_EQ(Count(), static_cast<int>(mark.Defs));
    EXPECT_EQ(CatalogueByIndex.size(), mark.Defs);
    EXPECT_EQ(TextPool.Count(), mark.Texts);
    EXPECT_EQ(RangePairs.Count(), mark.Pairs);
    // Searches without LookupDef, which would make the missing names again.
    for (const char* name : {"locc7", "hicc7", "fooN", "my_opcode", "hicc1000", "hicc2999"})
        EXPECT_EQ(FindParamDef(name), nullptr) << name;
    // The defs kept must still be found by their names and, for range1 members, by their pair
    // names after so many entries have gone.
    for (const SfzParamDef* def : CatalogueByIndex) {
        EXPECT_EQ(FindParamDef(def->Name), def) << def->Name;
        if (def->Role == "range1") {
            EXPECT_EQ(LookupDef(def->PairName), def) << def->PairName;
        }
    }
    // Compares addresses: defs from before the mark stay in place, so pointers to them remain
    // valid.
    EXPECT_EQ(FindParamDef("tune"), tune);
    EXPECT_EQ(LookupDef("locc5"), kept);
    EXPECT_EQ(LookupDef("loccN/hiccN5"), kept);
    EXPECT_EQ(kept->RangePartner(), &Def("hicc5"));
    EXPECT_EQ(OpcodeCatalogue->FindByColumn(3), &Def("hicc5"));
    // The partner hicc9 was made after the mark, so the pair is open again and no link to the
    // removed def may remain.
    EXPECT_EQ(alone->RangePartner(), nullptr);

    // Names met again are made again, after the defs kept.
    SfzParamDef* again = LookupDef("locc7");
    EXPECT_EQ(again->Index, static_cast<int32_t>(mark.Defs) + 1);
    EXPECT_EQ(DefByIndex(again->Index), again);
    // No template left to make it from: the def has help of its own.
    EXPECT_EQ(LookupDef("foo7")->HelpText.find("'fooN'"), std::string::npos);
    // The old hicc7 went with the trimming. The pair closes again when the next line looks the
    // name up, and it must lead to the new locc7.
    EXPECT_EQ(again->RangePartner(), nullptr);
    EXPECT_EQ(LookupDef("hicc7")->RangePartner(), again);
}

TEST_F(ParamDefs, FormatGeneral) {
    EXPECT_EQ(FormatGeneral(-144), "-144");
    EXPECT_EQ(FormatGeneral(20000), "20000");
    // A printf with %g would give 1e+06 here, and -0 for the negative zero below.
    EXPECT_EQ(FormatGeneral(1000000), "1000000");
    EXPECT_EQ(FormatGeneral(0.5), "0.5");
    EXPECT_EQ(FormatGeneral(-0.0), "0");
}

} // namespace
