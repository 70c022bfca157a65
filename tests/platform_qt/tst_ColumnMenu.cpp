/*
 * Builds a menu of 21 items in three columns and drives it with simulated mouse and key events.
 * The items write their captions into a list that belongs to the test, so the list shows which
 * ones ran and in what order. Positions come from ItemRect, and the highlighted item from
 * CurrentItem. The tests that send events show the menu first, while the layout tests read a menu
 * that was never shown.
 */
#include "platform/qt/ColumnMenu.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// "first", then items 1-20 with a column starting at 8 and at 15: columns of 8, 7 and 6 items.
std::unique_ptr<ColumnMenu> MakeMenu(QStringList* ran) {
    // The connections below keep the plain pointer to the list, so the list has to outlive the
    // menu. The tests declare it first for that reason.
    auto menu = std::make_unique<ColumnMenu>(QStringLiteral("Menu"));
    QAction* first = menu->addAction(QStringLiteral("first"));
    QObject::connect(first, &QAction::triggered, [ran] { *ran << "first"; });
    for (int i = 1; i <= 20; ++i) {
        const QString caption = QStringLiteral("item %1").arg(i);
        QAction* item = menu->addAction(caption);
        // The break belongs to the item that begins a column, so the columns hold indexes 0 to 7,
        // 8 to 14 and 15 to 20.
        ColumnMenu::SetColumnBreak(item, i == 8 || i == 15);
        QObject::connect(item, &QAction::triggered, [ran, caption] { *ran << caption; });
    }
    return menu;
}

// "first" sits at index 0, so index i is also the item with the caption "item i".
QAction* Item(const ColumnMenu& menu, int i) {
    return menu.actions().at(i);
}

QPoint CenterOf(const ColumnMenu& menu, int i) {
    return menu.ItemRect(Item(menu, i)).center();
}

void Show(ColumnMenu& menu) {
    menu.popup(QPoint(10, 10));
    // popup returns at once. The wait makes sure the window is on screen before events are sent to
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
}

} // namespace

class tst_ColumnMenu : public QObject {
    Q_OBJECT
private slots:
    void breaksStartColumnsSideBySide();
    void withoutBreaksTheMenuIsPlain();
    void theItemUnderTheMouseRuns();
    void keysMoveAlongAndAcrossColumns();
    void disabledItemsDoNotRun();
};

void tst_ColumnMenu::breaksStartColumnsSideBySide() {
    QStringList ran;
    auto menu = MakeMenu(&ran);
    const int columns[] = {0, 8, 15};
    const int counts[] = {8, 7, 6};
    // Each column's first item must be level with item 0 and lie right of the column before. The
    // items under it share its left edge.
    for (int c = 0; c < 3; ++c) {
        const QRect head = menu->ItemRect(Item(*menu, columns[c]));
        QCOMPARE(head.top(), menu->ItemRect(Item(*menu, 0)).top());
        if (c > 0)
            QVERIFY(head.left() > menu->ItemRect(Item(*menu, columns[c - 1])).right());
        for (int k = 1; k < counts[c]; ++k) {
            const QRect above = menu->ItemRect(Item(*menu, columns[c] + k - 1));
            const QRect item = menu->ItemRect(Item(*menu, columns[c] + k));
            QCOMPARE(item.left(), head.left());
            // QRect::bottom() is the last row inside the rectangle, so + 1 means that the items
            // touch without a gap.
            QCOMPARE(item.top(), above.bottom() + 1);
        }
    }
    const QRect whole(QPoint(0, 0), menu->sizeHint());
    for (QAction* action : menu->actions())
        QVERIFY(whole.contains(menu->ItemRect(action)));
    // The layout follows the breaks: without them, one column.
    ColumnMenu::SetColumnBreak(Item(*menu, 8), false);
    ColumnMenu::SetColumnBreak(Item(*menu, 15), false);
    QCOMPARE(menu->ItemRect(Item(*menu, 20)).left(), menu->ItemRect(Item(*menu, 0)).left());
    // Item 7 used to end the first column. Item 20 now lies below it in the same column.
    QVERIFY(menu->ItemRect(Item(*menu, 20)).top() > menu->ItemRect(Item(*menu, 7)).bottom());
}

void tst_ColumnMenu::withoutBreaksTheMenuIsPlain() {
    ColumnMenu menu(QStringLiteral("Menu"));
    QMenu plain(QStringLiteral("Menu"));
    for (const char* caption : {"one", "two", "three"}) {
        menu.addAction(QString::fromLatin1(caption));
        plain.addAction(QString::fromLatin1(caption));
    }
    // A break on the first item starts no second column.
    ColumnMenu::SetColumnBreak(menu.actions().first(), true);
    // With a single column, size and item positions must equal those of an ordinary QMenu with the
    // same captions.
    QCOMPARE(menu.sizeHint(), plain.sizeHint());
    QCOMPARE(menu.ItemRect(menu.actions().at(2)), menu.actionGeometry(menu.actions().at(2)));
}

