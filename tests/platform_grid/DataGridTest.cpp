#include "platform/core/DataGrid.h"
#include "platform/core/ObjectHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Records what the grid reported, in order.
class Recorder : public GridObserver {
public:
    void CellChanged(int col, int row) override {
        Events.push_back("cell " + std::to_string(col) + "," + std::to_string(row));
    }
    void LayoutChanged() override { Events.push_back("layout"); }
    void SelectionChanged() override { Events.push_back("selection"); }
    void TopLeftChanged() override { Events.push_back("topleft"); }
    // Tests clear this between steps so that each comparison covers one step.
    std::vector<std::string> Events;
};

// A grid laid out like the region grid: header row, selector column, no grid lines.
TStringGrid MakeGrid(int cols, int rows, int width, int height) {
    TStringGrid grid;
    // Without lines a row takes exactly 20 pixels and a column 50, so the expected sizes are plain
    // multiples.
    grid.SetGridLineWidth(0);
    grid.SetDefaultRowHeight(20);
    grid.SetDefaultColWidth(50);
    grid.SetColCount(cols);
    // The counts come before the fixed cells, because a fixed count is cut to stay below the count
    // of its rows or columns.
    grid.SetRowCount(rows);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetClientSize(width, height);
    return grid;
}

TEST(DataGrid, CountsStayAtLeastOneAndFixedShrinkWithThem) {
    TStringGrid grid;
    grid.SetRowCount(0);
    grid.SetColCount(-3);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.ColCount(), 1);
    // The single row that is left has to stay scrollable, so at most 1 - 1 = 0 rows can be fixed.
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.FixedCols(), 0);

    // Fixed rows stay below the row count; growing back does not bring them back.
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.FixedRows(), 0);
    grid.SetRowCount(2);
    EXPECT_EQ(grid.FixedRows(), 0);
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.FixedRows(), 1);
    grid.SetFixedRows(5);
    EXPECT_EQ(grid.FixedRows(), 1);
}

TEST(DataGrid, ColumnsAddedOneByOneAfterAResetStartAtOne) {
    // The way the window rebuilds its grid: reset to the header row, then add columns and rows.
    TStringGrid grid;
    grid.SetRowCount(1);
    // A count of 0 still leaves column 0. The first added column raises the count to 2 and so gets
    // index 1, and the width set for column 0 stays with it.
    grid.SetColCount(0);
    grid.SetColWidth(0, 25);
    std::vector<int> columns;
    for (const char* name : {"sample", "lokey", "hikey"}) {
        grid.SetColCount(grid.ColCount() + 1);
        int col = grid.ColCount() - 1;
        columns.push_back(col);
        grid.SetCell(col, 0, name);
    }
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(grid.ColWidths(0), 25);
    for (int row = 1; row <= 3; ++row) {
        grid.SetRowCount(grid.RowCount() + 1);
        // The reset to one row dropped the fixed rows to 0 and growing does not restore them, so
        // they are set again once there is a second row.
        grid.SetFixedRows(1);
    }
    grid.SetFixedCols(1);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Cells(2, 0), "lokey");
    EXPECT_EQ(grid.Cells(2, 3), "");
}

TEST(DataGrid, CellsOutsideReadEmptyAndIgnoreWrites) {
    TStringGrid grid = MakeGrid(3, 3, 400, 400);
    ObjectHolder holder(&grid);
    grid.SetCell(2, 2, "x");
    grid.SetObject(2, 2, &holder);
    // The pairs try -1 and 3, one past the last index, on each axis alone, and then -1 on both.
    for (auto [col, row] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {-1, -1}}) {
        grid.SetCell(col, row, "lost");
        grid.SetObject(col, row, &holder);
        EXPECT_EQ(grid.Cells(col, row), "") << col << "," << row;
        EXPECT_EQ(grid.Objects(col, row), nullptr) << col << "," << row;
    }
    EXPECT_EQ(grid.Cells(2, 2), "x");
    EXPECT_EQ(grid.Objects(2, 2), &holder);

    // Cells cut off by a smaller grid are gone when it grows again.
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cells(2, 2), "");
    EXPECT_EQ(grid.Objects(2, 2), nullptr);

    // So are rows cut off while the columns stay, as when the window empties its grid to refill it.
    grid.SetCell(1, 2, "y");
    grid.SetObject(0, 2, &holder);
    grid.SetRowCount(1);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cells(1, 2), "");
    EXPECT_EQ(grid.Objects(0, 2), nullptr);
    // A write into the regrown row must not bring back its old neighbours, as it could if the cut
    // cells were merely hidden by the row count.
    grid.SetCell(2, 2, "z");
    EXPECT_EQ(grid.Cells(2, 2), "z");
    EXPECT_EQ(grid.Cells(1, 2), "");
    EXPECT_EQ(grid.Objects(0, 2), nullptr);
}

