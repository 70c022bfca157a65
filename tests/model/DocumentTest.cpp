/*
 * Runs a whole document against a live catalogue and a string grid, without a window. Regions get
 * their opcodes as text, a refresh turns the used opcodes into grid columns, sorting gives the
 * regions their row numbers, and the fill writes the cells. Column numbers therefore exist only
 * after a refresh and row numbers only after a sort, and the tests keep to that order. Edits go
 * through the document's journal, so several tests clear it first to undo just the steps they are
 * about.
 */
#include "CatalogueFixture.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "platform/core/DataGrid.h"

#include <cstdint>
#include <new>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The document and the grid are members, so they are constructed before SetUp builds the catalogue
// and destroyed after TearDown has cleared it. Neither the constructor nor the destructor of
// SfzInstrument can count on defs being there.
class Document : public FreshCatalogue {
protected:
    void SetUp() override {
        FreshCatalogue::SetUp();
        // Has to follow the base SetUp, because a freshly built catalogue comes with this mode at
        // 1.
        NoteDisplayMode = 0;
        doc.SortColumn = 0; // the selector column: rows in creation order unless a test sorts
        // Seven units per byte give the same widths on every machine, with no font involved: "pan"
        // is 21 wide.
        grid.SetTextWidthFunction(
            [](std::string_view text) { return static_cast<int>(text.size()) * 7; });
    }

    // What the main window's refresh does: columns from the used opcodes, sort, fill.
    void Refresh() {
        // Marking comes first because the columns are made from the Used flags. The grid is then
        // cut back to its selector column and heading row, so that columns of an earlier refresh
        // do not pile up. Sorting comes before the fill, since the fill places regions by their
        // row numbers.
        doc.MarkUsedOpcodes();
        grid.SetColCount(1);
        grid.SetRowCount(1);
        OpcodeCatalogue->AddGridColumns(grid, false);
        doc.SortRegions();
        doc.FillGrid(grid);
    }

    // The region has no row until the next sort, so callers keep the returned pointer to refer to
    // it.
    SfzRegion* Add(const char* opcode, const char* value) {
        SfzRegion* region = doc.AddRegion();
        region->SetOpcode(opcode, value);
        return region;
    }

    // The rows' values of one opcode, in row order.
    std::vector<std::string> Rows(const char* opcode) {
        // Needs a sort after the last region was added: until then FindRegion returns null for the
        // new row, and the loop uses the result unchecked.
        std::vector<std::string> values;
        for (int row = 1; row <= doc.CountRegions(); ++row)
            values.push_back(doc.FindRegion(row)->GetOpcodeText(opcode));
        return values;
    }

    SfzInstrument doc;
    TStringGrid grid;
};

TEST_F(Document, NewDocumentIsEmpty) {
    EXPECT_EQ(doc.CountRegions(), 0);
    EXPECT_EQ(doc.FindRegion(1), nullptr);
    EXPECT_FALSE(doc.AnySelected());
    // Sorting with no regions at all must be harmless.
    doc.SortRegions();
    EXPECT_EQ(doc.CountRegions(), 0);
    // The head is a sentinel that is not counted as a region; the real ones start at its Next.
    EXPECT_FALSE(doc.HeadRegion->IsActive());
    EXPECT_EQ(doc.Journal.Newest, nullptr);
    EXPECT_EQ(doc.Journal.Modified, 0);
    EXPECT_EQ(doc.SampleChain->Listed, 0);
    // SetUp has already changed the sort column of doc, so the defaults are read from an untouched
    // document.
    SfzInstrument fresh;
    EXPECT_EQ(fresh.SortColumn, 1);
    EXPECT_EQ(fresh.SortAscending, 1);
    EXPECT_EQ(fresh.SecondSortColumn, -1);
    EXPECT_EQ(doc.Holder->As<SfzInstrument>(), &doc);
}

