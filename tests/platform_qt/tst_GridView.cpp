/*
 * Drives a scrolling grid widget with synthetic mouse, keyboard, paint and tooltip events, then
 * checks the grid model behind it, the callbacks it fires and the pixels or cells it paints. Each
 * test builds its own view, usually filled by a shared helper whose cell texts can be worked out
 * from column and row. Handlers record what they see into local lists, sets or counters, which are
 * compared with the expected sequence. Tests that send events or watch painting first show the
 * view and wait until it is exposed, and clear what was recorded so far before the step they
 * check. Effects that arrive through the event loop are awaited with the QTRY macros, while direct
 * effects are compared at once.
 */
#include "platform/qt/GridView.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A region-grid-like view: 30 columns, a header row and a selector column.
void Fill(GridView& view, int rows) {
    TStringGrid& grid = view.Grid();
    grid.SetGridLineWidth(0);
    grid.SetDefaultRowHeight(20);
    // The column sizing test counts on this width: a drag of 30 pixels has to turn 60 into 90.
    grid.SetDefaultColWidth(60);
    grid.SetColCount(30);
    // One row more than asked for, since row 0 is the header; data rows run from 1 to rows
    // inclusive.
    grid.SetRowCount(rows + 1);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    // A cell's text is row * 100 + col, so column 2 of row 3 holds "302" and column 1 of row 1
    // holds "101". The editor tests compare against these texts. Row 0 and column 0 are given no
    // text.
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col < 30; ++col)
            grid.SetCell(col, row, std::to_string(row * 100 + col));
}