TEST(DataGrid, ClearRowEmptiesTextsAndKeepsObjects) {
    TStringGrid grid = MakeGrid(3, 3, 400, 400);
    ObjectHolder holder(&grid);
    grid.SetObject(0, 1, &holder);
    grid.SetCell(1, 1, "a");
    grid.SetCell(2, 1, "b");
    grid.SetCell(1, 2, "c");
    grid.ClearRow(1);
    EXPECT_EQ(grid.Cells(1, 1), "");
    EXPECT_EQ(grid.Cells(2, 1), "");
    EXPECT_EQ(grid.Cells(1, 2), "c");
    EXPECT_EQ(grid.Objects(0, 1), &holder);
}

TEST(DataGrid, SelectionIsNormalisedAndKeptInNonFixedCells) {
    struct Case {
        const char* Name;
        GridRect Asked;
        GridRect Expected;
    };
    // With one fixed row and column, a 5 by 6 grid allows columns 1 to 4 and rows 1 to 5. Each
    // edge is cut to that range: {7, 9, 8, 12} becomes {4, 5, 4, 5}, while in {-1, -1, 2, 2} only
    // the first two values move. Swapped corners are put in order, so {3, 4, 1, 2} gives {1, 2, 3,
    // 4}.
    const Case cases[] = {
        {"single cell", {2, 3, 2, 3}, {2, 3, 2, 3}},
        {"corners swapped", {3, 4, 1, 2}, {1, 2, 3, 4}},
        {"fixed cells", {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"beyond the grid", {7, 9, 8, 12}, {4, 5, 4, 5}},
        {"negative", {-1, -1, 2, 2}, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        TStringGrid grid = MakeGrid(5, 6, 400, 400);
        grid.SetSelection(c.Asked);
        EXPECT_EQ(grid.Selection(), c.Expected) << c.Name;
        // The cursor is the top left corner of the corrected selection, not the corner that was
        // asked for first.
        EXPECT_EQ(grid.Col(), c.Expected.Left) << c.Name;
        EXPECT_EQ(grid.Row(), c.Expected.Top) << c.Name;
    }
}

TEST(DataGrid, SelectionFollowsShrinkingCounts) {
    TStringGrid grid = MakeGrid(5, 10, 400, 400);
    grid.SetSelection({3, 8, 3, 8});
    grid.SetRowCount(1); // no fixed row is left: the cursor may sit in row 0
    // Column 3 is gone, so the cursor moves to the last one left, 1.
    grid.SetColCount(2);
    EXPECT_EQ(grid.Selection(), (GridRect{1, 0, 1, 0}));
    grid.SetRowCount(4);
    // Adding rows leaves the cursor in row 0. Fixing that row is what pushes it down to row 1.
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.Selection(), (GridRect{1, 1, 1, 1}));
}

TEST(DataGrid, TopRowIsClampedToTheLastFullPage) {
    // 35 rows (header and 34 regions), 20 rows shown below the header.
    TStringGrid grid = MakeGrid(3, 35, 300, 21 * 20);
    // The header takes 20 of the 420 pixels, and the other 400 hold 20 rows.
    EXPECT_EQ(grid.VisibleRowCount(), 20);
    // 35 - 20 = 15: from there rows 15 to 34 fill the page exactly.
    EXPECT_EQ(grid.MaxTopRow(), 15);
    grid.SetTopRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    grid.SetTopRow(40);
    EXPECT_EQ(grid.TopRow(), 15);
    // Row 0 is fixed, so the first row that can be scrolled to is 1.
    grid.SetTopRow(0);
    EXPECT_EQ(grid.TopRow(), 1);

    // Fewer rows than fit: the grid cannot scroll.
    grid.SetRowCount(5);
    EXPECT_EQ(grid.TopRow(), 1);
    // Only the 5 - 1 rows that exist count, not the 20 that would fit.
    EXPECT_EQ(grid.VisibleRowCount(), 4);
}

TEST(DataGrid, VisibleCountsCountWholeCellsOnly) {
    // The sizes are written as fixed part, whole cells and rest: 10 pixels of a fourth column and
    // 5 of a fifth row remain.
    TStringGrid grid = MakeGrid(10, 100, 1 * 50 + 3 * 50 + 10, 20 + 4 * 20 + 5);
    EXPECT_EQ(grid.VisibleColCount(), 3);
    EXPECT_EQ(grid.VisibleRowCount(), 4);
    // The partly shown fourth column and fifth row are painted.
    EXPECT_EQ(grid.VisibleCells(), (GridRect{1, 1, 4, 5}));
    grid.SetTopRow(97);
    EXPECT_EQ(grid.TopRow(), 96);
    // The last full page starts at 100 - 4 = 96. The 5 spare pixels stay empty here, as no row
    // follows 99.
    EXPECT_EQ(grid.VisibleCells(), (GridRect{1, 96, 4, 99}));
}

TEST(DataGrid, CellRectAndMouseToCellAgreeWithLinesAndScrolling) {
    // Grid lines of one pixel: a column takes its width plus the line after it.
    TStringGrid grid;
    grid.SetDefaultRowHeight(20);
    grid.SetDefaultColWidth(50);
    grid.SetColCount(6);
    grid.SetRowCount(50);
    grid.SetColWidth(0, 25);
    grid.SetClientSize(200, 200);
    // The fixed counts are not set here: the test relies on a new grid having one fixed row and
    // one fixed column, which stay at the edge while the rest scrolls.
    grid.SetTopRow(10);
    grid.SetLeftCol(2);

    struct Case {
        const char* Name;
        int Col, Row;
        PixelRect Rect;
    };
    // Column 0 takes 25 + 1 pixels, so the left column 2 starts at 26 and column 3 at 26 + 51 =
    // 77. Column 5 starts at 26 + 3 * 51 = 179 and ends at 229, past the client width of 200, yet
    // its rectangle is not cut. The header takes 20 + 1, so row 10 starts at 21. Right and bottom
    // are the first pixels after the cell. Cells that are not shown at all give an empty
    // rectangle.
    const Case cases[] = {
        {"corner", 0, 0, {0, 0, 25, 20}},
        {"header of the left column", 2, 0, {26, 0, 76, 20}},
        {"selector of the top row", 0, 10, {0, 21, 25, 41}},
        {"first scrolled cell", 2, 10, {26, 21, 76, 41}},
        {"next cell", 3, 11, {77, 42, 127, 62}},
        {"partly shown", 5, 10, {179, 21, 229, 41}},
        {"scrolled away left", 1, 10, {}},
        {"scrolled away up", 2, 9, {}},
        {"below the client area", 2, 30, {}},
        {"outside the grid", 6, 10, {}},
        {"none", -1, -1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid.CellRect(c.Col, c.Row), c.Rect) << c.Name;
        // An empty rectangle has no point that could lead back to the cell.
        if (c.Rect.IsEmpty())
            continue;
        int col, row;
        grid.MouseToCell(c.Rect.Left, c.Rect.Top, col, row);
        EXPECT_EQ(col, c.Col) << c.Name;
        EXPECT_EQ(row, c.Row) << c.Name;
        // The right edge of the partly shown column lies outside the client area, so its line is
        // not tried.
        if (c.Rect.Right >= grid.ClientWidth())
            continue;
        // The line after a cell belongs to it.
        grid.MouseToCell(c.Rect.Right, c.Rect.Bottom, col, row);
        EXPECT_EQ(col, c.Col) << c.Name;
        EXPECT_EQ(row, c.Row) << c.Name;
    }
}

TEST(DataGrid, MouseToCellGivesMinusOneBeyondTheCells) {
    TStringGrid grid = MakeGrid(3, 4, 400, 400); // cells end at x 150, y 80
    struct Case {
        int X, Y, Col, Row;
    };
    // The axes are judged apart: at 160,10 the column is -1 but the row is still 0. The pixel
    // 149,79 is the last one inside the cells.
    const Case cases[] = {
        {10, 10, 0, 0},  {160, 10, -1, 0}, {10, 90, 0, -1}, {160, 90, -1, -1},
        {-1, 10, -1, 0}, {10, -1, 0, -1},  {149, 79, 2, 3}, {400, 10, -1, 0},
    };
    for (const Case& c : cases) {
        // No case expects 7, so a result left unwritten would show.
        int col = 7, row = 7;
        grid.MouseToCell(c.X, c.Y, col, row);
        EXPECT_EQ(col, c.Col) << c.X << "," << c.Y;
        EXPECT_EQ(row, c.Row) << c.X << "," << c.Y;
    }
}

TEST(DataGrid, ScrollInViewMovesTheLeast) {
    // Three columns and five rows fit beside the fixed ones.
    TStringGrid grid = MakeGrid(10, 100, 50 + 3 * 50, 20 + 5 * 20);
    grid.ScrollInView(1, 30);
    EXPECT_EQ(grid.TopRow(), 26); // row 30 becomes the last shown row
    // Rows 26 to 30 are shown already, so nothing moves.
    grid.ScrollInView(1, 28);
    EXPECT_EQ(grid.TopRow(), 26);
    // Row 3 lies above the page and becomes its first row.
    grid.ScrollInView(1, 3);
    EXPECT_EQ(grid.TopRow(), 3);
    // Column 6 becomes the last of three shown columns: 6 - 3 + 1 = 4. The row is in view and
    // stays.
    grid.ScrollInView(6, 3);
    EXPECT_EQ(grid.LeftCol(), 4);
    grid.ScrollInView(2, 3);
    EXPECT_EQ(grid.LeftCol(), 2);
    grid.ScrollInView(0, 0); // fixed cells are always shown
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_EQ(grid.TopRow(), 3);
}

TEST(DataGrid, LeftColumnIsClampedSoTheLastColumnEndsInView) {
    TStringGrid grid = MakeGrid(10, 5, 50 + 3 * 50, 400);
    grid.SetLeftCol(20);
    // Three columns fit, so 10 - 3 = 7 is the last useful start, with columns 7 to 9 in view.
    EXPECT_EQ(grid.LeftCol(), 7);
    grid.SetColWidth(9, 500); // wider than the client area: it may be the left column
    EXPECT_EQ(grid.MaxLeftCol(), 9);
}

TEST(DataGrid, ObserverHearsWhatTheClampsChange) {
    TStringGrid grid = MakeGrid(5, 50, 300, 200);
    grid.SetSelection({2, 40, 2, 40});
    grid.SetTopRow(30);
    Recorder recorder;
    // Attached after the setup, so the setup's own reports are not recorded.
    grid.SetObserver(&recorder);

    // One call has three effects, reported in this order: the layout changes, the selection moves
    // from row 40 to 9, and the top row falls from 30 to 1, since the nine rows below the header
    // now all fit.
    grid.SetRowCount(10);
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"layout", "selection", "topleft"}));
    recorder.Events.clear();

    grid.SetCell(1, 1, "same");
    grid.SetCell(1, 1, "same"); // every write is reported, so a view repaints the cell
    grid.SetCell(9, 9, "outside");
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"cell 1,1", "cell 1,1"}));
    recorder.Events.clear();

    // Unlike cell writes, the scroll position and the selection are reported only when they
    // change.
    grid.SetTopRow(grid.TopRow());
    grid.SetSelection(grid.Selection());
    EXPECT_TRUE(recorder.Events.empty());
}

