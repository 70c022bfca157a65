/*
 * Exercises the application's windows as a user would meet them: the tests write a settings file,
 * build the forms, run the start-up sequence, then check menus, dialogs and the file left behind.
 * Order matters, because stored settings must exist before start-up reads them, and the scripted
 * dialogs must be in place before any question can be asked. The forms are reached through global
 * pointers that CreateForms fills, so a test may use them only after that call. Settings folder
 * and dialog log are renewed for every test and data row, while the opcode catalogue is cleared
 * once at the end.
 */
#include "app/Application.h"
#include "app/ChooseInstForm.h"
#include "app/ChooseNumberForm.h"
#include "app/CommentsForm.h"
#include "app/EasySf2Form.h"
#include "app/HelpForm.h"
#include "app/KeyboardForm.h"
#include "app/KeywordForm.h"
#include "app/MainForm.h"
#include "app/NameForm.h"
#include "app/SettingsForm.h"
#include "app/ToolsForm.h"
#include "app/UrlForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "platform/core/ScriptedDialogs.h"
#include "platform/qt/ColumnMenu.h"
#include "tests/support/SettingsFolder.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

class tst_MainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void windowsAreCreatedInOrder();
    void mainMenu_data();
    void mainMenu();
    void popupShortcuts();
    void opcodesMenuFollowsTheCatalogue();
    void settingsDialogAtStartUp_data();
    void settingsDialogAtStartUp();
    void startUpDialogLeavesTheNewDocumentUnchanged();
    void firstRunMarksTheRunUntilShutDown();
    void closingTheMainWindowEndsTheRun();
    void storedValuesAreApplied();
    void storedNamesAreReadAsWritten();
    void commandLineOpensOnlyAnSfzFirstArgument_data();
    void commandLineOpensOnlyAnSfzFirstArgument();
    void mainTabSkipsTheSfzPage();
    void ctrlTabReachesMainTabFromTheGrid();
    void hintsSwitchOffTooltips();

private:
    void Store(const QByteArray& text);
    // Gives an empty result while nothing has been stored yet, which the first-run test relies on.
    QByteArray Stored() const;
    // Runs the start-up sequence; returns whether the settings dialog was shown (it is closed).
    bool StartUp();

    // Held by pointer so that init can put a new folder in place and cleanup can drop it at a
    // chosen moment, after the forms.
    std::unique_ptr<SettingsFolder> Config;
    // The main form is given the address of this member, so it has to outlive the forms. Assigning
    // to it in init resets the log without moving the object.
    ScriptedDialogs Answers;
};

void tst_MainForm::init() {
    Config = std::make_unique<SettingsFolder>();
    Answers = ScriptedDialogs();
}

void tst_MainForm::cleanup() {
    // The forms go before the folder, so whatever they do while being destroyed still finds their
    // settings location.
    DestroyForms();
    Config.reset();
}

void tst_MainForm::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

void tst_MainForm::Store(const QByteArray& text) {
    // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
    // carries on with its next line.
    QVERIFY(Config->WriteSettings(text.toStdString()));
}

QByteArray tst_MainForm::Stored() const {
    return QByteArray::fromStdString(ReadFile(Config->SettingsFile()));
}

// Runs the show handler directly, without showing the main window, so tests that need a real show
// event call show() and wait for Started() instead.
bool tst_MainForm::StartUp() {
    bool shown = false;
    // Queued before FormShow because a modal dialog holds that call until it is closed. The
    // dialog's own event loop fires the timer, which then rejects it; queued any later, nothing
    // would close the dialog.
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() == Form5) {
            shown = true;
            Form5->reject();
        }
    });
    Form1->SetDialogs(&Answers);
    Form1->FormShow();
    // With no dialog the timer is still pending here. It captures the local flag by reference, so
    // it has to fire before this function returns.
    QCoreApplication::processEvents();
    return shown;
}

