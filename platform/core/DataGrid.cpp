/*
 * Keeps a sparse table of cells together with its selection, scroll position and pixel geometry.
 * Setters that affect position or layout save the old position with Where, change the fields, and
 * end in Settle, which restores the rules through Clamp and notifies the observer. Cell writes
 * skip that path and report the cell directly. The geometry methods compute everything from
 * widths, row height, line width and scroll position on each call, so there is no cached layout to
 * invalidate.
 */
#include "platform/core/DataGrid.h"

#include <algorithm>
#include <utility>

namespace {
// Cells returns a reference, so missing cells need a string that outlives the call.
const std::string EmptyText;
} // namespace

// The sizes here must agree with the initial RowTotal, ColumnCount and DefaultColumnWidth in the
// class.
TStringGrid::TStringGrid() : Rows(5), Widths(5, 64) {}

bool TStringGrid::Inside(int col, int row) const {
    return col >= 0 && row >= 0 && col < ColumnCount && row < RowCount();
}

// With create false, a cell past the row's Length gives null; with create true, the row grows to
// reach it. The pointer is valid only until the row's storage next grows.
TStringGrid::Cell* TStringGrid::CellAt(int col, int row, bool create) {
    if (!Inside(col, row))
        return nullptr;
    RowCells& cells = Rows[row];
    if (col >= cells.Length) {
        if (!create)
            return nullptr;
        const int kept = static_cast<int>(cells.Storage.size());
        if (col >= kept) {
            if (kept == 0)
                cells.Storage.reserve(ColumnCount); // one allocation for a row filled left to right
            cells.Storage.resize(col + 1);
        }
        // Only reused cells need emptying, since resize makes fresh ones. With Length 2, 3 stored
        // cells and col 5, storage grows to 6 and just cell 2 is cleared.
        for (int k = cells.Length; k < std::min(col + 1, kept); ++k) {
            cells.Storage[k].Text.clear();
            cells.Storage[k].Object = nullptr;
        }
        cells.Length = col + 1;
    }
    return &cells.Storage[col];
}

void TStringGrid::SetRowCount(int count) {
    Position before = Where();
    count = std::max(count, 1);
    if (count == RowCount())
        return;
    // Dropped rows lose their cells but keep their storage, so they come back empty if the count
    // grows again. Rows therefore never shrinks and may be longer than RowTotal.
    for (int row = count; row < RowTotal; ++row)
        Rows[row].Length = 0;
    if (count > static_cast<int>(Rows.size()))
        Rows.resize(count);
    RowTotal = count;
    Settle(before, true);
}

void TStringGrid::SetColCount(int count) {
    Position before = Where();
    count = std::max(count, 1);
    if (count == ColumnCount)
        return;
    // Cutting Length hides the removed columns' cells, so they read as empty if the columns
    // return.
    if (count < ColumnCount)
        for (RowCells& cells : Rows)
            cells.Length = std::min(cells.Length, count);
    ColumnCount = count;
    // Remaining columns keep their widths and added ones get the default.
    Widths.resize(count, DefaultColumnWidth);
    Settle(before, true);
}

void TStringGrid::SetFixedRows(int count) {
    Position before = Where();
    count = std::clamp(count, 0, RowCount() - 1);
    if (count == FixedRowCount)
        return;
    FixedRowCount = count;
    // Raising the fixed count can push the selection and top row down, so both may be reported
    // along with the layout.
    Settle(before, true);
}

void TStringGrid::SetFixedCols(int count) {
    Position before = Where();
    count = std::clamp(count, 0, ColumnCount - 1);
    if (count == FixedColCount)
        return;
    FixedColCount = count;
    Settle(before, true);
}

