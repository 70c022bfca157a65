/*
 * Checks the bulk edit that ApplyTool performs on one opcode across a document's regions: set,
 * add, multiply, spread and random, passed as modes 0 to 4. Each test builds regions in a fresh
 * document, applies a tool and compares the opcode texts that come back. The spread tests on
 * paired opcodes first refresh the catalogue's columns, because sorting depends on them. Two
 * tables drive the parameterised cases, while separate tests cover selection, random amounts and
 * undo.
 */
#include "CatalogueFixture.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "platform/core/DataGrid.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class BulkTools : public FreshCatalogue {
protected:
    void SetUp() override {
        FreshCatalogue::SetUp();
        // Expected ranges are written with key numbers, such as 43-54, so the display mode is
        // fixed before each test.
        NoteDisplayMode = 0;
    }

    SfzRegion* Add(std::vector<std::pair<const char*, const char*>> values) {
        SfzRegion* region = doc.AddRegion();
        for (const auto& [name, value] : values)
            region->SetOpcode(name, value);
        return region;
    }

    // Columns as the refresh assigns them (Spread sorts by the pair's columns).
    void Refresh() {
        doc.MarkUsedOpcodes();
        TStringGrid grid;
        grid.SetColCount(1);
        OpcodeCatalogue->AddGridColumns(grid, false);
    }

    std::string Range(SfzRegion* region, const char* low, const char* high) {
        return region->GetOpcodeText(low) + "-" + region->GetOpcodeText(high);
    }

    SfzInstrument doc;
};

struct SpreadCase {
    const char* Name;
    const char* Direction;
    // Expected low-high texts in ascending key order, not creation order. The test reads indexes 0
    // to 2 unchecked, so each case needs three entries.
    std::vector<std::string> Ranges;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const SpreadCase& c, std::ostream* os) {
    *os << c.Name;
}

class Spread : public BulkTools, public testing::WithParamInterface<SpreadCase> {};

TEST_P(Spread, CoversTheWholeRange) {
    // Created out of key order: the spread follows the ranges, not the chain.
    SfzRegion* middle = Add({{"lokey", "48"}, {"hikey", "48"}});
    SfzRegion* last = Add({{"lokey", "60"}, {"hikey", "60"}});
    SfzRegion* first = Add({{"lokey", "36"}, {"hikey", "36"}});
    Refresh();
    first->Selected = 0; // Spread ignores the selection
    // Naming either half of the pair works: this passes the high opcode, other tests pass the low
    // one.
    doc.ApplyTool(FindParamDef("hikey"), 3, GetParam().Direction, true);
    EXPECT_EQ(Range(first, "lokey", "hikey"), GetParam().Ranges[0]);
    EXPECT_EQ(Range(middle, "lokey", "hikey"), GetParam().Ranges[1]);
    EXPECT_EQ(Range(last, "lokey", "hikey"), GetParam().Ranges[2]);
}

// With keys 36, 48 and 60, outward splits at the midpoints: (36+48)/2 = 42, so the next range
// starts at 43. Downward keeps each high key except the last, and upward keeps each low key except
// the first. The outer ends stretch to 0 and 127. An unknown direction is still applied, with
// results that match a boundary of 0. Case names become test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    BulkTools, Spread,
    testing::Values(SpreadCase{"Outward", "outward", {"0-42", "43-54", "55-127"}},
                    SpreadCase{"Downward", "downward", {"0-36", "37-48", "49-127"}},
                    SpreadCase{"Upward", "upward", {"0-47", "48-59", "60-127"}},
                    SpreadCase{"OtherText", "sideways", {"0-0", "1-1", "1-127"}}),
    [](const testing::TestParamInfo<SpreadCase>& row) { return row.param.Name; });

