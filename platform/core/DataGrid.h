#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
//
// Cells hold their texts by number in one table of the grid's texts, where equal texts are kept
// once. A text that Cells returns stays valid until a cell is next given a text the table does
// not hold.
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
    // Widens a column to the text its cell holds now: to that text's width + extra, at least
    // minimum; a column only grows here. The texts are measured when a width is next read, and
    // only those that can still widen the column: see SetTextWidthBoundFunction.
    void WidenColumnToCell(int col, int row, int extra, int minimum);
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
    // A quick upper limit of a text's width, never below TextWidth; exact is set when it is the
    // width itself. Without one every text is measured.
    using TextWidthBoundFunction = std::function<int(std::string_view, bool& exact)>;
    void SetTextWidthBoundFunction(TextWidthBoundFunction function);
    // The font changed: every width and limit the grid remembers is measured again.
    void TextWidthsChanged();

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
    // Between the two the observer hears nothing; EndUpdate tells it once of the layout and of
    // any move of the selection or the scroll position. Updates nest.
    void BeginUpdate();
    void EndUpdate();

    size_t TextCount() const; // different texts the cells hold or held lately

private:
    bool Inside(int col, int row) const;
    // The cell's text number, the cell made part of its row when create is set; null when the
    // cell is outside the grid or not part of its row.
    std::uint32_t* IdAt(int col, int row, bool create);
    std::uint32_t Intern(std::string_view text);
    void Sweep();               // frees the texts no cell or candidate holds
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
    void Tell(const Position& before, bool layout);
    void CellTold(int col, int row);

    // The grid's texts, each kept once; number 0 is "". A text no cell holds stays until the
    // table is swept, so that a fill after a fill finds its texts and their widths again.
    struct Text {
        std::string Value;
        std::uint32_t Hash = 0;
        int Width = 0;                   // a limit, or the width when Exact
        std::uint32_t Measured : 30 = 0; // the width generation of Width; 0 for none
        std::uint32_t Exact : 1 = false;
        std::uint32_t Free : 1 = false; // a number the table hands out again
        std::uint32_t PendingKey = 0;   // the candidate list that holds it, 0 for none
    };
    class TextTable {
    public:
        static constexpr std::uint32_t Missing = 0xFFFFFFFFu;
        TextTable();

        std::uint32_t Find(std::string_view text) const; // Missing when not held
        std::uint32_t Add(std::string_view text);        // a text not held
        Text& operator[](std::uint32_t id) { return Texts[id]; }
        const Text& operator[](std::uint32_t id) const { return Texts[id]; }
        size_t Size() const { return Texts.size(); } // numbers in use or free
        size_t Count() const { return Texts.size() - Free.size(); }
        void Keep(const std::vector<bool>& live); // frees every other text but ""
        void Forget();                            // every width and limit unknown
        void ForgetPending();                     // no text a candidate

    private:
        static std::uint32_t HashOf(std::string_view text) {
            return static_cast<std::uint32_t>(std::hash<std::string_view>()(text));
        }
        // Open addressing: each slot holds a text's number + 1, or 0; at most half are used.
        size_t SlotOf(std::string_view text, std::uint32_t hash) const;
        void Rehash(size_t slots);
        std::vector<Text> Texts;
        std::vector<std::uint32_t> Slots;
        std::vector<std::uint32_t> Free;
    };
    mutable TextTable Texts;
    size_t SweepAt = MinSweep;
    static constexpr size_t MinSweep = 65536;
    Text& Limit(std::uint32_t id) const; // the text with its width or limit known

    // A row's cells are the first Length of Ids and may be fewer than ColCount: missing cells
    // are "". Numbers past Length are left from an earlier fill, marked Stale, and so are those
    // of a cleared row: such a cell reads "", and a text given to it that equals its old one
    // takes its number without a look-up. Rows beyond RowTotal have no cells and keep their
    // storage. The first column's object is held in the row (grids put one there, if any);
    // the other objects go as far as one was set.
    static constexpr std::uint32_t Stale = 0x80000000u;
    struct RowCells {
        RowCells() = default;
        RowCells(const RowCells& other);
        RowCells(RowCells&&) noexcept = default;
        RowCells& operator=(const RowCells& other) { return *this = RowCells(other); }
        RowCells& operator=(RowCells&&) noexcept = default;
        std::unique_ptr<std::uint32_t[]> Ids; // Size numbers, the first Length of them the row's
        int Size = 0;
        int Length = 0;
        ObjectHolder* FirstObject = nullptr;
        std::unique_ptr<std::vector<ObjectHolder*>> MoreObjects; // from column 1 on; rarely any
    };
    std::vector<RowCells> Rows;
    int RowTotal = 5;

    // Widths, and the texts that may still widen a column, measured when a width is read.
    struct Candidate {
        int Reach; // the text's limit + extra
        std::uint32_t Id;
        int Extra;
    };
    // A column's candidates; those listed with one extra since the last settling share a key.
    struct CandidateList {
        std::vector<Candidate> Candidates;
        int Extra = 0;
        std::uint32_t Key = 0; // 0 until a text is listed
    };
    mutable std::vector<int> Widths;
    mutable std::vector<CandidateList> Pending; // by column
    mutable bool AnyPending = false;
    std::uint32_t LastPendingKey = 0;
    std::uint32_t NewPendingKey(); // never one a text holds
    static constexpr std::uint32_t LastGeneration = (1u << 30) - 1;
    std::uint32_t WidthGeneration = 1;
    void SettleWidths() const; // measures the candidates
    void LayoutNews();         // a width changed without Settle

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
    TextWidthBoundFunction TextBoundFunc;
    std::uint64_t SourceSerial = 0;
    GridObserver* Observer = nullptr;
    int UpdateDepth = 0;
    Position UpdateStart{};
};