void tst_MainForm::windowsAreCreatedInOrder() {
    CreateForms();
    const QList<QWidget*> windows{Form1, Form2, Form4, HelpForm, Form3,   Comments,
                                  Form5, Form6, Tools, Form7,    UrlForm, EasySf2Form};
    // Runs parallel to the window list. The first entry is a placeholder for the main window,
    // whose title is not compared; the loop starts at 1 because that window is also the expected
    // parent.
    const QStringList captions{
        "",         "Choose",       "Name",    "Help", "Choose instrument", "Comments", "Settings",
        "Keyboard", "Region Tools", "Keyword", "Link", "Convert soundfont"};
    for (int i = 1; i < windows.size(); ++i) {
        QVERIFY(windows[i]);
        QCOMPARE(windows[i]->windowTitle(), captions[i]);
        QVERIFY(windows[i]->isWindow());
        QCOMPARE(windows[i]->parentWidget(), Form1);
    }
    // The main window is created first: the others are its children in creation order.
    QList<QWidget*> children;
    // Qt keeps children in the order they were added, which makes creation order visible. The
    // isWindow test drops embedded widgets, and the contains test drops other top-level children
    // such as popup menus.
    for (QObject* child : Form1->children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && widget->isWindow() && windows.contains(widget))
            children << widget;
    QCOMPARE(children, windows.mid(1));
    for (QWidget* onTop : {static_cast<QWidget*>(HelpForm), static_cast<QWidget*>(Form6),
                           static_cast<QWidget*>(Tools)})
        QVERIFY(onTop->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void tst_MainForm::mainMenu_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    // Items use the notation produced by Describe, so "Save|Ctrl+S -" is a disabled command with a
    // shortcut and "Reopen|-" a disabled one without. The rows give the state of freshly created
    // forms, before start-up has applied any stored setting.
    QTest::newRow("File") << "File"
                          << QStringList{"New|Ctrl+N",
                                         "Open ...|Ctrl+O",
                                         "Reopen|-",
                                         "Add samples ...|",
                                         "Import Soundfont...|",
                                         "Save|Ctrl+S -",
                                         "SaveAs ...|-",
                                         "Exit|",
                                         "---"};
    QTest::newRow("Edit") << "Edit"
                          << QStringList{"Undo|Ctrl+Z",      "Redo|Ctrl+Y",       "---",
                                         "Cut|Ctrl+X",       "Copy|Ctrl+C",       "Paste|Ctrl+V",
                                         "Delete|Del",       "Select All|Ctrl+A", "---",
                                         "New Region|Ctrl+R"};
    QTest::newRow("View") << "View" << QStringList{"Note numbers|",  "Note sharps| checked",
                                                   "Note flats|",    "---",
                                                   "Hints| checked", "Input Controls| checked",
                                                   "Show Keyboard|"};
    QTest::newRow("Tools") << "Tools"
                           << QStringList{"Settings|", "Preview changes|-",
                                          "Automatic preview| checked", "Region Tools|"};
    QTest::newRow("Help") << "Help" << QStringList{"About|", "File Author URL|-"};
}

namespace {
// "caption|shortcut", then " checked" or "-" (disabled); "---" for a separator.
QStringList Describe(const QMenu* menu, int limit = 1000) {
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Invisible actions leave no trace in the result, so a hidden entry does not show up as a
        // difference in the expected list.
        if (items.size() >= limit || !action->isVisible())
            continue;
        if (action->isSeparator()) {
            items << "---";
            continue;
        }
        // toString gives the portable form of the key by default, so the expected texts do not
        // depend on the system language.
        QString item = action->text() + "|" + action->shortcut().toString();
        // The space before "-" is left out when there is no shortcut: "Save|Ctrl+S" becomes
        // "Save|Ctrl+S -", but "Reopen|" becomes "Reopen|-". The checked mark keeps its space in
        // both cases, as in "Hints| checked".
        if (!action->isEnabled())
            item += item.endsWith('|') ? "-" : " -";
        if (action->isChecked())
            item += " checked";
        items << item;
    }
    return items;
}

// Looks at the top level of the menu bar only and compares the whole caption. The result is null
// when no menu matches, so callers check it before use.
QMenu* MenuNamed(const QString& title) {
    for (QAction* action : Form1->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}
} // namespace

void tst_MainForm::mainMenu() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    CreateForms();
    QMenu* found = MenuNamed(menu);
    QVERIFY(found);
    QCOMPARE(Describe(found), items);
    QStringList titles;
    for (QAction* action : Form1->menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Opcodes", "Tools", "Help"}));
    // The recent-file actions exist from the start and are numbered from 0, though the File row
    // lists none of them.
    QCOMPARE(Form1->recent.size(), 5u);
    QCOMPARE(Form1->recent[4]->objectName(), QString("recent4"));
}

void tst_MainForm::popupShortcuts() {
    CreateForms();
    QCOMPARE(Describe(Form1->PopupMenu1),
             (QStringList{"Extra|", "Copy2|Ctrl+Ins", "Paste2|Shift+Ins", "Cut2|Shift+Del",
                          "Esc|Esc", "MainTab|Ctrl+Tab"}));
    // Separators count as actions, so Cut has index 4 here (Help 0, separator 1, Template 2,
    // separator 3). The identity check that follows depends on that position.
    QCOMPARE(Describe(Form1->ColPopup),
             (QStringList{"Help|F1", "---", "Template|", "---", "Cut|Ctrl+X", "Copy|Ctrl+C",
                          "Paste|Ctrl+V", "Delete|Del", "Apply to all|", "---", "Down|Ctrl+PgDown",
                          "Coarse Down|Ctrl+Shift+PgDown", "Up|Ctrl+PgUp",
                          "Coarse Up|Ctrl+Shift+PgUp"}));
    // The clipboard commands are shared with the Edit menu, so each key has one action.
    QCOMPARE(Form1->ColPopup->actions()[4], Form1->Cut1);
    QCOMPARE(Describe(Form1->Template1), QStringList{"Set ...|"});
}

void tst_MainForm::opcodesMenuFollowsTheCatalogue() {
    CreateForms();
    QStringList sections;
    QMenu* inputControls = nullptr;
    const QList<QAction*> items = Form1->AddOpcode->actions();
    QCOMPARE(items.first()->text(), QString("Named ..."));
    // The first item is a plain command; the rest must be submenus, one for each section of
    // opcodes.
    for (QAction* action : items.mid(1)) {
        QVERIFY(action->menu());
        sections << action->text();
        if (action->text() == "Input Controls")
            inputControls = action->menu();
    }
    QCOMPARE(sections, (QStringList{"Input Controls", "Sample Player", "Pitch", "Pitch EG",
                                    "Pitch LFO", "Filter", "Filter EG", "Filter LFO", "Amplifier",
                                    "Amplifier EG", "Amplifier LFO", "Equalizer", "Effects"}));
    QVERIFY(inputControls);
    QStringList first;
    for (QAction* action : inputControls->actions())
        first << action->text();
    QCOMPARE(first.mid(0, 4),
             (QStringList{"lochan/hichan", "lokey/hikey", "lovel/hivel", "loccN/hiccN"}));
    QVERIFY(first.contains("seq_length"));
    QVERIFY(first.contains("trigger"));
    // removeDuplicates returns how many entries it removed, so 0 means that no opcode is listed
    // twice. It also alters the list, which is why it comes last.
    QCOMPARE(first.removeDuplicates(), 0);
}

void tst_MainForm::settingsDialogAtStartUp_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    // A complete configuration that needs no dialog. Several rows below spoil a single value of
    // it, so a failing row points to one condition.
    const QByteArray ready = "waveOut=system\nsfzpath=/usr/lib/sfz.dll\nclosed=Yes\n";
    QTest::newRow("first run") << QByteArray() << true;
    QTest::newRow("all set") << ready << false;
    QTest::newRow("audition off") << QByteArray("audition=No\n") << false;
    QTest::newRow("unclean close") << QByteArray(ready).replace("closed=Yes", "closed=No") << true;
    // Switched-off auditioning outweighs the unclean close that brings up the dialog in the row
    // before. The + binds tighter than <<, so the extra line becomes part of the stored text.
    QTest::newRow("unclean close, audition off")
        << QByteArray(ready).replace("closed=Yes", "closed=No") + "audition=No\n"
        << false;
    QTest::newRow("output None") << QByteArray(ready).replace("system", "None") << true;
    QTest::newRow("player None") << QByteArray(ready).replace("/usr/lib/sfz.dll", "None") << true;
    // A blank player differs from "None": it counts as a value, and the dialog stays away.
    QTest::newRow("player blank") << QByteArray(ready).replace("/usr/lib/sfz.dll", " ") << false;
}

