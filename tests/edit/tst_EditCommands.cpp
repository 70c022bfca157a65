/*
 * Runs the main window's edit commands on small instruments parsed from text and checks the
 * document, the grid, the clipboard and the undo journal. Load replaces the document, clears its
 * journal and refreshes the grid, so a test's first undo step is its own first change. Most tests
 * call the handlers or trigger the actions directly; those about keys and focus call ShowWindow
 * first, because it recreates the forms and makes the window active. A command acts on the
 * selected regions, the cell under the cursor or the focused text box, and many tests fix which of
 * these it must choose. The clipboard, NoteDisplayMode and CurrentSampleList are shared between
 * tests and are reset around each one.
 */
#include "app/Application.h"
#include "app/ChooseNumberForm.h"
#include "app/MainForm.h"
#include "app/NameForm.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/UndoJournal.h"
#include "platform/core/ScriptedDialogs.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The active regions in row order, one line each: comment (when any) and name=value of every
// param that is not at its default.
Lines Dump(SfzInstrument& document) {
    // Rows count from 1, as row 0 of the grid holds the headings. Params come out in the order of
    // their chain, so a comparison also fixes the order in which opcodes were added.
    Lines lines;
    for (int row = 1; row <= document.CountRegions(); ++row) {
        SfzRegion* region = document.FindRegion(row);
        if (!region)
            continue;
        std::string line;
        if (!region->GetComment().empty())
            line = "[" + region->GetComment() + "]";
        for (const SfzParam* p = region->Params; p; p = p->Next)
            if (!CellIsDefault(p->Cell))
                line += (line.empty() ? "" : " ") + p->GetName() + "=" + p->GetValueText();
        lines.push_back(line);
    }
    return lines;
}

std::string Clipboard() {
    return FromQt(QGuiApplication::clipboard()->text());
}

void SetClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQt(text));
}

} // namespace

// Form1 and the other forms are globals made anew for each test, so the fixture owns just the
// configuration folder and the scripted answers.
class tst_EditCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void copySelectedRegions();
    void copyCursorCell();
    void copyWithOpenEditorCopiesItsSelection();
    void pasteRegionsKeepsSampleCase();
    void copiedRegionsPasteWithTheirComments();
    void pasteReplacesPlaceholderUntilUndo();
    void pastedDirectivesRunBeforeTheCaseIsFolded();
    void pasteIntoCell_data();
    void pasteIntoCell();
    void pasteWithoutTextDoesNothing();
    void deleteEveryRegionThenUndo();
    void deleteCellText();
    void cutCopiesThenDeletes();
    void selectAllSelectsEveryRegion();
    void newRegionIsOneUndoStep();
    void groupedCommandsRedoWhole();
    void stepping_data();
    void stepping();
    void consecutiveStepsUndoAsOne();
    void stepWhileTypingStepsTheTypedValue_data();
    void stepWhileTypingStepsTheTypedValue();
    void escapeRestoresHeldText_data();
    void escapeRestoresHeldText();
    void editMenuEnabling();
    void editorHandsShortcutsToTheWindow();
    void undoKeysActOnTheStateOfTheMoment();
    void undoKeyReachesPastASave();
    void clipboardKeysActOnTheFocusedTextBox_data();
    void clipboardKeysActOnTheFocusedTextBox();
    void clipboardKeysInTheSampleListLeaveTheGrid_data();
    void clipboardKeysInTheSampleListLeaveTheGrid();
    void noteStyleKeepsOneItemTicked();
    void commandsWithoutDocumentDoNothing();
    void opcodeMenuAddsColumns_data();
    void opcodeMenuAddsColumns();
    void namedOpcode_data();
    void namedOpcode();

private:
    // Shows the main window after its start-up, which asks nothing without auditioning.
    void ShowWindow();
    // Makes a document of the text (journal cleared, nothing selected) current and shows it.
    SfzInstrument& Load(const std::string& text);
    // Looked up through Form1 on each call because ShowWindow destroys and recreates the forms; a
    // reference kept from before would dangle.
    TStringGrid& Grid() { return Form1->RegionView->Grid(); }
    // The opcode must be one that LookupDef returns a definition for, since the result is used at
    // once. The number is a grid column and serves for MoveCursor and Cells alike.
    int Column(const char* opcode) { return LookupDef(opcode)->Column; }
    void SelectRows(std::initializer_list<int> rows);
    QStringList Columns();
    QAction* OpcodeItem(const QString& caption);

    std::unique_ptr<QTemporaryDir> Config;
    ScriptedDialogs Answers;
};

// The environment is pointed at the temporary folder before the forms exist, so what they read or
// write stays there. NoteDisplayMode 0 shows notes as plain numbers, which the expected cell texts
// rely on.
void tst_EditCommands::init() {
    Config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", Config->path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", Config->path().toUtf8());
    Answers = ScriptedDialogs();
    CreateForms();
    Form1->SetDialogs(&Answers);
    NoteDisplayMode = 0;
    QGuiApplication::clipboard()->clear();
}

// Load points CurrentSampleList into the document, so it is cleared once the document is gone.
void tst_EditCommands::cleanup() {
    Form1->Document.reset();
    CurrentSampleList = nullptr;
    DestroyForms();
    Config.reset();
}

void tst_EditCommands::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