// Views tell documents apart by serial number: an address may be used again.
TEST_F(Document, EveryDocumentGetsItsOwnSerial) {
    // Building both documents in the same storage forces the address to repeat, which the heap
    // would do only by chance. The serial is copied out before the first one is destroyed, and the
    // destructors are called by hand because placement new owns no memory.
    alignas(SfzInstrument) unsigned char place[sizeof(SfzInstrument)];
    auto* first = new (place) SfzInstrument;
    const std::uint64_t serial = first->Serial;
    first->~SfzInstrument();
    auto* second = new (place) SfzInstrument;
    EXPECT_NE(second->Serial, serial);
    EXPECT_NE(second->Serial, 0u);
    EXPECT_NE(second->Serial, doc.Serial);
    second->~SfzInstrument();
}

TEST_F(Document, AddedRegionsAreNumberedBySorting) {
    SfzRegion* a = doc.AddRegion();
    SfzRegion* b = doc.AddRegion();
    EXPECT_EQ(doc.CountRegions(), 2);
    EXPECT_EQ(doc.FindRegion(1), nullptr); // no rows before the sort
    doc.SortRegions();
    EXPECT_EQ(doc.FindRegion(1), a);
    EXPECT_EQ(doc.FindRegion(2), b);
    EXPECT_EQ(doc.FindRegion(3), nullptr);
    ASSERT_TRUE(UndoStep(&doc.Journal)); // the creation of b
    // Undoing the creation takes the region out of the lookup at once, with no new sort.
    EXPECT_EQ(doc.FindRegion(2), nullptr);
}

// Order reads from row to creation index. For the values 60, -1, 0 the order {1, 2, 0} means that
// row 1 shows -1, row 2 shows 0 and row 3 shows 60.
struct SortCase {
    const char* Name;
    bool Ascending;
    std::vector<const char*> Values; // in creation order
    std::vector<int> Order;          // creation indexes in row order
};

// GoogleTest finds this by argument type and prints the case name on a failure; without it the
// struct would appear as raw bytes. It has to stay in the namespace of SortCase to be found.
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.Name;
}

class Sorting : public Document, public testing::WithParamInterface<SortCase> {};

TEST_P(Sorting, OrdersRowsStably) {
    const SortCase& c = GetParam();
    std::vector<SfzRegion*> regions;
    for (const char* value : c.Values)
        regions.push_back(Add("transpose", value));
    Refresh();
    // The refresh has just given transpose its column, so the sort column can be set only now and
    // needs a sort of its own.
    doc.SortColumn = FindParamDef("transpose")->Column;
    doc.SortAscending = c.Ascending;
    doc.SortRegions();
    for (size_t row = 0; row < c.Order.size(); ++row)
        EXPECT_EQ(doc.FindRegion(static_cast<int>(row) + 1), regions[c.Order[row]]) << row;
}

// Equal values keep creation order in both directions. Descending 5, 5, 9 gives {2, 0, 1}; simply
// reversing the ascending result would give {2, 1, 0}. The lambda makes the case name part of the
// test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Document, Sorting,
    testing::Values(SortCase{"SignedAscending", true, {"60", "-1", "0"}, {1, 2, 0}},
                    SortCase{"SignedDescending", false, {"60", "-1", "0"}, {0, 2, 1}},
                    SortCase{"EqualKeepCreationAscending", true, {"5", "5", "1"}, {2, 0, 1}},
                    SortCase{"EqualKeepCreationDescending", false, {"5", "5", "9"}, {2, 0, 1}}),
    [](const testing::TestParamInfo<SortCase>& row) { return row.param.Name; });