const std::string& TStringGrid::Cells(int col, int row) const {
    if (!Inside(col, row) || col >= Rows[row].Length)
        return EmptyText;
    return Rows[row].Storage[col].Text;
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
    if (!Inside(col, row))
        return;
    // An empty text needs no storage in a row that does not reach the column yet.
    if (Cell* cell = CellAt(col, row, !text.empty()))
        cell->Text.assign(text);
    // The observer is told even when no storage was needed or the text is unchanged.
    if (Observer)
        Observer->CellChanged(col, row);
}

ObjectHolder* TStringGrid::Objects(int col, int row) const {
    if (!Inside(col, row) || col >= Rows[row].Length)
        return nullptr;
    return Rows[row].Storage[col].Object;
}

void TStringGrid::SetObject(int col, int row, ObjectHolder* object) {
    if (!Inside(col, row))
        return;
    if (Cell* cell = CellAt(col, row, object != nullptr))
        cell->Object = object;
    if (Observer)
        Observer->CellChanged(col, row);
}

void TStringGrid::ClearRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    RowCells& cells = Rows[row];
    for (int col = 0; col < cells.Length; ++col)
        cells.Storage[col].Text.clear();
    // Every column is reported, including those the row has no storage for.
    if (Observer)
        for (int col = 0; col < ColumnCount; ++col)
            Observer->CellChanged(col, row);
}

int TStringGrid::ColWidths(int col) const {
    if (col < 0 || col >= ColumnCount)
        return 0;
    return Widths[col];
}

void TStringGrid::SetColWidth(int col, int width) {
    Position before = Where();
    if (col < 0 || col >= ColumnCount)
        return;
    width = std::max(width, 0);
    if (Widths[col] == width)
        return;
    Widths[col] = width;
    Settle(before, true);
}

void TStringGrid::SetDefaultColWidth(int width) {
    Position before = Where();
    // There is no early return for an equal default, because single columns may have been given
    // other widths.
    DefaultColumnWidth = std::max(width, 0);
    std::fill(Widths.begin(), Widths.end(), DefaultColumnWidth);
    Settle(before, true);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    Position before = Where();
    // A height of at least 1 keeps the row pitch positive; MouseToCell and VisibleCells divide by
    // it.
    height = std::max(height, 1);
    if (height == RowHeight)
        return;
    RowHeight = height;
    Settle(before, true);
}

void TStringGrid::SetGridLineWidth(int width) {
    Position before = Where();
    width = std::max(width, 0);
    if (width == LineWidth)
        return;
    LineWidth = width;
    Settle(before, true);
}

void TStringGrid::SetTextWidthFunction(TextWidthFunction function) {
    TextWidthFunc = std::move(function);
}

int TStringGrid::TextWidth(std::string_view text) const {
    if (TextWidthFunc)
        return TextWidthFunc(text);
    return static_cast<int>(text.size()) * 6;
}

void TStringGrid::SetSelection(const GridRect& rect) {
    Position before = Where();
    // Corners are ordered before clamping. Columns 4 to 2 become 2 to 4, whereas Clamp alone would
    // raise the right side and leave just column 4.
    SelectionRect = {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                     std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
    Settle(before, false);
}

void TStringGrid::SetTopRow(int row) {
    Position before = Where();
    // Any value may be stored here, as Settle clamps it before the observer or caller can see it.
    TopRowIndex = row;
    Settle(before, false);
}

void TStringGrid::SetLeftCol(int col) {
    Position before = Where();
    LeftColIndex = col;
    Settle(before, false);
}

void TStringGrid::ScrollInView(int col, int row) {
    if (row >= FixedRowCount && row < RowCount()) {
        // At least one row counts as shown, so a client area lower than a row still scrolls to the
        // requested one. With top row 1, 4 rows shown and row 7 wanted, the top becomes 4 and rows
        // 4 to 7 are visible.
        int shown = std::max(1, VisibleRowCount());
        if (row < TopRowIndex)
            SetTopRow(row);
        else if (row >= TopRowIndex + shown)
            SetTopRow(row - shown + 1);
    }
    if (col >= FixedColCount && col < ColumnCount) {
        if (col < LeftColIndex) {
            SetLeftCol(col);
        } else {
            int left = LeftColIndex;
            int fixedWidth = 0;
            for (int c = 0; c < FixedColCount; ++c)
                fixedWidth += Widths[c] + LineWidth;
            // Move the left column right until the cell's right edge is inside the client area.
            auto rightEdge = [&](int from) {
                int x = fixedWidth;
                for (int c = from; c < col; ++c)
                    x += Widths[c] + LineWidth;
                return x + Widths[col];
            };
            // Stopping at col puts a column wider than the space at the left edge. With width 300,
            // one fixed column, all widths 64 and lines of 1, showing column 5 from left column 1
            // gives right edges 389, 324 and 259, so left ends at 3.
            while (left < col && rightEdge(left) > Width)
                ++left;
            SetLeftCol(left);
        }
    }
}

void TStringGrid::SetClientSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width && height == Height)
        return;
    Position before = Where();
    Width = width;
    Height = height;
    Settle(before, false);
}