// The forms from init are discarded because the settings file has to be in place before the forms
// start up. Call this before Load: the document belongs to Form1 and would be lost with it.
void tst_EditCommands::ShowWindow() {
    // No auditioning: the settings dialog stays closed at start-up. Notes as numbers.
    QDir().mkpath(Config->path() + "/Tessaline");
    QFile settings(Config->path() + "/Tessaline/Zumar.conf");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("audition=No\nnoteStyle=0\n");
    settings.close();
    DestroyForms();
    CreateForms();
    Form1->SetDialogs(&Answers);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(Form1->Started());
    // Key events reach the window's shortcuts only while the window is active, so the wait below
    // is needed before any key test.
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// The returned reference lasts until the next Load or the end of the test. Assigning the new
// document destroys the old one, and with it the list CurrentSampleList pointed at, so the pointer
// is moved before parsing begins.
SfzInstrument& tst_EditCommands::Load(const std::string& text) {
    Form1->Document = std::make_unique<SfzInstrument>();
    SfzInstrument* document = Form1->Document.get();
    document->SortColumn = 0; // rows in chain order
    CurrentSampleList = &document->SampleNames;
    ParseStream(document, text);
    document->UpdateSampleList();
    document->SelectRegions(nullptr, 0, false);
    // Cleared after parsing and selecting, so that neither can be undone and Journal.Newest is
    // null when a test begins.
    UndoClear(&document->Journal);
    Form1->RefreshView();
    return *document;
}

// Adds to the selection and does not clear rows selected earlier. The flags are written directly,
// so SelectionChanged has to follow once they are all set.
void tst_EditCommands::SelectRows(std::initializer_list<int> rows) {
    for (int row : rows)
        Form1->Document->FindRegion(row)->Selected = 1;
    Form1->Document->SelectionChanged();
}

// The third region is not selected and must be absent. A comment's text includes the blank after
// its slashes and copying writes "// " in front of it, so "// second" becomes "//  second" with
// two blanks.
void tst_EditCommands::copySelectedRegions() {
    Load("<region> sample=a.wav lokey=10\n"
         "<region> // second\n sample=b.wav pan=5\n"
         "<region> sample=c.wav\n");
    SelectRows({1, 2});
    Form1->Copy1Click();
    QCOMPARE(Clipboard(), std::string("\n<region>\nsample=a.wav\nlokey=10\n"
                                      "\n<region>\n//  second\nsample=b.wav\npan=5\n"));
}

// With no region selected, Copy falls back to the cell under the cursor.
void tst_EditCommands::copyCursorCell() {
    Load("<region> sample=a.wav lokey=10\n<region> sample=b.wav lokey=20\n");
    Form1->RegionView->MoveCursor(Column("lokey"), 2);
    Form1->Copy1Click();
    QCOMPARE(Clipboard(), std::string("20"));
}

// An open editor takes precedence over the cell below it: with nothing selected in the editor,
// Copy must not fall back to the cell's 10.
void tst_EditCommands::copyWithOpenEditorCopiesItsSelection() {
    Load("<region> sample=a.wav lokey=10\n");
    SetClipboard("before");
    Form1->RegionView->MoveCursor(Column("lokey"), 1);
    Form1->RegionView->ShowEditor();
    QVERIFY(Form1->RegionView->EditorMode());
    // As in any text box: nothing selected copies nothing, a selection is copied.
    Form1->RegionView->CellEditor()->deselect();
    Form1->Copy1Click();
    QCOMPARE(Clipboard(), std::string("before"));
    Form1->RegionView->CellEditor()->selectAll();
    Form1->Copy1Click();
    QCOMPARE(Clipboard(), std::string("10"));
    QVERIFY(Form1->RegionView->EditorMode());
}

// Pasted text is folded to lower case except for the sample name, which may contain blanks and
// runs up to the next opcode. Thus "SAMPLE=Piano Hall.WAV LOKEY=60" gives the name unchanged and
// lokey=60, while the comment and "Release" are folded.
void tst_EditCommands::pasteRegionsKeepsSampleCase() {
    SfzInstrument& document = Load("<region> sample=a.wav\n");
    SetClipboard("<REGION>\r\n// Soft Layer\r\nSAMPLE=Piano Hall.WAV LOKEY=60 Trigger=Release\r\n");
    Form1->Paste1Click();
    QCOMPARE(Dump(document),
             (Lines{"sample=a.wav",
                    "[ soft layer\r\n] sample=Piano Hall.WAV lokey=60 trigger=release"}));
    // The new region replaces the selection. GroupMarker and BusyDepth are back at 0, so the paste
    // closed the undo group and the busy state it had opened.
    QCOMPARE(document.FindRegion(2)->Selected, uint8_t{1});
    QCOMPARE(document.FindRegion(1)->Selected, uint8_t{0});
    QCOMPARE(Form1->GroupMarker.Value, 0);
    QCOMPARE(Form1->BusyDepth, 0);
}

// The comment gains one blank on each round trip: " kept" is copied as "//  kept" and comes back
// with two. The sample name keeps its capital letter on this path too.
void tst_EditCommands::copiedRegionsPasteWithTheirComments() {
    Load("<region> // kept\n sample=Bass.wav lokey=10 hikey=20\n<region> sample=b.wav\n");
    SelectRows({1});
    Form1->Copy1Click();
    SfzInstrument& other = Load("<region> sample=x.wav\n");
    Form1->Paste1Click();
    QCOMPARE(Dump(other),
             (Lines{"sample=x.wav", "[  kept\r\n] sample=Bass.wav lokey=10 hikey=20"}));
}

void tst_EditCommands::pasteReplacesPlaceholderUntilUndo() {
    SfzInstrument& document = Load("<region>\n");
    SfzRegion* placeholder = document.FindRegion(1);
    // A placeholder is a region with an empty sample and the flag set. The journal is cleared
    // afterwards so that the undo below meets the paste and not this set-up.
    placeholder->SetOpcode("sample", "");
    placeholder->Placeholder = 1;
    UndoClear(&document.Journal);
    SetClipboard("<region> sample=a.wav\n<region> sample=b.wav\n");
    Form1->Paste1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav", "sample=b.wav"}));
    // The placeholder is made inactive, not freed, which is why the pointer can still be read here
    // and why undo can bring the same object back.
    QVERIFY(!placeholder->IsActive());

    // A single undo takes back both pasted regions and restores the placeholder, so its removal
    // belongs to the same group as the paste.
    Form1->Undo1Click();
    QCOMPARE(document.CountRegions(), 1);
    QVERIFY(placeholder->IsActive());
    QCOMPARE(Form1->GroupMarker.Value, 0);
}

// The order shows in the two variables: $VEL matches the define and becomes 100, while $vel does
// not match and stays as text. If folding came first, the two would be the same name and lovel
// would become 100 as well.
void tst_EditCommands::pastedDirectivesRunBeforeTheCaseIsFolded() {
    SfzInstrument& document = Load("<region> sample=a.wav\n");
    SetClipboard("#define $VEL 100\r\n<region> sample=B.wav hivel=$VEL lovel=$vel\r\n"
                 "#include \"more.sfz\"\r\n");
    Form1->Paste1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav", "sample=B.wav hivel=100 lovel=$vel"}));
    // The document has no file, so no folder to find the included file in.
    QCOMPARE(Form1->LogLines.Lines,
             (Lines{"Could not read included file more.sfz: the document has no file"}));
}

// The document has three rows. After a paste the cursor moves down one row so that values can be
// pasted one below another, and in row 3 it stays where it is.
void tst_EditCommands::pasteIntoCell_data() {
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("cursorRow");
    QTest::newRow("word lower-cased, cursor down") << "trigger" << 1 << "Soft"
                                                   << "soft" << 2;
    QTest::newRow("last row keeps the cursor") << "trigger" << 3 << "Soft"
                                               << "soft" << 3;
    QTest::newRow("sample name keeps its case") << "sample" << 2 << "Piano.WAV"
                                                << "Piano.WAV" << 3;
}

// Text without a region header goes into the cell under the cursor. The row with a sample name
// shows that the folding spares that column here as well.
void tst_EditCommands::pasteIntoCell() {
    QFETCH(QString, opcode);
    QFETCH(int, row);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QFETCH(int, cursorRow);
    SfzInstrument& document = Load(
        "<region> sample=a.wav trigger=attack\n<region> sample=b.wav\n<region> sample=c.wav\n");
    const int column = Column(opcode.toUtf8().constData());
    Form1->RegionView->MoveCursor(column, row);
    SetClipboard(FromQt(pasted));
    Form1->Paste1Click();
    QCOMPARE(ToQt(Grid().Cells(column, row)), stored);
    QCOMPARE(Grid().Row(), cursorRow);
    QCOMPARE(Grid().Col(), column);
    QCOMPARE(document.CountRegions(), 3); // no region from a cell's text
}

void tst_EditCommands::pasteWithoutTextDoesNothing() {
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    // The clipboard takes ownership of this object, so it is not deleted here. Its type is not
    // text, so Paste has to treat the clipboard as empty although the bytes spell a region.
    auto* data = new QMimeData;
    data->setData("application/octet-stream", "<region> sample=b.wav");
    QGuiApplication::clipboard()->setMimeData(data);
    Form1->RegionView->MoveCursor(Column("lokey"), 1);
    Form1->Paste1Click();
    QCOMPARE(document.CountRegions(), 1);
    QCOMPARE(Grid().Cells(Column("lokey"), 1), std::string("10"));
    // No journal entry may appear either, or Undo would offer a step that changes nothing.
    QVERIFY(document.Journal.Newest == nullptr);
}

// A document is not left without regions: deleting the last ones activates a placeholder. Undo and
// redo switch that same object off and on again, so the pointer stays usable throughout.
void tst_EditCommands::deleteEveryRegionThenUndo() {
    SfzInstrument& document = Load("<region> sample=a.wav\n<region> sample=b.wav\n");
    Form1->SelectAll1Click();
    Form1->Delete1Click();
    QCOMPARE(document.CountRegions(), 1);
    SfzRegion* placeholder = document.FindRegion(1);
    QCOMPARE(placeholder->Placeholder, uint8_t{1});
    // The sample param must exist and be empty; checking the text alone would not tell that from a
    // missing param.
    QVERIFY(placeholder->FindParam("sample"));
    QCOMPARE(placeholder->GetOpcodeText("sample"), std::string());

    Form1->Undo1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav", "sample=b.wav"}));
    QVERIFY(!placeholder->IsActive());
    Form1->Redo1Click();
    QCOMPARE(document.CountRegions(), 1);
    QVERIFY(placeholder->IsActive());
}

// With no region selected, Delete empties the cell and leaves the region. The cursor stays on its
// row, unlike after a paste.
void tst_EditCommands::deleteCellText() {
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n<region> sample=b.wav\n");
    Form1->RegionView->MoveCursor(Column("lokey"), 1);
    Form1->Delete1Click();
    QCOMPARE(Grid().Cells(Column("lokey"), 1), std::string());
    QCOMPARE(document.CountRegions(), 2);
    QCOMPARE(Grid().Row(), 1);
}

// The text has to reach the clipboard before the region goes. One undo restores the region, so
// copying adds no step of its own.
void tst_EditCommands::cutCopiesThenDeletes() {
    SfzInstrument& document = Load("<region> sample=a.wav\n<region> sample=b.wav\n");
    SelectRows({2});
    Form1->Cut1Click();
    QCOMPARE(Clipboard(), std::string("\n<region>\nsample=b.wav\n"));
    QCOMPARE(Dump(document), (Lines{"sample=a.wav"}));
    Form1->Undo1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav", "sample=b.wav"}));
}

void tst_EditCommands::selectAllSelectsEveryRegion() {
    SfzInstrument& document = Load("<region> sample=a.wav\n<region> sample=b.wav\n");
    Form1->SelectAll1Click();
    QCOMPARE(document.FindRegion(1)->Selected, uint8_t{1});
    QCOMPARE(document.FindRegion(2)->Selected, uint8_t{1});
}

void tst_EditCommands::newRegionIsOneUndoStep() {
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    // Starts on another page to show that adding a region brings the region page to the front,
    // where the new row can be seen.
    Form1->PageControl1->setCurrentWidget(Form1->CommentTab);
    Form1->AddRegionClick();
    QCOMPARE(document.CountRegions(), 2);
    SfzRegion* added = document.FindRegion(2);
    QCOMPARE(added->Selected, uint8_t{1});
    QCOMPARE(Grid().Cells(FindParamDef("lokey")->Column, 2), std::string("0")); // unset shown
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->RegionTab);
    QCOMPARE(Form1->GroupMarker.Value, 0);

    // Creating the region may take several journal entries, but one undo must remove it, and the
    // region then stays allocated though inactive.
    Form1->Undo1Click();
    QCOMPARE(document.CountRegions(), 1);
    QVERIFY(!added->IsActive());
}

