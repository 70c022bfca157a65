/*
 * Keeps the cells, column widths, selection and scroll position of a string grid and tells one
 * observer what changed. Cells hold numbers into a shared table of texts, so a write finds or adds
 * the text there and stores its number. The setters for counts, sizes and positions remember the
 * old position, change their field and end in Settle, which clamps selection and scroll before it
 * compares and tells. Column growth is put off: texts that might widen a column are listed as
 * candidates, and code that reads the widths calls SettleWidths first to measure them.
 */
#include "platform/core/DataGrid.h"

#include <algorithm>
#include <utility>

// --- the grid's texts ---

TStringGrid::TextTable::TextTable() {
    // The slots must exist before Add, because SlotOf derives its mask from their number. Adding
    // "" first gives it number 0, which new cells, missing cells and stale cells all rely on to
    // read as empty.
    Rehash(64);
    Add("");
}

// Returns the slot that holds the text or, when it is not held, the free slot where it belongs, so
// Find and Add share one search. The mask works only for a power of two: 64 at the start, then
// doubled. The loop ends because at least half the slots stay free.
size_t TStringGrid::TextTable::SlotOf(std::string_view text, std::uint32_t hash) const {
    const size_t mask = Slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = Slots[slot];
        if (held == 0)
            return slot;
        const Text& entry = Texts[held - 1];
        // The hashes are compared first, so the texts themselves are rarely compared when they
        // differ.
        if (entry.Hash == hash && entry.Value == text)
            return slot;
    }
}

// Builds the slots anew from the texts. The held texts all differ, so a number goes into the next
// free slot without comparing texts.
void TStringGrid::TextTable::Rehash(size_t slots) {
    Slots.assign(slots, 0);
    const size_t mask = slots - 1;
    for (std::uint32_t id = 0; id < Texts.size(); ++id) {
        if (Texts[id].Free)
            continue;
        size_t slot = Texts[id].Hash & mask;
        while (Slots[slot] != 0)
            slot = (slot + 1) & mask;
        Slots[slot] = id + 1;
    }
}

std::uint32_t TStringGrid::TextTable::Find(std::string_view text) const {
    const std::uint32_t held = Slots[SlotOf(text, HashOf(text))];
    return held == 0 ? Missing : held - 1;
}

// The text must not be in the table yet; Intern makes sure with Find. A number freed by Keep is
// used again before the table grows.
std::uint32_t TStringGrid::TextTable::Add(std::string_view text) {
    // Grows before the text is placed, to keep half the slots free: with 64 slots the 32nd text
    // still fits (64 > 64 is false), and the 33rd gives 66 and doubles them to 128.
    if ((Count() + 1) * 2 > Slots.size())
        Rehash(Slots.size() * 2);
    const std::uint32_t hash = HashOf(text);
    std::uint32_t id;
    if (!Free.empty()) {
        id = Free.back();
        Free.pop_back();
        // A whole new entry also resets the free mark, the measured width and the candidate key,
        // so nothing of the number's former text carries over.
        Texts[id] = Text{std::string(text), hash};
    } else {
        id = static_cast<std::uint32_t>(Texts.size());
        Texts.push_back(Text{std::string(text), hash});
    }
    Slots[SlotOf(text, hash)] = id + 1;
    return id;
}

// Expects one flag for each number, free ones included. The loop starts at 1, so "" stays whatever
// its flag says.
void TStringGrid::TextTable::Keep(const std::vector<bool>& live) {
    for (std::uint32_t id = 1; id < Texts.size(); ++id) {
        if (live[id] || Texts[id].Free)
            continue;
        Texts[id] = Text{};
        Texts[id].Free = true;
        Free.push_back(id);
    }
    // Freed texts cannot just have their slots emptied: a search stops at the first empty slot and
    // would miss texts placed after it. So the slots are rebuilt at the same size.
    Rehash(Slots.size());
}

void TStringGrid::TextTable::Forget() {
    // Generation 0 is never a current one, so Limit will measure each text again.
    for (Text& text : Texts)
        text.Measured = 0;
}

void TStringGrid::TextTable::ForgetPending() {
    for (Text& text : Texts)
        text.PendingKey = 0;
}