void tst_MainForm::settingsDialogAtStartUp() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    // The first-run row leaves the settings file unwritten rather than storing an empty one.
    if (!stored.isEmpty())
        Store(stored);
    CreateForms();
    QCOMPARE(StartUp(), shown);
    QVERIFY(Form1->Started());
    // The settings dialog's device lists begin with an empty item.
    QVERIFY(Form5->MidiIn->count() >= 1);
    QCOMPARE(Form5->MidiIn->itemText(0), QString());
    QCOMPARE(Form5->WaveOut->itemText(0), QString());
}

// The grid is built before the stored note style applies, and painted while the dialog is open.
void tst_MainForm::startUpDialogLeavesTheNewDocumentUnchanged() {
    Store("noteStyle=0\n");
    // Set to a mode other than the stored 0, so that applying the setting is a real change while
    // the grid already exists. This is a global, and an earlier test may have left another value
    // in it.
    NoteDisplayMode = 1;
    CreateForms();
    Form1->SetDialogs(&Answers);
    bool shown = false;
    // A repeating timer, since the dialog opens at some unknown moment after show(). Ticks before
    // that do nothing. Declared after the flag it writes to, it is destroyed first, even when a
    // failed check returns early.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != Form5)
            return;
        shown = true;
        // repaint() draws at once, whereas update() would only queue the drawing, possibly until
        // after the dialog has closed.
        Form1->RegionView->viewport()->repaint();
        Form5->reject();
    });
    watch.start(10);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(Form1->Started());
    QVERIFY(shown);
    QCOMPARE(NoteDisplayMode, 0);
    QVERIFY(!Form1->Document->Journal.Modified);
    // Start-up may have put its own messages in the log. Once it is emptied, any entry comes from
    // adding the instrument, which must not ask anything about an unchanged document.
    Answers.Log.clear();
    Form1->AddInstClick();
    QVERIFY(Answers.Log.empty());
}