// Three steps are made: lokey set to 11, two regions pasted, one region added. The region count
// goes from 1 to 3 to 4, and undo walks back through 3 and 1 before it restores lokey. Redo has to
// replay a whole group too: stopping after its first entry would bring back b.wav without c.wav.
void tst_EditCommands::groupedCommandsRedoWhole() {
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    document.FindRegion(1)->GetOrAddParam("lokey")->SetText("11"); // ungrouped
    Form1->RefreshView(); // shown, as every change is before the next command
    SetClipboard("<region> sample=b.wav\n<region> sample=c.wav\n");
    Form1->Paste1Click();
    Form1->AddRegionClick();
    QCOMPARE(document.CountRegions(), 4);

    Form1->Undo1Click();
    QCOMPARE(document.CountRegions(), 3);
    Form1->Undo1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav lokey=11"}));
    Form1->Undo1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav lokey=10"}));
    Form1->Undo1Click(); // nothing left
    QCOMPARE(Dump(document), (Lines{"sample=a.wav lokey=10"}));

    Form1->Redo1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav lokey=11"}));
    Form1->Redo1Click();
    QCOMPARE(Dump(document), (Lines{"sample=a.wav lokey=11", "sample=b.wav", "sample=c.wav"}));
    Form1->Redo1Click();
    QCOMPARE(document.CountRegions(), 4);
    QCOMPARE(Form1->GroupMarker.Value, 0);
}