TStringGrid::TStringGrid() : Rows(5), Widths(5, 64), Pending(5) {}

// A row owns its arrays, so a copy gets its own. The object pointers are copied as they are, since
// the row does not own the objects.
TStringGrid::RowCells::RowCells(const RowCells& other)
    : Ids(std::make_unique<std::uint32_t[]>(other.Size)), Size(other.Size), Length(other.Length),
      FirstObject(other.FirstObject) {
    std::copy_n(other.Ids.get(), Size, Ids.get());
    if (other.MoreObjects)
        MoreObjects = std::make_unique<std::vector<ObjectHolder*>>(*other.MoreObjects);
}

bool TStringGrid::Inside(int col, int row) const {
    return col >= 0 && row >= 0 && col < ColumnCount && row < RowCount();
}

// Reaches a cell's number and, with create, extends the row up to that column. The cell may still
// carry the Stale mark on return. The pointer holds until the row's array is replaced by a larger
// one.
std::uint32_t* TStringGrid::IdAt(int col, int row, bool create) {
    if (!Inside(col, row))
        return nullptr;
    RowCells& cells = Rows[row];
    if (col >= cells.Length) {
        if (!create)
            return nullptr;
        // Only the numbers below the old size can be left over; those of a new array are 0 and
        // need no mark. With Length 2, Size 5 and column 3, the numbers of columns 2 and 3 are
        // marked and Length becomes 4.
        const int kept = cells.Size;
        if (col >= kept) {
            // One allocation for a row filled left to right; new numbers are 0.
            const int size = std::max(col + 1, ColumnCount);
            auto ids = std::make_unique<std::uint32_t[]>(size);
            std::copy_n(cells.Ids.get(), kept, ids.get());
            cells.Ids = std::move(ids);
            cells.Size = size;
        }
        // Numbers left from before read "" but still tell what the cell held.
        for (int k = cells.Length; k < std::min(col + 1, kept); ++k)
            if (cells.Ids[k] != 0)
                cells.Ids[k] |= Stale;
        // Shortening a row leaves its objects in place, hidden by Length. They must be cleared
        // before the row covers their columns again, or old pointers would reappear.
        if (cells.Length == 0)
            cells.FirstObject = nullptr;
        if (cells.MoreObjects) {
            std::vector<ObjectHolder*>& more = *cells.MoreObjects;
            // Entry k - 1 belongs to column k, so three entries reach up to column 3 and the bound
            // is 4.
            const int objects = static_cast<int>(more.size()) + 1;
            for (int k = std::max(cells.Length, 1); k < std::min(col + 1, objects); ++k)
                more[k - 1] = nullptr;
        }
        cells.Length = col + 1;
    }
    return &cells.Ids[col];
}

std::uint32_t TStringGrid::Intern(std::string_view text) {
    if (const std::uint32_t id = Texts.Find(text); id != TextTable::Missing)
        return id;
    // Sweeps before adding: no cell holds the new number yet, so a sweep afterwards would free it.
    if (Texts.Count() >= SweepAt)
        Sweep();
    return Texts.Add(text);
}

// Marks the numbers still in use and frees the rest. Stale numbers do not keep a text alive, which
// is why SetCell checks an old number before it takes it again.
void TStringGrid::Sweep() {
    std::vector<bool> live(Texts.Size(), false);
    for (int row = 0; row < RowTotal; ++row) {
        const RowCells& cells = Rows[row];
        for (int col = 0; col < cells.Length; ++col)
            if ((cells.Ids[col] & Stale) == 0)
                live[cells.Ids[col]] = true;
    }
    // A candidate's cell may have been given another text since, but SettleWidths will still look
    // the number up.
    for (const CandidateList& list : Pending)
        for (const Candidate& candidate : list.Candidates)
            live[candidate.Id] = true;
    Texts.Keep(live);
    // Waiting until the table has doubled keeps sweeps rare: 50,000 texts left put the next one at
    // 100,000, while 10,000 left put it at the minimum of 65,536.
    SweepAt = std::max(MinSweep, Texts.Count() * 2);
}

size_t TStringGrid::TextCount() const {
    return Texts.Count();
}

