/*
 * Shows a grid model in a scrollable Qt widget and turns keyboard, mouse and scroll bar input into
 * changes of that model. Data holds cells, selection and scroll position; it calls back through
 * the observer methods, which repaint the touched area or queue one sync for layout changes. Input
 * goes to MoveCursor, which closes the in-place editor before it moves the selection. Flags such
 * as Syncing, Painting, Opening and Forwarding mark work in progress, so that calls coming back in
 * the middle of it are ignored, deferred or passed on.
 */
#include "platform/qt/GridView.h"

#include "platform/core/Text.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QRect ToQRect(const PixelRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// Both ends are part of the selection, so a single cell has Left equal to Right and Top equal to
// Bottom.
bool InSelection(const GridRect& s, int col, int row) {
    return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

QPoint PositionOf(const QMouseEvent* event) {
    return event->position().toPoint();
}

} // namespace

GridView::GridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt does not erase the viewport before an opaque paint event, so paintEvent has to fill the
    // whole area it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // SyncScrollBars moves the bars to match Data; without the Syncing test those moves would be
    // written back as if the user had scrolled.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!Syncing)
            Data.SetTopRow(value);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!Syncing)
            Data.SetLeftCol(value);
    });

    // As a child of the viewport the editor shares the coordinates of Data.CellRect, so
    // PlaceEditor can use a cell's rectangle unchanged.
    Editor = new QLineEdit(viewport());
    Editor->setFrame(false);
    Editor->hide();
    Editor->installEventFilter(this);

    // Both functions capture this widget, which is why the destructor takes them out of Data
    // again.
    Data.SetTextWidthFunction([this](std::string_view text) { return TextWidth(text); });
    Data.SetTextWidthBoundFunction(
        [this](std::string_view text, bool& exact) { return TextWidthBound(text, exact); });
    Data.SetObserver(this);
    ShownSelection = Data.Selection();
    Data.SetClientSize(viewport()->width(), viewport()->height());
    SyncScrollBars();
}

// Fills measure every cell; their texts repeat a lot, and shaping each anew is slow. Once the
// cache holds more texts than the grid has cells, and twice what its last trim kept, it is
// trimmed to the texts the grid holds: it keeps what the current document shows however large,
// and the texts of documents shown before go.
int GridView::TextWidth(std::string_view text) {
    if (auto found = Widths.find(text); found != Widths.end())
        return found->second;
    const size_t cells =
        static_cast<size_t>(Data.RowCount()) * static_cast<size_t>(Data.ColCount());
    if (Widths.size() >= std::max(WidthsLimit, cells))
        TrimWidths();
    const int width = fontMetrics().horizontalAdvance(ToQt(text));
    Widths.emplace(std::string(text), width);
    return width;
}

// A column is as wide as its widest text, and shaping every text of a large instrument is
// slow: the grid measures only the texts whose limit can still widen a column. The limit of a
// printable ASCII text adds its characters' advances and the gain of each pair that gains
// (kerning); shaping that only adjusts pairs, or narrows them (ligatures), never makes a text
// wider than that. The texts of other characters are measured.
int GridView::TextWidthBound(std::string_view text, bool& exact) {
    // A cached width is the real one, so it is reported as exact even for a plain ASCII text.
    if (auto found = Widths.find(text); found != Widths.end()) {
        exact = true;
        return found->second;
    }
    exact = false;
    // The sum is kept in 64ths of a pixel so that rounding happens once. Three characters of 6.4
    // pixels are 410 units each, 1230 together, and (1230 + 32) >> 6 gives 19; rounding each one
    // to whole pixels first would give 18.
    long long units = 0;
    int previous = -1;
    for (const char byte : text) {
        const int c = static_cast<unsigned char>(byte) - FirstPrintable;
        if (c < 0 || c >= Printables) {
            exact = true;
            return TextWidth(text);
        }
        units += Advance(c);
        // A pair that moves closer together counts as 0, since the sum must not fall below the
        // width the text can really have.
        if (previous >= 0)
            units += std::max(0, PairAdjustment(previous, c));
        previous = c;
    }
    return static_cast<int>((units + 32) >> 6); // rounded as the whole text's width is
}