void tst_MainForm::firstRunMarksTheRunUntilShutDown() {
    CreateForms();
    Form1->SetDialogs(&Answers);
    // Creating the forms writes nothing; the run is marked only by the start-up sequence.
    QVERIFY(Stored().isEmpty());
    StartUp();
    // The mark is written at once, not at shut-down. A run that ends abruptly therefore leaves
    // "No" behind, which is what the unclean-close rows of the dialog test start from.
    QCOMPARE(Stored(), QByteArray("closed=No\n"));
    // The player built with the editor is offered; there is no device to offer here.
    const std::string player = TForm1::BuiltPlayerPath(Form1->ProgramFolder);
    QVERIFY(!player.empty());
    QCOMPARE(Form1->PlayerPath, player);
    QVERIFY(Form1->close());
    // Shut-down changes the existing first line in place from No to Yes and appends the remaining
    // settings after it.
    QCOMPARE(Stored(), QByteArray("closed=Yes\nnoteStyle=1\nhints=Yes\ninputControls=Yes\n"
                                  "midiIn=None\nwaveOut=None\nsfzpath=") +
                           QByteArray::fromStdString(player) +
                           "\naudition=Yes\nvolume=800\ngrouping=1\n");
    // Auditioning is on with no device chosen: starting it asks for the settings.
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Text, std::string("Please complete settings"));
}