// --- notifications ---

void TStringGrid::BeginUpdate() {
    // Only the outermost call records the position, so EndUpdate compares with the state before
    // the whole nest.
    if (UpdateDepth++ == 0)
        UpdateStart = Where();
}

void TStringGrid::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored, and inner ones only count down.
    if (UpdateDepth == 0 || --UpdateDepth > 0)
        return;
    if (Observer)
        Observer->LayoutChanged();
    // The layout has just been told, so only selection and scroll position are compared here.
    Tell(UpdateStart, false);
}

void TStringGrid::Tell(const Position& before, bool layout) {
    if (!Observer)
        return;
    if (UpdateDepth > 0)
        return; // EndUpdate tells of the layout and the cursor once
    if (layout)
        Observer->LayoutChanged();
    if (!(SelectionRect == before.Selection))
        Observer->SelectionChanged();
    if (TopRowIndex != before.Top || LeftColIndex != before.Left)
        Observer->TopLeftChanged();
}

// Cell changes inside an update are not kept for later; the LayoutChanged of EndUpdate stands for
// them.
void TStringGrid::CellTold(int col, int row) {
    if (Observer && UpdateDepth == 0)
        Observer->CellChanged(col, row);
}

void TStringGrid::LayoutNews() {
    if (Observer && UpdateDepth == 0)
        Observer->LayoutChanged();
}

// Clamping comes first so that the observer hears only of real moves: a top row set past the end
// while already at the last possible one tells nothing.
void TStringGrid::Settle(const Position& before, bool layout) {
    Clamp();
    Tell(before, layout);
}

// --- counts ---

void TStringGrid::SetRowCount(int count) {
    Position before = Where();
    count = std::max(count, 1);
    if (count == RowCount())
        return;
    // Rows cut off lose their cells but keep their storage. This must run while RowTotal is still
    // the old count, and it means that rows added back later start empty.
    for (int row = count; row < RowTotal; ++row)
        Rows[row].Length = 0;
    // Rows only grows, so it may be longer than RowTotal; loops over the grid's rows must stop at
    // RowTotal.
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
    SettleWidths();
    // Numbers and objects past the new length stay in storage; IdAt marks or clears them if the
    // row grows again.
    if (count < ColumnCount)
        for (RowCells& cells : Rows)
            cells.Length = std::min(cells.Length, count);
    ColumnCount = count;
    Widths.resize(count, DefaultColumnWidth);
    Pending.resize(count);
    Settle(before, true);
}

void TStringGrid::SetFixedRows(int count) {
    Position before = Where();
    // The upper bound leaves at least one row that is not fixed, where the selection can lie.
    count = std::clamp(count, 0, RowCount() - 1);
    if (count == FixedRowCount)
        return;
    FixedRowCount = count;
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

// --- cells ---

const std::string& TStringGrid::Cells(int col, int row) const {
    if (!Inside(col, row) || col >= Rows[row].Length)
        return Texts[0].Value;
    const std::uint32_t id = Rows[row].Ids[col];
    return Texts[(id & Stale) != 0 ? 0 : id].Value;
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
    if (!Inside(col, row))
        return;
    // An empty text needs no storage in a row that does not reach the column yet.
    if (std::uint32_t* id = IdAt(col, row, !text.empty())) {
        // The number the cell held before, even if stale, is tried first, which saves hashing when
        // a grid is refilled with the same texts. The number may have been freed or given to
        // another text since. Comparing the values catches the second case; the Free test is
        // needed because a freed entry's value is "" and would match an empty text.
        const std::uint32_t old = *id & ~Stale;
        *id = !Texts[old].Free && Texts[old].Value == text ? old : Intern(text);
    }
    CellTold(col, row);
}

ObjectHolder* TStringGrid::Objects(int col, int row) const {
    if (!Inside(col, row) || col >= Rows[row].Length)
        return nullptr;
    if (col == 0)
        return Rows[row].FirstObject;
    const std::vector<ObjectHolder*>* objects = Rows[row].MoreObjects.get();
    return objects && col <= static_cast<int>(objects->size()) ? (*objects)[col - 1] : nullptr;
}

void TStringGrid::SetObject(int col, int row, ObjectHolder* object) {
    if (!Inside(col, row))
        return;
    // IdAt must run first, because it clears leftover objects in the columns it adds. Writing null
    // to a column the row does not reach needs no storage.
    if (IdAt(col, row, object != nullptr)) {
        std::unique_ptr<std::vector<ObjectHolder*>>& objects = Rows[row].MoreObjects;
        const int held = objects ? static_cast<int>(objects->size()) : 0;
        if (col == 0) {
            Rows[row].FirstObject = object;
        } else if (col <= held) {
            (*objects)[col - 1] = object;
        } else if (object != nullptr) {
            if (!objects)
                objects = std::make_unique<std::vector<ObjectHolder*>>();
            // Column col is entry col - 1, so the first object at column 3 makes three entries,
            // the first two null.
            objects->resize(col, nullptr);
            (*objects)[col - 1] = object;
        }
    }
    CellTold(col, row);
}

void TStringGrid::ClearRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    RowCells& cells = Rows[row];
    // Length stays as it is, because the objects would be hidden with it. Number 0 already reads
    // "" and needs no mark.
    for (int col = 0; col < cells.Length; ++col)
        if (cells.Ids[col] != 0)
            cells.Ids[col] |= Stale;
    if (Observer && UpdateDepth == 0)
        for (int col = 0; col < ColumnCount; ++col)
            Observer->CellChanged(col, row);
}