// The fine step of pan is 0.01 and the coarse step is 1; for a note the step is one key. Coarse
// down from -99.5 would reach -100.5 and is clamped to -100. A choice moves to its neighbour in
// the list and does not wrap round at either end.
void tst_EditCommands::stepping_data() {
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up on a number") << "pan"
                                    << "10"
                                    << "Up"
                                    << "10.01";
    QTest::newRow("coarse up on a number") << "pan"
                                           << "10"
                                           << "Coarse Up"
                                           << "11";
    QTest::newRow("down on a number") << "pan"
                                      << "10"
                                      << "Down"
                                      << "9.99";
    QTest::newRow("coarse down clamps") << "pan"
                                        << "-99.5"
                                        << "Coarse Down"
                                        << "-100";
    QTest::newRow("up on a note") << "pitch_keycenter"
                                  << "60"
                                  << "Up"
                                  << "61";
    QTest::newRow("down on a note") << "pitch_keycenter"
                                    << "60"
                                    << "Down"
                                    << "59";
    QTest::newRow("up on a choice") << "trigger"
                                    << "attack"
                                    << "Up"
                                    << "release";
    QTest::newRow("up stops at the last choice") << "trigger"
                                                 << "legato"
                                                 << "Up"
                                                 << "legato";
    QTest::newRow("down stops at the first choice") << "trigger"
                                                    << "attack"
                                                    << "Down"
                                                    << "attack";
}

void tst_EditCommands::stepping() {
    QFETCH(QString, opcode);
    QFETCH(QString, value);
    QFETCH(QString, command);
    QFETCH(QString, shown);
    const std::string name = FromQt(opcode);
    SfzInstrument& document = Load("<region> sample=a.wav " + name + "=" + FromQt(value) + "\n");
    Form1->RegionView->MoveCursor(Column(name.c_str()), 1);
    QAction* action = nullptr;
    // The action is found by its menu text, so a renamed item fails at the check below instead of
    // testing the wrong command.
    for (QAction* item :
         {Form1->Increment1, Form1->CoarseUp1, Form1->Decrement1, Form1->CoarseDown1})
        if (item->text() == command)
            action = item;
    QVERIFY(action);
    action->trigger();
    // The document and the cell are compared separately, because a step has to change both without
    // waiting for a paint.
    QCOMPARE(ToQt(document.FindRegion(1)->GetOpcodeText(name)), shown);
    QCOMPARE(ToQt(Grid().Cells(Column(name.c_str()), 1)), shown);
}