namespace {
// Rows of the given pitch that fit whole into the height; the last row needs no line after it.
int RowsThatFit(int height, int rowHeight, int lineWidth) {
    if (height < rowHeight)
        return 0;
    return (height + lineWidth) / (rowHeight + lineWidth);
}
} // namespace

int TStringGrid::VisibleRowCount() const {
    int fixedHeight = FixedRowCount * (RowHeight + LineWidth);
    int fit = RowsThatFit(Height - fixedHeight, RowHeight, LineWidth);
    return std::max(0, std::min(fit, RowCount() - TopRowIndex));
}

int TStringGrid::VisibleColCount() const {
    int x = 0;
    for (int c = 0; c < FixedColCount; ++c)
        x += Widths[c] + LineWidth;
    int count = 0;
    for (int c = LeftColIndex; c < ColumnCount; ++c) {
        if (x + Widths[c] > Width)
            break;
        x += Widths[c] + LineWidth;
        ++count;
    }
    return count;
}

// The top row at which the last row is at the bottom: 10 rows with room for 4 give 6. Counting at
// least one row lets the last row be reached in a tiny client area, and when all rows fit the
// result is the first non-fixed row.
int TStringGrid::MaxTopRow() const {
    int fixedHeight = FixedRowCount * (RowHeight + LineWidth);
    int fit = std::max(1, RowsThatFit(Height - fixedHeight, RowHeight, LineWidth));
    return std::max(FixedRowCount, RowCount() - fit);
}

// Widths differ, so this walks back from the last column while another whole column and its line
// still fit. The last column is accepted even if it is too wide.
int TStringGrid::MaxLeftCol() const {
    int available = Width;
    for (int c = 0; c < FixedColCount; ++c)
        available -= Widths[c] + LineWidth;
    int left = ColumnCount - 1;
    int used = Widths[left];
    while (left > FixedColCount && used + LineWidth + Widths[left - 1] <= available) {
        used += LineWidth + Widths[left - 1];
        --left;
    }
    return std::max(left, FixedColCount);
}

int TStringGrid::ColumnX(int col) const {
    int x = 0;
    if (col < FixedColCount) {
        for (int c = 0; c < col; ++c)
            x += Widths[c] + LineWidth;
        return x;
    }
    // Columns between the fixed ones and the left column are scrolled away and have no position.
    if (col < LeftColIndex)
        return -1;
    for (int c = 0; c < FixedColCount; ++c)
        x += Widths[c] + LineWidth;
    for (int c = LeftColIndex; c < col; ++c) {
        x += Widths[c] + LineWidth;
        if (x >= Width)
            return -1;
    }
    return x;
}