// --- widths ---

TStringGrid::Text& TStringGrid::Limit(std::uint32_t id) const {
    Text& text = Texts[id];
    // A text is measured at most once in a generation, however many cells share it.
    if (text.Measured != WidthGeneration) {
        // Starts as true, so without a bound function the result of TextWidth counts as exact. A
        // bound function has to set it to false when it returns a mere limit.
        bool exact = true;
        text.Width = TextBoundFunc ? TextBoundFunc(text.Value, exact) : TextWidth(text.Value);
        text.Exact = exact;
        text.Measured = WidthGeneration;
    }
    return text;
}

// Widens at once when the text's width is known exactly, and otherwise lists the text for
// SettleWidths. With width 64, a limit of 50 and extra 10 reach 60, so nothing is listed or
// measured.
void TStringGrid::WidenColumnToCell(int col, int row, int extra, int minimum) {
    if (!Inside(col, row))
        return;
    int& width = Widths[col];
    if (width < minimum) {
        width = minimum;
        LayoutNews();
    }
    const std::uint32_t* cell = IdAt(col, row, false);
    const std::uint32_t id = cell == nullptr || (*cell & Stale) != 0 ? 0 : *cell;
    Text& text = Limit(id);
    const int reach = text.Width + extra;
    if (reach <= width)
        return; // whatever its width, the text cannot widen the column
    if (text.Exact) {
        width = reach;
        LayoutNews();
        return;
    }
    CandidateList& list = Pending[col];
    // The key stands for this column with this extra since its last settling. Another extra needs
    // a new key, since a text already listed reaches differently with it.
    if (list.Key == 0 || list.Extra != extra) {
        list.Key = NewPendingKey();
        list.Extra = extra;
    }
    // Already listed for this column and extra, so a text repeated down a whole column gives one
    // candidate.
    if (text.PendingKey == list.Key)
        return;
    text.PendingKey = list.Key;
    // Only the first candidate since the last settling tells the observer; the ones after it add
    // no news until widths are read.
    if (!AnyPending)
        LayoutNews();
    list.Candidates.push_back({reach, id, extra});
    AnyPending = true;
}

std::uint32_t TStringGrid::NewPendingKey() {
    // Key 0 means none. On overflow the keys held by texts and lists are cleared together, so that
    // a new key cannot match an old one.
    if (++LastPendingKey == 0) { // after four billion keys: start again
        Texts.ForgetPending();
        for (CandidateList& list : Pending)
            list.Key = 0;
        LastPendingKey = 1;
    }
    return LastPendingKey;
}