// Both sort columns decide, whichever of the two params a region holds first.
TEST_F(Document, SecondSortColumnBreaksTies) {
    // Two regions tie on transpose but hold their params in opposite order, so a key built in
    // param order would compare tune with transpose. The third has the highest tune and still
    // comes first, because transpose decides before tune.
    SfzRegion* tuneFirst = Add("tune", "1");
    tuneFirst->SetOpcode("transpose", "5");
    SfzRegion* transposeFirst = Add("transpose", "5");
    transposeFirst->SetOpcode("tune", "0");
    SfzRegion* lowest = Add("transpose", "3");
    lowest->SetOpcode("tune", "9");
    Refresh();
    doc.SortColumn = FindParamDef("transpose")->Column;
    doc.SecondSortColumn = FindParamDef("tune")->Column;
    doc.SortRegions();
    EXPECT_EQ(doc.FindRegion(1), lowest);
    EXPECT_EQ(doc.FindRegion(2), transposeFirst);
    EXPECT_EQ(doc.FindRegion(3), tuneFirst);
    // Turns round just the tied pair in rows 2 and 3, as the first column keeps its own direction.
    doc.SecondSortAscending = false;
    doc.SortRegions();
    EXPECT_EQ(doc.FindRegion(2), tuneFirst);
    EXPECT_EQ(doc.FindRegion(3), transposeFirst);
}

TEST_F(Document, SortKeys) {
    SfzRegion* region = Add("transpose", "60");
    Refresh();
    const int column = FindParamDef("transpose")->Column;
    StringList list;
    region->BuildSortKey(column, true, -1, true, 1, list);
    // A key has eight places for the first column, eight for the second and eight for the creation
    // number. Values are shifted by 80000000 hex so that negative ones sort below positive ones:
    // 60 is 3C and becomes 8000003C. The middle stays blank without a second column.
    EXPECT_EQ(list[0], "8000003C        80000001");
    EXPECT_EQ(list.Objects(0), &region->Holder);
    region->BuildSortKey(column, false, 0, true, 300, list);
    // Descending complements the value, 8000003C to 7FFFFFC3, while the number 300 stays ascending
    // as 8000012C. That keeps ties in creation order. Column 0 holds no opcode, so the middle is
    // blank again.
    EXPECT_EQ(list[1], "7FFFFFC3        8000012C");
    ValueCell unset;
    unset.Value = -1;
    EXPECT_EQ(FindParamDef("transpose")->SortKeyText(unset, true), "7FFFFFFF");
    // Keys without their leading zeros, padded with blanks to eight places.
    const SfzParamDef* transpose = FindParamDef("transpose");
    // Blanks sort before the hex digits, so a shorter number still comes before a longer one and
    // the text order equals the numeric order.
    for (const auto& [value, ascending, key] : {std::tuple{INT32_MIN, true, "       0"},
                                                {INT32_MIN + 0x1A, true, "      1A"},
                                                {INT32_MAX, false, "       0"},
                                                {INT32_MAX - 0xFFF, false, "     FFF"},
                                                {0, false, "7FFFFFFF"}}) {
        ValueCell cell;
        cell.Value = value;
        EXPECT_EQ(transpose->SortKeyText(cell, ascending), key) << value;
    }
}

TEST_F(Document, SampleColumnSortsByNoteKey) {
    doc.HasFile = 0;
    doc.FindOrAddSample("Piano_C#4.wav");
    doc.FindOrAddSample("Piano_A1.wav");
    doc.FindOrAddSample("Piano_c4.wav");
    // The name list is rebuilt from the chain and the global pointer turned to it, so that the
    // sample values set below resolve to entries of this list instead of staying text.
    doc.SampleNames.Clear();
    doc.SampleChain->AddToStringList(doc.SampleNames);
    CurrentSampleList = &doc.SampleNames;
    SfzRegion* sharp = Add("sample", "Piano_C#4.wav");
    SfzRegion* low = Add("sample", "Piano_A1.wav");
    SfzRegion* c4 = Add("sample", "Piano_c4.wav");
    SfzRegion* unknown = Add("sample", "zzz.wav"); // no entry: sorts by its text
    Refresh();
    doc.SortColumn = FindParamDef("sample")->Column;
    doc.SortRegions();
    // The order is by pitch, not by spelling: compared as text, C#4 would come before c4, because
    // the sharp sign sorts below the digit 4.
    EXPECT_EQ(doc.FindRegion(1), low);
    EXPECT_EQ(doc.FindRegion(2), c4);
    EXPECT_EQ(doc.FindRegion(3), sharp);
    EXPECT_EQ(doc.FindRegion(4), unknown);
    StringList keys;
    low->BuildSortKey(doc.SortColumn, true, -1, true, 0, keys);
    // The note at the end of the name is replaced by its three-digit number: A1 is (1 + 1) * 12 +
    // 9 = 33.
    EXPECT_EQ(keys[0], "Piano_033        80000000");
    doc.SortAscending = 0;
    doc.SortRegions();
    EXPECT_EQ(doc.FindRegion(1), sharp);
    EXPECT_EQ(doc.FindRegion(2), c4);
    EXPECT_EQ(doc.FindRegion(3), low);
    EXPECT_EQ(doc.FindRegion(4), unknown); // the text keeps its ascending form
}

