/*
 * Drives the tools window and checks what it does to the regions of a small instrument. Text is
 * parsed into a document which the main window then owns, an opcode, an action, a value and a
 * scope are picked through the real widgets, and an Apply button is clicked. The outcome is read
 * back from the main window's grid, from the undo journal, from the sentence that describes the
 * pending action and from the log of scripted message boxes. The forms, CurrentSampleList and
 * NoteDisplayMode are globals, so the forms are built anew around each test and the document must
 * be loaded before a widget is used. Tests with a _data partner run once per row of its table.
 */
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/ToolsForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "platform/core/ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Three regions in key order; the middle one has a free-text cutoff.
const char* const Instrument =
    R"(<region> sample=a.wav lokey=36 hikey=36 cutoff=1000 trigger=release
<region> sample=b.wav lokey=48 hikey=48 cutoff=2000 lovel=0 hivel=10
<region> sample=c.wav lokey=60 hikey=60
)";

} // namespace

// Qt Test calls the private slots by name: init and cleanup surround every test and every data
// row, so no row sees the edits, the selection or the messages of the row before it.
class tst_Tools : public QObject {
    Q_OBJECT
private slots:
    // A slot with this exact name and no arguments is found by Qt Test itself. Renaming it would
    // leave the tests without forms, and Form1 and Tools would be used before they exist.
    void init();
    void cleanup();
    // Runs once, after the last test, unlike cleanup.
    void cleanupTestCase();
    void opcodeListFollowsTheGrid();
    void operations_data();
    void operations();
    void randomAddsUpToTheValue();
    void oneUndoTakesTheWholeApplyBack();
    void sentences_data();
    void sentences();
    void listOpcodeTakesTheChoice();
    void sampleChoiceKeepsItsLetterCase();
    void emptyChoiceListAndNoDef();
    void choiceBoxListsTheTextsOfWhenShown();
    void valueChecks_data();
    void valueChecks();
    void pastedLinesBecomeBlanksInTheValue_data();
    void pastedLinesBecomeBlanksInTheValue();
    void samplesPage_data();
    void samplesPage();
    void samplesPageRefusesAVelocity();
    void samplesApplyClosesUnlessKeptOpen();
    void returnPressesTheApplyOfThePage();
    void activationSetsTheScope();
    void windowFollowsTheRegionsPage();

private:
    // Replaces the document with one read from text, every region deselected but the rows
    // listed (1-based), and refreshes the main window.
    void Load(const char* text, std::initializer_list<int> selectedRows = {});
    // Picks an opcode as a user would. The text must be in the list at that moment, which holds
    // the opcodes the grid shows for the loaded document.
    void Choose(const char* opcode);
    // Replaces the text of the value box through key presses, so the box's edit signals fire as
    // they do for a user. An empty text leaves the box cleared.
    void Type(const char* value);
    // The grid text of an opcode's column in each row.
    QStringList Column(const char* opcode) const;
    // The text that describes the pending action, as a std::string so that it compares directly
    // with literals.
    std::string Sentence() const { return Tools->Label1->text().toStdString(); }

    // The settings folder of one test. It outlives the forms, because cleanup resets it last.
    std::unique_ptr<QTemporaryDir> Config;
    // Not owned: the main window's unique pointer holds the document. Load renews this pointer, so
    // a region or journal pointer taken before a Load must not be used after it.
    SfzInstrument* Document = nullptr; // the window's
    // Form1 is given the address of this member, so it has to stay in place while the forms exist.
    // Assigning a new value to it keeps the address and drops the log and the queued answers.
    ScriptedDialogs Answers;
};

// The order matters: the environment first, then the forms, then the dialogs, and the document
// last, since Load works through Form1 and Tools.
void tst_Tools::init() {
    Config = std::make_unique<QTemporaryDir>();
    // Set before CreateForms, so that a settings lookup made while the forms are built already
    // lands in the temporary folder and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", Config->path().toUtf8());
    Answers = ScriptedDialogs();
    CreateForms();
    Form1->SetDialogs(&Answers);
    // The expected tables hold keys as plain numbers, 60 for c4 for instance. The mode is a
    // global, so it is set for each test.
    NoteDisplayMode = 0;
    Tools->show();
    Load(Instrument);
}

// Forms go first, then the pointers into what they owned, then the folder. The global list pointer
// would otherwise still name the sample names of a document that is gone.
void tst_Tools::cleanup() {
    DestroyForms();
    CurrentSampleList = nullptr;
    Document = nullptr;
    Config.reset();
}

void tst_Tools::cleanupTestCase() {
    // The opcode catalogue is shared by all tests of the program, so it is cleared here and not in
    // cleanup.
    ClearOpcodeCatalogue();
}

