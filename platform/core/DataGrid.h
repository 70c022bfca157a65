#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ObjectHolder;

// A range of cells, both corners included (columns Left..Right, rows Top..Bottom).
struct GridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const GridRect&) const = default;
};

// A rectangle of pixels in the grid's client area; Right and Bottom are excluded.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const PixelRect&) const = default;
};

// Told about every change of a grid, so that a view can repaint. Called synchronously.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void CellChanged(int col, int row) = 0; // text or object written (also unchanged)
    virtual void LayoutChanged() = 0; // counts, fixed rows or columns, widths, row height
    virtual void SelectionChanged() = 0;
    virtual void TopLeftChanged() = 0; // top row or left column moved
};

// A string grid with no user interface: cells with a text and an object (not owned), row and
// column counts, fixed rows and columns at the top and left, column widths, one row height, the
// selection, and the scroll position (top row, left column) within a client area of a given size.
//
// Rules: the grid has at least one row and one column; fixed rows (columns) are fewer than rows
// (columns) and shrink with the counts; the selection lies in the non-fixed cells, its top-left
// cell is the cursor; the top row and left column are clamped to what can be scrolled; cells
// outside the grid read "" and null and ignore writes.
class TStringGrid {
public:
    TStringGrid();

    int RowCount() const { return RowTotal; }
    int ColCount() const { return ColumnCount; }
    void SetRowCount(int count);
    void SetColCount(int count);
    int FixedRows() const { return FixedRowCount; }
    int FixedCols() const { return FixedColCount; }
    void SetFixedRows(int count); // clamped to 0..RowCount - 1
    void SetFixedCols(int count); // clamped to 0..ColCount - 1

    const std::string& Cells(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);
    ObjectHolder* Objects(int col, int row) const;
    void SetObject(int col, int row, ObjectHolder* object);
    void ClearRow(int row); // every text of the row ""; objects stay

    int ColWidths(int col) const; // 0 outside
    void SetColWidth(int col, int width);
    int DefaultColWidth() const { return DefaultColumnWidth; }
    void SetDefaultColWidth(int width); // also sets every column's width
    int DefaultRowHeight() const { return RowHeight; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return LineWidth; }
    void SetGridLineWidth(int width);

    // The pixel width of a text in the font the grid is shown with. The view supplies the
    // function; without one every byte is 6 pixels wide.
    using TextWidthFunction = std::function<int(std::string_view)>;
    void SetTextWidthFunction(TextWidthFunction function);
    int TextWidth(std::string_view text) const;

    // Selection: a rectangle of non-fixed cells. SetSelection normalises and clamps it and does
    // not scroll; the cursor cell is its top-left cell.
    const GridRect& Selection() const { return SelectionRect; }
    void SetSelection(const GridRect& rect);
    int Col() const { return SelectionRect.Left; }
    int Row() const { return SelectionRect.Top; }

    // Scroll position: the first non-fixed row and column shown.
    int TopRow() const { return TopRowIndex; }
    int LeftCol() const { return LeftColIndex; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    void ScrollInView(int col, int row); // scrolls the least to show the cell whole when it fits

    // Client area, in pixels; the view keeps it up to date.
    void SetClientSize(int width, int height);
    int ClientWidth() const { return Width; }
    int ClientHeight() const { return Height; }
    int VisibleRowCount() const; // non-fixed rows shown whole from the top row
    int VisibleColCount() const; // non-fixed columns shown whole from the left column
    int MaxTopRow() const;
    int MaxLeftCol() const;

    // The pixel rectangle of a cell in the client area (grid lines excluded), empty when the
    // cell is outside the grid or scrolled out of the client area.
    PixelRect CellRect(int col, int row) const;
    // The cell under a client point; each coordinate -1 where the point is beyond the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;
    // The visible cells: fixed ones and the scrolled ones that touch the client area.
    GridRect VisibleCells() const;

    // The serial number of what the rows were last built from (the view's document), 0 for
    // nothing; the grid only keeps it.
    std::uint64_t Source() const { return SourceSerial; }
    void SetSource(std::uint64_t serial) { SourceSerial = serial; }

    void SetObserver(GridObserver* observer) { Observer = observer; }

private:
    struct Cell {
        std::string Text;
        ObjectHolder* Object = nullptr;
    };
    bool Inside(int col, int row) const;
    Cell* CellAt(int col, int row, bool create);
    int ColumnX(int col) const; // client x of a column's left edge, -1 when scrolled away
    struct Position {
        GridRect Selection;
        int Top;
        int Left;
    };
    Position Where() const { return {SelectionRect, TopRowIndex, LeftColIndex}; }
    void Clamp(); // re-establishes the rules after any change
    // Clamps, then tells the observer what changed since before.
    void Settle(const Position& before, bool layout);

    // A row's cells are the first Length of its storage and may be fewer than ColCount:
    // missing cells are "". Cells past Length are left from an earlier fill and are emptied
    // when the row reaches them again, so that emptying a grid and filling it again touches
    // each cell once. Rows beyond RowTotal have no cells and keep their storage.
    struct RowCells {
        std::vector<Cell> Storage;
        int Length = 0;
    };
    std::vector<RowCells> Rows;
    int RowTotal = 5;
    std::vector<int> Widths;
    int ColumnCount = 5;
    int FixedRowCount = 1;
    int FixedColCount = 1;
    int DefaultColumnWidth = 64;
    int RowHeight = 24;
    int LineWidth = 1;
    GridRect SelectionRect{1, 1, 1, 1};
    int TopRowIndex = 1;
    int LeftColIndex = 1;
    int Width = 0;
    int Height = 0;
    TextWidthFunction TextWidthFunc;
    std::uint64_t SourceSerial = 0;
    GridObserver* Observer = nullptr;
};