// Gives a point in viewport coordinates, fit for mouse events sent to view.viewport(). The cell
// has to be scrolled into view, as the point comes from its current rectangle: edges at 180 and
// 240 give 210.
QPoint CenterOf(const GridView& view, int col, int row) {
    PixelRect r = view.Grid().CellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table from which the slot of the same name without the suffix is run,
// once per row.
class tst_GridView : public QObject {
    Q_OBJECT
private slots:
    void paintsOnlyVisibleCells();
    void movingTheCursorPaintsTheCellsItLeavesAndEnters();
    void cellsDrawnWholeGetNoPlainDrawing();
    void scrollBarsFollowTheGrid();
    void leftPressMovesTheCursorBeforeMouseDown_data();
    void leftPressMovesTheCursorBeforeMouseDown();
    void selectCellMayRefuse();
    void keysMoveTheCursor_data();
    void keysMoveTheCursor();
    void keyHandlersSeeKeysAndMayConsumeThem();
    void typedTextReachesTheCellWhenTheEditorCloses();
    void editorOpeningMayBeRefused();
    void escapeAndUnchangedTextLeaveTheCell();
    void movingTheCursorClosesTheEditor();
    void editorPassesWindowShortcuts();
    void doubleClickIsReported();
    void cellsWrittenWhilePaintingArePaintedAgain();
    void cellsWrittenBeforePaintingArePaintedWithTheirNewText();
    void hintsShowOnlyWhenSwitchedOn();
    void columnsAreSizedByDraggingInTheHeader();
    void textWidthsFollowTheFontAndKeepWhatIsShown();
    void columnsAreAsWideAsTheirWidestText();
};

void tst_GridView::paintsOnlyVisibleCells() {
    GridView view;
    view.resize(640, 480);
    Fill(view, 20000);
    // Pairs of column and row. Being a set, it counts a cell once however often it is painted.
    std::set<std::pair<int, int>> drawn;
    view.OnDrawCell = [&](QPainter&, int col, int row, const PixelRect&, GridDrawState) {
        drawn.insert({col, row});
    };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Grid().SetTopRow(15000);
    // Drops the cells drawn when the view was first shown. The repaint() below paints before it
    // returns, so the set then holds the cells of the scrolled view without waiting.
    drawn.clear();
    view.viewport()->repaint();

    const TStringGrid& grid = view.Grid();
    QVERIFY(!drawn.empty());
    int shownRows = grid.VisibleRowCount() + 1; // the partly shown row too
    int shownCols = grid.VisibleColCount() + 1;
    // The extra one on either side makes room for the header row and the selector column. Painting
    // the whole grid would give 20001 * 30 cells, far beyond this bound.
    QVERIFY(static_cast<int>(drawn.size()) <= (shownRows + 1) * (shownCols + 1));
    for (auto [col, row] : drawn) {
        QVERIFY(row == 0 || (row >= 15000 && row <= 15000 + shownRows));
        QVERIFY(col < shownCols + 1);
    }
    // The corner, the first data cell and its selector cell: the fixed row and column are painted
    // along with the scrolled part, although the top row is 15000.
    QVERIFY(drawn.count({0, 0}) && drawn.count({1, 15000}) && drawn.count({0, 15000}));
}

void tst_GridView::movingTheCursorPaintsTheCellsItLeavesAndEnters() {
    GridView view;
    view.resize(640, 480);
    Fill(view, 200);
    std::set<std::pair<int, int>> drawn;
    view.OnDrawCell = [&](QPainter&, int col, int row, const PixelRect&, GridDrawState) {
        drawn.insert({col, row});
    };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Lets paints still pending from showing the view happen now. Otherwise they could land after
    // the clear() and add cells that the cursor move did not touch.
    QCoreApplication::processEvents();
    drawn.clear();
    view.MoveCursor(3, 4);
    QTRY_VERIFY(!drawn.empty());
    // The cursor starts at (1,1), so that is the cell left and (3,4) the one entered. Comparing
    // the exact set also shows that no other cell was painted.
    QCOMPARE(drawn, (std::set<std::pair<int, int>>{{1, 1}, {3, 4}}));
    drawn.clear();
    // A GridRect is given as left, top, right, bottom, so this covers columns 2 to 3 and rows 2 to
    // 3: four cells, with the left (3,4) as the fifth.
    view.Grid().SetSelection({2, 2, 3, 3}); // a range: all of it, and the cell left
    QTRY_VERIFY(!drawn.empty());
    QCOMPARE(drawn, (std::set<std::pair<int, int>>{{2, 2}, {2, 3}, {3, 2}, {3, 3}, {3, 4}}));
}

// A cell that OnDrawCell covers gets no plain drawing: its text is not drawn under it.
void tst_GridView::cellsDrawnWholeGetNoPlainDrawing() {
    GridView view;
    view.resize(400, 300);
    Fill(view, 20);
    view.OnDrawCell = [](QPainter& painter, int col, int, const PixelRect& rect, GridDrawState) {
        if (col == 2)
            painter.fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), Qt::white);
    };
    // Claims row 5 of column 2 alone, though the handler above fills that column in all rows.
    view.DrawsWholeCell = [](int col, int row) { return col == 2 && row == 5; };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    // Looks for one dark pixel inside the cell's rectangle, whose right and bottom edges are
    // exclusive. It relies on dark text over a light background: lightness runs from 0 to 255 and
    // anything under 128 counts as text.
    const auto hasText = [&](int col, int row) {
        const PixelRect r = view.Grid().CellRect(col, row);
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    // An ordinary cell of the same row is the control: it shows that the pixel search does find
    // text, without which the negative check below would mean little.
    QVERIFY(hasText(1, 5));
    QVERIFY(!hasText(2, 5));
}