void tst_Tools::Load(const char* text, std::initializer_list<int> selectedRows) {
    auto document = std::make_unique<SfzInstrument>();
    // Pointed at the new document before the text is parsed. Left on the previous document's list
    // it would dangle as soon as Form1->Document is replaced below.
    CurrentSampleList = &document->SampleNames;
    ParseStream(document.get(), text);
    document->UpdateSampleList();
    // Loading must not count as an edit: tests compare Modified with 0 after an Undo and count the
    // journal's entries from here.
    UndoClear(&document->Journal);
    Form1->Document = std::move(document);
    // The local pointer is empty after the move, so the address is taken back from the owner.
    Document = Form1->Document.get();
    Form1->RefreshView();
    Document->SelectRegions(nullptr, 0, false);
    for (int row : selectedRows)
        Document->FindRegion(row)->Selected = 1;
    // Selected was written directly into the regions, past the document's own selection code, so
    // the change is announced by hand. FormActivate comes after it because it sets the scope
    // buttons from the selection.
    Document->SelectionChanged();
    Tools->FormActivate();
}

// A failed check returns from this helper only. The test is marked as failed, but the caller goes
// on with the opcode that was chosen before.
void tst_Tools::Choose(const char* opcode) {
    const int index = Tools->OpComboBox->findText(opcode);
    QVERIFY2(index >= 0, opcode);
    Tools->OpComboBox->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // it is sent by hand. The other combo box choices in these tests need the same pair of calls.
    emit Tools->OpComboBox->activated(index);
}

void tst_Tools::Type(const char* value) {
    // The clearing is a step of its own because key clicks insert at the cursor: without it "500"
    // typed after "5" would read 5500.
    Tools->GroupEdit->clear();
    QTest::keyClicks(Tools->GroupEdit, value);
}

QStringList tst_Tools::Column(const char* opcode) const {
    // The opcode must be one the catalogue knows, since the definition is used without a check.
    // The loop starts at 1 because row 0 holds no region, so index 0 of the result is grid row 1.
    const SfzParamDef* def = FindParamDef(opcode);
    QStringList texts;
    const TStringGrid& grid = Form1->RegionView->Grid();
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << QString::fromStdString(grid.Cells(def->Column, row));
    return texts;
}

void tst_Tools::opcodeListFollowsTheGrid() {
    QStringList items;
    for (int i = 0; i < Tools->OpComboBox->count(); ++i)
        items << Tools->OpComboBox->itemText(i);
    // The list has its own order and not that of the text: the first region writes cutoff before
    // trigger, yet trigger comes first here. An opcode used by a single region, such as lovel, is
    // enough to be listed.
    QCOMPARE(items,
             (QStringList{"sample", "lokey", "hikey", "lovel", "hivel", "trigger", "cutoff"}));
    QCOMPARE(Tools->OpComboBox->currentText(), QString("sample"));
    QCOMPARE(Tools->OpcodeName, std::string("sample"));
    QCOMPARE(Tools->Def, FindParamDef("sample"));

    // The chosen opcode survives a refresh; one that is no longer shown leaves nothing chosen.
    Choose("cutoff");
    Form1->RefreshView();
    QCOMPARE(Tools->OpComboBox->currentText(), QString("cutoff"));
    QCOMPARE(Tools->Def, FindParamDef("cutoff"));
    // This document uses sample and pan, so the cutoff chosen before has no entry to return to.
    // Index, name and definition must all be emptied together.
    Load("<region> sample=a.wav pan=10\n");
    QCOMPARE(Tools->OpComboBox->currentIndex(), -1);
    QCOMPARE(Tools->OpcodeName, std::string());
    QCOMPARE(Tools->Def, nullptr);
}

// With all set to false the action runs on the selection, which is row 2. The expected list holds
// the three rows of the opcode's column, where "" is a cell without a value.
void tst_Tools::operations_data() {
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("set all") << "cutoff"
                             << "Set"
                             << "500" << true << QStringList{"500", "500", "500"};
    // Row 2 goes from 2000 to 500, while 1000 and the unset cell of row 3 stay.
    QTest::newRow("set selected") << "cutoff"
                                  << "Set"
                                  << "500" << false << QStringList{"1000", "500", ""};
    QTest::newRow("set default") << "cutoff"
                                 << "Set"
                                 << "" << true << QStringList{"", "", ""};
    // Adding treats the missing cutoff of row 3 as 0, so it becomes 5. Multiplying leaves a
    // missing value missing, as the rows further down show.
    QTest::newRow("add all, unset counts as 0") << "cutoff"
                                                << "Add"
                                                << "5" << true << QStringList{"1005", "2005", "5"};
    QTest::newRow("add selected") << "cutoff"
                                  << "Add"
                                  << "5" << false << QStringList{"1000", "2005", ""};
    QTest::newRow("multiply all, unset stays") << "cutoff"
                                               << "Multiply"
                                               << "2" << true << QStringList{"2000", "4000", ""};
    QTest::newRow("multiply selected") << "cutoff"
                                       << "Multiply"
                                       << "0.5" << false << QStringList{"1000", "1000", ""};
    // A note name is stored as its number: c4 gives 60 in every row.
    QTest::newRow("note value") << "hikey"
                                << "Set"
                                << "c4" << true << QStringList{"60", "60", "60"};
    // The keys 36, 48 and 60 are split halfway: 36 to 48 meets at 42 and 48 to 60 at 54. The low
    // keys become 0, 43 and 55 in all rows, although the scope is the one selected region.
    QTest::newRow("spread ignores the scope") << "lokey"
                                              << "Spread"
                                              << "outward" << false << QStringList{"0", "43", "55"};
    // Row 3 has no trigger of its own, and the grid shows the default attack for it.
    QTest::newRow("choice selected")
        << "trigger"
        << "Set"
        << "legato" << false << QStringList{"release", "legato", "attack"};
}