// Compares each key with each other and with itself: inverting both must flip the sign of the
// comparison and leave equality alone. The hard cases are prefixes, such as "piano" against
// "piano_060". Complementing the characters alone would still leave the shorter key first, so the
// end of the key has to count too. The list also covers mixed case, bytes above 127 and the empty
// key.
TEST_F(Document, InvertedNoteKeysSortInReverse) {
    const std::vector<std::string> keys = {"piano_060",         "Piano_061", "piano", "piano_0611",
                                           "\xc3\xa9t\xc3\xa9", "",          "B",     "a"};
    for (const std::string& a : keys)
        for (const std::string& b : keys) {
            const int ascending = CompareTextBlind(a, b);
            const int descending = CompareTextBlind(InvertSortKey(a), InvertSortKey(b));
            if (ascending < 0)
                EXPECT_GT(descending, 0) << a << " " << b;
            else if (ascending > 0)
                EXPECT_LT(descending, 0) << a << " " << b;
            else
                EXPECT_EQ(descending, 0) << a << " " << b;
        }
}

TEST_F(Document, DeletedRegionsAreNotFoundCountedOrSorted) {
    SfzRegion* a = Add("volume", "1");
    SfzRegion* b = Add("volume", "2");
    doc.SortRegions();
    b->SetActive(false);
    doc.SelectRegions(nullptr, 0, true); // sets b's flag too
    EXPECT_EQ(b->Selected, 1);
    EXPECT_EQ(doc.CountRegions(), 1);
    EXPECT_EQ(doc.FindRegion(2), nullptr);
    doc.SortRegions();
    EXPECT_EQ(doc.FindRegion(1), a);
    // A stale Row on a deleted region means that Row alone does not tell whether the region is
    // still listed.
    EXPECT_EQ(b->Row, 2); // keeps its last row
    EXPECT_EQ(b->GetOpcodeText("volume"), "2");
}

TEST_F(Document, DeleteSelectedAndUndo) {
    Add("volume", "1");
    Add("volume", "2");
    // New regions start out selected, so clearing this one leaves the first two for the deletion.
    Add("volume", "3")->Selected = 0;
    // Drops the steps that created the regions; otherwise the undo loop below would run on through
    // them and leave the document empty.
    UndoClear(&doc.Journal);
    doc.DeleteSelected();
    EXPECT_EQ(doc.CountRegions(), 1);
    // Undoes until the journal is empty, whatever number of steps the deletion took.
    while (UndoStep(&doc.Journal)) {
    }
    EXPECT_EQ(doc.CountRegions(), 3);
    doc.SortRegions();
    EXPECT_EQ(Rows("volume"), (std::vector<std::string>{"1", "2", "3"}));
}

// Select all also flags regions deleted before; deleting clears every flag, so undoing both
// deletions brings the earlier one back unselected.
TEST_F(Document, DeletingClearsTheFlagsOfRegionsDeletedBefore) {
    SfzRegion* a = Add("volume", "1");
    SfzRegion* b = Add("volume", "2");
    // Leaves b as the sole selected region, so the first deletion takes b and the second takes a.
    a->Selected = 0;
    UndoClear(&doc.Journal);
    doc.DeleteSelected(); // b
    doc.SelectRegions(nullptr, 0, true);
    EXPECT_TRUE(b->Selected);
    doc.DeleteSelected();
    while (UndoStep(&doc.Journal)) {
    }
    EXPECT_EQ(doc.CountRegions(), 2);
    EXPECT_FALSE(a->Selected);
    EXPECT_FALSE(b->Selected);
}