PixelRect TStringGrid::CellRect(int col, int row) const {
    if (!Inside(col, row))
        return {};
    int pitch = RowHeight + LineWidth;
    int y;
    if (row < FixedRowCount) {
        y = row * pitch;
    } else {
        if (row < TopRowIndex)
            return {};
        y = FixedRowCount * pitch + (row - TopRowIndex) * pitch;
    }
    int x = ColumnX(col);
    if (x < 0 || x >= Width || y >= Height)
        return {};
    // The rectangle is not clipped, so a partly visible cell extends past the client area.
    return {x, y, x + Widths[col], y + RowHeight};
}

// Column and row are found independently, so one may be valid while the other is -1.
void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = -1;
    row = -1;
    if (x >= 0 && x < Width) {
        int left = 0;
        for (int c = 0; c < ColumnCount; ++c) {
            if (c >= FixedColCount && c < LeftColIndex)
                continue;
            int right = left + Widths[c] + LineWidth; // a line belongs to the cell before it
            if (x < right) {
                col = c;
                break;
            }
            left = right;
            if (left >= Width)
                break;
        }
    }
    if (y >= 0 && y < Height) {
        int pitch = RowHeight + LineWidth;
        int index = y / pitch;
        // Slots below the fixed rows count from the top row. With pitch 25, one fixed row and top
        // row 4, y = 60 is slot 2 and gives row 5.
        int r = index < FixedRowCount ? index : TopRowIndex + index - FixedRowCount;
        if (r < RowCount())
            row = r;
    }
}

GridRect TStringGrid::VisibleCells() const {
    int pitch = RowHeight + LineWidth;
    int scrolledHeight = Height - FixedRowCount * pitch;
    // Rounds up to include a partly visible row: 95 pixels at pitch 25 give 4 rows. With no space
    // left the count is 0 and bottom lies one above the top row, an empty range.
    int rows = scrolledHeight > 0 ? (scrolledHeight + pitch - 1) / pitch : 0;
    int bottom = std::min(RowCount() - 1, TopRowIndex + rows - 1);
    int right = LeftColIndex - 1;
    int x = 0;
    for (int c = 0; c < FixedColCount; ++c)
        x += Widths[c] + LineWidth;
    for (int c = LeftColIndex; c < ColumnCount && x < Width; ++c) {
        right = c;
        x += Widths[c] + LineWidth;
    }
    return {LeftColIndex, TopRowIndex, right, bottom};
}

// The order matters: fixed counts come first because they are the lower bounds for the rest, and
// being below the totals they keep each clamp range valid. Left and Top precede Right and Bottom,
// which may not fall below them. Selecting columns 3 to 7 and shrinking to 5 columns leaves 3 to
// 4.
void TStringGrid::Clamp() {
    FixedRowCount = std::clamp(FixedRowCount, 0, RowCount() - 1);
    FixedColCount = std::clamp(FixedColCount, 0, ColumnCount - 1);
    auto& s = SelectionRect;
    s.Left = std::clamp(s.Left, FixedColCount, ColumnCount - 1);
    s.Right = std::clamp(s.Right, s.Left, ColumnCount - 1);
    s.Top = std::clamp(s.Top, FixedRowCount, RowCount() - 1);
    s.Bottom = std::clamp(s.Bottom, s.Top, RowCount() - 1);
    TopRowIndex = std::clamp(TopRowIndex, FixedRowCount, MaxTopRow());
    LeftColIndex = std::clamp(LeftColIndex, FixedColCount, MaxLeftCol());
}

// Clamping happens even without an observer. Positions are compared afterwards, so a request
// clamped back to the old position reports no move, and the observer reads a grid that already
// meets the rules.
void TStringGrid::Settle(const Position& before, bool layout) {
    Clamp();
    if (!Observer)
        return;
    if (layout)
        Observer->LayoutChanged();
    if (!(SelectionRect == before.Selection))
        Observer->SelectionChanged();
    if (TopRowIndex != before.Top || LeftColIndex != before.Left)
        Observer->TopLeftChanged();
}
