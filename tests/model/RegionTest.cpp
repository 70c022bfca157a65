/*
 * Sets opcodes on regions by name and checks what comes back: text, cell values, limits, param
 * order, grid cells and undo entries. A region handed an UndoJournal records its edits there, so
 * cases that look at the journal clear it after construction and watch Newest. Limits come from an
 * opcode's def, from its range partner or, for samples, from the list CurrentSampleList points at.
 * That pointer is global, so a case that aims it at a local list puts it back before the list
 * dies.
 */
#include "CatalogueFixture.h"
#include "model/SfzParam.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/UndoJournal.h"
#include "platform/core/DataGrid.h"

#include <string>
#include <vector>

namespace {

using Regions = FreshCatalogue;

// Follows the param chain from its head, so a comparison checks the order of creation as well as
// which params exist.
std::vector<std::string> Names(const SfzRegion& region) {
    std::vector<std::string> names;
    for (const SfzParam* param = region.Params; param != nullptr; param = param->Next)
        names.push_back(param->GetName());
    return names;
}

TEST_F(Regions, RangeMembersAreLimitedByTheirPartner) {
    UndoJournal journal;
    SfzRegion region(&journal);
    region.SetOpcode("hikey", "60");
    // The range would be crossed, so 80 is cut to the partner's 60, which reads as c4: octaves
    // start at -1, and (4 + 1) x 12 = 60.
    region.SetOpcode("lokey", "80");
    EXPECT_EQ(region.GetOpcodeText("lokey"), "c4");
    region.SetOpcode("lokey", "60");
    region.SetOpcode("hikey", "40");
    EXPECT_EQ(region.GetOpcodeText("hikey"), "c4");
}

TEST_F(Regions, FirstUseOfAMemberCreatesItsPartner) {
    SfzRegion a;
    a.SetOpcode("lokey", "30");
    // The partner is appended right behind the member that was set, so the order shows which came
    // first; hivel below therefore precedes lovel.
    EXPECT_EQ(Names(a), (std::vector<std::string>{"lokey", "hikey"}));
    EXPECT_EQ(a.GetOpcodeText("hikey"), "g9");
    EXPECT_TRUE(CellIsDefault(a.FindParam("hikey")->Cell));
    EXPECT_EQ(a.LokeyParam, a.FindParam("lokey"));
    EXPECT_EQ(a.HikeyParam, a.FindParam("hikey"));
    SfzRegion b;
    b.SetOpcode("hivel", "100");
    EXPECT_EQ(Names(b), (std::vector<std::string>{"hivel", "lovel"}));
    EXPECT_EQ(b.LovelParam->Max(), 100 * 1);
}

TEST_F(Regions, ClampToDefLimitsAndDefault) {
    SfzRegion region;
    region.SetOpcode("lokey", "-5");
    const SfzParam* lokey = region.FindParam("lokey");
    // -5 is raised to the minimum 0, which is also the default, so the cell counts as default
    // although a value was given.
    EXPECT_EQ(lokey->Cell.Value, 0);
    EXPECT_TRUE(CellIsDefault(lokey->Cell));
    region.SetOpcode("volume", "20");
    EXPECT_EQ(region.GetOpcodeText("volume"), "6");
    region.SetOpcode("volume", "abc"); // a free text is never clamped
    EXPECT_EQ(region.GetOpcodeText("volume"), "abc");
    region.SetOpcode("sw_previous", ""); // the default lies below the minimum: left alone
    EXPECT_EQ(region.FindParam("sw_previous")->Cell.Value, -1);
    region.SetOpcode("loop_mode", "");
    region.AddToOpcode("loop_mode", 100);
    EXPECT_EQ(region.GetOpcodeText("loop_mode"), "loop_sustain");
}

TEST_F(Regions, ListMaximumFollowsTheCurrentList) {
    StringList samples;
    samples.Add("");
    samples.Add("a.wav");
    StringList* const original = CurrentSampleList;
    CurrentSampleList = &samples;
    SfzRegion region;
    region.SetOpcode("sample", "a.wav");
    // The cell holds an index into the list. From index 1, 1 + 5 is cut to 1 as there are two
    // entries; once b.wav is added the same step stops at 2.
    region.AddToOpcode("sample", 5);
    EXPECT_EQ(region.FindParam("sample")->Cell.Value, 1);
    EXPECT_EQ(FindParamDef("sample")->Max, 1);
    samples.Add("b.wav");
    region.AddToOpcode("sample", 5);
    EXPECT_EQ(region.GetOpcodeText("sample"), "b.wav");
    // samples is destroyed at the end of this case, and the global must not be left pointing at
    // it.
    CurrentSampleList = original;
}

TEST_F(Regions, ChangesAreJournalledOnlyWhileActive) {
    UndoJournal journal;
    SfzRegion head(false, &journal);
    UndoClear(&journal);
    head.SetOpcode("volume", "1");
    EXPECT_EQ(journal.Newest, nullptr);

    SfzRegion region(&journal);
    UndoClear(&journal);
    region.SetOpcode("volume", "1");
    EXPECT_NE(journal.Newest, nullptr);
    region.SetActive(false);
    const UndoEntry* newest = journal.Newest;
    // Stored but not recorded. Switching the region off was an undo step of its own, so the step
    // below reverses that and volume stays at 2.
    region.SetOpcode("volume", "2");
    EXPECT_EQ(journal.Newest, newest);
    ASSERT_TRUE(UndoStep(&journal)); // brings the region back
    EXPECT_TRUE(region.IsActive());
    EXPECT_EQ(region.GetOpcodeText("volume"), "2");
}

TEST_F(Regions, CreationOfAParamIsNotJournalled) {
    UndoJournal journal;
    SfzRegion region(&journal);
    UndoClear(&journal);
    // Fetching a param may have to create it. That is no edit by the user, so it must leave
    // neither an undo step nor a raised Changed count.
    region.GetOrAddParam("cutoff");
    region.GetOrAddParam("lokey");
    EXPECT_EQ(journal.Newest, nullptr);
    EXPECT_EQ(region.FindParam("cutoff")->Cell.Changed, 0);
}

TEST_F(Regions, PlaceholderFlag) {
    SfzRegion region;
    region.Placeholder = 1;
    region.SetOpcode("volume", "");
    EXPECT_EQ(region.Placeholder, 1);
    region.SetOpcode("volume", "1");
    EXPECT_EQ(region.Placeholder, 0);
    region.Placeholder = 1;
    region.SetOpcodeInt("volume", 0);
    EXPECT_EQ(region.Placeholder, 0);
    region.Placeholder = 1;
    // InitText works on the param directly, past the region's setters, and so keeps the flag.
    region.GetOrAddParam("pan")->InitText("5");
    EXPECT_EQ(region.Placeholder, 1);
}

TEST_F(Regions, CommentHistory) {
    UndoJournal journal;
    SfzRegion region(&journal);
    UndoClear(&journal);
    region.SetComment("");
    EXPECT_EQ(journal.Newest, nullptr); // the current text: nothing recorded
    region.SetComment("first");
    region.SetComment("second"); // replaces the entry in place
    EXPECT_EQ(region.GetComment(), "second");
    // The starting empty text and "second"; "first" was overwritten, so a single undo leads back
    // to the empty text and a further one has nothing to do.
    EXPECT_EQ(region.CommentHistory.Count(), 2);
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_EQ(region.GetComment(), "");
    EXPECT_FALSE(UndoStep(&journal));
    ASSERT_TRUE(RedoStep(&journal));
    EXPECT_EQ(region.GetComment(), "second");

    SfzRegion templateRegion; // no journal: every text is a new history entry
    templateRegion.SetComment("a");
    templateRegion.SetComment("b");
    EXPECT_EQ(templateRegion.CommentHistory.Count(), 3);
    EXPECT_EQ(templateRegion.GetComment(), "b");
}

TEST_F(Regions, RegionCreationIsJournalled) {
    UndoJournal journal;
    SfzRegion region(&journal);
    EXPECT_TRUE(region.IsActive());
    ASSERT_TRUE(UndoStep(&journal));
    EXPECT_FALSE(region.IsActive());
    SfzRegion inactive(false, &journal);
    EXPECT_FALSE(inactive.IsActive());
    EXPECT_EQ(inactive.Selected, 1);
    EXPECT_EQ(inactive.Holder.As<SfzRegion>(), &inactive);
}

TEST_F(Regions, FindParamAddsADefButNoParam) {
    SfzRegion region;
    // Looking up an unknown name returns null but registers a def for it in the catalogue, so this
    // call is not free of side effects.
    EXPECT_EQ(region.FindParam("no_such_opcode"), nullptr);
    EXPECT_NE(FindParamDef("no_such_opcode"), nullptr);
    EXPECT_EQ(region.Params, nullptr);
}

TEST_F(Regions, CopyKeepsDefaultsAndUnsetValues) {
    SfzRegion source;
    source.SetOpcode("cutoff", "");
    source.SetOpcode("volume", "0");
    source.SetOpcode("pan", "text");
    source.SetComment("not copied");
    source.SampleLength = 7;
    SfzRegion copy;
    copy.CopyParamsFrom(source);
    EXPECT_EQ(Names(copy), Names(source));
    EXPECT_EQ(copy.FindParam("cutoff")->Cell.Value, -1);
    EXPECT_TRUE(CellIsDefault(copy.FindParam("cutoff")->Cell));
    EXPECT_TRUE(CellIsDefault(copy.FindParam("volume")->Cell));
    EXPECT_EQ(copy.GetOpcodeText("pan"), "text");
    EXPECT_EQ(copy.GetComment(), "");
    EXPECT_EQ(copy.SampleLength, 7);
}

TEST_F(Regions, NoteHit) {
    SfzRegion any;
    // Key lists end at -1, and velocities are matched to keys by position. With no key held
    // nothing is hit.
    const int none[] = {-1};
    any.UpdateNoteHit(none, none);
    EXPECT_EQ(any.NoteHit, 0);
    const int keys[] = {0, -1};
    const int velocities[] = {127, 0};
    any.UpdateNoteHit(keys, velocities);
    EXPECT_EQ(any.NoteHit, 1);

    SfzRegion region;
    region.SetOpcode("lokey", "60");
    region.SetOpcode("hikey", "62");
    region.SetOpcode("lovel", "10");
    region.SetOpcode("hivel", "20");
    // 59 is just below lokey. 62 at velocity 10 lies on a bound of each range; bounds count as
    // inside, and one matching note is enough.
    const int inside[] = {59, 62, -1};
    const int insideVel[] = {15, 10, 0};
    region.UpdateNoteHit(inside, insideVel);
    EXPECT_EQ(region.NoteHit, 1);
    // Both keys fit, but velocity 21 is above hivel and 9 below lovel; the earlier hit has to be
    // reset to 0.
    const int outside[] = {62, 61, -1};
    const int outsideVel[] = {21, 9, 0};
    region.UpdateNoteHit(outside, outsideVel);
    EXPECT_EQ(region.NoteHit, 0);
}

TEST_F(Regions, TemplatesKeepTheSampleAndSkipDefaults) {
    SfzRegion templateRegion;
    templateRegion.SetOpcode("keyword", "pad");
    templateRegion.SetOpcode("sample", "t.wav");
    templateRegion.SetOpcode("volume", "-6");
    templateRegion.SetOpcode("pan", "0");
    SfzRegion region;
    region.SetOpcode("sample", "mine.wav");
    region.SetOpcode("pan", "30");
    // The template's values win, a pan of 0 over the region's 30 included, but its sample and its
    // keyword are left out.
    region.ApplyTemplate(templateRegion);
    EXPECT_EQ(region.GetOpcodeText("sample"), "mine.wav");
    EXPECT_EQ(region.GetOpcodeText("pan"), "0");
    EXPECT_EQ(region.GetOpcodeText("volume"), "-6");
    EXPECT_EQ(region.FindParam("keyword"), nullptr);

    SfzRegion made;
    made.SetOpcode("cutoff", "500");
    // made takes on region's values: the cutoff that region lacks reads as empty afterwards, and
    // the sample becomes the fixed text "dummy".
    made.MakeTemplateFrom(region);
    EXPECT_EQ(made.GetOpcodeText("sample"), "dummy");
    EXPECT_EQ(made.GetOpcodeText("cutoff"), "");
    EXPECT_EQ(made.GetOpcodeText("volume"), "-6");
}

TEST_F(Regions, LoopingSampleGetsALoopMode) {
    SfzSample looped;
    looped.Name = "loop.wav";
    looped.FromSoundfont().LoopEnd = 100;
    SfzSample plain;
    StringList samples;
    samples.Add("");
    samples.AddObject("loop.wav", &looped.Holder);
    samples.AddObject("plain.wav", &plain.Holder);
    StringList* const original = CurrentSampleList;
    CurrentSampleList = &samples;
    SfzRegion a;
    a.SetOpcode("sample", "plain.wav");
    EXPECT_EQ(a.FindParam("loop_mode"), nullptr);
    a.SetOpcode("sample", "loop.wav");
    ASSERT_NE(a.FindParam("loop_mode"), nullptr);
    EXPECT_EQ(a.GetOpcodeText("loop_mode"), "");
    CurrentSampleList = original;
}

TEST_F(Regions, SuspendedLimitsStayAsTheyWere) {
    SfzRegion scratch;
    // Without this, setting lokey would also create hikey.
    scratch.SuspendLimits = 1;
    scratch.SetOpcode("lokey", "70");
    EXPECT_EQ(Names(scratch), std::vector<std::string>{"lokey"});
}

TEST_F(Regions, CountActiveCountsTheRestOfTheChain) {
    // Built inactive, active, inactive, active: two count from the head, one from the third. The
    // nodes are on the heap because deleting the head deletes those chained behind it.
    auto* head = new SfzRegion(false, nullptr);
    head->Next = new SfzRegion;
    head->Next->Next = new SfzRegion(false, nullptr);
    head->Next->Next->Next = new SfzRegion;
    EXPECT_EQ(head->CountActive(), 2);
    EXPECT_EQ(head->Next->Next->CountActive(), 1);
    delete head;
}

TEST_F(Regions, LongChainsAreDeletedWithoutRecursion) {
    auto* head = new SfzRegion(false, nullptr);
    SfzRegion* last = head;
    // At this length one nested destructor call per region could exhaust the stack. Keeping the
    // last node makes each append a single step.
    for (int i = 0; i < 100000; ++i) {
        last->Next = new SfzRegion;
        last = last->Next;
    }
    delete head;
}

// A region of thousands of opcodes, as a fuzzed file gives, holds one param of each in the order
// they came, and each range member its partner's value as limit.
TEST_F(Regions, LongParamListsKeepOneParamPerOpcodeInOrder) {
    SfzRegion region;
    // With limits on, each loccN would bring its hiccN along at once; suspended, the partners come
    // later and the expected order is x1, locc1, x2, locc2 and so on.
    region.SuspendLimits = 1;
    std::vector<std::string> names;
    for (int n = 1; n <= 1000; ++n) {
        region.FindParam("hicc" + std::to_string(n)); // the partner's def, not yet a param
        for (const std::string& name : {"x" + std::to_string(n), "locc" + std::to_string(n)}) {
            region.SetOpcode(name, std::to_string(n % 100));
            names.push_back(name);
        }
    }
    // Setting a name again must find the existing param, however long the list, and not append a
    // second one.
    for (int n = 1; n <= 1000; n += 7)
        region.SetOpcode("x" + std::to_string(n), "again");
    region.SuspendLimits = 0;
    region.UpdateLimits(); // every loccN gets its hiccN, at the end of the list
    for (int n = 1; n <= 1000; ++n)
        names.push_back("hicc" + std::to_string(n));
    EXPECT_EQ(Names(region), names);
    for (int n = 1; n <= 1000; n += 7) {
        EXPECT_EQ(region.GetOpcodeText("x" + std::to_string(n)), "again");
        EXPECT_EQ(region.FindParam("hicc" + std::to_string(n))->Min(), n % 100);
    }
    EXPECT_EQ(region.FindParam("x1001"), nullptr);
}

// Values read from a file are stored as read; the partner limits are stored once the region is
// complete, without clamping again.
struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Values;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReadValues : public FreshCatalogue, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadValues, SurviveALoad) {
    // With note names on, a hikey of 60 would read back as c4 and not match the text written.
    NoteDisplayMode = 0; // numbers, as written
    UndoJournal journal;
    SfzRegion region(&journal);
    // Until FinishReading the values are taken unclamped, so lokey 70 with hikey 60 comes through
    // crossed, exactly as written.
    region.BeginReading();
    for (const auto& [name, value] : GetParam().Values)
        region.SetOpcode(name, value);
    region.FinishReading();
    for (const auto& [name, value] : GetParam().Values)
        EXPECT_EQ(region.GetOpcodeText(name), value) << name;
    EXPECT_EQ(region.Reading, 0);
}