void tst_GridView::scrollBarsFollowTheGrid() {
    GridView view;
    view.resize(400, 300);
    Fill(view, 100);
    int topLeftChanges = 0;
    view.OnTopLeftChanged = [&] { ++topLeftChanges; };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.verticalScrollBar()->maximum(), view.Grid().MaxTopRow());
    // The bar's value is the top row itself, and row 0 is fixed, so the lowest value is 1 and not
    // 0.
    QCOMPARE(view.verticalScrollBar()->minimum(), 1);

    // From bar to grid: the grid scrolls to the bar's value and reports the change once.
    view.verticalScrollBar()->setValue(40);
    QCOMPARE(view.Grid().TopRow(), 40);
    QCOMPARE(topLeftChanges, 1);

    // From grid to bar. The count goes up by one only, so the bar's own change of value does not
    // come back as a second report.
    view.Grid().SetTopRow(10);
    QCOMPARE(view.verticalScrollBar()->value(), 10);
    QCOMPARE(topLeftChanges, 2);

    // Fewer rows: the grid and the scroll bar clamp together.
    view.Grid().SetRowCount(5);
    // Four data rows of 20 pixels fit into the view at once, so row 1 is the only possible top row
    // and the bar's minimum and maximum meet there. The grid's top row has to come down from 10 to
    // 1.
    QTRY_COMPARE(view.verticalScrollBar()->maximum(), 1);
    QCOMPARE(view.Grid().TopRow(), 1);
}

void tst_GridView::leftPressMovesTheCursorBeforeMouseDown_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    // Of these presses only the left button on a data cell moves the cursor; the others still
    // report the press but leave the cursor at (1,1).
    QTest::newRow("left on a data cell") << 3 << 4 << int(Qt::LeftButton) << true;
    QTest::newRow("right on a data cell") << 3 << 4 << int(Qt::RightButton) << false;
    QTest::newRow("left on the header") << 3 << 0 << int(Qt::LeftButton) << false;
    QTest::newRow("left on the selector") << 0 << 4 << int(Qt::LeftButton) << false;
}

void tst_GridView::leftPressMovesTheCursorBeforeMouseDown() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(bool, moves);
    GridView view;
    view.resize(500, 400);
    Fill(view, 50);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList events;
    // Leaves the bool alone, so the move goes ahead; the handler is here to record when it is
    // asked.
    view.OnSelectCell = [&](int c, int r, bool&) {
        events << QString("select %1,%2").arg(c).arg(r);
    };
    // Reads the cursor at the moment of the call, which is what proves the order: for the first
    // table row the list must be "select 3,4" and then "down 1 3,4 cursor 3,4".
    view.OnMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        int c, r;
        view.Grid().MouseToCell(x, y, c, r);
        events << QString("down %1 %2,%3 cursor %4,%5")
                      .arg(int(b))
                      .arg(c)
                      .arg(r)
                      .arg(view.Grid().Col())
                      .arg(view.Grid().Row());
    };
    QTest::mousePress(view.viewport(), Qt::MouseButton(button), Qt::NoModifier,
                      CenterOf(view, col, row));
    QStringList expected;
    if (moves)
        expected << QString("select %1,%2").arg(col).arg(row);
    // Without a move the cursor is still where a new grid has it, at (1,1). The right button on
    // (3,4) therefore gives the single entry "down 2 3,4 cursor 1,1".
    int cursorCol = moves ? col : 1;
    int cursorRow = moves ? row : 1;
    expected << QString("down %1 %2,%3 cursor %4,%5")
                    .arg(button)
                    .arg(col)
                    .arg(row)
                    .arg(cursorCol)
                    .arg(cursorRow);
    QCOMPARE(events, expected);

    // Beyond the last column the press reports column -1.
    events.clear();
    view.Grid().SetColCount(3);
    // Three columns of 60 pixels end at 180, so x = 490 lies beyond them, while y = 5 is still in
    // the header row. The row is reported as 0, and no select entry appears.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(490, 5));
    QCOMPARE(events.size(), 1);
    QVERIFY(events[0].startsWith("down 1 -1,0"));
}

void tst_GridView::selectCellMayRefuse() {
    GridView view;
    view.resize(500, 400);
    Fill(view, 10);
    view.OnSelectCell = [](int, int row, bool& canSelect) { canSelect = row != 5; };
    view.MoveCursor(2, 5);
    // A refusal drops the whole move: the column does not change to 2 either, though only the row
    // was objected to.
    QCOMPARE(view.Grid().Selection(), (GridRect{1, 1, 1, 1}));
    view.MoveCursor(2, 6);
    QCOMPARE(view.Grid().Selection(), (GridRect{2, 6, 2, 6}));
}