void tst_Tools::operations() {
    QFETCH(QString, opcode);
    QFETCH(QString, action);
    QFETCH(QString, value);
    QFETCH(bool, all);
    QFETCH(QStringList, expected);
    Load(Instrument, {2});
    Choose(opcode.toUtf8().constData());
    // The buttons are found by their caption, so the action column of the table has to match the
    // button texts exactly.
    for (QToolButton* button : {Tools->Set, Tools->Add, Tools->Multiply, Tools->Spread})
        if (button->text() == action)
            button->click();
    // A list opcode takes its value from the choice box, so typing into the edit would not set it.
    // For Spread nothing is typed at all, since its value is the direction, outward unless another
    // button is pressed.
    if (Tools->Def->IsList) {
        const int index = Tools->Choice->findText(value);
        Tools->Choice->setCurrentIndex(index);
        emit Tools->Choice->activated(index);
    } else if (action != "Spread") {
        Type(value.toUtf8().constData());
    }
    (all ? Tools->ApplyAll : Tools->ApplySel)->click();
    Tools->Doit->click();

    // An empty log means that no message box refused the value.
    QCOMPARE(Answers.Log.size(), 0u);
    QCOMPARE(Column(opcode.toUtf8().constData()), expected);
    // Spreading works on the pair, so the partner column changes too. With the low keys 0, 43 and
    // 55 the high keys must be 42, 54 and 127, leaving no gap and no overlap.
    if (action == "Spread")
        QCOMPARE(Column("hikey"), (QStringList{"42", "54", "127"}));
}

// The amounts are random, so ranges are checked: each result lies between the old value and the
// old value plus 10, both ends included.
void tst_Tools::randomAddsUpToTheValue() {
    Load(Instrument, {2});
    Choose("cutoff");
    Tools->Random->click();
    Type("10");
    Tools->ApplySel->click();
    Tools->Doit->click();
    QStringList selected = Column("cutoff");
    QCOMPARE(selected[0], QString("1000"));
    QVERIFY(selected[1].toDouble() >= 2000 && selected[1].toDouble() <= 2010);
    QCOMPARE(selected[2], QString(""));

    Tools->ApplyAll->click();
    Tools->Doit->click();
    const QStringList all = Column("cutoff");
    // The second Apply starts from what the first one left. Row 2 may already stand at 2007, for
    // instance, and then has to end between 2007 and 2017, while the unset row 3 counts as 0 and
    // ends between 0 and 10.
    const double before[] = {1000, selected[1].toDouble(), 0};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(all[i].toDouble() >= before[i] && all[i].toDouble() <= before[i] + 10,
                 qPrintable(all.join(' ')));
    QCOMPARE(Answers.Log.size(), 0u);
}

void tst_Tools::oneUndoTakesTheWholeApplyBack() {
    Choose("cutoff");
    Tools->Add->click();
    Type("5");
    Tools->ApplyAll->click();
    Tools->Doit->click();
    QCOMPARE(Column("cutoff"), (QStringList{"1005", "2005", "5"}));

    Form1->Undo1Click();
    QCOMPARE(Column("cutoff"), (QStringList{"1000", "2000", ""}));
    // Undoing the one edit brings the document back to its loaded state, so it no longer counts as
    // modified.
    QCOMPARE(Document->Journal.Modified, 0);
    Form1->Redo1Click();
    QCOMPARE(Column("cutoff"), (QStringList{"1005", "2005", "5"}));

    // The Samples page: a key spread and both velocities, one step too.
    Tools->LoVel->setText("20");
    Tools->HiVel->setText("90");
    Tools->SelectedRegions->setChecked(false);
    Tools->Ok->click();
    // No spread choice was clicked on this page, so the keys follow its initial one, which gives
    // the same borders as an outward spread.
    QCOMPARE(Column("lokey"), (QStringList{"0", "43", "55"}));
    QCOMPARE(Column("hivel"), (QStringList{"90", "90", "90"}));
    Form1->Undo1Click();
    QCOMPARE(Column("lokey"), (QStringList{"36", "48", "60"}));
    QCOMPARE(Column("hikey"), (QStringList{"36", "48", "60"}));
    // The grid shows 127 for a region without a hivel. Undo therefore has to remove the 90 from
    // rows 1 and 3 and put the 10 back in row 2.
    QCOMPARE(Column("hivel"), (QStringList{"127", "10", "127"}));
    QCOMPARE(Column("cutoff"), (QStringList{"1005", "2005", "5"}));
    // One more Undo reaches the Add step. Had the Samples page recorded several steps, cutoff
    // would still read 1005 here.
    Form1->Undo1Click();
    QCOMPARE(Column("cutoff"), (QStringList{"1000", "2000", ""}));
}