// The texts whose limits reach beyond their column's width are measured, widest limit first,
// until no limit left reaches beyond: a text within its limit cannot widen the column more.
void TStringGrid::SettleWidths() const {
    if (!AnyPending)
        return;
    AnyPending = false;
    const auto narrower = [](const Candidate& a, const Candidate& b) { return a.Reach < b.Reach; };
    for (size_t col = 0; col < Pending.size(); ++col) {
        std::vector<Candidate>& candidates = Pending[col].Candidates;
        // The heap keeps the widest reach at the front. With width 64 and reaches 100, 90 and 70,
        // if the first measures 85 in all, the second is measured too, but 70 is then within the
        // width and is never measured.
        std::make_heap(candidates.begin(), candidates.end(), narrower);
        int& width = Widths[col];
        while (!candidates.empty() && candidates.front().Reach > width) {
            std::pop_heap(candidates.begin(), candidates.end(), narrower);
            const Candidate candidate = candidates.back();
            candidates.pop_back();
            Text& text = Texts[candidate.Id];
            // The text may have been measured meanwhile through another column, and then its width
            // is used as it is.
            if (!text.Exact || text.Measured != WidthGeneration) {
                text.Width = TextWidth(text.Value);
                text.Exact = true;
                text.Measured = WidthGeneration;
            }
            width = std::max(width, text.Width + candidate.Extra);
        }
        candidates.clear();
        // Without a key, the next listing takes a new one, so texts dropped here unmeasured can be
        // listed again.
        Pending[col].Key = 0;
    }
}

int TStringGrid::ColWidths(int col) const {
    if (col < 0 || col >= ColumnCount)
        return 0;
    SettleWidths();
    return Widths[col];
}

void TStringGrid::SetColWidth(int col, int width) {
    Position before = Where();
    if (col < 0 || col >= ColumnCount)
        return;
    // Settled before the new width is set; a candidate still waiting could otherwise widen the
    // column again afterwards.
    SettleWidths();
    width = std::max(width, 0);
    if (Widths[col] == width)
        return;
    Widths[col] = width;
    Settle(before, true);
}

void TStringGrid::SetDefaultColWidth(int width) {
    Position before = Where();
    // Empties the candidate lists first, so that no earlier text widens a column beyond the new
    // default.
    SettleWidths();
    DefaultColumnWidth = std::max(width, 0);
    std::fill(Widths.begin(), Widths.end(), DefaultColumnWidth);
    Settle(before, true);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    Position before = Where();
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
    TextWidthsChanged();
}

void TStringGrid::SetTextWidthBoundFunction(TextWidthBoundFunction function) {
    TextBoundFunc = std::move(function);
    TextWidthsChanged();
}

void TStringGrid::TextWidthsChanged() {
    // Measured has 30 bits, so the generation must not pass 2^30 - 1. It restarts at 1 because 0
    // means not measured.
    if (++WidthGeneration > LastGeneration) { // after a billion changes: start again
        Texts.Forget();
        WidthGeneration = 1;
    }
}

int TStringGrid::TextWidth(std::string_view text) const {
    if (TextWidthFunc)
        return TextWidthFunc(text);
    return static_cast<int>(text.size()) * 6;
}

// --- selection and scrolling ---