void tst_GridView::keysMoveTheCursor_data() {
    // The columns are the key, its modifiers and the cell where the cursor must end, starting from
    // (5,10) in a grid of 30 columns and 300 data rows.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << 5 << 11;
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << 5 << 9;
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << 4 << 10;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << 6 << 10;
    // Home stops at column 1, as column 0 is the fixed selector; in the same way Ctrl+Home ends at
    // (1,1) and not in the header.
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << 1 << 10;
    QTest::newRow("ctrl end") << int(Qt::Key_End) << int(Qt::ControlModifier) << 29 << 300;
    QTest::newRow("ctrl home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 1 << 1;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << 6 << 10;
    // Qt reports Shift+Tab as Key_Backtab, so the row uses that key and not Key_Tab.
    QTest::newRow("shift tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 4 << 10;
}

void tst_GridView::keysMoveTheCursor() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, col);
    QFETCH(int, row);
    GridView view;
    // The two Tab rows of the table expect a move between cells, where Qt would otherwise use Tab
    // to pass the focus on.
    view.SetTabs(true);
    view.resize(500, 400);
    Fill(view, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    // Away from the grid's edges, so that each key in the table has room to move and none of the
    // expected cells equals the starting one.
    view.MoveCursor(5, 10);
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(view.Grid().Col(), col);
    QCOMPARE(view.Grid().Row(), row);
    // The cursor is always shown.
    QVERIFY(!view.Grid().CellRect(col, row).IsEmpty());
}

void tst_GridView::keyHandlersSeeKeysAndMayConsumeThem() {
    GridView view;
    view.resize(500, 400);
    Fill(view, 20);
    QStringList keys;
    // The key comes by reference: setting it to 0 consumes it, and the grid then does not act on
    // it. Here that holds for Key_Down alone, which is still written down first.
    view.OnKeyDown = [&](int& key, Qt::KeyboardModifiers, bool repeat) {
        keys << QString("down %1%2").arg(key).arg(repeat ? " repeat" : "");
        if (key == Qt::Key_Down)
            key = 0;
    };
    view.OnKeyUp = [&](int& key, Qt::KeyboardModifiers) { keys << QString("up %1").arg(key); };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.Grid().Row(), 1); // consumed
    QTest::keyPress(&view, Qt::Key_F5);
    // Auto-repeat events are built by hand, the last argument marking them as repeats. Holding a
    // key sends such release and press pairs.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view, &repeatRelease);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view, &repeatPress);
    QTest::keyRelease(&view, Qt::Key_F5);
    // The release of a consumed key is still reported. Of the repeat pair only the press is seen,
    // marked as repeat; the single "up" for F5 comes from the real release at the end.
    QCOMPARE(
        keys,
        (QStringList{QString("down %1").arg(Qt::Key_Down), QString("up %1").arg(Qt::Key_Down),
                     QString("down %1").arg(Qt::Key_F5), QString("down %1 repeat").arg(Qt::Key_F5),
                     QString("up %1").arg(Qt::Key_F5)}));
}