// The xfin, xfout and on pairs come in both orders, since the result must not depend on which
// member was read first.
INSTANTIATE_TEST_SUITE_P(
    Regions, ReadValues,
    testing::Values(ReadCase{"BeyondLimits", {{"eq1_bw", "2"}, {"cutoff", "22000"}}},
                    ReadCase{"CrossedKeys", {{"lokey", "70"}, {"hikey", "60"}}},
                    ReadCase{"XfinLowFirst", {{"xfin_locc1", "20"}, {"xfin_hicc1", "40"}}},
                    ReadCase{"XfinHighFirst", {{"xfin_hicc1", "40"}, {"xfin_locc1", "20"}}},
                    ReadCase{"XfoutLowFirst", {{"xfout_locc1", "20"}, {"xfout_hicc1", "40"}}},
                    ReadCase{"XfoutHighFirst", {{"xfout_hicc1", "40"}, {"xfout_locc1", "20"}}},
                    ReadCase{"OnLowFirst", {{"on_locc64", "64"}, {"on_hicc64", "127"}}},
                    ReadCase{"OnHighFirst", {{"on_hicc64", "127"}, {"on_locc64", "64"}}}),
    [](const testing::TestParamInfo<ReadCase>& row) { return row.param.Name; });

TEST_F(Regions, ReadingStoresThePartnersFinalLimits) {
    SfzRegion region;
    region.BeginReading();
    region.SetOpcode("xfin_locc1", "20");
    region.SetOpcode("xfin_hicc1", "40");
    region.FinishReading();
    // locc1 was read before hicc1 had its value, yet has 40 as maximum: FinishReading sets the
    // limits from the final values.
    EXPECT_EQ(region.FindParam("xfin_locc1")->Max(), 40);
    EXPECT_EQ(region.FindParam("xfin_hicc1")->Min(), 20);
    region.SetOpcode("xfin_locc1", "50"); // a user's edit clamps again
    EXPECT_EQ(region.GetOpcodeText("xfin_locc1"), "40");
}

