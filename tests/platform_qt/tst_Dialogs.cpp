/*
 * Checks the text conversion between byte strings and QString, the message boxes and file dialogs,
 * and the tracking of the F1 key. Most dialog tests look at a box or dialog that was set up but
 * never shown. One test runs a real modal box and answers it from a timer. Where a slot has a
 * partner ending in _data, QtTest calls the partner first to fill a table and then runs the slot
 * once for each row.
 */
#include "platform/qt/KeyState.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// QtTest stores table values by their meta type, so both enums must be declared before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(DialogKind)
Q_DECLARE_METATYPE(DialogButtons)

class tst_Dialogs : public QObject {
    Q_OBJECT
private slots:
    void textMapping_data();
    void textMapping();
    void textRoundTrip();
    void messageBox_data();
    void messageBox();
    void closedBoxGivesTheSafeAnswer();
    void messageAnsweredByTheUser();
    void nameFilters_data();
    void nameFilters();
    void openDialog();
    void saveDialog();
    void f1IsTrackedWithoutAutoRepeat();
};

void tst_Dialogs::textMapping_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    // Valid UTF-8 is decoded as such. Otherwise the whole text is read as Latin-1, one character
    // for each byte, so no byte is lost: the cut "a\xc3" shows as two characters.
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("piano.wav") << true << QString("piano.wav");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << true << QString::fromUtf8("café");
    QTest::newRow("latin-1") << QByteArray("caf\xe9") << false << QString::fromUtf8("café");
    QTest::newRow("cut sequence") << QByteArray("a\xc3") << false << QString::fromUtf8("aÃ");
    // UTF-8 demands the shortest form, so a slash spelled with two bytes is invalid although its
    // bit pattern looks regular.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false << QString::fromUtf8("À¯");
    // The three bytes have the right pattern, but surrogates are not allowed in UTF-8. Only a
    // check of the value finds this, not one of the lead and following bytes.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false
                               << QString::fromLatin1("\xed\xa0\x80");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x8e\xb9") << true
                                << QString::fromUtf8("\xf0\x9f\x8e\xb9");
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << false << QString::fromLatin1("\xf4\x90\x80\x80");
}

void tst_Dialogs::textMapping() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, shown);
    // The size is passed along so that the text's length does not depend on a terminating NUL.
    std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    QCOMPARE(IsValidUtf8(text), utf8);
    QCOMPARE(ToQt(text), shown);
}

void tst_Dialogs::textRoundTrip() {
    // The 12 bytes are 4 for "with", the NUL, 3 for "nul", a space and 3 for the last character.
    // Without the length the string would end at the NUL.
    std::string text("with\0nul \xe2\x82\xac", 12);
    QCOMPARE(FromQt(ToQt(text)), text);
    // Text that was not UTF-8 does not come back byte for byte: the single byte e9 returns as the
    // two bytes c3 a9.
    QCOMPARE(FromQt(ToQt("caf\xe9")), std::string("caf\xc3\xa9"));
}

void tst_Dialogs::messageBox_data() {
    QTest::addColumn<DialogKind>("kind");
    QTest::addColumn<DialogButtons>("buttons");
    QTest::addColumn<QString>("title");
    // Buttons and icon are kept as int, which needs no meta type of its own. The buttons are flags
    // joined into one value.
    QTest::addColumn<int>("standardButtons");
    QTest::addColumn<int>("icon");
    // A plain message carries the title given to the QtDialogs constructor. The other kinds have a
    // title of their own.
    QTest::newRow("plain") << DialogKind::Plain << DialogButtons::Ok << "Zumar - sfz format editor"
                           << int(QMessageBox::Ok) << int(QMessageBox::NoIcon);
    QTest::newRow("confirm") << DialogKind::Confirm << DialogButtons::YesNoCancel << "Confirm"
                             << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                             << int(QMessageBox::Question);
    QTest::newRow("warning") << DialogKind::Warning << DialogButtons::OkCancel << "Warning"
                             << int(QMessageBox::Ok | QMessageBox::Cancel)
                             << int(QMessageBox::Warning);
    QTest::newRow("yes no") << DialogKind::Confirm << DialogButtons::YesNo << "Confirm"
                            << int(QMessageBox::Yes | QMessageBox::No)
                            << int(QMessageBox::Question);
    QTest::newRow("yes to all") << DialogKind::Confirm << DialogButtons::YesNoYesToAll << "Confirm"
                                << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll)
                                << int(QMessageBox::Question);
}

void tst_Dialogs::messageBox() {
    QFETCH(DialogKind, kind);
    QFETCH(DialogButtons, buttons);
    QFETCH(QString, title);
    QFETCH(int, standardButtons);
    QFETCH(int, icon);
    QtDialogs dialogs(nullptr, "Zumar - sfz format editor");
    auto box = dialogs.MakeMessageBox(kind, "Not a valid sfz file <b>x</b>", buttons);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(int(box->standardButtons()), standardButtons);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->text(), QString("Not a valid sfz file <b>x</b>"));
    // Left to guess the format, Qt could take the <b> for markup and hide it. Plain text shows the
    // message exactly as it was passed.
    QCOMPARE(box->textFormat(), Qt::PlainText);
}