void tst_GridView::typedTextReachesTheCellWhenTheEditorCloses() {
    GridView view;
    view.SetEditing(true);
    view.resize(500, 400);
    Fill(view, 20);
    QStringList events;
    view.OnGetEditText = [&](int col, int row, std::string& value) {
        events << QString("get %1,%2 %3").arg(col).arg(row).arg(ToQt(value));
    };
    // Writes down the cell's text next to the new value, which shows that the grid already holds
    // the new text when this handler runs.
    view.OnSetEditText = [&](int col, int row, const std::string& value) {
        events << QString("set %1,%2 %3 cell %4")
                      .arg(col)
                      .arg(row)
                      .arg(ToQt(value))
                      .arg(ToQt(view.Grid().Cells(col, row)));
    };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.MoveCursor(2, 3);
    // The first character opens the editor and the second goes into it, although both are sent to
    // the view.
    QTest::keyClicks(&view, "72");
    QVERIFY(view.EditorMode());
    QCOMPARE(view.CellEditor()->text(), QString("72")); // the first key replaced the text
    // While the editor is open the typed text lives in it alone; the grid keeps "302" until it
    // closes.
    QCOMPARE(view.Grid().Cells(2, 3), std::string("302"));
    // The open editor has the focus, so the key goes to the focus widget and not to the view.
    // Return stores the text, closes the editor and gives the focus back to the view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!view.EditorMode());
    QCOMPARE(view.Grid().Cells(2, 3), std::string("72"));
    // One call of each kind for the whole edit: the handlers follow the opening and closing of the
    // editor, not the single characters.
    QCOMPARE(events, (QStringList{"get 2,3 302", "set 2,3 72 cell 72"}));
    QCOMPARE(QApplication::focusWidget(), &view);

    // F2 opens the editor with the text kept, the caret at its end.
    QTest::keyClick(&view, Qt::Key_F2);
    QVERIFY(view.EditorMode());
    QTest::keyClicks(QApplication::focusWidget(), "5");
    // Closing from code stores the text just as Return does: "72" with "5" typed at the end gives
    // "725".
    view.HideEditor();
    QCOMPARE(view.Grid().Cells(2, 3), std::string("725"));
}

void tst_GridView::editorOpeningMayBeRefused() {
    GridView view;
    view.SetEditing(true);
    view.resize(500, 400);
    Fill(view, 20);
    // A handler refuses the edit by hiding the editor while it is being opened. The view must cope
    // with this call from inside its own opening, and the typed "9" must not reach the cell.
    view.OnGetEditText = [&](int, int, std::string&) { view.HideEditor(); };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClicks(&view, "9");
    QVERIFY(!view.EditorMode());
    QCOMPARE(view.Grid().Cells(1, 1), std::string("101"));
}

void tst_GridView::escapeAndUnchangedTextLeaveTheCell() {
    GridView view;
    view.SetEditing(true);
    view.resize(500, 400);
    Fill(view, 20);
    int writes = 0;
    view.OnSetEditText = [&](int, int, const std::string&) { ++writes; };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClicks(&view, "9");
    // Escape closes the editor without storing, so the "9" is dropped and the cell keeps "101".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!view.EditorMode());
    QCOMPARE(view.Grid().Cells(1, 1), std::string("101"));
    // Opened and closed with nothing typed. The counter covers both halves of the test, so neither
    // Escape nor unchanged text may call OnSetEditText.
    view.ShowEditor();
    view.HideEditor();
    QCOMPARE(writes, 0);
}

void tst_GridView::movingTheCursorClosesTheEditor() {
    GridView view;
    view.SetEditing(true);
    view.resize(500, 400);
    Fill(view, 20);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClicks(&view, "44");
    // Down in the editor stores "44" in (1,1), closes the editor and moves the cursor to row 2, so
    // the next characters typed go to (1,2).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(!view.EditorMode());
    QCOMPARE(view.Grid().Cells(1, 1), std::string("44"));
    QCOMPARE(view.Grid().Row(), 2);

    QTest::keyClicks(&view, "55");
    // The press has to store the open text in the cell being left before the cursor moves; stored
    // after the move, "55" would end up in (3,5).
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(view, 3, 5));
    QCOMPARE(view.Grid().Cells(1, 2), std::string("55"));
    QCOMPARE(view.Grid().Selection(), (GridRect{3, 5, 3, 5}));
}