// The clicks are button captions, pressed in the order given. Rows without "All" keep the scope of
// the selected regions. The double blanks in the sentences are part of the text the window builds.
void tst_Tools::sentences_data() {
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("set") << "cutoff" << QStringList{} << "500"
                         << "Set cutoff to  500 in selected regions";
    QTest::newRow("set default") << "cutoff" << QStringList{} << ""
                                 << "Set cutoff to  default value in selected regions";
    QTest::newRow("add") << "cutoff" << QStringList{"Add", "All"} << "5"
                         << "Add  5 to cutoff in all regions";
    QTest::newRow("add nothing") << "cutoff" << QStringList{"Add"} << ""
                                 << "Add ? to cutoff in selected regions";
    QTest::newRow("multiply") << "cutoff" << QStringList{"Multiply"} << "2"
                              << "Multiply cutoff by  2 in selected regions";
    QTest::newRow("random") << "cutoff" << QStringList{"Random"} << "10"
                            << "Add random between 0 and  10 to cutoff in selected regions";
    QTest::newRow("spread") << "lokey" << QStringList{"Spread"} << ""
                            << "Spread the range lokey/hikey  outward in selected regions";
    // The sentence names the pair from low to high whichever of the two is chosen: the next row
    // picks hikey and still reads lokey/hikey.
    QTest::newRow("spread down") << "lovel" << QStringList{"Spread", "Down", "All"} << ""
                                 << "Spread the range lovel/hivel  downward in all regions";
    QTest::newRow("spread up") << "hikey" << QStringList{"Spread", "Up"} << ""
                               << "Spread the range lokey/hikey  upward in selected regions";
    // A direction is no number, so leaving Spread drops it: Add then shows a question mark and not
    // "outward".
    QTest::newRow("after spread the value is empty")
        << "lokey" << QStringList{"Spread", "Add"} << ""
        << "Add ? to lokey in selected regions";
}

void tst_Tools::sentences() {
    QFETCH(QString, opcode);
    QFETCH(QStringList, clicks);
    QFETCH(QString, value);
    QFETCH(QString, sentence);
    // A region has to be selected, since without a selection the button for the selected regions
    // is disabled and the click after this would do nothing.
    Load(Instrument, {1});
    Tools->ApplySel->click();
    Choose(opcode.toUtf8().constData());
    // The value is typed before the buttons are pressed, so the sentence has to follow a later
    // change of action and keep the number: "5" is typed under Set and then described as an
    // addition.
    Type(value.toUtf8().constData());
    const QList<QToolButton*> buttons{
        Tools->Set,     Tools->Add,     Tools->Multiply, Tools->Random,   Tools->Spread,
        Tools->Spreadl, Tools->Spreadc, Tools->Spreadr,  Tools->ApplySel, Tools->ApplyAll};
    for (const QString& click : clicks)
        for (QToolButton* button : buttons)
            if (button->text() == click)
                button->click();
    QCOMPARE(Tools->Label1->text(), sentence);
    // The direction buttons show while Spread is the action. isHidden asks for the panel's own
    // state and does not depend on whether the page around it is on screen.
    QCOMPARE(Tools->SpreadPanel->isHidden(), !clicks.contains("Spread") || clicks.endsWith("Add"));
    QCOMPARE(Tools->GroupEdit->text().toStdString(), Tools->Value);
}

void tst_Tools::listOpcodeTakesTheChoice() {
    Load(Instrument, {1});
    Tools->ApplySel->click();
    Choose("lokey");
    // Starting from Spread makes the next choice a real change: trigger has no use for it, so the
    // window must fall back to Set by itself.
    Tools->Spread->click();
    Choose("trigger");
    for (QToolButton* button : {Tools->Add, Tools->Multiply, Tools->Random, Tools->Spread})
        QVERIFY(!button->isEnabled());
    QVERIFY(Tools->Set->isChecked());
    // Action 0 is Set.
    QCOMPARE(Tools->Action, 0);
    QVERIFY(!Tools->ChoicePanel->isHidden());
    QVERIFY(Tools->ValuePanel->isHidden());
    QCOMPARE(Tools->Choice->count(), 4);
    QCOMPARE(Tools->Value, std::string("attack"));
    QCOMPARE(Sentence(), std::string("Set trigger to  attack in selected regions"));

    // A value the list holds is kept through a refresh, whatever its letter case.
    Tools->Choice->setCurrentIndex(3);
    emit Tools->Choice->activated(3);
    QCOMPARE(Tools->Value, std::string("legato"));
    // The refresh builds the list again, so the choice has to be found by its text, otherwise it
    // would fall back to attack.
    Form1->RefreshView();
    QCOMPARE(Tools->Choice->currentText(), QString("legato"));
    QCOMPARE(Tools->Value, std::string("legato"));

    // The sample opcode offers the document's sample names.
    Choose("sample");
    QStringList samples;
    for (int i = 0; i < Tools->Choice->count(); ++i)
        samples << Tools->Choice->itemText(i);
    QCOMPARE(samples, (QStringList{"a.wav", "b.wav", "c.wav"}));
    Tools->Choice->setCurrentIndex(2);
    emit Tools->Choice->activated(2);
    Tools->Doit->click();
    // Row 1 was a.wav and is now c.wav. The grid puts b.wav above the two c.wav regions, so the
    // changed region is no longer in row 1.
    QCOMPARE(Column("sample"), (QStringList{"b.wav", "c.wav", "c.wav"})); // sorted by sample

    // An opcode without a partner ends a Spread: Set with an empty value.
    Choose("lokey");
    Tools->Spread->click();
    QCOMPARE(Sentence(), std::string("Spread the range lokey/hikey  outward in selected regions"));
    Choose("cutoff");
    QVERIFY(!Tools->Spread->isEnabled());
    QVERIFY(Tools->Add->isEnabled());
    QVERIFY(Tools->Set->isChecked());
    // The direction "outward" must not stay behind as a value for cutoff.
    QCOMPARE(Tools->Value, std::string());
    QCOMPARE(Sentence(), std::string("Set cutoff to  default value in selected regions"));
}