void tst_Dialogs::closedBoxGivesTheSafeAnswer() {
    // A box closed with its window button gives Cancel where there is one, else No, else OK.
    QCOMPARE(QtDialogs::ResultOf(-1, DialogButtons::YesNoCancel), DialogResult::Cancel);
    // -1 matches no standard button, so the result depends on the set of buttons alone.
    QCOMPARE(QtDialogs::ResultOf(-1, DialogButtons::YesNo), DialogResult::No);
    QCOMPARE(QtDialogs::ResultOf(-1, DialogButtons::Ok), DialogResult::Ok);
    QCOMPARE(QtDialogs::ResultOf(QMessageBox::Yes, DialogButtons::YesNo), DialogResult::Yes);
    // Closing gives Cancel although this set shows only Yes, No and Yes to All, so a caller has to
    // expect a fourth result.
    QCOMPARE(QtDialogs::ResultOf(-1, DialogButtons::YesNoYesToAll), DialogResult::Cancel);
    QCOMPARE(QtDialogs::ResultOf(QMessageBox::YesToAll, DialogButtons::YesNoYesToAll),
             DialogResult::YesToAll);
}

void tst_Dialogs::messageAnsweredByTheUser() {
    QtDialogs dialogs(nullptr, "Zumar");
    // Message blocks until the box is answered, so the click is scheduled first. The timer fires
    // within the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(dialogs.Message(DialogKind::Confirm, "Save samples", DialogButtons::YesNoCancel),
             DialogResult::No);
}

void tst_Dialogs::nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // Captions and patterns alternate between the bars. A pattern that the caption already ends
    // with is not added a second time.
    QTest::newRow("two pairs") << "SFZ files (*.sfz)|*.sfz|All files|*"
                               << QStringList{"SFZ files (*.sfz)", "All files (*)"};
    // Qt separates the patterns of a filter with spaces, so the semicolons are replaced.
    QTest::newRow("several patterns")
        << "Samples|*.wav;*.ogg" << QStringList{"Samples (*.wav *.ogg)"};
    QTest::newRow("odd part dropped")
        << "Soundfonts|*.sf2|dangling" << QStringList{"Soundfonts (*.sf2)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void tst_Dialogs::nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtDialogs::NameFilters(FromQt(filter)), expected);
}

void tst_Dialogs::openDialog() {
    QTemporaryDir folder;
    // The last two values are OverwritePrompt and Multiple. MustExist is not given and keeps its
    // default, which the ExistingFile result below shows to be true.
    FileDialogRequest request{
        "Add samples", "Samples|*.wav", "wav", FromQt(folder.path()), "", false, true};
    QFileDialog dialog;
    // The last argument chooses between opening (false) and saving (true).
    QtDialogs::Prepare(dialog, request, false);
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog.windowTitle(), QString("Add samples"));
    QCOMPARE(dialog.nameFilters(), QStringList{"Samples (*.wav)"});
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    // A temporary folder may be reached through a symbolic link, so both paths are resolved before
    // they are compared.
    QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    request.Multiple = false;
    // The same dialog is prepared again, so each call has to replace the file mode of the one
    // before.
    QtDialogs::Prepare(dialog, request, false);
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
    request.MustExist = false;
    QtDialogs::Prepare(dialog, request, false);
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    // A name that need not exist is still asked for in an open dialog, not in a save dialog.
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
}

void tst_Dialogs::saveDialog() {
    FileDialogRequest request{"Save as", "SFZ files|*.sfz", "sfz", "", "piano.sfz", true, false};
    QFileDialog dialog;
    QtDialogs::Prepare(dialog, request, true);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.defaultSuffix(), QString("sfz"));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    request.OverwritePrompt = false;
    QtDialogs::Prepare(dialog, request, true);
    // The option is negative: it is set when no prompt is wanted, and has to change when the
    // dialog is prepared again.
    QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

void tst_Dialogs::f1IsTrackedWithoutAutoRepeat() {
    KeyState::Install(*qApp);
    // A second Install must not disturb the tracking.
    KeyState::Install(*qApp);
    QWidget widget;
    // The events go to a plain widget with no key handling of its own, so KeyState has to notice
    // them on their way through the application.
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_F1, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&widget, &event);
    };
    QVERIFY(!KeyState::F1Down());
    send(QEvent::KeyPress, false);
    QVERIFY(KeyState::F1Down());
    send(QEvent::KeyRelease, true); // X11 repeats as release and press pairs
    QVERIFY(KeyState::F1Down());
    // A repeated press changes nothing, and only the release that is not a repeat ends the key's
    // down state.
    send(QEvent::KeyPress, true);
    send(QEvent::KeyRelease, false);
    QVERIFY(!KeyState::F1Down());
}

// QTEST_MAIN creates the QApplication that the widgets and qApp above need.
QTEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