TEST(DataGrid, TextWidthUsesTheViewsFunction) {
    TStringGrid grid;
    // Without a function from the view, the grid counts 6 pixels for each of these characters.
    EXPECT_EQ(grid.TextWidth("abcd"), 24);
    grid.SetTextWidthFunction(
        [](std::string_view text) { return static_cast<int>(text.size()) * 7 + 1; });
    EXPECT_EQ(grid.TextWidth("abcd"), 29);
    // Empty text is passed to the function too, which adds its 1.
    EXPECT_EQ(grid.TextWidth(""), 1);
}

TEST(DataGrid, DefaultColumnWidthResetsEveryColumn) {
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetColWidth(1, 99);
    grid.SetDefaultColWidth(40);
    EXPECT_EQ(grid.ColWidths(1), 40);
    // A column added later takes the new default width. Indexes outside the grid, 4 and -1 here,
    // give a width of 0.
    grid.SetColCount(4);
    EXPECT_EQ(grid.ColWidths(3), 40);
    EXPECT_EQ(grid.ColWidths(4), 0);
    EXPECT_EQ(grid.ColWidths(-1), 0);
}

// A font of its own: each letter as wide as its place in the alphabet, and a pair of equal
// letters 3 narrower (kerning) or, for "xy", 2 wider. The limit adds every letter and only the
// pairs that widen.
struct PairFont {
    static int Letter(char c) { return c - 'a' + 1; }
    static int Pair(char a, char b) { return a == b ? -3 : (a == 'x' && b == 'y' ? 2 : 0); }
    int Width(std::string_view text) {
        Measured.push_back(std::string(text));
        int width = 0;
        for (size_t i = 0; i < text.size(); ++i)
            width += Letter(text[i]) + (i > 0 ? Pair(text[i - 1], text[i]) : 0);
        return width;
    }
    static int Limit(std::string_view text) {
        int limit = 0;
        for (size_t i = 0; i < text.size(); ++i)
            limit += Letter(text[i]) + (i > 0 ? std::max(0, Pair(text[i - 1], text[i])) : 0);
        return limit;
    }
    void Use(TStringGrid& grid) {
        grid.SetTextWidthFunction([this](std::string_view text) { return Width(text); });
        grid.SetTextWidthBoundFunction([](std::string_view text, bool& exact) {
            exact = false;
            return Limit(text);
        });
    }
    std::vector<std::string> Measured;
};

