#include "platform/core/StringList.h"
#include "platform/qt/ComboItems.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

class tst_ComboItems : public QObject {
    Q_OBJECT
private slots:
    void itemsFollowTheList();
};

namespace {
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}
} // namespace

// The box shows the list's texts, in order, after every call: a list given again leaves the box
// untouched (its choice too), any change of a text or of the box's items since is followed.
void tst_ComboItems::itemsFollowTheList() {
    QComboBox box;
    StringList list;
    for (const char* text : {"a.wav", "b.wav", "\xc3\xa9t\xc3\xa9.wav"})
        list.Add(text);
    SetComboItems(box, list);
    QCOMPARE(Items(box),
             (QStringList{"a.wav", "b.wav", QString::fromUtf8("\xc3\xa9t\xc3\xa9.wav")}));

    box.setCurrentIndex(2);
    QSignalSpy changes(&box, &QComboBox::currentIndexChanged);
    SetComboItems(box, list);
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changes.count(), 0);

    list.SetString(1, "B.wav");
    SetComboItems(box, list);
    QCOMPARE(Items(box).at(1), QString("B.wav"));

    box.clear();
    SetComboItems(box, list);
    QCOMPARE(box.count(), 3);
    box.setItemText(0, "renamed");
    box.addItem("extra");
    SetComboItems(box, list);
    QCOMPARE(Items(box),
             (QStringList{"a.wav", "B.wav", QString::fromUtf8("\xc3\xa9t\xc3\xa9.wav")}));

    // Items put in and taken out between others keep the rest in place.
    box.insertItem(1, "inserted");
    box.removeItem(0);
    box.setItemText(2, "last");
    QCOMPARE(Items(box), (QStringList{"inserted", "B.wav", "last"}));

    SetComboItems(box, StringList());
    QCOMPARE(box.count(), 0);
}

QTEST_MAIN(tst_ComboItems)
#include "tst_ComboItems.moc"