// a.wav and A.wav are two files: the list shows the one applied.
void tst_Tools::sampleChoiceKeepsItsLetterCase() {
    Load("<region> sample=a.wav\n<region> sample=A.wav\n<region> sample=b.wav\n", {3});
    Tools->ApplySel->click();
    Choose("sample");
    // Asked for with the case-sensitive flag, because a search that ignores case could return the
    // entry a.wav.
    const int upper = Tools->Choice->findText("A.wav", Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY(upper >= 0);
    Tools->Choice->setCurrentIndex(upper);
    emit Tools->Choice->activated(upper);
    Tools->Doit->click();
    // The third region, b.wav, was the selected one. It joins the A.wav region, while a.wav keeps
    // its single region.
    QCOMPARE(Column("sample").count("A.wav"), 2);
    QCOMPARE(Column("sample").count("a.wav"), 1);
    QCOMPARE(Tools->Choice->currentText(), QString("A.wav"));
    QCOMPARE(Tools->Value, std::string("A.wav"));
    QCOMPARE(Sentence(), std::string("Set sample to  A.wav in selected regions"));
}

// A hidden window's value box holds no list; shown, it lists the texts of then.
void tst_Tools::choiceBoxListsTheTextsOfWhenShown() {
    Choose("sample");
    Tools->Choice->setCurrentIndex(2);
    emit Tools->Choice->activated(2);
    Tools->hide();
    QCOMPARE(Tools->Choice->count(), 0);
    Load("<region> sample=b.wav\n<region> sample=c.wav\n<region> sample=d.wav\n", {1});
    QCOMPARE(Tools->Choice->count(), 0);
    // The value outlives the emptied list. It is also a name in the new document, so it can stay.
    QCOMPARE(Tools->Value, std::string("c.wav"));

    Tools->show();
    QStringList samples;
    for (int i = 0; i < Tools->Choice->count(); ++i)
        samples << Tools->Choice->itemText(i);
    QCOMPARE(samples, (QStringList{"b.wav", "c.wav", "d.wav"}));
    QCOMPARE(Tools->Choice->currentText(), QString("c.wav"));
    QCOMPARE(Sentence(), std::string("Set sample to  c.wav in all regions"));

    // A value the new list lacks gives way to its first text.
    Tools->hide();
    Load("<region> sample=e.wav\n<region> sample=f.wav\n", {1});
    // The value is already replaced while the window is hidden and its box is empty, so the window
    // does not have to be shown for the value to be right.
    QCOMPARE(Tools->Value, std::string("e.wav"));
    Tools->show();
    QCOMPARE(Tools->Choice->count(), 2);
    QCOMPARE(Tools->Choice->currentText(), QString("e.wav"));
}

void tst_Tools::emptyChoiceListAndNoDef() {
    // keyword is a list kind with no choices.
    Load("<region> sample=a.wav keyword=soft\n<region> sample=b.wav\n", {1});
    Tools->ApplySel->click();
    Choose("keyword");
    QCOMPARE(Tools->Choice->count(), 0);
    QCOMPARE(Tools->Choice->currentIndex(), -1);
    QCOMPARE(Tools->Value, std::string());
    QCOMPARE(Sentence(), std::string("Set keyword to  default value in selected regions"));

    // When the chosen opcode is gone after a refresh nothing is chosen: Spread has no pair to
    // name, and Apply changes no value while its undo group still brackets the refresh.
    Load("<region> sample=x.wav\n", {1});
    QCOMPARE(Tools->OpComboBox->currentIndex(), -1);
    QCOMPARE(Tools->Def, nullptr);
    QVERIFY(Tools->Spread->isEnabled());
    Tools->Spread->click();
    Tools->ApplyAll->click();
    QCOMPARE(Sentence(), std::string("Spread the range  outward in all regions"));
    // Walks the journal from the newest entry through the Older links. The count covers the whole
    // journal and is no difference from before the click, so it relies on the UndoClear in Load.
    const auto entries = [this] {
        int count = 0;
        for (const UndoEntry* entry = Document->Journal.Newest; entry; entry = entry->Older)
            ++count;
        return count;
    };
    Tools->Doit->click();
    QCOMPARE(entries(), 4);
    QCOMPARE(Answers.Log.size(), 0u);
    QCOMPARE(Column("sample"), (QStringList{"x.wav"}));
    // The refresh had no name to keep, so it chose the first opcode.
    QCOMPARE(Tools->OpcodeName, std::string("sample"));
}

// Setting a key opcode accepts a note name or a number, setting cutoff a number or nothing. Add,
// Multiply and Random need a plain number, so c4 is refused for Add although Set would take it.
void tst_Tools::valueChecks_data() {
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // "" when the value is applied

    QTest::newRow("note name") << "hikey"
                               << "Set"
                               << "c4"
                               << "";
    QTest::newRow("note name in capitals") << "hikey"
                                           << "Set"
                                           << "C4"
                                           << "";
    QTest::newRow("note number") << "hikey"
                                 << "Set"
                                 << "60"
                                 << "";
    QTest::newRow("no note") << "lokey"
                             << "Set"
                             << "c44"
                             << "Please enter a note or number";
    QTest::newRow("word for a number") << "cutoff"
                                       << "Set"
                                       << "loud"
                                       << "Please enter a number";
    QTest::newRow("set nothing") << "cutoff"
                                 << "Set"
                                 << ""
                                 << "";
    QTest::newRow("add nothing") << "cutoff"
                                 << "Add"
                                 << ""
                                 << "Please enter a number";
    QTest::newRow("add a note") << "lokey"
                                << "Add"
                                << "c4"
                                << "Please enter a number";
    QTest::newRow("multiply a word") << "cutoff"
                                     << "Multiply"
                                     << "x"
                                     << "Please enter a number";
    QTest::newRow("random nothing") << "cutoff"
                                    << "Random"
                                    << ""
                                    << "Please enter a number";
    // Checks that the Apply goes through without a message and is recorded, not which name is
    // stored.
    QTest::newRow("sample names are free") << "sample"
                                           << "Set"
                                           << "new.wav"
                                           << "";
}

void tst_Tools::valueChecks() {
    QFETCH(QString, opcode);
    QFETCH(QString, action);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Tools->show();
    Tools->activateWindow();
    Choose(opcode.toUtf8().constData());
    for (QToolButton* button : {Tools->Set, Tools->Add, Tools->Multiply, Tools->Random})
        if (button->text() == action)
            button->click();
    Type(value.toUtf8().constData());
    Tools->ApplyAll->click();
    // The focus is moved away first, so that finding it in the value box later shows that the
    // refusal put it there.
    Tools->Ok->setFocus();
    const UndoEntry* before = Document->Journal.Newest;
    Tools->Doit->click();

    if (message.isEmpty()) {
        QCOMPARE(Answers.Log.size(), 0u);
        // An applied value leaves a new newest entry. Comparing the pointers is enough, and a
        // refused value must leave the very same one.
        QVERIFY(Document->Journal.Newest != before);
        if (opcode == "hikey")
            QCOMPARE(Column("hikey"), (QStringList{"60", "60", "60"}));
        return;
    }
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Plain);
    QCOMPARE(QString::fromStdString(Answers.Log[0].Text), message);
    QCOMPARE(Document->Journal.Newest, before);
    // focusWidget gives the window's own focus child, so the answer does not depend on the window
    // being the active one.
    QCOMPARE(Tools->focusWidget(), Tools->GroupEdit);
    // The refused text stays, ready to be corrected.
    QCOMPARE(Tools->Value, value.toStdString());
}