namespace {
int Units(qreal pixels) {
    return static_cast<int>(std::lround(pixels * 64));
}
} // namespace

int GridView::Advance(int c) {
    // An empty table means that nothing was measured in the current font; changeEvent empties it,
    // and the entries are measured again one by one as they are asked for.
    if (Advances.empty())
        Advances.assign(Printables, Unknown);
    int& advance = Advances[c];
    if (advance == Unknown)
        advance =
            Units(QFontMetricsF(font()).horizontalAdvance(QString(QChar(FirstPrintable + c))));
    return advance;
}

int GridView::PairAdjustment(int a, int b) {
    if (PairAdjustments.empty())
        PairAdjustments.assign(Printables * Printables, Unknown);
    int& adjustment = PairAdjustments[a * Printables + b];
    if (adjustment == Unknown) {
        const QChar pair[] = {QChar(FirstPrintable + a), QChar(FirstPrintable + b)};
        // The adjustment is what the pair measures beyond its two characters: a pair of 900 units
        // with advances of 480 and 450 gives -30. The Advance calls may fill Advances but leave
        // PairAdjustments alone, so the reference stays valid.
        adjustment = Units(QFontMetricsF(font()).horizontalAdvance(QString(pair, 2))) - Advance(a) -
                     Advance(b);
    }
    return adjustment;
}

// Moves the entries still in use to a new map, without copying their texts. A text found in
// several cells is extracted at the first one; later extracts return an empty node and are
// skipped.
void GridView::TrimWidths() {
    decltype(Widths) kept;
    for (int row = 0; row < Data.RowCount(); ++row)
        for (int col = 0; col < Data.ColCount(); ++col)
            if (const std::string& text = Data.Cells(col, row); !text.empty())
                if (auto node = Widths.extract(text); !node.empty())
                    kept.insert(std::move(node));
    Widths.swap(kept);
    // Doubling spaces the trims out: after one that keeps 5000 texts, at least 5000 more are added
    // before the next.
    WidthsLimit = std::max(MinWidthsLimit, Widths.size() * 2);
}

void GridView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The caches hold measurements in the old font, so they go before Data is told; whatever
        // it measures from then on is in the new one.
        Widths.clear();
        WidthsLimit = MinWidthsLimit;
        Advances.clear();
        PairAdjustments.clear();
        Data.TextWidthsChanged();
    }
    QAbstractScrollArea::changeEvent(event);
}

GridView::~GridView() {
    // Data must not call back into a widget that is being destroyed, so the observer and both
    // measuring functions are detached first.
    Data.SetObserver(nullptr);
    Data.SetTextWidthFunction(nullptr);
    Data.SetTextWidthBoundFunction(nullptr);
}

// --- painting ---

void GridView::paintEvent(QPaintEvent* event) {
    // The hook runs before Painting is set and before cells are read, so what it writes to the
    // grid is already drawn in this pass.
    if (OnBeforePaint)
        OnBeforePaint();
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));

    // From here until the flag is cleared, Repaint collects areas in Pending instead of asking for
    // an update in the middle of painting.
    Painting = true;
    const GridRect shown = Data.VisibleCells();
    // The cells, with their lines, that the area to paint touches.
    const QRegion& dirty = event->region();
    const int line = Data.GridLineWidth();
    const auto paint = [&](int col, int row) {
        const PixelRect rect = Data.CellRect(col, row);
        if (dirty.intersects(ToQRect(rect).adjusted(0, 0, line, line)))
            PaintCell(painter, col, row, rect);
    };
    // Draws one band of columns, the fixed rows first and then the visible scrolled rows. It is
    // called for the fixed columns and again for the scrolled ones; without fixed columns the
    // first range is 0 to -1 and draws nothing.
    auto paintRows = [&](int firstCol, int lastCol) {
        for (int row = 0; row < Data.FixedRows(); ++row)
            for (int col = firstCol; col <= lastCol; ++col)
                paint(col, row);
        for (int row = shown.Top; row <= shown.Bottom; ++row)
            for (int col = firstCol; col <= lastCol; ++col)
                paint(col, row);
    };
    paintRows(0, Data.FixedCols() - 1);
    paintRows(shown.Left, shown.Right);
    Painting = false;

    // The update is queued so that it is requested after this paint event has ended. Pending is
    // emptied only then, so areas added in the meantime go along with it.
    if (!Pending.isEmpty()) {
        // Cells written while painting are painted once more.
        QMetaObject::invokeMethod(
            this,
            [this] {
                viewport()->update(Pending);
                Pending = QRegion();
            },
            Qt::QueuedConnection);
    }
}