// Whole-number keys leave a step of 1 between neighbours, but decimal opcodes meet at the same
// value: (100+125)/2 = 112.5 ends one range and starts the next.
TEST_F(BulkTools, SpreadWithDecimalsSharesTheBoundary) {
    SfzRegion* a = Add({{"lobpm", "100"}, {"hibpm", "100"}});
    SfzRegion* b = Add({{"lobpm", "125"}, {"hibpm", "125"}});
    Refresh();
    doc.ApplyTool(FindParamDef("lobpm"), 3, "outward", false);
    EXPECT_EQ(Range(a, "lobpm", "hibpm"), "0-112.500");
    EXPECT_EQ(Range(b, "lobpm", "hibpm"), "112.500-500");
}

// A lone region has no neighbour to stop it, so 30-40 grows to both limits.
TEST_F(BulkTools, SpreadOverOneRegionAndOverNone) {
    doc.ApplyTool(FindParamDef("lovel"), 3, "outward", false); // nothing to spread
    SfzRegion* only = Add({{"lovel", "30"}, {"hivel", "40"}});
    Refresh();
    doc.ApplyTool(FindParamDef("lovel"), 3, "outward", false);
    EXPECT_EQ(Range(only, "lovel", "hivel"), "0-127");
}

TEST_F(BulkTools, SpreadKeepsChainOrderForEqualRanges) {
    SfzRegion* a = Add({{"lokey", "40"}, {"hikey", "40"}});
    SfzRegion* b = Add({{"lokey", "40"}, {"hikey", "40"}});
    Refresh();
    doc.ApplyTool(FindParamDef("lokey"), 3, "downward", false);
    EXPECT_EQ(Range(a, "lokey", "hikey"), "0-40");
    EXPECT_EQ(Range(b, "lokey", "hikey"), "40-127"); // the +1 is held by b's own hikey of 40
}

// An opcode without a low/high counterpart keeps its value under spread. The final call has no
// expectation; it passes if a null definition returns without crashing.
TEST_F(BulkTools, SpreadNeedsAPartner) {
    SfzRegion* region = Add({{"volume", "-3"}});
    Refresh();
    doc.ApplyTool(FindParamDef("volume"), 3, "outward", false);
    EXPECT_EQ(region->GetOpcodeText("volume"), "-3");
    doc.ApplyTool(nullptr, 0, "1", false);
}

struct ToolCase {
    const char* Name;
    const char* Opcode;
    int Mode;
    const char* Text;
    const char* Before; // "" leaves the opcode as a new param has it
    const char* After;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.Name;
}

class Tools : public BulkTools, public testing::WithParamInterface<ToolCase> {};

TEST_P(Tools, ChangeEveryRegion) {
    const ToolCase& c = GetParam();
    SfzRegion* a = doc.AddRegion();
    SfzRegion* b = doc.AddRegion();
    for (SfzRegion* region : {a, b})
        if (*c.Before != 0)
            region->SetOpcode(c.Opcode, c.Before);
    doc.ApplyTool(FindParamDef(c.Opcode), c.Mode, c.Text, false);
    EXPECT_EQ(a->GetOpcodeText(c.Opcode), c.After);
    EXPECT_EQ(b->GetOpcodeText(c.Opcode), c.After);
}

// Adding treats an unset value as 0, so 5 gives 5, while multiplying leaves it unset. Results are
// clamped to the opcode's range: 2+10 stops at 6 for volume. Fractions print with three decimals,
// whole results with none. List opcodes have no arithmetic, so add and spread simply set the text.
INSTANTIATE_TEST_SUITE_P(
    BulkTools, Tools,
    testing::Values(ToolCase{"Set", "volume", 0, "-6", "2", "-6"},
                    ToolCase{"SetEmptyGivesDefault", "volume", 0, "", "2", "0"},
                    ToolCase{"SetInvalidIsText", "volume", 0, "loud", "2", "loud"},
                    ToolCase{"Add", "volume", 1, "1.5", "2", "3.500"},
                    ToolCase{"AddClamps", "volume", 1, "10", "2", "6"},
                    ToolCase{"AddNoNumber", "volume", 1, "abc", "2", "2"},
                    ToolCase{"AddLeadingNumber", "tune", 1, "12cents", "1", "13"},
                    ToolCase{"AddToUnset", "cutoff", 1, "5", "", "5"},
                    ToolCase{"MultiplyUnsetStaysUnset", "cutoff", 2, "2", "", ""},
                    ToolCase{"Multiply", "cutoff", 2, "2", "440", "880"},
                    ToolCase{"MultiplyByZeroClamps", "transpose", 2, "0", "5", "0"},
                    ToolCase{"TextIsLeftAlone", "volume", 1, "1", "soft", "soft"},
                    ToolCase{"ListKindActsAsSet", "fil_type", 1, "hpf_2p", "", "hpf_2p"},
                    ToolCase{"ListSpreadActsAsSet", "trigger", 3, "release", "", "release"}),
    [](const testing::TestParamInfo<ToolCase>& row) { return row.param.Name; });