// Each column as wide as its widest text + extra, at least the minimum or the width it had,
// whichever cell was widened first; only texts whose limit reaches beyond the widest text found
// are measured, and each of them once.
TEST(DataGrid, WidenedColumnsAreAsWideAsTheirWidestTextMeasuringFew) {
    const std::vector<std::string> texts = {"aaaa", "zz",   "xy",   "mmmm", "b",   "zzzz",
                                            "yx",   "aaaa", "zzzz", "",     "ddd", "xyxy"};
    struct Case {
        const char* Name;
        int Extra;
        int Minimum;
        int Start;
    };
    for (const Case& c : {Case{"plain", 6, 45, 10}, Case{"list button", 26, 45, 10},
                          Case{"wide header", 6, 45, 300}, Case{"no minimum", 0, 0, 0}}) {
        SCOPED_TRACE(c.Name);
        PairFont font;
        TStringGrid grid;
        font.Use(grid);
        grid.SetColCount(3);
        grid.SetRowCount(static_cast<int>(texts.size()) + 1);
        grid.SetColWidth(1, c.Start);
        grid.SetColWidth(2, c.Start);
        int widest = c.Start;
        for (size_t i = 0; i < texts.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            grid.SetCell(1, row, texts[i]);
            grid.WidenColumnToCell(1, row, c.Extra, c.Minimum);
            grid.SetCell(2, row, texts[texts.size() - 1 - i]); // the same texts upside down
            grid.WidenColumnToCell(2, row, c.Extra, c.Minimum);
            PairFont exact;
            widest = std::max({widest, c.Minimum, exact.Width(texts[i]) + c.Extra});
        }
        EXPECT_EQ(grid.ColWidths(1), widest);
        EXPECT_EQ(grid.ColWidths(2), widest);
        const std::set<std::string> once(font.Measured.begin(), font.Measured.end());
        EXPECT_EQ(once.size(), font.Measured.size());
        // The widest limit first: "zzzz" (95, limit 104), then "xyxy" (102, limit 102), which
        // is the widest; "mmmm" (43, limit 52) cannot reach that.
        if (c.Start < 100)
            EXPECT_EQ(font.Measured, (std::vector<std::string>{"zzzz", "xyxy"}));
        else
            EXPECT_TRUE(font.Measured.empty());
    }
}