// Steps on the same cell merge in the journal: four of them take 10 to 10.04, and one undo returns
// straight to 10.
void tst_EditCommands::consecutiveStepsUndoAsOne() {
    SfzInstrument& document = Load("<region> sample=a.wav pan=10\n");
    Form1->RegionView->MoveCursor(Column("pan"), 1);
    for (int i = 0; i < 4; ++i)
        Form1->Increment1->trigger();
    QCOMPARE(document.FindRegion(1)->GetOpcodeText("pan"), std::string("10.04"));
    Form1->Undo1Click();
    QCOMPARE(document.FindRegion(1)->GetOpcodeText("pan"), std::string("10"));
}

void tst_EditCommands::stepWhileTypingStepsTheTypedValue_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("shown");
    // A step from the stored 10 would give 10.01, or 9 for the coarse one, so these results prove
    // that the typed 20 was taken first.
    QTest::newRow("Up") << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << "20.01";
    QTest::newRow("Coarse Down") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown) << "19";
}

// The step's key comes while the cell editor still holds the typed text.
void tst_EditCommands::stepWhileTypingStepsTheTypedValue() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, shown);
    ShowWindow();
    SfzInstrument& document = Load("<region> sample=a.wav pan=10\n");
    Form1->RegionView->setFocus();
    Form1->RegionView->MoveCursor(Column("pan"), 1);
    Form1->RegionView->ShowEditor();
    QLineEdit* editor = Form1->RegionView->CellEditor();
    // Everything is selected so that the typed 20 replaces the 10 instead of being joined to it.
    editor->selectAll();
    QTest::keyClicks(editor, "20");
    const QKeyCombination combination = keys[0];
    QTest::keyClick(editor, combination.key(), combination.keyboardModifiers());
    // The step closes the editor. Left open, it could write its old text over the stepped value
    // later.
    QVERIFY(!Form1->RegionView->EditorMode());
    Form1->CommitCellEdits(); // what a later paint would commit
    QCOMPARE(ToQt(document.FindRegion(1)->GetOpcodeText("pan")), shown);
    QCOMPARE(ToQt(Grid().Cells(Column("pan"), 1)), shown);
    // The typed value and the step undo as one change of the cell.
    Form1->Undo1Click();
    QCOMPARE(document.FindRegion(1)->GetOpcodeText("pan"), std::string("10"));
}

void tst_EditCommands::escapeRestoresHeldText_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a value") << 1 << "10"
                             << "10";
    // Row 2 has no pan of its own, so restoring the empty text must show the default 0 and not an
    // empty cell.
    QTest::newRow("the empty text gives the default") << 2 << ""
                                                      << "0";
}

void tst_EditCommands::escapeRestoresHeldText() {
    QFETCH(int, row);
    QFETCH(QString, held);
    QFETCH(QString, shown);
    SfzInstrument& document = Load("<region> sample=a.wav pan=10\n<region> sample=b.wav\n");
    const int column = Column("pan");
    Form1->RegionView->MoveCursor(column, row);
    // The editor held the text when it opened; the typed text waits in the cell for its paint.
    Form1->EditBackup = FromQt(held);
    Form1->EditBackupHeld = true;
    // SetCell changes the grid without passing the value on to the document, which is the state
    // after typing and before the commit. Escape has to settle both, so both are compared below.
    Grid().SetCell(column, row, "99");
    Form1->Escape->trigger();
    QCOMPARE(ToQt(Grid().Cells(column, row)), shown);
    QCOMPARE(ToQt(document.FindRegion(row)->GetOpcodeText("pan")), shown);
    // Escape gives up the held text, so a second Escape cannot put it back over a later value.
    QVERIFY(!Form1->EditBackupHeld);

    // Nothing held: Esc leaves the cell alone.
    Grid().SetCell(column, row, "42");
    Form1->Escape->trigger();
    QCOMPARE(Grid().Cells(column, row), std::string("42"));
}

void tst_EditCommands::editMenuEnabling() {
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    // The form's state until the menu first opens.
    QVERIFY(Form1->Undo1->isEnabled());
    QVERIFY(Form1->Redo1->isEnabled());
    // Emits the menu's signal without opening a popup, so the handler that refreshes the items
    // runs and nothing blocks.
    auto open = [] { QMetaObject::invokeMethod(Form1->Edit1, "aboutToShow"); };
    open();
    QVERIFY(!Form1->Undo1->isEnabled());
    QVERIFY(!Form1->Redo1->isEnabled());

    Form1->AddRegionClick();
    // A new undo step exists by now, yet the item is still disabled, because nothing refreshes it
    // between two openings of the menu.
    QVERIFY(!Form1->Undo1->isEnabled()); // changes only when the menu opens
    open();
    QVERIFY(Form1->Undo1->isEnabled());
    QVERIFY(!Form1->Redo1->isEnabled());

    Form1->Undo1Click();
    open();
    QVERIFY(!Form1->Undo1->isEnabled()); // back at the loaded state
    QVERIFY(Form1->Redo1->isEnabled());
    QCOMPARE(document.CountRegions(), 1);
}

// Key 61 is written db4, 61 or c#4 depending on the style. The test starts in the number style and
// takes flats first, so each first click really changes the display.
void tst_EditCommands::noteStyleKeepsOneItemTicked() {
    SfzInstrument& document = Load("<region> sample=a.wav lokey=61\n");
    const std::pair<QAction*, const char*> styles[] = {
        {Form1->Noteflats1, "db4"}, {Form1->Notenumbers1, "61"}, {Form1->Notesharps1, "c#4"}};
    for (const auto& [style, shown] : styles) {
        // A checkable item on its own would lose its tick on the second click; in this group one
        // style has to stay chosen.
        for (int click = 0; click < 2; ++click) { // a second click on the ticked item
            style->trigger();
            QVERIFY(style->isChecked());
            QCOMPARE(Form1->NoteStyleGroup->checkedAction(), style);
            QCOMPARE(Grid().Cells(Column("lokey"), 1), std::string(shown));
        }
    }
    QVERIFY(document.FindRegion(1) != nullptr);
}