// New regions start selected, so only the exceptions are marked. The head region holds the same
// opcode to show that the tool skips it.
TEST_F(BulkTools, OnlySelectedActiveRegionsChange) {
    SfzRegion* selected = Add({{"pan", "1"}});
    SfzRegion* unselected = Add({{"pan", "1"}});
    SfzRegion* deleted = Add({{"pan", "1"}});
    unselected->Selected = 0;
    deleted->SetActive(false);
    doc.HeadRegion->SetOpcode("pan", "1");
    doc.ApplyTool(FindParamDef("pan"), 1, "10", true);
    EXPECT_EQ(selected->GetOpcodeText("pan"), "11");
    EXPECT_EQ(unselected->GetOpcodeText("pan"), "1");
    EXPECT_EQ(deleted->GetOpcodeText("pan"), "1");
    EXPECT_EQ(doc.HeadRegion->GetOpcodeText("pan"), "1");
    selected->Selected = 0;
    doc.ApplyTool(FindParamDef("pan"), 0, "50", true); // nothing selected: nothing changes
    EXPECT_EQ(selected->GetOpcodeText("pan"), "11");
}

TEST_F(BulkTools, RandomAddsEachRegionItsOwnAmount) {
    std::vector<SfzRegion*> regions;
    for (int i = 0; i < 20; ++i)
        regions.push_back(Add({{"amp_random", ""}}));
    doc.ApplyTool(FindParamDef("amp_random"), 4, "10", false);
    std::vector<std::string> values;
    for (SfzRegion* region : regions) {
        const double v =
            FindParamDef("amp_random")->ValueToFloat(region->FindParam("amp_random")->Cell);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 10.0);
        values.push_back(region->GetOpcodeText("amp_random"));
    }
    // std::unique drops only adjacent repeats, hence the sort. Requiring more than 10 distinct
    // texts among 20 regions tolerates chance collisions yet fails if one amount is shared.
    std::sort(values.begin(), values.end());
    EXPECT_GT(std::unique(values.begin(), values.end()) - values.begin(), 10);
}

TEST_F(BulkTools, OneUndoGroupTakesTheWholeOperationBack) {
    SfzRegion* a = Add({{"volume", "1"}});
    SfzRegion* b = Add({{"volume", "2"}});
    ValueCell marker;
    // Journals a change of the marker as a bracket: the old value is recorded first, then the new
    // one. Opening goes 0 to 1, closing 1 to 0.
    const auto group = [&](bool open) {
        marker.Value = open ? 0 : 1;
        UndoRecord(&marker, &doc.Journal, 2);
        marker.Value = open ? 1 : 0;
        UndoRecord(&marker, &doc.Journal, 3);
    };
    group(true);
    doc.ApplyTool(FindParamDef("volume"), 1, "1", false);
    group(false);
    marker.Value = 0;
    // Undoing the closing bracket puts the marker back to 1. The loop then steps back through the
    // volume edits until undoing the opening bracket restores 0, or the journal runs out.
    ASSERT_TRUE(UndoStep(&doc.Journal));
    while (marker.Value != 0 && UndoStep(&doc.Journal)) {
    }
    EXPECT_EQ(a->GetOpcodeText("volume"), "1");
    EXPECT_EQ(b->GetOpcodeText("volume"), "2");
}

} // namespace