void tst_MainForm::closingTheMainWindowEndsTheRun() {
    Store("audition=No\n");
    CreateForms();
    StartUp();
    Form1->show();
    // A second window stays open to show that closing the main one is enough to end the run.
    Tools->show();
    QSignalSpy closed(Form1, &TForm1::Closed);
    QVERIFY(Form1->close());
    QCOMPARE(closed.count(), 1);
    // A second close request does not run the shut-down sequence again.
    Store("audition=No\n");
    Form1->show();
    QVERIFY(Form1->close());
    // The first close added more settings, and the file was then cut back to one line. Had the
    // sequence run again, "closed=Yes" would have reappeared here.
    QCOMPARE(Stored(), QByteArray("audition=No\n"));
}

void tst_MainForm::storedValuesAreApplied() {
    Store("noteStyle=2\nhints=No\ninputControls=No\nvolume=1500\naudition=No\n"
          "recent0=/a.sfz\nrecent1=/b.sfz\nlastSfzPath=/music/\ngrouping=0\nown=kept\n");
    CreateForms();
    StartUp();
    QVERIFY(Form1->Noteflats1->isChecked());
    QVERIFY(!Form1->Notesharps1->isChecked());
    QVERIFY(!Form1->Hints1->isChecked());
    QVERIFY(!Form1->InputControls1->isChecked());
    // The stored 1500 is limited to 1000, and the limited value is what closing writes back.
    QCOMPARE(Form1->Volume->value(), 1000);
    QVERIFY(!Form1->Auditioning);
    QCOMPARE(Form1->RecentFiles.Count(), 2);
    QCOMPARE(Form1->LastSfzPath, std::string("/music/"));
    QCOMPARE(Form1->Grouping, 0);
    QVERIFY(Form1->close());
    QByteArray stored = Stored();
    // Lines already in the file keep their order, including the unknown "own". "closed" was not
    // among them, so it follows. Only the beginning is compared because further settings come
    // after it.
    QVERIFY(stored.startsWith("noteStyle=2\nhints=No\ninputControls=No\nvolume=1000\n"
                              "audition=No\nrecent0=/a.sfz\nrecent1=/b.sfz\n"
                              "lastSfzPath=/music/\ngrouping=0\nown=kept\nclosed=Yes\n"));
}

void tst_MainForm::storedNamesAreReadAsWritten() {
    // A name with an escaped "=" (written by hand, or by another program), and names twice.
    Store("a\\=b=c\nrecent0=/a.sfz\nRECENT0=/b.sfz\naudition=No\nAudition=Yes\n");
    CreateForms();
    StartUp();
    // Names are compared without case and the first one counts: RECENT0 is the same name as
    // recent0, so only /a.sfz remains. In the same way "audition=No" wins over the later
    // "Audition=Yes".
    QCOMPARE(Form1->RecentFiles.Count(), 1);
    QCOMPARE(Form1->RecentFiles[0], std::string("/a.sfz"));
    QVERIFY(!Form1->Auditioning);
    // The stored name is "a=b", not "a", so looking up "a" must find nothing.
    QCOMPARE(Form1->Settings.Values("a"), std::string());
    QVERIFY(Form1->close());
    // The escaped name is kept as it was, and the second of two equal names has gone.
    const QByteArray stored = Stored();
    QVERIFY2(stored.startsWith("a\\=b=c\nrecent0=/a.sfz\naudition=No\n"), stored.constData());
    QCOMPARE(stored.count("recent0="), 1);
    // Lowered first, because the line that should have gone was spelled with a capital and would
    // escape a plain count.
    QCOMPARE(stored.toLower().count("audition="), 1);
    QVERIFY(!stored.contains("\na="));
}