// A grid with a fixed text width, laid out as the region grid is: selector column, header row.
TStringGrid MakeGrid() {
    TStringGrid grid;
    grid.SetTextWidthFunction(
        [](std::string_view text) { return static_cast<int>(text.size()) * 7; });
    grid.SetColCount(1);
    grid.SetRowCount(1);
    return grid;
}

TEST_F(Regions, GridColumnsAndRows) {
    Def("lokey").Used = 1;
    Def("hikey").Used = 1;
    Def("sample").Used = 1;
    Def("volume").Used = 1;
    TStringGrid grid = MakeGrid();
    // Columns are numbered from 1, behind the selector, in the catalogue's own order: sample comes
    // first although it was marked third.
    OpcodeCatalogue->AddGridColumns(grid, false);
    ASSERT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(Def("sample").Column, 1);
    EXPECT_EQ(Def("lokey").Column, 2);
    EXPECT_EQ(Def("volume").Column, 4);
    EXPECT_EQ(Def("pan").Column, -99);
    EXPECT_EQ(grid.Cells(3, 0), "hikey");
    EXPECT_EQ(grid.ColWidths(2), 64);
    // The header's six letters at 7 each and a margin of 6 make 48. The range member above has 64
    // instead.
    EXPECT_EQ(grid.ColWidths(4), 6 * 7 + 6);
    EXPECT_EQ(OpcodeCatalogue->FindByColumn(4), &Def("volume"));

    SfzRegion region;
    region.SetOpcode("volume", "-12.5");
    region.SetOpcode("pan", "5"); // not shown: skipped, the walk goes on
    region.SetOpcode("sample", "a_long_sample_name.wav");
    for (int column = 1; column < grid.ColCount(); ++column)
        region.GetOrAddParamAtColumn(column);
    // FillGridRow writes to the row stored here and extends the grid to hold it.
    region.Row = 1;
    region.FillGridRow(grid);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Objects(0, 1), &region.Holder);
    EXPECT_EQ(grid.Cells(4, 1), "-12.500");
    EXPECT_EQ(grid.Cells(1, 1), "a_long_sample_name.wav");
    EXPECT_EQ(grid.Cells(2, 1), "c-1");
    EXPECT_EQ(grid.ColWidths(1), 22 * 7 + 6 + 20); // a list kind gets room for its button
    EXPECT_EQ(grid.ColWidths(2), 64);              // a range member keeps its width
    // "-12.500" has seven characters, 49 + 6 = 55; the shorter value in the next row leaves it at
    // that.
    EXPECT_EQ(grid.ColWidths(4), 7 * 7 + 6);

    SfzRegion shorter;
    shorter.SetOpcode("volume", "1");
    shorter.Row = 2;
    shorter.FillGridRow(grid);
    EXPECT_EQ(grid.ColWidths(4), 7 * 7 + 6); // columns only grow
    // Column 0 is the selector and belongs to no opcode.
    EXPECT_EQ(region.GetOrAddParamAtColumn(0), nullptr);
}

} // namespace