// The cell editor has the focus here, so a shortcut of the window works only if the editor lets
// its key through.
void tst_EditCommands::editorHandsShortcutsToTheWindow() {
    ShowWindow();
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n<region> sample=b.wav\n");
    const int column = Column("lokey");
    Form1->RegionView->setFocus();
    Form1->RegionView->MoveCursor(column, 1);

    Form1->RegionView->ShowEditor();
    QVERIFY(Form1->RegionView->EditorMode());
    // The window's Paste puts the text into the editor, as any text box takes it.
    QLineEdit* editor = Form1->RegionView->CellEditor();
    SetClipboard("Twelve");
    // The pasted text replaces the old 10 whole, because the editor opens with its text selected.
    // The editor must still be open: pasting into the cell behind it would have closed it and
    // moved the cursor.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Form1->RegionView->EditorMode());
    QCOMPARE(editor->text(), QString("Twelve"));
    // So does Shift+Ins, the other Paste key.
    editor->selectAll();
    SetClipboard("Eleven");
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(editor->text(), QString("Eleven"));
    // Return stores the text and closes the editor. The cursor stays in row 1, while a paste into
    // the cell would have moved it on.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(Grid().Cells(column, 1), std::string("Eleven"));
    QCOMPARE(Grid().Row(), 1);

    Form1->RegionView->MoveCursor(column, 1);
    Form1->RegionView->ShowEditor();
    QVERIFY(Form1->RegionView->EditorMode());
    // Delete acts on the text and not on the region, so the cell ends up empty and both regions
    // remain.
    QTest::keyClick(Form1->RegionView->CellEditor(), Qt::Key_Delete);
    QCOMPARE(Grid().Cells(column, 1), std::string());
    QCOMPARE(document.CountRegions(), 2);

    // Copy reaches the window too, which copies the editor's selection: none in an empty cell.
    Form1->RegionView->ShowEditor();
    QVERIFY(Form1->RegionView->EditorMode());
    SetClipboard("kept");
    QTest::keyClick(Form1->RegionView->CellEditor(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), std::string("kept"));
    QTest::keyClick(Form1->RegionView->CellEditor(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->SampleTab);
    // Ctrl+Tab has moved on to the Samples page, where the keys below would not reach the grid, so
    // the test returns first.
    Form1->PageControl1->setCurrentWidget(Form1->RegionTab);

    Form1->RegionView->setFocus();
    // The same kind of keys sent to the grid itself, with no editor open. The region count follows
    // them: Ctrl+R makes 3, Ctrl+Z returns to 2 and Ctrl+Y makes 3 again.
    QTest::keyClick(Form1->RegionView, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(document.FindRegion(1)->Selected && document.FindRegion(2)->Selected);
    QTest::keyClick(Form1->RegionView, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 3);
    QTest::keyClick(Form1->RegionView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 2);
    QTest::keyClick(Form1->RegionView, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 3);
}

// The Edit menu was opened while there was nothing to undo: Ctrl+Z and Ctrl+Y must still act
// on the journal as it is when they are pressed.
void tst_EditCommands::undoKeysActOnTheStateOfTheMoment() {
    ShowWindow();
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    auto openMenu = [] { emit Form1->Edit1->aboutToShow(); };
    // Opening the menu on a cleared journal disables both items, and a disabled action does not
    // respond to its shortcut. The keys below must work in spite of that, with no second opening
    // in between.
    openMenu();
    QVERIFY(!Form1->Undo1->isEnabled());
    QVERIFY(!Form1->Redo1->isEnabled());
    GridView* view = Form1->RegionView;
    view->setFocus();
    SetClipboard("<region> sample=b.wav\n");
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 2);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 1);
    // Undoing back to the loaded state also clears Modified, so the document counts as unchanged
    // again.
    QCOMPARE(document.Journal.Modified, uint8_t{0});
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 2);

    // A value still in the cell editor is the change of the moment.
    Load("<region> sample=a.wav lokey=10\n");
    // The second Load destroyed the document that the first reference names, so a new reference is
    // taken.
    SfzInstrument& typed = *Form1->Document;
    openMenu();
    view->setFocus();
    view->MoveCursor(Column("lokey"), 1);
    view->ShowEditor();
    view->CellEditor()->selectAll();
    QTest::keyClicks(view->CellEditor(), "20");
    // The typed 20 has not reached the document yet. Undo must first commit it and then take it
    // back, which gives 10; otherwise it would find nothing to undo and the 20 would be stored
    // afterwards.
    QTest::keyClick(view->CellEditor(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!view->EditorMode());
    Form1->CommitCellEdits();
    QCOMPARE(typed.FindRegion(1)->GetOpcodeText("lokey"), std::string("10"));
    QCOMPARE(Grid().Cells(Column("lokey"), 1), std::string("10"));
    QCOMPARE(typed.Journal.Modified, uint8_t{0});
    // The menu opened later shows the same state.
    openMenu();
    QVERIFY(!Form1->Undo1->isEnabled());
    // The typed value is now a step that can be redone, which shows that it was entered in the
    // journal and not just thrown away.
    QVERIFY(Form1->Redo1->isEnabled());
}