void tst_MainForm::commandLineOpensOnlyAnSfzFirstArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opened");
    QTest::newRow("sfz") << QStringList{"/music/piano.sfz"} << true;
    QTest::newRow("capitals") << QStringList{"/music/PIANO.SFZ"} << true;
    // The second argument does have the right extension, but only the first is considered, so
    // nothing is opened.
    QTest::newRow("other extension") << QStringList{"/music/piano.sf2", "/music/b.sfz"} << false;
    QTest::newRow("dot in the folder") << QStringList{"/music.sfz/piano"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void tst_MainForm::commandLineOpensOnlyAnSfzFirstArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, opened);
    // Keeps the settings dialog away, so the results depend on the arguments alone.
    Store("audition=No\n");
    CreateForms();
    Form1->SetDialogs(&Answers); // the missing file is reported
    std::vector<std::string> args;
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    // Has to precede StartUp, which is where the arguments are acted on.
    Form1->SetArguments(args);
    StartUp();
    QCOMPARE(Form1->Reopen1->isEnabled(), opened);
    // The folder is remembered with its closing slash, so "/music/piano.sfz" gives "/music/". It
    // is set even though the file does not exist.
    QCOMPARE(Form1->LastSfzPath, std::string(opened ? "/music/" : ""));
}

void tst_MainForm::mainTabSkipsTheSfzPage() {
    CreateForms();
    QTabWidget* pages = Form1->PageControl1;
    QStringList visited;
    // Three clicks visit the whole cycle and the fourth shows that it starts over with Samples.
    for (int i = 0; i < 4; ++i) {
        Form1->MainTabClick();
        visited << pages->tabText(pages->currentIndex());
    }
    QCOMPARE(visited, (QStringList{"Samples", "Comments", "Regions", "Samples"}));
    pages->setCurrentWidget(Form1->Sfz);
    Form1->MainTabClick();
    QCOMPARE(pages->currentWidget(), Form1->RegionTab);
}

void tst_MainForm::ctrlTabReachesMainTabFromTheGrid() {
    // No timer closes the settings dialog in this test, so an open one would block the run.
    // Turning auditioning off prevents it.
    Store("audition=No\n");
    CreateForms();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(Form1->Started());
    Form1->activateWindow();
    Form1->RegionView->setFocus();
    // A copy taken before the key press. Ctrl+Tab must change the page without also moving the
    // grid's cell cursor as a Tab key might.
    const GridRect cursor = Form1->RegionView->Grid().Selection();
    QTest::keyClick(Form1->RegionView, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->SampleTab);
    QCOMPARE(Form1->RegionView->Grid().Selection(), cursor);
}

void tst_MainForm::hintsSwitchOffTooltips() {
    CreateForms();
    QWidget* target = Form1->Preview;
    // Sends a tooltip event to the button and reports whether it was stopped on the way. Qt runs
    // application-wide filters before those of the receiving object, so the probe sees the event
    // only if nothing ahead of it swallowed it.
    auto tooltipEaten = [&] {
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), target->mapToGlobal(QPoint(1, 1)));
        bool seen = false;
        struct Probe : QObject {
            bool* Seen;
            explicit Probe(bool* seen) : Seen(seen) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::ToolTip)
                    *Seen = true;
                // Returning false lets the event travel on, so the probe observes without changing
                // the outcome.
                return false;
            }
        } probe(&seen);
        target->installEventFilter(&probe);
        QApplication::sendEvent(target, &help);
        target->removeEventFilter(&probe);
        return !seen;
    };
    QVERIFY(!tooltipEaten());
    Form1->Hints1->trigger();
    QVERIFY(!Form1->Hints1->isChecked());
    QVERIFY(tooltipEaten());
    // Switching back on must let tooltips through again, which shows that the block is not
    // permanent.
    Form1->Hints1->trigger();
    QVERIFY(!tooltipEaten());
}

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// the class definition.
QTEST_MAIN(tst_MainForm)
#include "tst_MainForm.moc"