void tst_GridView::editorPassesWindowShortcuts() {
    QMainWindow window;
    // Owned by the window, as is the action below, so neither is deleted here.
    auto* view = new GridView(&window);
    window.setCentralWidget(view);
    view->SetEditing(true);
    Fill(*view, 20);
    int copies = 0;
    auto* copy = new QAction("Copy", &window);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    window.addAction(copy);
    connect(copy, &QAction::triggered, [&] { ++copies; });
    // A focused line edit would normally take Ctrl+C for its own copy command. Sequences listed
    // here are left to the window, whose action has the same shortcut.
    view->SetEditorPassThrough({QKeySequence(Qt::CTRL | Qt::Key_C)});
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Shortcuts of a window fire only while it is active.
    window.activateWindow();
    view->setFocus();
    QTest::keyClicks(view, "1");
    QVERIFY(view->EditorMode());
    // Sent to the editor itself, since the test is about a key that arrives there while a cell is
    // being edited.
    QTest::keyClick(view->CellEditor(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies, 1);
}

void tst_GridView::doubleClickIsReported() {
    GridView view;
    view.resize(500, 400);
    Fill(view, 20);
    int doubleClicks = 0;
    view.OnDblClick = [&] { ++doubleClicks; };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(view, 2, 2));
    // The presses that make up the double click also move the cursor to the cell, but the double
    // click is reported just once.
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(view.Grid().Selection(), (GridRect{2, 2, 2, 2}));
}

void tst_GridView::cellsWrittenWhilePaintingArePaintedAgain() {
    // A cell written while it is painted (parsed text written back) is painted once more.
    GridView view;
    view.resize(500, 400);
    Fill(view, 20);
    int paints = 0;
    view.OnDrawCell = [&](QPainter&, int col, int row, const PixelRect&, GridDrawState) {
        if (col != 2 || row != 2)
            return;
        ++paints;
        if (view.Grid().Cells(2, 2) == "typed")
            view.Grid().SetCell(2, 2, "parsed");
    };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Grid().SetCell(2, 2, "typed");
    QTRY_COMPARE(view.Grid().Cells(2, 2), std::string("parsed"));
    // Taken once the handler has written "parsed", so a higher count later means that another
    // paint followed.
    int afterCommit = paints;
    QTRY_VERIFY(paints > afterCommit); // painted once more with the new text
    QTest::qWait(50);
    // The handler writes only while the text is "typed", so the extra paint changes nothing and
    // the count must come to rest. A view that kept asking for paints would go on counting here.
    int settled = paints;
    QTest::qWait(50);
    QCOMPARE(paints, settled); // and then no more
}

void tst_GridView::cellsWrittenBeforePaintingArePaintedWithTheirNewText() {
    GridView view;
    view.resize(500, 400);
    Fill(view, 20);
    std::vector<std::string> calls;
    // Runs before any cell is drawn, so a text written here is the one shown in the same paint,
    // with no second one needed.
    view.OnBeforePaint = [&] {
        calls.push_back("before");
        if (view.Grid().Cells(2, 2) == "typed")
            view.Grid().SetCell(2, 2, "parsed");
    };
    view.OnDrawCell = [&](QPainter&, int col, int row, const PixelRect&, GridDrawState) {
        if (col == 2 && row == 2)
            calls.push_back(view.Grid().Cells(2, 2));
    };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Grid().SetCell(2, 2, "typed");
    // Leaves only the calls of the repaint() below, which paints before it returns: one "before",
    // then the cell with its new text.
    calls.clear();
    view.viewport()->repaint();
    QCOMPARE(calls, (std::vector<std::string>{"before", "parsed"}));
}