// Each line break or tab character becomes one blank, so "\r\n" gives two. The 500 is stored as a
// number, without the blank. The large value stays text and keeps its two blanks, and "1 2" is no
// number and is refused.
void tst_Tools::pastedLinesBecomeBlanksInTheValue_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");  // the cutoff of every region after Apply
    QTest::addColumn<QString>("message"); // "" when the value is applied
    QTest::newRow("line break") << "500\n"
                                << "500 "
                                << "500"
                                << "";
    // Kept as text: the value the file gets must stay on its line.
    QTest::newRow("too large for a cell") << "99999999999\r\n"
                                          << "99999999999  "
                                          << "99999999999  "
                                          << "";
    QTest::newRow("tab between numbers") << "1\t2"
                                         << "1 2"
                                         << ""
                                         << "Please enter a number";
}

void tst_Tools::pastedLinesBecomeBlanksInTheValue() {
    QFETCH(QString, clipboard);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Choose("cutoff");
    Tools->ApplyAll->click();
    Tools->GroupEdit->clear();
    // The text takes the way of a real paste with Ctrl+V, because setting the edit's text directly
    // would pass by the key handling.
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(Tools->GroupEdit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(Tools->Value), value);
    QCOMPARE(Tools->GroupEdit->text(), value);
    QCOMPARE(Tools->Label1->text(), "Set cutoff to  " + value + " in all regions");

    Tools->Doit->click();
    if (!message.isEmpty()) {
        QCOMPARE(Answers.Log.size(), 1u);
        QCOMPARE(QString::fromStdString(Answers.Log[0].Text), message);
        QCOMPARE(Column("cutoff"), (QStringList{"1000", "2000", ""}));
        return;
    }
    QCOMPARE(Answers.Log.size(), 0u);
    // Read from the regions and not from the grid, so the trailing blanks of a value kept as text
    // are compared too.
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(QString::fromStdString(Document->FindRegion(row)->GetOpcodeText("cutoff")),
                 stored);
}

