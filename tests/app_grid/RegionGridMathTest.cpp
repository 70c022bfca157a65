/*
 * Checks the arithmetic behind the region grid without a window: value bars inside cells, the top
 * row after a reload, and the visibility of input controls. The tests are tables of inputs and
 * expected pixels or rows, and each failure prints the case name or the call.
 */
#include "app/core/RegionGridMath.h"

#include <gtest/gtest.h>

namespace {

// Builds a bar input with both limits set. With hasDefault false, def is still stored, so a case
// can show that it is ignored.
ValueBarInput Number(int width, int32_t value, int32_t min, int32_t max, bool hasDefault,
                     int32_t def) {
    ValueBarInput in;
    in.Width = width;
    in.Value = value;
    in.HasMin = in.HasMax = true;
    in.Min = min;
    in.Max = max;
    in.HasDefault = hasDefault;
    in.Default = def;
    return in;
}

// Builds one half of a low/high pair. The partner's value goes into the opposite limit: the high
// value for "range1", the low value for the other role.
ValueBarInput RangeMember(const char* role, int32_t value, int32_t partner) {
    ValueBarInput in = Number(64, value, 0, 127, true, 0);
    in.Role = role;
    if (in.Role == "range1")
        in.ParamMax = partner;
    else
        in.ParamMin = partner;
    return in;
}

TEST(ValueBar, CasesOfTheRegionGrid) {
    struct Case {
        const char* Name;
        ValueBarInput In;
        bool Drawn;
        int X1, X2, Span;
        BarColour Colour;
    };
    // These inputs need flags, or missing limits, that Number does not set.
    ValueBarInput choice = Number(80, 2, 0, 3, true, 0);
    choice.IsList = true;
    ValueBarInput sample = Number(80, 2, 0, 9, false, 0);
    sample.IsSample = true;
    sample.IsList = true;
    ValueBarInput noRange;
    noRange.Width = 80;
    noRange.Value = 5;
    // A pair shares one bar across two 64-pixel cells, 128 pixels in all. Low 36 starts at 36 ×
    // 128 / 127 = 36 and runs to the cell's edge at 63; high 96 ends at 96, which is 32 in the
    // second cell. High 60 ends inside the first cell, so the second draws nothing. Span is 1 for
    // the left half and -1 for the right.
    const Case cases[] = {
        {"minimum draws nothing", Number(100, 0, 0, 127, true, 0), false, 0, 0, 0,
         BarColour::Value},
        {"maximum fills to the last pixel", Number(100, 127, 0, 127, true, 0), true, 0, 99, 0,
         BarColour::Value},
        {"tune -50 below zero", Number(100, -50, -100, 100, true, 0), true, 25, 50, 0,
         BarColour::BelowZero},
        {"tune 50", Number(100, 50, -100, 100, true, 0), true, 50, 75, 0, BarColour::Value},
        {"tune 0 is one pixel", Number(100, 0, -100, 100, true, 0), true, 50, 50, 0,
         BarColour::Value},
        {"no default counts as zero", Number(100, -50, -100, 100, false, 0), true, 25, 50, 0,
         BarColour::BelowZero},
        {"amp_veltrack from the left edge", Number(100, -50, -100, 100, true, 100), true, 0, 25, 0,
         BarColour::Value},
        {"lokey 36 with hikey 96", RangeMember("range1", 36, 96), true, 36, 63, 1,
         BarColour::Value},
        {"hikey 96 with lokey 36", RangeMember("range2", 96, 36), true, 0, 32, -1,
         BarColour::Value},
        {"lokey 36 with hikey 60", RangeMember("range1", 36, 60), true, 36, 60, 1,
         BarColour::Value},
        {"hikey 60 shows none", RangeMember("range2", 60, 36), false, 0, 0, -1, BarColour::Value},
        {"choice in the list colour", choice, true, 0, 53, 0, BarColour::List},
        {"sample never", sample, false, 0, 0, 0, BarColour::List},
        {"no range", noRange, false, 0, 0, 0, BarColour::Value},
        {"huge limits need 64 bits", Number(100, 2000000000, -2000000000, 2000000000, true, 1),
         true, 0, 99, 0, BarColour::Value},
        {"empty limits", Number(100, 5, 5, 5, true, 5), false, 0, 0, 0, BarColour::Value},
    };
    for (const Case& c : cases) {
        ValueBar bar = ComputeValueBar(c.In);
        EXPECT_EQ(bar.Drawn, c.Drawn) << c.Name;
        EXPECT_EQ(bar.Span, c.Span) << c.Name;
        EXPECT_EQ(bar.Colour, c.Colour) << c.Name;
        // The ends are compared only for a drawn bar; otherwise the table's zeros are fillers.
        if (c.Drawn) {
            EXPECT_EQ(bar.X1, c.X1) << c.Name;
            EXPECT_EQ(bar.X2, c.X2) << c.Name;
        }
    }
}

TEST(RegionGrid, ScrollRestoreKeepsTheDistanceFromTheLastRow) {
    struct Case {
        const char* Name;
        int OldRows, OldTop, Rows, Visible, Top;
    };
    // The new top is Rows - (OldRows - OldTop): 110 - (100 - 50) = 60. In the first case this
    // gives 15, but the cap 30 - 20 makes it 10. The last case comes to 30 - 39 = -9 and expects
    // -1.
    const Case cases[] = {
        {"rows added on the last page: capped by the old count", 30, 10, 35, 20, 10},
        {"unchanged count keeps the top row", 30, 7, 30, 20, 7},
        {"rows added above the view", 100, 50, 110, 20, 60},
        {"rows removed", 100, 50, 90, 20, 40},
        {"everything fits", 30, 10, 15, 20, -1},
        {"top would be 0", 40, 1, 30, 20, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoredTopRow(c.OldRows, c.OldTop, c.Rows, c.Visible), c.Top) << c.Name;
}

TEST(RegionGrid, InputControlsShowOnlyWellInsideTheGrid) {
    // Grid at top 30, 400 pixels high: shown for tops 41 to 404.
    EXPECT_FALSE(InputControlShown(40, 30, 400, true));
    // Both margins are exclusive: more than 10 pixels below the grid's top at 30, and more than 25
    // above its bottom at 430.
    EXPECT_TRUE(InputControlShown(41, 30, 400, true));
    EXPECT_TRUE(InputControlShown(404, 30, 400, true));
    EXPECT_FALSE(InputControlShown(405, 30, 400, true));
    // The flag wins over a position that would otherwise be shown.
    EXPECT_FALSE(InputControlShown(200, 30, 400, false));
}

} // namespace