void tst_ColumnMenu::theItemUnderTheMouseRuns() {
    QStringList ran;
    QMenu parent(QStringLiteral("Parent")); // the menu it opens from
    // Declared after the parent, so the menu is destroyed first and leaves the parent's list of
    // children. In the other order the parent would delete it too.
    auto menu = MakeMenu(&ran);
    // setParent without flags would turn the popup into a child widget inside the parent, so its
    // window flags are passed on.
    menu->setParent(&parent, menu->windowFlags());
    parent.addMenu(menu.get());
    parent.popup(QPoint(0, 0));
    Show(*menu);
    // A release on an item the mouse has not been on does nothing (the one that opened a menu).
    QTest::mouseRelease(menu.get(), Qt::LeftButton, {}, CenterOf(*menu, 10));
    QVERIFY(ran.isEmpty());
    QVERIFY(menu->isVisible());

    QTest::mouseMove(menu.get(), CenterOf(*menu, 10));
    QCOMPARE(menu->CurrentItem(), Item(*menu, 10));
    QSignalSpy triggered(menu.get(), &QMenu::triggered);
    QTest::mouseClick(menu.get(), Qt::LeftButton, {}, CenterOf(*menu, 10));
    QCOMPARE(ran, QStringList{"item 10"});
    // The item's own signal has filled the list, and the menu's signal must come exactly once as
    // well.
    QCOMPARE(triggered.size(), 1);
    QVERIFY(!menu->isVisible());
    // Running an item closes the whole chain of menus, not just the one clicked.
    QVERIFY(!parent.isVisible());
}

void tst_ColumnMenu::keysMoveAlongAndAcrossColumns() {
    QStringList ran;
    auto menu = MakeMenu(&ran);
    Show(*menu);
    QTest::keyClick(menu.get(), Qt::Key_Down); // nothing highlighted: the first item
    QCOMPARE(menu->CurrentItem(), Item(*menu, 0));
    QTest::keyClick(menu.get(), Qt::Key_Up); // round to the column's last item
    QCOMPARE(menu->CurrentItem(), Item(*menu, 7));
    // The first press wraps from item 7 to 0, the second goes on to 1.
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 1));
    QTest::keyClick(menu.get(), Qt::Key_Right); // the same height in the next column
    QCOMPARE(menu->CurrentItem(), Item(*menu, 9));
    // The place within the column is kept: second in the column is 1, then 8 + 1 = 9, then 15 + 1
    // = 16.
    QTest::keyClick(menu.get(), Qt::Key_Right);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 16));
    QTest::keyClick(menu.get(), Qt::Key_Right); // no column further
    QCOMPARE(menu->CurrentItem(), Item(*menu, 16));
    QTest::keyClick(menu.get(), Qt::Key_Left);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 9));
    menu->setActiveAction(Item(*menu, 12)); // as a parent menu does when a key opens it
    QCOMPARE(menu->CurrentItem(), Item(*menu, 12));
    QTest::keyClick(menu.get(), Qt::Key_Up);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 11));
    // Item 11 is the fourth of its column, 11 - 8 = 3, so the fourth of the first column is item
    // 3.
    QTest::keyClick(menu.get(), Qt::Key_Left);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 3));
    QTest::keyClick(menu.get(), Qt::Key_Right);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 11));
    QTest::keyClick(menu.get(), Qt::Key_Up);
    QTest::keyClick(menu.get(), Qt::Key_Up);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 9));
    QTest::keyClick(menu.get(), Qt::Key_Return);
    QCOMPARE(ran, QStringList{"item 9"});
    QVERIFY(!menu->isVisible());
}

void tst_ColumnMenu::disabledItemsDoNotRun() {
    QStringList ran;
    auto menu = MakeMenu(&ran);
    Item(*menu, 9)->setEnabled(false);
    Show(*menu);
    QTest::mouseMove(menu.get(), CenterOf(*menu, 9));
    // A disabled item is not highlighted, so there is nothing for the click to run.
    QCOMPARE(menu->CurrentItem(), nullptr);
    QTest::mouseClick(menu.get(), Qt::LeftButton, {}, CenterOf(*menu, 9));
    QVERIFY(ran.isEmpty());
    // Keys pass over it.
    QTest::mouseMove(menu.get(), CenterOf(*menu, 8));
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QCOMPARE(menu->CurrentItem(), Item(*menu, 10));
}

// The class with Q_OBJECT is defined in a source file, so the code that moc generates for it is
// included at the end, after the class.
QTEST_MAIN(tst_ColumnMenu)
#include "tst_ColumnMenu.moc"
