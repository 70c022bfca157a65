#pragma once

#include "platform/core/DataGrid.h"

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QRegion>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QLineEdit;
class QPainter;

struct GridDrawState {
    bool Selected = false; // inside the selection
    bool Focused = false;  // the cursor cell
    bool Fixed = false;    // a fixed row or column
};

// Shows a TStringGrid, which it owns, and turns the user's input into the grid's events. Only
// the visible cells are painted. Each cell gets the plain drawing (background, text at (2, 2)),
// unless DrawsWholeCell says that OnDrawCell covers it, and then OnDrawCell, which may draw over
// it. Mouse coordinates are those of the grid's client area (the viewport), as
// TStringGrid::MouseToCell and CellRect use them.
//
// The in-place editor opens on a typed character, F2, Return or ShowEditor, after
// OnGetEditText (which may close it again with HideEditor); when it closes, its text, when the
// user changed it, becomes the cell's text, every byte below 32 a blank, and OnSetEditText runs.
class GridView : public QAbstractScrollArea, private GridObserver {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    TStringGrid& Grid() { return Data; }
    const TStringGrid& Grid() const { return Data; }

    void SetEditing(bool on) { Editing = on; }
    void SetAlwaysShowEditor(bool on) { AlwaysShowEditor = on; }
    void SetTabs(bool on) { Tabs = on; }           // Tab and Shift+Tab move the cursor
    void SetColSizing(bool on) { ColSizing = on; } // columns sized by dragging in a fixed row
    void SetPopupMenu(QMenu* menu) { Popup = menu; }

    // Events, named as the grid's handlers are.
    std::function<void(QPainter&, int col, int row, const PixelRect&, GridDrawState)> OnDrawCell;
    // Runs before each paint, outside the painter; cells it writes are painted with their new text.
    std::function<void()> OnBeforePaint;
    // True for a cell that OnDrawCell paints whole: it gets no plain drawing under it.
    std::function<bool(int col, int row)> DrawsWholeCell;
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(int col, int row, std::string& value)> OnGetEditText;
    std::function<void(int col, int row, const std::string& value)> OnSetEditText;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
    std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void()> OnDblClick;
    std::function<void()> OnTopLeftChanged;
    // key is a Qt::Key; a handler that sets it to 0 consumes the key. Key auto-repeat presses
    // arrive flagged; auto-repeat releases are not delivered.
    std::function<void(int& key, Qt::KeyboardModifiers, bool autoRepeat)> OnKeyDown;
    std::function<void(int& key, Qt::KeyboardModifiers)> OnKeyUp;

    // Moves the cursor as the keyboard does: closes the editor, asks OnSelectCell, selects the
    // single cell and scrolls it into view. Coordinates are clamped to the non-fixed cells.
    void MoveCursor(int col, int row);

    bool EditorMode() const { return EditorOpen; }
    void ShowEditor();
    void HideEditor();   // the edited text goes into the cell
    void CancelEditor(); // closes without touching the cell
    QLineEdit* CellEditor() const { return Editor; }
    // Key sequences the editor leaves to the window's shortcuts (clipboard, undo, delete).
    void SetEditorPassThrough(QList<QKeySequence> keys) { PassThrough = std::move(keys); }

    void InvalidateCell(int col, int row);
    void InvalidateGrid();
    // A cell's rectangle in this widget's coordinates (the frame included); empty when hidden.
    QRect CellRectOnView(int col, int row) const;

    // The hint shown when the mouse rests over the grid while hints are on.
    void SetHint(const QString& text) { HintText = text; }
    const QString& Hint() const { return HintText; }
    void SetShowHint(bool on);
    bool ShowHint() const { return ShowHints; }

    size_t RememberedWidths() const { return Widths.size(); } // texts measured and kept

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void CellChanged(int col, int row) override;
    void LayoutChanged() override;
    void SelectionChanged() override;
    void TopLeftChanged() override;

    int TextWidth(std::string_view text); // in the view's font, remembered per text
    int TextWidthBound(std::string_view text, bool& exact);
    void TrimWidths();
    void PaintCell(QPainter& painter, int col, int row, const PixelRect& rect);
    void DrawFocus(QPainter& painter, const QRect& cell, const GridDrawState& state);
    bool Navigate(int key, Qt::KeyboardModifiers modifiers); // true when the key moved the cursor
    void SyncScrollBars();
    void ScheduleSync();
    void PlaceEditor();
    void CloseEditor(bool keepText);
    void Repaint(const QRect& rect);
    QRect AreaOf(const GridRect& cells) const; // the visible part of the cells, in the viewport
    int SizingEdgeAt(int x, int y) const;      // the column whose right edge is under the point

    TStringGrid Data;
    // Text widths in the view's font, each text measured once.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> Widths;
    size_t WidthsLimit = MinWidthsLimit; // the size that trims
    static constexpr size_t MinWidthsLimit = 65536;
    // Printable ASCII in the view's font, in 1/64 pixels as the font metrics add them up: each
    // character's advance alone, and what each pair of them adds to or takes from the two.
    static constexpr int FirstPrintable = 0x20;
    static constexpr int Printables = 0x7F - 0x20;
    static constexpr int Unknown = INT32_MIN;
    std::vector<int> Advances;
    std::vector<int> PairAdjustments;
    int Advance(int c);
    int PairAdjustment(int a, int b);
    QLineEdit* Editor = nullptr;
    QPointer<QMenu> Popup;
    QList<QKeySequence> PassThrough;
    bool Editing = false;
    bool AlwaysShowEditor = false;
    bool Tabs = false;
    bool ColSizing = false;
    int SizingCol = -1;
    int SizingLeft = 0;
    bool EditorOpen = false;
    bool Opening = false;
    bool Forwarding = false;
    bool OpeningCancelled = false;
    int EditCol = -1;
    int EditRow = -1;
    std::string EditOriginal;
    bool Syncing = false;
    bool SyncQueued = false;
    bool Painting = false;
    QRegion Pending;           // cells written while painting, repainted after
    GridRect ShownSelection{}; // the selection as last painted
    QString HintText;
    bool ShowHints = false;
};