// Each entry of keys and vels joins the low and the high value of one row. The keys spread over
// all regions even when the velocities go to the selected row 2 only.
void tst_Tools::samplesPage_data() {
    QTest::addColumn<QString>("spread");
    QTest::addColumn<QString>("lo");
    QTest::addColumn<QString>("hi");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QStringList>("keys"); // lokey-hikey per row
    QTest::addColumn<QStringList>("vels"); // lovel-hivel per row

    QTest::newRow("outward, all") << "Spread to closest keys"
                                  << "20"
                                  << "90" << false << QStringList{"0-42", "43-54", "55-127"}
                                  << QStringList{"20-90", "20-90", "20-90"};
    // Downward keeps each high key and moves the low key to just above the region below: 48 stays
    // and its low key becomes 37. The top region still reaches up to 127.
    QTest::newRow("downward, selected velocities")
        << "Spread to lower keys"
        << "50"
        << "60" << true << QStringList{"0-36", "37-48", "49-127"}
        << QStringList{"0-127", "50-60", "0-127"};
    // Upward keeps each low key: 48 now runs to 59, just below 60, and the lowest region still
    // starts at 0. The empty low velocity leaves lovel alone, and c4 is taken as velocity 60.
    QTest::newRow("upward, note name velocity")
        << "Spread to higher keys"
        << ""
        << "c4" << true << QStringList{"0-47", "48-59", "60-127"}
        << QStringList{"0-127", "0-60", "0-127"};
    // The empty high velocity keeps what each row had, so row 2 ends as 1-10 with its own hivel.
    QTest::newRow("keys unchanged") << "Leave unchanged"
                                    << "1"
                                    << "" << false << QStringList{"36-36", "48-48", "60-60"}
                                    << QStringList{"1-127", "1-10", "1-127"};
    // Too large for a cell, the value is kept as text, on one line.
    QTest::newRow("pasted line break") << "Leave unchanged"
                                       << "99999999999\n"
                                       << "" << true << QStringList{"36-36", "48-48", "60-60"}
                                       << QStringList{"0-127", "99999999999 -10", "0-127"};
}

void tst_Tools::samplesPage() {
    QFETCH(QString, spread);
    QFETCH(QString, lo);
    QFETCH(QString, hi);
    QFETCH(bool, selectedOnly);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, vels);
    Load(Instrument, {2});
    for (QRadioButton* button :
         {Tools->SingleKey, Tools->SpreadDownward, Tools->SpreadOutward, Tools->SpreadUpward})
        if (button->text() == spread)
            button->click();
    Tools->LoVel->setText(lo);
    Tools->HiVel->setText(hi);
    Tools->SelectedRegions->setChecked(selectedOnly);
    Tools->Ok->click();

    QCOMPARE(Answers.Log.size(), 0u);
    QStringList gotKeys;
    QStringList gotVels;
    const QStringList lokey = Column("lokey"), hikey = Column("hikey");
    const QStringList lovel = Column("lovel"), hivel = Column("hivel");
    // Low and high are joined so that a failure shows a row's whole range.
    for (int i = 0; i < 3; ++i) {
        gotKeys << lokey[i] + "-" + hikey[i];
        gotVels << lovel[i] + "-" + hivel[i];
    }
    QCOMPARE(gotKeys, keys);
    QCOMPARE(gotVels, vels);
}

void tst_Tools::samplesPageRefusesAVelocity() {
    Tools->show();
    Tools->PageControl1->setCurrentWidget(Tools->Samples);
    // One field at a time holds the word while the other holds a good number, so the message and
    // the focus can be traced to the field under test.
    for (QLineEdit* edit : {Tools->LoVel, Tools->HiVel}) {
        // A fresh log per round, since exactly one message is expected each time.
        Answers = ScriptedDialogs();
        Tools->LoVel->setText(edit == Tools->LoVel ? "soft" : "20");
        Tools->HiVel->setText(edit == Tools->HiVel ? "soft" : "90");
        const UndoEntry* before = Document->Journal.Newest;
        Tools->Ok->click();
        QCOMPARE(Answers.Log.size(), 1u);
        QCOMPARE(Answers.Log[0].Text, std::string("Please enter a note or number"));
        QCOMPARE(Tools->focusWidget(), edit);
        QCOMPARE(Document->Journal.Newest, before);
        QVERIFY(Tools->isVisible());
    }
}