void tst_GridView::hintsShowOnlyWhenSwitchedOn() {
    GridView view;
    view.resize(500, 400);
    Fill(view, 20);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetHint("Select region");
    QPoint at = CenterOf(view, 0, 2);
    // The event Qt sends when the mouse rests on a widget, made by hand to avoid the delay. It
    // goes to the viewport, with the position in both viewport and screen coordinates.
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    QVERIFY(!QToolTip::isVisible());
    view.SetShowHint(true);
    QApplication::sendEvent(view.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Select region"));
    // Switching hints off also takes down one that is showing. QToolTip may hide with a short
    // delay, hence the wait.
    view.SetShowHint(false);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_GridView::columnsAreSizedByDraggingInTheHeader() {
    GridView view;
    view.SetColSizing(true);
    view.resize(500, 400);
    Fill(view, 20);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int selects = 0;
    view.OnSelectCell = [&](int, int, bool&) { ++selects; };
    const PixelRect header = view.Grid().CellRect(2, 0);
    // Right is exclusive, so this point is the first pixel past column 2, at a height inside the
    // 20 pixel header row. The press there still sizes column 2.
    QPoint edge(header.Right, 5);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    // A move has no button of its own, so the left button appears only among those held down,
    // which is what marks this move as part of a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge + QPoint(30, 0)),
                     view.viewport()->mapToGlobal(QPointF(edge + QPoint(30, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drag);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    // 60 pixels plus the 30 dragged. The drag must not have asked to select a cell either.
    QCOMPARE(view.Grid().ColWidths(2), 90);
    QCOMPARE(selects, 0);

    // The edge of a data cell moves the cursor instead; without the option nothing is sized.
    const PixelRect data = view.Grid().CellRect(3, 4);
    // The last pixel inside data cell (3,4), with its rectangle read after column 2 had grown. The
    // press counts as an ordinary one: one select, and column 3 keeps its 60 pixels.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(data.Right - 1, data.Top + 5));
    QCOMPARE(view.Grid().ColWidths(3), 60);
    QCOMPARE(selects, 1);
    view.SetColSizing(false);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(view.viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    QCOMPARE(view.Grid().ColWidths(2), 90);
}

// Widths are remembered per text: a large document's texts all stay remembered from one fill to
// the next, those of a document shown before go once new ones outgrow them, and every width is
// the view's font's, also after the font changes.
void tst_GridView::textWidthsFollowTheFontAndKeepWhatIsShown() {
    GridView view;
    TStringGrid& grid = view.Grid();
    // Measures with the font directly, past anything remembered, as the reference for the grid's
    // widths.
    const auto measured = [&](const std::string& t) {
        return view.fontMetrics().horizontalAdvance(ToQt(t));
    };
    // One text a row, each measured as a fill measures it.
    constexpr int rows = 150000; // more than twice what the cache holds at first
    const auto fill = [&](const char* prefix) {
        grid.SetRowCount(1);
        grid.SetColCount(1);
        grid.SetRowCount(rows + 1);
        for (int row = 1; row <= rows; ++row) {
            const std::string text = prefix + std::to_string(row);
            grid.SetCell(0, row, text);
            const int width = grid.TextWidth(text);
            // Only every 997th row is compared with a fresh measurement, about 150 per fill, as
            // doing so for all of them would double the measuring.
            if (row % 997 == 0)
                QCOMPARE(width, measured(text));
        }
    };
    fill("Sample ");
    // The same texts again: exactly one width per text must be remembered afterwards, none dropped
    // and none doubled.
    fill("Sample ");
    QCOMPARE(view.RememberedWidths(), size_t(rows));
    fill("Next ");
    // Still 150000 and not 300000: the "Next" texts have pushed out the "Sample" ones.
    QCOMPARE(view.RememberedWidths(), size_t(rows));
    // A text whose width was let go is simply measured again.
    QCOMPARE(grid.TextWidth("Sample 5"), measured("Sample 5"));

    QFont larger = view.font();
    larger.setPointSize(larger.pointSize() * 2);
    // Asked for before the font changes, so that a width in the old font is remembered and would
    // show up below if it were kept.
    const int before = grid.TextWidth("Next 7");
    view.setFont(larger);
    QCOMPARE(grid.TextWidth("Next 7"), measured("Next 7"));
    QVERIFY(grid.TextWidth("Next 7") > before);
}

// A column is as wide as its widest text in the view's font + 6, at least 45, as if every text
// were measured, though only some are: the values of the corpus's instruments, a column for
// each opcode, and texts that kerning, ligatures or other scripts shape, each in a column.
void tst_GridView::columnsAreAsWideAsTheirWidestText() {
    // Opcode name to its distinct values. Later loops walk the map in the same sorted order, so a
    // running column number always meets the same name.
    std::map<std::string, std::set<std::string>> columns;
    // The directory comes from a macro set outside this code. The iterator throws if it cannot be
    // opened.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZUMAR_SFZ_CORPUS)) {
        if (entry.path().extension() != ".sfz")
            continue;
        std::ifstream file(entry.path());
        std::string word;
        // Words end at white space, so a value with spaces is cut: "sample=My Kick.wav" gives "My"
        // for "sample", and "Kick.wav" is skipped as it has no equals sign. A word starting with
        // "=" is skipped too.
        while (file >> word)
            if (const size_t equals = word.find('='); equals != std::string::npos && equals > 0)
                columns[word.substr(0, equals)].insert(word.substr(equals + 1));
    }
    // Guards against a corpus that is empty or in the wrong place, with which the rest would pass
    // having checked very little.
    QVERIFY(columns.size() > 20);
    const char* const shaped[] = {
        "AVAWAY",  "To.",           "T,",
        "Wa",      "LT'",           "ffi fl fi",
        "rf.",     "VA kerning",    "-0.25",
        "1111",    "Fl\xc3\xbcgel", "\xe3\x82\xae\xe3\x82\xbf\xe3\x83\xbc",
        "caf\xe9", "a\tb",          "y/j\\\"'",
        "  "};
    // The prefix and the text itself form the name, giving each of these texts a column of its
    // own, where no wider value can hide a wrong width.
    for (const char* text : shaped)
        columns[std::string("~") + text].insert(text);

    GridView view;
    TStringGrid& grid = view.Grid();
    const auto measure = [&](const std::string& text) {
        return view.fontMetrics().horizontalAdvance(ToQt(text));
    };
    // No text is left unmeasured that would widen a column one pixel narrower than it.
    grid.SetColCount(2);
    for (const auto& [name, values] : columns)
        for (const std::string& text : values) {
            const int width = measure(text);
            // One pixel too narrow, with no margin and no minimum in the call below: the column
            // must grow by exactly that pixel. Passing over the text because of too low an
            // estimate would leave it at width - 1.
            grid.SetColWidth(1, width - 1);
            grid.SetCell(1, 1, text);
            grid.WidenColumnToCell(1, 1, 0, 0);
            QVERIFY2(grid.ColWidths(1) == width, text.c_str());
        }

    // A new view, since the first one has already measured these texts and its remembered widths
    // would spoil the count below.
    GridView fresh;
    TStringGrid& table = fresh.Grid();
    table.SetColCount(static_cast<int>(columns.size()) + 1);
    size_t rows = 0;
    for (const auto& [name, values] : columns)
        rows = std::max(rows, values.size());
    // Tall enough for the column with the most values, plus row 0, which stays empty.
    table.SetRowCount(static_cast<int>(rows) + 1);
    std::vector<int> widest;
    size_t distinct = 0;
    int col = 1;
    for (const auto& [name, values] : columns) {
        // Starts below the minimum, so even a column of short texts has to be widened: a widest
        // text of 30 pixels gives 36 and so ends at 45, one of 50 gives 56.
        table.SetColWidth(col, 10);
        int width = 45;
        int row = 1;
        for (const std::string& text : values) {
            table.SetCell(col, row, text);
            table.WidenColumnToCell(col, row++, 6, 45);
            // The expected width measures every text, through the other view's font, so that this
            // does not add to what the fresh view remembers.
            width = std::max(width, measure(text) + 6);
        }
        widest.push_back(width);
        distinct += values.size();
        ++col;
    }
    // Taken after the widening calls and before any width is read, so the difference checked at
    // the end is what reading the widths adds.
    const size_t measured = fresh.RememberedWidths();
    col = 1;
    for (const auto& [name, values] : columns) {
        // Column 0 is not used, so the expected widths start one place lower than the columns.
        QVERIFY2(table.ColWidths(col) == widest[col - 1], name.c_str());
        ++col;
    }
    // For 1000 values, reading the widths may measure fewer than 500 new texts. The sizes are
    // unsigned, so a count that had gone down would wrap to a huge number and fail as well.
    QVERIFY(fresh.RememberedWidths() - measured < distinct / 2);
}

// Supplies main() with the QApplication that widgets need. The generated moc code is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_GridView)
#include "tst_GridView.moc"