void GridView::PaintCell(QPainter& painter, int col, int row, const PixelRect& rect) {
    if (rect.IsEmpty())
        return;
    const QRect cell = ToQRect(rect);
    GridDrawState state;
    // A fixed cell is neither focused nor selected, whatever the selection covers, so headers keep
    // their own colours.
    state.Fixed = col < Data.FixedCols() || row < Data.FixedRows();
    state.Focused = !state.Fixed && col == Data.Col() && row == Data.Row();
    state.Selected = !state.Fixed && InSelection(Data.Selection(), col, row);

    const int line = Data.GridLineWidth();
    if (line > 0) {
        QColor lineColour = palette().color(state.Fixed ? QPalette::Dark : QPalette::Midlight);
        // QRect::right() is the last pixel inside, so a cell at 10 with a width of 20 has its line
        // at 30. This strip is longer by the line width and so fills the corner where the two
        // lines meet.
        painter.fillRect(QRect(cell.right() + 1, cell.top(), line, cell.height() + line),
                         lineColour);
        painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width(), line), lineColour);
    }

    // A cell that its handler draws whole gets no background or text from here; the handler finds
    // only the base colour laid down by paintEvent.
    if (OnDrawCell && DrawsWholeCell && DrawsWholeCell(col, row)) {
        painter.save();
        painter.setClipRect(cell);
        OnDrawCell(painter, col, row, rect, state);
        painter.restore();
        DrawFocus(painter, cell, state);
        return;
    }
    painter.save();
    painter.setClipRect(cell);
    QColor background = palette().color(QPalette::Base);
    QColor text = palette().color(QPalette::Text);
    if (state.Fixed) {
        background = palette().color(QPalette::Button);
        // The focused cell also lies in the selection but keeps the base colours; DrawFocus marks
        // it with a frame instead.
        text = palette().color(QPalette::ButtonText);
    } else if (state.Selected && !state.Focused) {
        background = palette().color(QPalette::Highlight);
        text = palette().color(QPalette::HighlightedText);
    }
    painter.fillRect(cell, background);
    // Without grid lines the fixed cells would run together, so each draws its right and bottom
    // edge inside its own rectangle.
    if (state.Fixed && line == 0) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    }
    painter.setPen(text);
    painter.drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ToQt(Data.Cells(col, row)));
    painter.restore();

    // For other cells the handler draws on top of the finished background and text. Saving and
    // restoring the painter keeps its pen, font and clip changes out of the next cell.
    if (OnDrawCell) {
        painter.save();
        painter.setClipRect(cell);
        OnDrawCell(painter, col, row, rect, state);
        painter.restore();
    }

    DrawFocus(painter, cell, state);
}