void tst_Tools::samplesApplyClosesUnlessKeptOpen() {
    // Shown after adding samples: Apply closes the window.
    Tools->PageControl1->setCurrentWidget(Tools->Samples);
    Tools->show();
    // The window was shown directly, without the command, so KeepOpen is not set and a successful
    // Apply closes it.
    Tools->Ok->click();
    QVERIFY(!Tools->isVisible());

    // Opened with the command: it stays until Esc, which ends the keep-open state.
    Form1->RegionToolsClick();
    QVERIFY(Tools->KeepOpen);
    Tools->Ok->click();
    QVERIFY(Tools->isVisible());
    Tools->Doit->click();
    QVERIFY(Tools->isVisible());
    Tools->activateWindow();
    // The key goes to a field of the window, so the test first waits until the window is really
    // active.
    QVERIFY(QTest::qWaitForWindowActive(Tools));
    QTest::keyClick(Tools->LoVel, Qt::Key_Escape);
    QVERIFY(!Tools->isVisible());
    QVERIFY(!Tools->KeepOpen);
}

void tst_Tools::returnPressesTheApplyOfThePage() {
    Tools->PageControl1->setCurrentWidget(Tools->Advanced);
    Tools->show();
    Choose("cutoff");
    Type("300");
    // On the Advanced page Return has to reach its Apply. The new cutoff in all rows shows that it
    // did, and the window stays open for the next part.
    QTest::keyClick(Tools->GroupEdit, Qt::Key_Return);
    QCOMPARE(Column("cutoff"), (QStringList{"300", "300", "300"}));

    Tools->PageControl1->setCurrentWidget(Tools->Samples);
    // Leave the keys as they are, so that the velocity is the one change made here.
    Tools->SingleKey->click();
    Tools->LoVel->setText("7");
    QTest::keyClick(Tools->LoVel, Qt::Key_Enter);
    QCOMPARE(Column("lovel"), (QStringList{"7", "7", "7"}));
    // Enter pressed the Samples page's Apply, which also closes a window that is not kept open.
    QVERIFY(!Tools->isVisible());
}

void tst_Tools::activationSetsTheScope() {
    Load(Instrument, {});
    QVERIFY(!Tools->ApplySel->isEnabled());
    QVERIFY(!Tools->SelectedRegions->isEnabled());
    QVERIFY(!Tools->SelectedRegions->isChecked());
    QVERIFY(Tools->ApplyAll->isChecked());
    // Scope 12 stands for all regions and 11 for the selected ones. Without a selection the window
    // switches to 12 by itself.
    QCOMPARE(Tools->Scope, 12);

    // With a selection the scope stays as it was.
    Document->FindRegion(3)->Selected = 1;
    Document->SelectionChanged();
    Tools->FormActivate();
    QVERIFY(Tools->ApplySel->isEnabled());
    QVERIFY(Tools->SelectedRegions->isEnabled());
    QVERIFY(Tools->SelectedRegions->isChecked());
    // The check box of the Samples page is ticked again once there is a selection, but the scope
    // of the Advanced page stays at all regions until the user clicks.
    QCOMPARE(Tools->Scope, 12);
    Tools->ApplySel->click();
    QCOMPARE(Tools->Scope, 11);

    // The Apply buttons work only while the window is active.
    Tools->FormDeactivate();
    QVERIFY(!Tools->Doit->isEnabled());
    QVERIFY(!Tools->Ok->isEnabled());
    Tools->FormActivate();
    QVERIFY(Tools->Doit->isEnabled());
    QVERIFY(Tools->Ok->isEnabled());

    // The same through the windows' activation.
    QWidget other;
    other.show();
    Tools->show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The change of activation arrives through the event loop, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(!Tools->Doit->isEnabled());
    Tools->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Tools));
    QTRY_VERIFY(Tools->Doit->isEnabled());
    QVERIFY(Tools->Ok->isEnabled());
}

void tst_Tools::windowFollowsTheRegionsPage() {
    const auto showPage = [](QWidget* page) { Form1->PageControl1->setCurrentWidget(page); };
    Form1->RegionToolsClick();
    showPage(Form1->SampleTab);
    QVERIFY(!Tools->isVisible());
    // Leaving the Regions page hides the window without ending the keep-open state. That state is
    // what brings the window back when the page returns.
    QVERIFY(Tools->KeepOpen);
    QVERIFY(!Form1->RegionTools->isEnabled());
    QVERIFY(!Form1->RegionTools1->isEnabled());
    showPage(Form1->RegionTab);
    QVERIFY(Tools->isVisible());
    QVERIFY(Form1->RegionTools->isEnabled());
    QVERIFY(Form1->RegionTools1->isEnabled());

    // Closed, or shown without the command, it stays away when the page comes back.
    Tools->close();
    showPage(Form1->CommentTab);
    showPage(Form1->RegionTab);
    QVERIFY(!Tools->isVisible());
    // Shown directly, so KeepOpen stays off after the close above: leaving the page hides the
    // window and returning does not show it.
    Tools->show();
    showPage(Form1->SampleTab);
    showPage(Form1->RegionTab);
    QVERIFY(!Tools->isVisible());
}

// Provides main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_Tools)
#include "tst_Tools.moc"