TEST_F(Document, PlaceholdersAreRemoved) {
    doc.AddRegion()->Placeholder = 1;
    Add("volume", "1");
    // The result is the number of regions removed, so a second call finds none and gives 0.
    EXPECT_EQ(doc.RemovePlaceholders(), 1);
    EXPECT_EQ(doc.CountRegions(), 1);
    EXPECT_EQ(doc.RemovePlaceholders(), 0);
}

TEST_F(Document, Keywords) {
    Add("keyword", "pad");
    Add("volume", "1");
    SfzRegion* empty = Add("keyword", "");
    Add("keyword", "gone")->SetActive(false);
    StringList list;
    list.Add("old");
    // The list is emptied first, so "old" disappears. An empty keyword still counts as one, while
    // a region without the opcode and a deleted region are left out.
    doc.GetKeywords(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "pad");
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list.Objects(1), &empty->Holder);
}

// The row argument carries the kind of click: a positive number is a single row, a negative one a
// range from the anchor to that row, and 0 means all regions. The flag keeps or toggles what is
// selected; with 0 it chooses between selecting all and selecting none.
TEST_F(Document, Selection) {
    std::vector<SfzRegion*> regions;
    for (int i = 0; i < 5; ++i)
        regions.push_back(doc.AddRegion());
    doc.SortRegions();
    EXPECT_EQ(doc.SelectRegions(nullptr, 0, false), 0);
    EXPECT_FALSE(doc.AnySelected());
    // A range without an anchor selects only its row and anchors there.
    EXPECT_EQ(doc.SelectRegions(nullptr, -3, false), 0);
    EXPECT_EQ(doc.SelectionAnchor, regions[2]);
    EXPECT_EQ(regions[2]->Selected, 1);
    EXPECT_EQ(regions[1]->Selected, 0);
    // The anchor stays at row 3 through both ranges. Up to row 5 it selects rows 3 to 5, and up to
    // row 1 it selects rows 1 to 3 and drops the last two.
    doc.SelectRegions(nullptr, -5, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(regions[i]->Selected, i >= 2 ? 1 : 0) << i;
    doc.SelectRegions(nullptr, -1, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(regions[i]->Selected, i <= 2 ? 1 : 0) << i;
    EXPECT_EQ(doc.SelectRegions(nullptr, 5, true), 1); // Ctrl-click toggles
    EXPECT_EQ(regions[4]->Selected, 1);
    EXPECT_EQ(doc.SelectionAnchor, regions[4]);
    doc.SelectRegions(nullptr, 5, true);
    EXPECT_EQ(regions[4]->Selected, 0);
    // The anchor is still row 5 although that row was toggled off, so the range covers rows 4 and
    // 5 and selects row 5 again.
    doc.SelectRegions(nullptr, -4, true); // keeps the rest
    EXPECT_EQ(regions[0]->Selected, 1);
    EXPECT_EQ(regions[3]->Selected, 1);
    EXPECT_EQ(regions[4]->Selected, 1);
    EXPECT_EQ(doc.SelectRegions(nullptr, 0, true), 0);
    EXPECT_EQ(doc.SelectionAnchor, nullptr);

    // Regions appended since, by AddRegion or straight onto the chain, are reached as well.
    doc.SelectRegions(nullptr, 0, false);
    SfzRegion* added = doc.AddRegion();
    // Linked in behind the region just added, past AddRegion, so a deselection cannot rely on
    // AddRegion to tell it where the chain ends.
    regions[4]->Next->Next = new SfzRegion(&doc.Journal);
    ASSERT_EQ(added->Selected, 1);
    doc.SelectRegions(nullptr, 0, false);
    EXPECT_EQ(added->Selected, 0);
    EXPECT_EQ(added->Next->Selected, 0);
    EXPECT_EQ(doc.CountRegions(), 7);

    // A region selected since a deselection, by its row or by its flag, is deselected again.
    doc.SortRegions();
    doc.SelectRegions(nullptr, 2, false);
    doc.SelectRegions(nullptr, 0, false);
    EXPECT_FALSE(doc.AnySelected());
    regions[3]->Selected = 1;
    // Writing the flag goes round SelectRegions, so the change is announced before the next
    // deselection has to reach it.
    doc.SelectionChanged();
    doc.SelectRegions(nullptr, 0, false);
    EXPECT_EQ(regions[3]->Selected, 0);
}

TEST_F(Document, UsedOpcodesBecomeColumnsWithTheirPartners) {
    // Even an empty value, and on the head instead of a region, makes hikey used, which in turn
    // brings in its partner lokey.
    doc.HeadRegion->SetOpcode("hikey", "");
    Add("locc64", "3");
    Add("volume", "1");
    doc.MarkUsedOpcodes();
    EXPECT_EQ(FindParamDef("lokey")->Used, 1);
    EXPECT_EQ(FindParamDef("hikey")->Used, 1);
    EXPECT_EQ(FindParamDef("volume")->Used, 1);
    EXPECT_EQ(FindParamDef("locc64")->Used, 1);
    EXPECT_EQ(FindParamDef("loccN")->Used, 0); // templates never become columns
    EXPECT_EQ(FindParamDef("pan")->Used, 0);
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next)
        EXPECT_EQ(def->Column, -99);
}

TEST_F(Document, FillGridShowsUnsetValuesWithoutAddingParams) {
    SfzRegion* a = Add("volume", "1");
    SfzRegion* b = Add("pan", "5");
    Refresh();
    ASSERT_EQ(grid.RowCount(), 3);
    const int volume = FindParamDef("volume")->Column;
    const int pan = FindParamDef("pan")->Column;
    EXPECT_EQ(grid.Cells(volume, 1), "1");
    // This region has no pan param. The cell shows the unset value, and the checks below make sure
    // that showing it did not create one.
    EXPECT_EQ(grid.Cells(pan, 1), "0");
    EXPECT_EQ(grid.Cells(volume, 2), "0");
    EXPECT_EQ(grid.Objects(0, 2), &b->Holder);
    EXPECT_EQ(a->FindParam("pan"), nullptr);
    EXPECT_EQ(b->FindParam("volume"), nullptr);
    // The same columns after the next refresh, a partner shown with its pair included.
    Add("lokey", "5");
    Refresh();
    std::vector<std::string> columns;
    for (int col = 1; col < grid.ColCount(); ++col)
        columns.push_back(grid.Cells(col, 0));
    // No region holds hikey; it is used through lokey. The next refresh must reach the same result
    // from the regions alone.
    EXPECT_EQ(FindParamDef("hikey")->Used, 1);
    Refresh();
    // A surplus column makes at() throw and fails the test; a missing one is caught by the count
    // after the loop.
    for (int col = 1; col < grid.ColCount(); ++col)
        EXPECT_EQ(grid.Cells(col, 0), columns.at(col - 1));
    EXPECT_EQ(static_cast<size_t>(grid.ColCount()), columns.size() + 1);
    doc.DrawRow(grid, 1);
    EXPECT_EQ(grid.Cells(FindParamDef("pan")->Column, 1), "0");
    EXPECT_EQ(a->FindParam("pan"), nullptr);
}

// A region without a value in the sort column sorts as the unset value the grid shows it with,
// once a fill has shown it so; before that, and when added since, it sorts first.
TEST_F(Document, RegionsWithoutAValueSortAsUnsetOnceFilled) {
    SfzRegion* high = Add("volume", "3");
    SfzRegion* none = Add("sample", "a.wav");
    SfzRegion* low = Add("volume", "-6");
    // Does the steps of Refresh up to the columns but leaves out the fill, so that no region has
    // been shown in the grid yet.
    doc.MarkUsedOpcodes();
    grid.SetColCount(1);
    OpcodeCatalogue->AddGridColumns(grid, false);
    doc.SortColumn = FindParamDef("volume")->Column;
    for (const bool ascending : {true, false}) {
        doc.SortAscending = ascending;
        doc.SortRegions();
        EXPECT_EQ(doc.FindRegion(1), none) << ascending;
    }
    Refresh();
    SfzRegion* added = Add("sample", "b.wav");
    // After the fill, the region without a volume counts as 0 and falls between -6 and 3 in both
    // directions. The one added since the fill stays in front both times.
    for (const auto& [ascending, order] :
         {std::tuple{true, std::vector<SfzRegion*>{added, low, none, high}},
          std::tuple{false, std::vector<SfzRegion*>{added, high, none, low}}}) {
        doc.SortAscending = ascending;
        doc.SortRegions();
        for (size_t row = 1; row <= order.size(); ++row)
            EXPECT_EQ(doc.FindRegion(static_cast<int>(row)), order[row - 1]) << ascending << row;
    }
    Refresh();
    doc.SortAscending = true;
    doc.SortRegions();
    // The second fill has shown the added region as well, so it has joined the other at 0 and both
    // lie between rows 1 and 4.
    EXPECT_EQ(doc.FindRegion(1), low);
    EXPECT_EQ(doc.FindRegion(4), high);
}

// Values given after the grid showed a region come in the order of the columns in its text,
// after the values it had, whatever order they were given in.
TEST_F(Document, RegionTextListsLaterValuesInColumnOrder) {
    // Makes pan, volume and lokey used, so that all three have columns before the second region
    // receives its later values.
    SfzRegion* shown = Add("pan", "1");
    shown->SetOpcode("volume", "1");
    shown->SetOpcode("lokey", "1");
    SfzRegion* region = Add("sample", "a.wav");
    region->SetOpcode("pan", "2");
    Refresh();
    region->SetOpcode("volume", "-3");
    region->SetOpcode("lokey", "4");
    EXPECT_EQ(region->GetSfzText(), "\n<region>\nsample=a.wav\npan=2\nlokey=4\nvolume=-3\n");
}

// The fill gives the grid that filling row after row gives, whatever order the rows have
// against the chain, and also when a region added since the sort has no row of its own yet.
TEST_F(Document, FillGridEqualsARowByRowFill) {
    for (int i = 0; i < 12; ++i) {
        // Seven and twelve share no factor, so the volumes are 0 to 11, once each and out of
        // order: 0, 7, 2, 9 and so on.
        SfzRegion* region = Add("volume", std::to_string((i * 7) % 12).c_str());
        region->SetOpcode("sample", i % 2 ? "a.wav" : "Bb.wav");
        region->SetOpcode("lokey", std::to_string(i).c_str());
    }
    for (const bool stale : {false, true}) {
        Refresh();
        doc.SortColumn = FindParamDef("volume")->Column;
        doc.SortAscending = false;
        // The added region is counted but has no row, so one row number below finds nothing and
        // the loop that fills the expected grid skips it.
        if (stale)
            Add("pan", "3");
        else
            doc.SortRegions();
        grid.SetRowCount(1);
        doc.FillGrid(grid);

        TStringGrid expected;
        expected.SetColCount(grid.ColCount());
        expected.SetRowCount(1);
        for (int row = 1; row <= doc.CountRegions(); ++row)
            if (SfzRegion* region = doc.FindRegion(row))
                region->FillGridRow(expected);
        ASSERT_EQ(grid.RowCount(), expected.RowCount()) << stale;
        EXPECT_EQ(grid.FixedRows(), expected.FixedRows());
        for (int row = 1; row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col) {
                EXPECT_EQ(grid.Cells(col, row), expected.Cells(col, row)) << stale << row << col;
                EXPECT_EQ(grid.Objects(col, row), expected.Objects(col, row)) << stale << row;
            }
        // Guards the test itself: if the rows happened to run in chain order, the comparison would
        // say nothing about reordering.
        EXPECT_NE(doc.FindRegion(1), doc.HeadRegion->Next); // rows are not in chain order
    }
}

TEST_F(Document, CellParamsAndDrawing) {
    SfzRegion* a = Add("volume", "1");
    Refresh();
    const int volume = FindParamDef("volume")->Column;
    EXPECT_EQ(doc.GetCellParam(volume + 1, 1, true), nullptr); // no opcode there
    EXPECT_EQ(doc.GetCellParam(volume, 2, true), nullptr);     // no region there
    EXPECT_EQ(doc.GetCellParam(volume, 1, false), a->FindParam("volume"));

    // A region gets a column's param on first use.
    SfzRegion* b = doc.AddRegion();
    // Gives the new region its row 2, without which the cell lookup below would find no region.
    doc.SortRegions();
    EXPECT_EQ(b->FindParam("volume"), nullptr);
    EXPECT_NE(doc.GetCellParam(volume, 2, false), nullptr);

    // Writes the stored form directly: volume has three decimals, so 2000 is shown as 2.
    a->FindParam("volume")->Cell.Value = 2000;
    grid.SetCell(0, 1, "x");
    doc.DrawRow(grid, 1);
    EXPECT_EQ(grid.Cells(volume, 1), "2");
    // Drawing the row also replaces the text of the selector cell.
    EXPECT_EQ(grid.Cells(0, 1), "");
    doc.DrawCell(grid, volume, 99); // outside the grid: nothing
    doc.DrawCell(grid, 99, 1);
    doc.DrawRow(grid, -1);
}

TEST_F(Document, DrawCellResolvesALateListEntry) {
    SfzRegion* region = Add("sample", "late.wav");
    Refresh();
    const int column = FindParamDef("sample")->Column;
    // The name is not in the list when the value is given, so the cell keeps it as text. Once the
    // list has the name, drawing the cell changes the value to its place in the list, here 0.
    EXPECT_TRUE(CellIsText(region->FindParam("sample")->Cell));
    doc.FindOrAddSample("late.wav");
    doc.SampleNames.Clear();
    doc.SampleChain->AddToStringList(doc.SampleNames);
    CurrentSampleList = &doc.SampleNames;
    doc.DrawCell(grid, column, 1);
    EXPECT_FALSE(CellIsText(region->FindParam("sample")->Cell));
    EXPECT_EQ(region->FindParam("sample")->Cell.Value, 0);
    EXPECT_EQ(grid.Cells(column, 1), "late.wav");
}

} // namespace