TEST(DataGrid, AWidthIsSetAfterWhatWasWidenedBefore) {
    PairFont font;
    TStringGrid grid;
    font.Use(grid);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetCell(1, 1, "zzzz");
    grid.WidenColumnToCell(1, 1, 6, 45);
    grid.SetColWidth(1, 50); // settles the widening first, then takes the width as given
    EXPECT_EQ(grid.ColWidths(1), 50);
    grid.SetCell(1, 2, "zzzz"); // the cell's text when it is widened counts, not the later one
    grid.WidenColumnToCell(1, 2, 6, 45);
    grid.SetCell(1, 2, "a");
    grid.SetColCount(2);
    EXPECT_EQ(grid.ColWidths(1), 95 + 6);
    grid.WidenColumnToCell(1, 2, 6, 45); // "a" does not narrow it
    EXPECT_EQ(grid.ColWidths(1), 95 + 6);
}

// Cells hold each text once; a text comes back right after its row was cleared, emptied by a
// shrinking count or refilled with other texts, and a copied grid holds its own texts.
TEST(DataGrid, CellsShareTheirTexts) {
    TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(1001);
    for (int row = 1; row <= 1000; ++row)
        for (int col = 0; col < 4; ++col)
            grid.SetCell(col, row, "text " + std::to_string((row + col) % 10));
    EXPECT_EQ(grid.TextCount(), 11u); // "" as well
    EXPECT_EQ(grid.Cells(2, 7), "text 9");

    grid.ClearRow(7);
    EXPECT_EQ(grid.Cells(2, 7), "");
    grid.SetCell(2, 7, "text 9");
    grid.SetCell(3, 7, "other");
    EXPECT_EQ(grid.Cells(2, 7), "text 9");
    EXPECT_EQ(grid.Cells(3, 7), "other");
    EXPECT_EQ(grid.Cells(1, 7), "");

    grid.SetRowCount(1);
    grid.SetRowCount(1001);
    EXPECT_EQ(grid.Cells(2, 8), "");
    grid.SetCell(2, 8, "text 9"); // was "text 0"
    EXPECT_EQ(grid.Cells(2, 8), "text 9");
    EXPECT_EQ(grid.Cells(3, 8), "");

    TStringGrid copy = grid;
    copy.SetCell(1, 1, "text 9");
    copy.SetCell(1, 2, "new");
    EXPECT_EQ(copy.Cells(1, 1), "text 9");
    EXPECT_EQ(copy.Cells(2, 8), "text 9");
    EXPECT_EQ(copy.TextCount(), grid.TextCount() + 1);
    EXPECT_EQ(grid.Cells(1, 2), "");
}