void TStringGrid::SetSelection(const GridRect& rect) {
    Position before = Where();
    // The corners may come in any order: (4, 6) and (2, 3) give columns 2..4 and rows 3..6.
    SelectionRect = {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                     std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
    Settle(before, false);
}

void TStringGrid::SetTopRow(int row) {
    Position before = Where();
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
        // At least 1, so that a row higher than the free area still becomes the top row. With top
        // row 1 and five rows shown, row 8 makes the top row 8 - 5 + 1 = 4.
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
            SettleWidths();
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
            // Stops at the column itself, so a column wider than the area becomes the left one.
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
    // No layout news here: the observer hears only if the new size moves the scroll position.
    Settle(before, false);
}

namespace {
// Rows of the given pitch that fit whole into the height; the last row needs no line after it.
int RowsThatFit(int height, int rowHeight, int lineWidth) {
    // Also covers a negative height, when the fixed rows fill the client area. For rows of 24 with
    // lines of 1, a height of 49 gives 50 / 25 = 2.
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
    SettleWidths();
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

int TStringGrid::MaxTopRow() const {
    int fixedHeight = FixedRowCount * (RowHeight + LineWidth);
    // Counting at least one row lets the last row become the top row when none fits whole.
    int fit = std::max(1, RowsThatFit(Height - fixedHeight, RowHeight, LineWidth));
    // Never below the fixed rows, even when everything fits, so Clamp gets a valid range.
    return std::max(FixedRowCount, RowCount() - fit);
}

int TStringGrid::MaxLeftCol() const {
    SettleWidths();
    int available = Width;
    for (int c = 0; c < FixedColCount; ++c)
        available -= Widths[c] + LineWidth;
    int left = ColumnCount - 1;
    int used = Widths[left];
    // Walks back from the last column while one more still fits whole. The last column is accepted
    // without a test, however wide it is.
    while (left > FixedColCount && used + LineWidth + Widths[left - 1] <= available) {
        used += LineWidth + Widths[left - 1];
        --left;
    }
    return std::max(left, FixedColCount);
}

int TStringGrid::ColumnX(int col) const {
    SettleWidths();
    int x = 0;
    if (col < FixedColCount) {
        for (int c = 0; c < col; ++c)
            x += Widths[c] + LineWidth;
        return x;
    }
    if (col < LeftColIndex)
        return -1;
    for (int c = 0; c < FixedColCount; ++c)
        x += Widths[c] + LineWidth;
    for (int c = LeftColIndex; c < col; ++c) {
        x += Widths[c] + LineWidth;
        // Columns that start beyond the right edge count as scrolled away, and the sum can stop
        // there.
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
    // Only the cell's start is tested, so a cell cut by the right or bottom edge returns its full
    // rectangle, reaching beyond the client area.
    if (x < 0 || x >= Width || y >= Height)
        return {};
    return {x, y, x + Widths[col], y + RowHeight};
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    SettleWidths();
    col = -1;
    row = -1;
    if (x >= 0 && x < Width) {
        int left = 0;
        for (int c = 0; c < ColumnCount; ++c) {
            // Columns scrolled away take no pixels: the left column follows directly after the
            // fixed ones.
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
        // With one fixed row, top row 10 and a pitch of 25, y = 60 gives index 2 and row 10 + 2 -
        // 1 = 11.
        int r = index < FixedRowCount ? index : TopRowIndex + index - FixedRowCount;
        if (r < RowCount())
            row = r;
    }
}

GridRect TStringGrid::VisibleCells() const {
    SettleWidths();
    int pitch = RowHeight + LineWidth;
    int scrolledHeight = Height - FixedRowCount * pitch;
    // Rounds up to count a row that is only partly shown: 60 pixels at a pitch of 25 give 3.
    int rows = scrolledHeight > 0 ? (scrolledHeight + pitch - 1) / pitch : 0;
    int bottom = std::min(RowCount() - 1, TopRowIndex + rows - 1);
    // If no scrolled column is visible, Right stays one less than Left, an empty range; Bottom
    // works the same way for rows.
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

void TStringGrid::Clamp() {
    // The fixed counts come first, since the limits below build on them. Each selection end is
    // then clamped from its already clamped start, so the rectangle cannot turn inside out.
    FixedRowCount = std::clamp(FixedRowCount, 0, RowCount() - 1);
    FixedColCount = std::clamp(FixedColCount, 0, ColumnCount - 1);
    auto& s = SelectionRect;
    s.Left = std::clamp(s.Left, FixedColCount, ColumnCount - 1);
    s.Right = std::clamp(s.Right, s.Left, ColumnCount - 1);
    s.Top = std::clamp(s.Top, FixedRowCount, RowCount() - 1);
    s.Bottom = std::clamp(s.Bottom, s.Top, RowCount() - 1);
    TopRowIndex = std::clamp(TopRowIndex, FixedRowCount, MaxTopRow());
    // The widths matter only when the grid is scrolled to the right: the last column that can
    // lead is never left of the fixed ones.
    if (LeftColIndex > FixedColCount)
        LeftColIndex = std::min(LeftColIndex, MaxLeftCol());
    else
        LeftColIndex = FixedColCount;
}