// Saving leaves the history: Ctrl+Z takes the last change back, and the document differs
// from its file again.
void tst_EditCommands::undoKeyReachesPastASave() {
    ShowWindow();
    SfzInstrument& document = Load("<region> sample=a.wav\n");
    GridView* view = Form1->RegionView;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 2);
    // Queued before the key because the document has no file yet, so saving has to ask for one.
    Answers.AnswerFile(Config->path().toStdString() + "/saved.sfz");
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(document.Journal.Modified, uint8_t{0});
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document.CountRegions(), 1);
    // Modified compares with the saved state and not with the loaded one: the document is back as
    // it was loaded, but its file holds two regions.
    QCOMPARE(document.Journal.Modified, uint8_t{1});
    // The menu agrees: nothing more to undo, one step to redo.
    emit Form1->Edit1->aboutToShow();
    QVERIFY(!Form1->Undo1->isEnabled());
    QVERIFY(Form1->Redo1->isEnabled());
}

// The comment is "abc" with "b" selected. Pasting gives "aXc", copying leaves the text and puts
// "b" on the clipboard, cutting does both, and Del removes the "b" while the clipboard keeps its
// "X".
void tst_EditCommands::clipboardKeysActOnTheFocusedTextBox_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("memo");      // the comment afterwards; "b" was selected
    QTest::addColumn<QString>("clipboard"); // afterwards; "X" before
    QTest::newRow("Shift+Ins") << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << "aXc"
                               << "X";
    QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V) << "aXc"
                            << "X";
    QTest::newRow("Ctrl+Ins") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << "abc"
                              << "b";
    QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C) << "abc"
                            << "b";
    QTest::newRow("Shift+Del") << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << "ac"
                               << "b";
    QTest::newRow("Ctrl+X") << QKeySequence(Qt::CTRL | Qt::Key_X) << "ac"
                            << "b";
    QTest::newRow("Del") << QKeySequence(Qt::Key_Delete) << "ac"
                         << "X";
}

void tst_EditCommands::clipboardKeysActOnTheFocusedTextBox() {
    QFETCH(QKeySequence, keys);
    ShowWindow();
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    // The grid's cursor is put on the sample cell, so that a command reaching the grid by mistake
    // would change a.wav and be caught below.
    Form1->RegionView->MoveCursor(Column("sample"), 1);
    Form1->PageControl1->setCurrentWidget(Form1->CommentTab);
    QPlainTextEdit* memo = Form1->CommentMemo;
    memo->setFocus();
    memo->setPlainText("abc");
    QTextCursor cursor = memo->textCursor();
    // The first call sets the anchor at 1 and the second moves only the position, so exactly the
    // one character between them is selected.
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    SetClipboard("X");
    const QKeyCombination combination = keys[0];
    QTest::keyClick(memo, combination.key(), combination.keyboardModifiers());
    QTEST(memo->toPlainText(), "memo");
    QTEST(ToQt(Clipboard()), "clipboard");
    // The comment page edits the head region's comment, and the change has to arrive there without
    // leaving the page.
    QTEST(ToQt(document.HeadRegion->GetComment()), "memo");
    // The grid behind the page is left alone.
    QCOMPARE(Grid().Cells(Column("sample"), 1), std::string("a.wav"));
    QCOMPARE(Grid().Row(), 1);
    QCOMPARE(document.CountRegions(), 1);
}

// The rows pair each key with what it could harm: cell text for a paste into a cell, a whole
// region for a paste that adds one, and a selected region for a cut that would remove it.
void tst_EditCommands::clipboardKeysInTheSampleListLeaveTheGrid_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("selected"); // the region: Cut and Delete would take it
    const QString cell = "X";
    const QString regions = "<region> sample=b.wav\n";
    QTest::newRow("Del") << QKeySequence(Qt::Key_Delete) << cell << false;
    QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V) << cell << false;
    QTest::newRow("Shift+Ins") << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << cell << false;
    QTest::newRow("Ctrl+V regions") << QKeySequence(Qt::CTRL | Qt::Key_V) << regions << false;
    QTest::newRow("Ctrl+X") << QKeySequence(Qt::CTRL | Qt::Key_X) << cell << false;
    QTest::newRow("Shift+Del selected") << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << cell << true;
    QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C) << cell << false;
    QTest::newRow("Ctrl+Ins selected") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << cell << true;
}

// The grid is hidden behind the Samples page: the keys do nothing there.
void tst_EditCommands::clipboardKeysInTheSampleListLeaveTheGrid() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, clipboard);
    QFETCH(bool, selected);
    ShowWindow();
    SfzInstrument& document = Load("<region> sample=a.wav lokey=10\n");
    document.FindRegion(1)->Selected = selected;
    document.SelectionChanged();
    Form1->RegionView->MoveCursor(Column("sample"), 1);
    Form1->PageControl1->setCurrentWidget(Form1->SampleTab);
    QTreeView* list = Form1->SampleView;
    list->setFocus();
    // The list gets a current row, so that it has an item of its own that a key could act on.
    list->setCurrentIndex(list->model()->index(0, 0));
    SetClipboard(FromQt(clipboard));
    const QKeyCombination combination = keys[0];
    QTest::keyClick(list, combination.key(), combination.keyboardModifiers());
    QCOMPARE(Grid().Cells(Column("sample"), 1), std::string("a.wav"));
    // An edit waiting in the grid would not show in the document yet; committing first makes the
    // checks below see it.
    Form1->CommitCellEdits();
    QCOMPARE(document.CountRegions(), 1);
    QCOMPARE(document.FindRegion(1)->GetOpcodeText("sample"), std::string("a.wav"));
    QCOMPARE(list->model()->rowCount(), 1);
    // Cut and Copy must also leave the clipboard as it was, since a hidden grid has nothing to
    // offer them.
    QCOMPARE(ToQt(Clipboard()), clipboard);
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->SampleTab);
}