// Texts no cell holds go once there are many: fills of ever new texts keep the table near what
// the grid holds, and every cell keeps its own text.
TEST(DataGrid, TextsNoCellHoldsGo) {
    TStringGrid grid;
    grid.SetColCount(2);
    constexpr int rows = 50000;
    for (int fill = 0; fill < 4; ++fill) {
        grid.SetRowCount(1);
        grid.SetRowCount(rows + 1);
        for (int row = 1; row <= rows; ++row) {
            grid.SetCell(0, row, std::to_string(fill) + "/" + std::to_string(row));
            grid.SetCell(1, row, "same");
        }
        for (int row = 1; row <= rows; row += 997)
            ASSERT_EQ(grid.Cells(0, row), std::to_string(fill) + "/" + std::to_string(row));
    }
    EXPECT_LE(grid.TextCount(), 3u * rows);
}

TEST(DataGrid, AnUpdateIsToldOnceAtItsEnd) {
    TStringGrid grid = MakeGrid(5, 50, 300, 200);
    grid.SetSelection({2, 40, 2, 40});
    grid.SetTopRow(30);
    Recorder recorder;
    grid.SetObserver(&recorder);
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.SetRowCount(10);
    grid.SetCell(1, 1, "text");
    grid.ClearRow(1);
    grid.EndUpdate();
    EXPECT_TRUE(recorder.Events.empty());
    grid.EndUpdate();
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"layout", "selection", "topleft"}));
}

} // namespace