// The row index follows deletions and their undo and redo; value edits, undone and redone,
// leave the region list's revision, and so the index, alone.
TEST_F(Document, RowIndexFollowsTheRegionListNotItsValues) {
    SfzRegion* a = Add("volume", "1");
    SfzRegion* b = Add("volume", "2");
    doc.SortRegions();
    // The undo steps below should meet the value edit first and not the creation of the regions.
    UndoClear(&doc.Journal);
    ASSERT_EQ(doc.FindRegion(2), b);
    const uint64_t listed = doc.Journal.RegionListRevision;
    b->SetOpcode("volume", "3");
    ASSERT_TRUE(UndoStep(&doc.Journal));
    ASSERT_TRUE(RedoStep(&doc.Journal));
    EXPECT_EQ(doc.Journal.RegionListRevision, listed);
    EXPECT_EQ(b->GetOpcodeText("volume"), "3");

    // A deletion is a journal step too. Undoing it brings the region back to row 2 without a sort,
    // since a deleted region keeps its row number.
    b->SetActive(false);
    EXPECT_EQ(doc.FindRegion(2), nullptr);
    ASSERT_TRUE(UndoStep(&doc.Journal));
    EXPECT_EQ(doc.FindRegion(2), b);
    ASSERT_TRUE(RedoStep(&doc.Journal));
    EXPECT_EQ(doc.FindRegion(2), nullptr);
    EXPECT_EQ(doc.FindRegion(1), a);
    // A new region has no row until the next sort, which numbers it.
    SfzRegion* c = Add("volume", "0");
    EXPECT_EQ(doc.FindRegion(3), nullptr);
    doc.SortRegions();
    // Sort column 0 keeps creation order, and the deleted region takes no number, so the new one
    // follows directly after the first.
    EXPECT_EQ(doc.FindRegion(2), c);
}