// Cleanup and init leave Form1 without a document, and the actions are still enabled then, so each
// handler has to cope with a null Document. The clipboard holds a region on purpose: Paste must
// not create a document for it.
void tst_EditCommands::commandsWithoutDocumentDoNothing() {
    QVERIFY(!Form1->Document);
    SetClipboard("<region> sample=a.wav\n");
    for (QAction* action : {Form1->Undo1, Form1->Redo1, Form1->Cut1, Form1->Copy1, Form1->Paste1,
                            Form1->Delete1, Form1->SelectAll1, Form1->NewRegion1, Form1->Increment1,
                            Form1->Decrement1, Form1->Escape})
        action->trigger();
    QVERIFY(!Form1->Document);
    QCOMPARE(Clipboard(), std::string("<region> sample=a.wav\n"));
}

QStringList tst_EditCommands::Columns() {
    QStringList names;
    // Starts at 1 to leave out the grid's first column. Row 0 holds the captions, so the result
    // lists the opcodes in their order on screen.
    for (int column = 1; column < Grid().ColCount(); ++column)
        names << ToQt(Grid().Cells(column, 0));
    return names;
}

QAction* tst_EditCommands::OpcodeItem(const QString& caption) {
    // The menu has two levels, sections and their items. Entries that open no submenu are passed
    // over, and a caption that is not found gives null, which the caller checks.
    for (QAction* section : Form1->AddOpcode->actions())
        if (QMenu* submenu = section->menu())
            for (QAction* item : submenu->actions())
                if (item->text() == caption)
                    return item;
    return nullptr;
}

// A caption ending in N stands for a family of opcodes and asks for a number, which replaces each
// N: 7 turns "loccN/hiccN" into locc7 and hicc7. A slash separates two opcodes that are added
// together. For captions without N the number is not used.
void tst_EditCommands::opcodeMenuAddsColumns_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("number"); // -1: the number dialog is cancelled
    QTest::addColumn<QStringList>("added");
    QTest::newRow("single opcode") << "cutoff" << 0 << QStringList{"cutoff"};
    QTest::newRow("range pair") << "lovel/hivel" << 0 << QStringList{"lovel", "hivel"};
    QTest::newRow("numbered pair") << "loccN/hiccN" << 7 << QStringList{"locc7", "hicc7"};
    QTest::newRow("numbered opcode") << "delay_ccN" << 7 << QStringList{"delay_cc7"};
    QTest::newRow("number dialog cancelled") << "delay_ccN" << -1 << QStringList{};
}

void tst_EditCommands::opcodeMenuAddsColumns() {
    QFETCH(QString, item);
    QFETCH(int, number);
    QFETCH(QStringList, added);
    SfzInstrument& document = Load("<region> sample=a.wav\n");
    const QStringList before = Columns();
    QAction* action = OpcodeItem(item);
    QVERIFY(action);
    const bool numbered = item.endsWith('N');
    bool asked = false;
    // Queued only for items that ask, because otherwise the lambda would run later with no dialog
    // open. Form2 is its context object, so the call is dropped if the form is destroyed first.
    if (numbered)
        QTimer::singleShot(0, Form2, [&] {
            asked = QApplication::activeModalWidget() == Form2;
            if (number < 0) {
                Form2->reject();
                return;
            }
            // The combo box lists the numbers from 0 in order, so the number serves directly as
            // its index.
            Form2->ComboBox1->setCurrentIndex(number);
            Form2->Button1->click();
        });
    action->trigger();
    QCOMPARE(asked, numbered);
    QCOMPARE(Columns(), before + added);
    // A refresh takes its content from the document, which has none of the new opcodes, so the
    // added columns have to be remembered apart from it.
    Form1->RefreshView(); // the columns stay
    QCOMPARE(Columns(), before + added);
    QVERIFY(document.Journal.Newest == nullptr); // columns are not journalled
}

// A name is refused when it is empty, contains a blank, a control character or "=", or begins like
// a header or a comment, since such text would not be read back as one opcode. Confirming a
// refused name adds no column, just as cancelling does.
void tst_EditCommands::namedOpcode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("added");
    QTest::newRow("new name") << "my_opcode" << true << true;
    QTest::newRow("cancelled") << "other_opcode" << false << false;
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("blank inside") << "my opcode" << true << false;
    QTest::newRow("control byte") << "my\topcode" << true << false;
    QTest::newRow("equals sign") << "x=1" << true << false;
    QTest::newRow("header") << "<region>" << true << false;
    QTest::newRow("leading slash") << "/x" << true << false;
}

void tst_EditCommands::namedOpcode() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, added);
    Load("<region> sample=a.wav\n");
    const QStringList before = Columns();
    // Text from an earlier use must not reappear: the dialog has to open empty, which shownText
    // records before the new name is typed.
    Form4->Edit1->setText("left from before");
    QString shownText;
    // Queued before the trigger, which does not return until the dialog has closed. By then the
    // lambda has filled shownText.
    QTimer::singleShot(0, Form4, [&] {
        shownText = Form4->Edit1->text();
        Form4->Edit1->setText(typed);
        if (ok)
            Form4->Button1->click();
        else
            Form4->reject();
    });
    Form1->OtherOpcode->trigger();
    QCOMPARE(shownText, QString());
    // The new column is appended after the existing ones under the name exactly as typed.
    QCOMPARE(Columns(), added ? before + QStringList{typed} : before);
}

QTEST_MAIN(tst_EditCommands)
#include "tst_EditCommands.moc"