void GridView::DrawFocus(QPainter& painter, const QRect& cell, const GridDrawState& state) {
    // The frame depends on the widget's focus and on the editor, so code that changes either must
    // also invalidate the current cell.
    if (state.Focused && hasFocus() && !EditorOpen) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = cell.adjusted(0, 0, -1, -1);
        option.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void GridView::Repaint(const QRect& rect) {
    if (rect.isEmpty())
        return;
    if (Painting)
        Pending += rect;
    else
        viewport()->update(rect);
}

void GridView::InvalidateCell(int col, int row) {
    Repaint(ToQRect(Data.CellRect(col, row)));
}

void GridView::InvalidateGrid() {
    viewport()->update();
}

QRect GridView::CellRectOnView(int col, int row) const {
    QRect cell = ToQRect(Data.CellRect(col, row));
    if (cell.isEmpty())
        return cell;
    // Data's rectangles are relative to the viewport; adding the viewport's position makes this
    // one relative to the widget itself.
    return cell.translated(viewport()->pos());
}

// --- the grid's notifications ---

void GridView::CellChanged(int col, int row) {
    if (SyncQueued)
        return; // a whole repaint is on its way
    // Most writes of a fill land on rows that are not shown.
    if (row >= Data.FixedRows()) {
        // Estimates how many rows fit, plus one that is partly visible. With a pitch of 18 and a
        // height of 200 that is 11 + 1 = 12, so with top row 5 the writes to rows 5 to 17 are
        // repainted. A pitch of 0 must not reach the division.
        int pitch = Data.DefaultRowHeight() + Data.GridLineWidth();
        int shown = pitch > 0 ? Data.ClientHeight() / pitch + 1 : 0;
        if (row < Data.TopRow() || row > Data.TopRow() + shown)
            return;
    }
    InvalidateCell(col, row);
}

void GridView::LayoutChanged() {
    ScheduleSync();
}

// Only the cells that were or are selected change.
void GridView::SelectionChanged() {
    Repaint(AreaOf(ShownSelection));
    Repaint(AreaOf(Data.Selection()));
    // Remembered last, because the first Repaint above needs the area that was selected before.
    ShownSelection = Data.Selection();
}

QRect GridView::AreaOf(const GridRect& cells) const {
    const GridRect shown = Data.VisibleCells();
    // The selection is cut down to the visible cells before its corners are turned into pixels:
    // rows 3 to 40 with 10 to 25 on view give the area from row 10 to row 25. A selection wholly
    // out of view gives an empty rectangle, which Repaint ignores.
    const int left = std::max(cells.Left, shown.Left);
    const int top = std::max(cells.Top, shown.Top);
    const int right = std::min(cells.Right, shown.Right);
    const int bottom = std::min(cells.Bottom, shown.Bottom);
    if (left > right || top > bottom)
        return {};
    return ToQRect(Data.CellRect(left, top)).united(ToQRect(Data.CellRect(right, bottom)));
}

void GridView::TopLeftChanged() {
    SyncScrollBars();
    PlaceEditor();
    viewport()->update();
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void GridView::ScheduleSync() {
    if (SyncQueued)
        return;
    // Further layout changes before the queued call runs are covered by that one call. The flag is
    // cleared first inside it, so a change made during the sync queues another.
    SyncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            SyncQueued = false;
            SyncScrollBars();
            PlaceEditor();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

void GridView::SyncScrollBars() {
    // setRange can clamp the bar's old value and signal it as a change; the flag keeps such
    // intermediate values from scrolling the grid.
    Syncing = true;
    QScrollBar* vertical = verticalScrollBar();
    // The bar's value is the row number itself, so with one fixed row the unscrolled position is
    // 1, not 0.
    vertical->setRange(Data.FixedRows(), Data.MaxTopRow());
    vertical->setPageStep(std::max(1, Data.VisibleRowCount()));
    vertical->setValue(Data.TopRow());
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(Data.FixedCols(), Data.MaxLeftCol());
    horizontal->setPageStep(std::max(1, Data.VisibleColCount()));
    horizontal->setValue(Data.LeftCol());
    Syncing = false;
}

void GridView::scrollContentsBy(int, int) {
    // The scroll bars drive the grid's top row and left column; TopLeftChanged repaints.
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges and the editor's place are read back from Data, so it has to know the new size
    // before they are set.
    Data.SetClientSize(viewport()->width(), viewport()->height());
    SyncScrollBars();
    PlaceEditor();
}

// --- cursor and editor ---

void GridView::MoveCursor(int col, int row) {
    // Callers may pass a cell outside the grid, such as row -1 after Up; it is pulled to the
    // nearest scrolled cell. The grid needs at least one scrolled column and row for these limits
    // to be in order.
    col = std::clamp(col, Data.FixedCols(), Data.ColCount() - 1);
    row = std::clamp(row, Data.FixedRows(), Data.RowCount() - 1);
    const GridRect& s = Data.Selection();
    // When this cell alone is selected already, it is only scrolled into view: the editor stays
    // open and OnSelectCell is not asked. A larger selection that starts here does not count and
    // shrinks to the cell.
    if (col == s.Left && row == s.Top && s.Right == s.Left && s.Bottom == s.Top) {
        Data.ScrollInView(col, row);
        return;
    }
    // Closing the editor stores its text in the old cell before the handler runs, and it stays
    // stored even if the handler then refuses the move.
    HideEditor();
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    if (!canSelect)
        return;
    Data.SetSelection({col, row, col, row});
    Data.ScrollInView(col, row);
    // HideEditor handed the focus back to the grid if the editor had it, so this also holds when
    // the move started inside the editor.
    if (AlwaysShowEditor && hasFocus())
        ShowEditor();
}

void GridView::ShowEditor() {
    if (!Editing || Opening)
        return;
    if (EditorOpen) {
        Editor->setFocus();
        return;
    }
    const int col = Data.Col();
    const int row = Data.Row();
    std::string value = Data.Cells(col, row);
    // While the handler runs, a nested ShowEditor does nothing and a call to close the editor only
    // sets OpeningCancelled, which is how the handler can refuse the edit.
    Opening = true;
    OpeningCancelled = false;
    if (OnGetEditText)
        OnGetEditText(col, row, value);
    Opening = false;
    if (OpeningCancelled)
        return;
    EditorOpen = true;
    // The cell is remembered apart from the cursor, so the text goes back to where it came from
    // even if the selection has changed.
    EditCol = col;
    EditRow = row;
    // This is the text after the handler had its say, so closing the editor unchanged writes
    // nothing, even where the handler showed something other than the cell's content.
    EditOriginal = value;
    Editor->setText(ToQt(value));
    Editor->setModified(false);
    Editor->setFont(font());
    PlaceEditor();
    Editor->setFocus();
    Editor->selectAll();
    InvalidateCell(col, row);
}

void GridView::PlaceEditor() {
    if (!EditorOpen)
        return;
    QRect cell = ToQRect(Data.CellRect(EditCol, EditRow));
    if (cell.isEmpty()) {
        Editor->hide();
        return;
    }
    Editor->setGeometry(cell);
    Editor->show();
}

void GridView::HideEditor() {
    CloseEditor(true);
}

void GridView::CancelEditor() {
    CloseEditor(false);
}

void GridView::CloseEditor(bool keepText) {
    if (Opening) {
        OpeningCancelled = true;
        return;
    }
    if (!EditorOpen)
        return;
    // Cleared before the editor is hidden: hiding it can raise a FocusOut that ends in HideEditor,
    // and that nested call must find nothing left to close.
    EditorOpen = false;
    const std::string text = BlankControls(FromQt(Editor->text())); // pasted lines become one
    // Read before hide(), which takes the focus away from the editor.
    const bool hadFocus = Editor->hasFocus();
    Editor->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    InvalidateCell(EditCol, EditRow);
    if (!keepText || text == EditOriginal)
        return;
    // The cell is written first, so a handler that reads the grid already sees the new text.
    Data.SetCell(EditCol, EditRow, text);
    if (OnSetEditText)
        OnSetEditText(EditCol, EditRow, text);
}

// --- keyboard ---

bool GridView::Navigate(int key, Qt::KeyboardModifiers modifiers) {
    // The steps below may leave the grid, as MoveCursor brings the result back inside. False means
    // that the key does not navigate and the caller has to deal with it.
    int col = Data.Col();
    int row = Data.Row();
    const int page = std::max(1, Data.VisibleRowCount());
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_PageUp:
        // Cursor and view move by the same amount, which keeps the cursor at its height on screen:
        // with a page of 10, top row 20 and cursor 23 become 30 and 33 if the grid is long enough.
        row -= page;
        Data.SetTopRow(Data.TopRow() - page);
        break;
    case Qt::Key_PageDown:
        row += page;
        Data.SetTopRow(Data.TopRow() + page);
        break;
    case Qt::Key_Home:
        if (ctrl)
            row = Data.FixedRows();
        col = Data.FixedCols();
        break;
    case Qt::Key_End:
        if (ctrl)
            row = Data.RowCount() - 1;
        col = Data.ColCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!Tabs)
            return false;
        bool back = key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
        col += back ? -1 : 1;
        // With 5 columns of which 1 is fixed, Tab in column 4 of row 2 gives column 5 and wraps to
        // column 1 of row 3. In the last row there is no wrap, and MoveCursor clamps the column
        // back to 4.
        if (col >= Data.ColCount() && row + 1 < Data.RowCount()) {
            col = Data.FixedCols();
            ++row;
        } else if (col < Data.FixedCols() && row > Data.FixedRows()) {
            col = Data.ColCount() - 1;
            --row;
        }
        break;
    }
    default:
        return false;
    }
    MoveCursor(col, row);
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) {
        // The handler sees the key first: setting it to 0 consumes the press, and another value is
        // what the grid acts on below.
        OnKeyDown(key, event->modifiers(), event->isAutoRepeat());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (Navigate(key, event->modifiers())) {
        event->accept();
        return;
    }
    if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
        ShowEditor();
        if (EditorOpen) {
            // ShowEditor selects the whole text; here the caret goes to its end instead, so that
            // typing adds to the text rather than replacing it.
            Editor->deselect();
            Editor->end(false);
        }
        event->accept();
        return;
    }
    // Shift is left out of the test because it is part of ordinary typing, while Ctrl, Alt and
    // Meta combinations must not open the editor.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString typed = event->text();
    if (Editing && plain && !typed.isEmpty() && typed.front().isPrint()) {
        ShowEditor();
        if (EditorOpen) {
            // The first key replaces the selected text, as if typed into the editor.
            Forwarding = true;
            QApplication::sendEvent(Editor, event);
            Forwarding = false;
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void GridView::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases; dropping them leaves OnKeyUp with the one that comes
    // when the key is let go.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    int key = event->key();
    if (OnKeyUp)
        OnKeyUp(key, event->modifiers());
    QAbstractScrollArea::keyReleaseEvent(event);
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Editor)
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Leave the listed keys to the window's actions.
        auto* key = static_cast<QKeyEvent*>(event);
        QKeySequence pressed(key->keyCombination());
        if (PassThrough.contains(pressed)) {
            // An ignored override lets Qt run the matching shortcut, and returning true keeps the
            // line edit from claiming the key for itself.
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        if (Forwarding)
            break; // already seen by the grid
        if (OnKeyDown) {
            OnKeyDown(key, keyEvent->modifiers(), keyEvent->isAutoRepeat());
            if (key == 0)
                return true;
        }
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            HideEditor();
            return true;
        case Qt::Key_Escape:
            CancelEditor();
            return true;
        // Left, Right, Home and End are not taken here, as they move the caret within the text.
        // The editor is closed first so that its text is stored before the cursor leaves the cell.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            HideEditor();
            Navigate(key, keyEvent->modifiers());
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (Tabs) {
                HideEditor();
                Navigate(key, keyEvent->modifiers());
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->isAutoRepeat())
            return true;
        int key = keyEvent->key();
        if (OnKeyUp)
            OnKeyUp(key, keyEvent->modifiers());
        break;
    }
    case QEvent::FocusOut: {
        // A popup menu or another window taking the focus leaves the editor open.
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Other losses of focus, such as a click on another widget, close the editor and keep its
        // text.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            HideEditor();
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool GridView::focusNextPrevChild(bool next) {
    if (Tabs)
        return false; // Tab reaches keyPressEvent
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void GridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // DrawFocus draws the frame only while the grid has the focus, so the current cell is
    // repainted when the focus comes and, below, when it goes.
    InvalidateCell(Data.Col(), Data.Row());
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(Data.Col(), Data.Row());
}

// --- mouse ---

int GridView::SizingEdgeAt(int x, int y) const {
    if (!ColSizing)
        return -1;
    int col, row;
    Data.MouseToCell(x, y, col, row);
    if (row < 0 || row >= Data.FixedRows())
        return -1;
    const GridRect shown = Data.VisibleCells();
    // The mouse may already be over the next column when it is near an edge, so the columns are
    // searched rather than only the one under it. Scrolled columns out of view are skipped.
    for (int c = 0; c < Data.ColCount(); ++c) {
        if (c >= Data.FixedCols() && (c < shown.Left || c > shown.Right))
            continue;
        const PixelRect cell = Data.CellRect(c, row);
        // The edge can be caught within 2 pixels on either side: with Right at 100, x from 98 to
        // 102 matches.
        if (!cell.IsEmpty() && std::abs(x - cell.Right) <= 2)
            return c;
    }
    return -1;
}

void GridView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint at = PositionOf(event);
    if (event->button() == Qt::LeftButton) {
        // A value of 0 or more means a drag is under way until the button is released; meanwhile
        // the moves set the width, and neither the cursor nor the mouse handlers are involved.
        SizingCol = SizingEdgeAt(at.x(), at.y());
        if (SizingCol >= 0) {
            HideEditor();
            SizingLeft = Data.CellRect(SizingCol, 0).Left;
            event->accept();
            return;
        }
    }
    int col, row;
    Data.MouseToCell(at.x(), at.y(), col, row);
    // A left press on a scrolled cell moves the cursor before the handler runs.
    if (event->button() == Qt::LeftButton && col >= Data.FixedCols() && row >= Data.FixedRows())
        MoveCursor(col, row);
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = PositionOf(event);
    if (SizingCol >= 0) {
        // The press that began the drag was not passed to OnMouseDown, so its release is not
        // passed to OnMouseUp either.
        SizingCol = -1;
        event->accept();
        return;
    }
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), at.x(), at.y());
    event->accept();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as this event alone, so the normal press
    // handling is run here to keep presses and releases paired.
    mousePressEvent(event);
    if (OnDblClick && event->button() == Qt::LeftButton)
        OnDblClick();
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = PositionOf(event);
    if (SizingCol >= 0) {
        // The width is measured from the column's left edge: with the edge at 120, x = 200 gives
        // 80, while x = 110 would give -10 and is held at 1.
        Data.SetColWidth(SizingCol, std::max(1, at.x() - SizingLeft));
        event->accept();
        return;
    }
    if (ColSizing)
        viewport()->setCursor(SizingEdgeAt(at.x(), at.y()) >= 0 ? Qt::SplitHCursor
                                                                : Qt::ArrowCursor);
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), at.x(), at.y());
    event->accept();
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    if (Popup) {
        Popup->popup(event->globalPos());
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

// --- hints ---

void GridView::SetShowHint(bool on) {
    ShowHints = on;
    // A hint already on screen is taken down at once instead of staying until the mouse moves.
    if (!on)
        QToolTip::hideText();
}

bool GridView::viewportEvent(QEvent* event) {
    // The mouse rests over the viewport, so Qt sends the tool tip request there and
    // QAbstractScrollArea passes it on to this method.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (ShowHints && !HintText.isEmpty())
            QToolTip::showText(help->globalPos(), HintText, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
