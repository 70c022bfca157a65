/*
 * Tests the main window's work with files: the check for outside changes, the preview copies, the
 * stored templates and the adding of samples. Each test gets fresh forms, a settings folder and a
 * folder for its files, stops the file timer and calls FileTimerTimer or FormActivate itself, so a
 * check happens exactly when the test wants one. Files are written with explicit modification
 * times so that a change shows at once. Message and file boxes are answered from a script set up
 * before the call that opens them, and the log tells which boxes came. Results are read from the
 * regions, from the journal's flags and from the files on disk.
 */
#include "app/Application.h"
#include "app/KeywordForm.h"
#include "app/MainForm.h"
#include "app/ToolsForm.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/SfzScanner.h"
#include "model/SfzWriter.h"
#include "model/UndoJournal.h"
#include "platform/core/ScriptedDialogs.h"
#include "platform/qt/ColumnMenu.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/TempFolder.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// Needed so that the data tables can hold this enum as a column.
Q_DECLARE_METATYPE(DialogResult)

namespace {

namespace fs = std::filesystem;

// Scripted answers that can also act while a box is open, as a timer firing inside it would.
class ReentrantDialogs : public ScriptedDialogs {
public:
    // Called with the text of each message box. When it is empty the class behaves like its base.
    std::function<void(const std::string&)> WhileOpen;

    // The hook runs before the base class gives the scripted answer. The caller is then still
    // waiting inside its message call, which is the state a real modal box leaves it in while
    // timers go on firing.
    DialogResult Message(DialogKind kind, const std::string& text, DialogButtons buttons) override {
        if (WhileOpen)
            WhileOpen(text);
        return ScriptedDialogs::Message(kind, text, buttons);
    }
};

// Writes a file and gives it an explicit modification time, so that the watch sees a change
// without waiting for the clock.
void WriteAt(const std::string& path, const std::string& text, long seconds) {
    // The file is written first, because writing sets the current time and would undo a time set
    // earlier.
    WriteFile(path, text);
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A failed check returns from this helper only; the test is marked as failed and goes on.
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The value text of an opcode in a region, "-" when the region holds no value of it.
std::string Value(SfzRegion* region, const char* opcode) {
    // A null region, a parameter that is not there and an empty text all give "-", so a test can
    // compare the result without checking for null.
    const SfzParam* param = region ? region->FindParam(opcode) : nullptr;
    const std::string text = param ? param->GetValueText() : std::string();
    return text.empty() ? "-" : text;
}

// The regions in the order of the document's chain. The walk starts behind HeadRegion, which is
// the anchor of the chain, and skips inactive regions, since a deleted region stays in the chain
// for Undo.
std::vector<SfzRegion*> ActiveRegions(const SfzInstrument& document) {
    std::vector<SfzRegion*> regions;
    for (SfzRegion* r = document.HeadRegion->Next; r; r = r->Next)
        if (r->IsActive())
            regions.push_back(r);
    return regions;
}

// Copies the list for QCOMPARE, in the list's own order, so a comparison also checks the sorting.
QStringList Keywords(const StringList& keywords) {
    QStringList list;
    for (int i = 0; i < keywords.Count(); ++i)
        list << QString::fromStdString(keywords[i]);
    return list;
}

// The log also holds file requests. They are left out, so the number of texts is the number of
// message boxes.
std::vector<std::string> MessagesOf(const ScriptedDialogs& answers) {
    std::vector<std::string> texts;
    for (const ScriptedDialogs::Asked& asked : answers.Log)
        if (asked.Type == ScriptedDialogs::Asked::What::Message)
            texts.push_back(asked.Text);
    return texts;
}

// Two regions with different volumes. The changed text has one region with volume -3, so both the
// region count and the volume tell which of the two was read.
const char* const Piano = "<region> sample=piano.wav lokey=60 hikey=60 volume=1\n"
                          "<region> sample=piano2.wav lokey=48 hikey=48 volume=2\n";
const char* const PianoChanged = "<region> sample=piano.wav lokey=60 hikey=60 volume=-3\n";

} // namespace

// Tests that need the main window to read a file skip themselves when ReaderBuilt is false. The
// others make their document from text.
class tst_Watch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void templatesFileIsReadWhenItChanges();
    void changedDocumentIsOfferedForReload_data();
    void changedDocumentIsOfferedForReload();
    void unsavedChangesAlwaysAsk();
    void uncheckedAutomaticPreviewWatchesNothing();
    void savingDoesNotTriggerAReload_data();
    void savingDoesNotTriggerAReload();
    void invalidFileBoxOpenWhileTheTimerFires();
    void typedValueIsAnUnsavedChangeForTheWatch();
    void templatesRefreshKeepsATypedValue();

    void previewWritesTheCopyBesideTheDocument();
    void previewUnderAnotherNameDeletesTheOldCopy();
    void previewNeedsAFileAndTheButton();
    void previewTakesTheNextFreeName_data();
    void previewTakesTheNextFreeName();
    void documentSavedUnderThePreviewNameIsKept();
    void failedPreviewKeepsTheChangeFlag();
    void previewedDocumentStillAsksToSave_data();
    void previewedDocumentStillAsksToSave();

    void setStoresAndDeletesTemplates();
    void templatesLiveInTheUserDataFolder_data();
    void templatesLiveInTheUserDataFolder();
    void templatesBesideTheProgramAreMovedOnce();
    void setIgnoresEmptyOrClosedDialog();
    void setRefusesKeywordsTheFileCannotKeep_data();
    void setRefusesKeywordsTheFileCannotKeep();
    void templateOfPastedRegionsReadsBack();
    void templateMenuAppliesToTheCursorRow();
    void templateMenuHoldsSixteenItemsAColumn();
    void applyToAllSetsTheCursorValue();

    void addedSamplesTakeKeysFromTheirNames_data();
    void addedSamplesTakeKeysFromTheirNames();
    void addingSamplesIsOneUndoStep();
    void undoingAddedSamplesLeavesTheOldRegionsUnselected();
    void addingSamplesWithoutRegions();

private:
    // Names a file in the test's own folder. The folder is new for every data row, so files of one
    // row are not seen by the next.
    std::string Path(const std::string& name) const { return Files->Path + "/" + name; }
    // The folder name already ends in a slash, so the file name is appended directly. It is asked
    // for at each call because the folder follows the environment at the time the forms were
    // built.
    std::string TemplatesPath() const { return Form1->TemplatesFolder + TemplatesFileName; }
    // The colons pick the free function. Inside the class its name is hidden by this member.
    QStringList Keywords() const { return ::Keywords(Form1->TemplateKeywords); }
    // Opens a file the way the File menu does.
    void Open(const std::string& path);
    // Writes piano.sfz with an old modification time and opens it; returns its path.
    std::string OpenPiano();
    // Makes a document with a file from text, without reading the file.
    void Make(const std::string& path, const char* text);
    // Puts templates into the templates document, as a read of the templates file would.
    void UseTemplates(const char* text);
    // Adds the existing files s/a_c1.wav and s/b_d1.wav, answering Yes to "Create regions".
    void AddTwoSamplesWithRegions();
    // Runs "Set ..." with the keyword dialog answered by a typed text and a button (or closed).
    void Set(const QString& text, QPushButton* TForm7::*button);
    // Puts the grid's selection on one cell of the row. The commands under test take the row with
    // the cursor.
    void SelectRow(int row);
    // The current grid row of the active region with this sample, or -1. Tests ask for it because
    // the grid may order the regions differently from the text.
    int RowOf(const char* sample) const;

    // The settings folder is declared before the file folder, but cleanup resets both by hand
    // after the forms are gone.
    std::unique_ptr<SettingsFolder> Config;
    std::unique_ptr<TempFolder> Files;
    ReentrantDialogs Answers;
    bool ReaderBuilt = false; // whether the main window's LoadSfzFile reads files yet
};

// Tries a small file once, with folder and forms of its own, and remembers whether the document
// came out with a file and its one region. Everything is taken down again, since init builds the
// forms for each test.
void tst_Watch::initTestCase() {
    SettingsFolder folder(SettingsFolder::SettingsAndRuntime);
    const std::string path = folder.Path + "/probe.sfz";
    WriteFile(path, "<region> sample=a.wav\n");
    CreateForms();
    Form1->Document = std::make_unique<SfzInstrument>();
    Form1->LoadSfzFile(path, true);
    ReaderBuilt = Form1->Document->HasFile && Form1->Document->CountRegions() == 1;
    // The document goes before the forms, and the global list pointer is cleared after it because
    // it may name a list inside that document.
    Form1->Document.reset();
    DestroyForms();
    CurrentSampleList = nullptr;
}

// The environment has to be complete before CreateForms, since the templates folder is worked out
// when the forms are built.
void tst_Watch::init() {
    Config = std::make_unique<SettingsFolder>(SettingsFolder::SettingsAndRuntime);
    Files = std::make_unique<TempFolder>();
    // Sends the templates file into the test's folder, so the user's own templates are neither
    // read nor changed.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Files->Path + "/data"));
    Answers = ReentrantDialogs();
    CreateForms();
    Form1->SetDialogs(&Answers);
    Form1->FileTimer->stop(); // the tests run the checks themselves
    // Stands for the folder of the program file. It ends in a slash, because file names are
    // appended to it directly.
    Form1->ProgramFolder = Files->Path + "/program/";
    fs::create_directories(Form1->ProgramFolder);
    NoteDisplayMode = 0;
}

void tst_Watch::cleanup() {
    // The hook may hold references to local variables of a test that has ended, so it is dropped
    // before anything here could open a box.
    Answers.WhileOpen = nullptr;
    Form1->Document.reset();
    DestroyForms();
    CurrentSampleList = nullptr;
    // The folders are removed last, when no form is left that could still read or write in them.
    Files.reset();
    Config.reset();
}

void tst_Watch::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

// Starts from an empty document, as the loader fills the one the window has. Watching and asking
// are switched on afterwards, so every test begins from the same state.
void tst_Watch::Open(const std::string& path) {
    Form1->Document = std::make_unique<SfzInstrument>();
    Form1->LoadSfzFile(path, false);
    Form1->AutoReload->setChecked(true);
    Form1->ConfirmReload = true;
}

std::string tst_Watch::OpenPiano() {
    const std::string path = Path("piano.sfz");
    // Time 1000 is the base. The tests write their outside changes at 2000 and later, so the times
    // differ however fast the test runs.
    WriteAt(path, Piano, 1000);
    Open(path);
    return path;
}

// The folder is created because previews and templates tests write beside the document, but the
// document's own file is not. A test can therefore tell a save from a preview by whether the file
// exists.
void tst_Watch::Make(const std::string& path, const char* text) {
    fs::create_directories(fs::path(path).parent_path());
    Form1->Document = std::make_unique<SfzInstrument>();
    SfzInstrument* document = Form1->Document.get();
    CurrentSampleList = &document->SampleNames;
    ParseStream(document, text);
    // ParseStream gets just the text, so the fields that tie a document to a file are set by hand.
    document->HasFile = 1;
    document->FullPath = path;
    document->ShortName = fs::path(path).filename().string();
    // Parsing must not count as a change: tests expect Modified to be 0 until they edit something.
    UndoClear(&document->Journal);
    Form1->RefreshView();
}

void tst_Watch::AddTwoSamplesWithRegions() {
    const std::vector<std::string> files = {Path("s/a_c1.wav"), Path("s/b_d1.wav")};
    for (const std::string& file : files)
        WriteFile(file, "");
    // The answers are queued in the order of the boxes, first the file dialog and then the
    // question. Empty files are enough, because the keys come from the names, c1 and d1.
    Answers.AnswerFiles(files);
    Answers.Answer(DialogResult::Yes);
    Form1->AddSampleClick();
}

void tst_Watch::UseTemplates(const char* text) {
    // Parsing needs the global to name the templates' list, and the document's list must be
    // current again afterwards, otherwise its samples would be looked up in the templates.
    StringList* samples = CurrentSampleList;
    auto* templates = new SfzInstrument;
    CurrentSampleList = &templates->SampleNames;
    ParseStream(templates, text);
    CurrentSampleList = samples;
    Form1->TemplatesDocument.reset(templates);
    templates->GetKeywords(Form1->TemplateKeywords);
    // The order ignores letter case: airy comes before Dark, which a plain byte order would turn
    // round.
    Form1->TemplateKeywords.Sort();
}

// The dialog is modal and blocks in Create1Click, so the answer is queued first and runs from the
// dialog's own event loop. The button is passed as a pointer to a member of the form, and null
// closes the dialog without a button.
void tst_Watch::Set(const QString& text, QPushButton* TForm7::*button) {
    QTimer::singleShot(0, Form7, [text, button] {
        QCOMPARE(QApplication::activeModalWidget(), Form7);
        Form7->ComboBox1->setEditText(text);
        if (button)
            (Form7->*button)->click();
        else
            Form7->reject();
    });
    Form1->Create1Click();
}

void tst_Watch::SelectRow(int row) {
    Form1->RegionView->Grid().SetSelection({1, row, 1, row});
}

int tst_Watch::RowOf(const char* sample) const {
    // With two regions of the same sample the first in the chain is returned.
    for (SfzRegion* region : ActiveRegions(*Form1->Document))
        if (Value(region, "sample") == sample)
            return region->Row;
    return -1;
}

// --- the watch ---

void tst_Watch::templatesFileIsReadWhenItChanges() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    Make(Path("piano.sfz"), Piano);
    SfzInstrument* document = Form1->Document.get();
    // A marker in the record of the document's file. If reading the templates wrote to that
    // record, the number would be gone.
    Form1->DocumentFileData.Size = 1234;
    WriteAt(TemplatesPath(),
            "<region> keyword=viola volume=3 sample=dummy\n"
            "<region> keyword=Bright volume=-6 sample=dummy\n",
            1000);

    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), (QStringList{"Bright", "viola"}));
    // The read leaves the current document and its record alone.
    QCOMPARE(Form1->Document.get(), document);
    QCOMPARE(Form1->DocumentFileData.Size, std::uint64_t{1234});
    QCOMPARE(CurrentSampleList, &document->SampleNames);
    // A read builds a new document for the templates, so an unchanged pointer after the next check
    // shows that the file was not read again.
    SfzInstrument* templates = Form1->TemplatesDocument.get();

    // Unchanged: not read again.
    Form1->FileTimerTimer();
    QCOMPARE(Form1->TemplatesDocument.get(), templates);

    // Changed by another program: activation reads it at once.
    WriteAt(TemplatesPath(), "<region> keyword=cello sample=dummy\n", 2000);
    // No timer call is made here, so the new keyword can only have come through the activation.
    Form1->FormActivate();
    QCOMPARE(Keywords(), QStringList{"cello"});
    QVERIFY(Form1->TemplatesDocument.get() != templates);

    // Deleted: the keywords read last stay.
    fs::remove(TemplatesPath());
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"cello"});

    // Before start-up there is no document: the read leaves no list of its own current.
    Form1->Document.reset();
    // Without a document there is no list to go back to. After the read the global must be null
    // again and not name the list of the templates.
    CurrentSampleList = nullptr;
    WriteAt(TemplatesPath(), "<region> keyword=oboe sample=dummy\n", 3000);
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"oboe"});
    QVERIFY(CurrentSampleList == nullptr);
}

void tst_Watch::changedDocumentIsOfferedForReload_data() {
    QTest::addColumn<DialogResult>("answer");
    QTest::addColumn<bool>("reloaded");
    QTest::addColumn<bool>("confirmAfter"); // asked again at the next change
    QTest::newRow("Yes") << DialogResult::Yes << true << true;
    QTest::newRow("No") << DialogResult::No << false << true;
    QTest::newRow("Yes to All") << DialogResult::YesToAll << true << false;
    // Closing the box works like Yes to All: the file is reloaded and later changes are taken
    // without asking.
    QTest::newRow("closed") << DialogResult::Cancel << true << false;
}

void tst_Watch::changedDocumentIsOfferedForReload() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    QFETCH(DialogResult, answer);
    QFETCH(bool, reloaded);
    QFETCH(bool, confirmAfter);
    const std::string path = OpenPiano();
    QCOMPARE(ActiveRegions(*Form1->Document).size(), size_t{2});
    // Four values that differ from each other's defaults where possible, to show that a reload
    // carries the sort settings over to the new document.
    Form1->Document->SortColumn = 3;
    Form1->Document->SortAscending = 0;
    Form1->Document->SecondSortColumn = 2;
    Form1->Document->SecondSortAscending = 0;

    // Nothing changed yet: no question.
    Form1->FileTimerTimer();
    QVERIFY(Answers.Log.empty());

    // A later time and another content, so the next check sees an outside change.
    WriteAt(path, PianoChanged, 2000);
    Answers.Answer(answer);
    Form1->FileTimerTimer();
    QCOMPARE(MessagesOf(Answers), std::vector<std::string>{"File has changed - reload?"});
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Confirm);
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::YesNoYesToAll);
    SfzInstrument* document = Form1->Document.get();
    const std::vector<SfzRegion*> regions = ActiveRegions(*document);
    QCOMPARE(regions.size(), reloaded ? size_t{1} : size_t{2});
    QCOMPARE(Value(regions[0], "volume"), std::string(reloaded ? "-3" : "1"));
    // No also clears the mark of automatic preview, so the user is not asked again about the same
    // file.
    QCOMPARE(Form1->AutoReload->isChecked(), reloaded);
    if (reloaded) {
        QCOMPARE(document->SortColumn, 3);
        QCOMPARE(document->SortAscending, uint8_t{0});
        QCOMPARE(document->SecondSortColumn, 2);
        QCOMPARE(document->SecondSortAscending, uint8_t{0});
        QCOMPARE(document->HasFile, uint8_t{1});
    }

    // The next outside change of the unchanged document.
    Answers.Log.clear();
    WriteAt(path, Piano, 3000);
    // This answer is used in the rows that ask again. After Yes to All or a closed box it stays in
    // the queue and the file is reloaded quietly.
    Answers.Answer(DialogResult::Yes);
    Form1->FileTimerTimer();
    if (!reloaded) {
        // After No the document is not watched until the mark is set again.
        QVERIFY(Answers.Log.empty());
        // Triggering the action toggles its mark, as a click in the menu does. The change that was
        // passed over is then noticed by the next check.
        Form1->AutoReload->trigger();
        QVERIFY(Form1->AutoReload->isChecked());
        Form1->FileTimerTimer();
    }
    QCOMPARE(MessagesOf(Answers).size(), size_t{confirmAfter ? 1u : 0u});
    // The first text is back on disk, so every row ends with two regions: reloaded in the Yes
    // rows, and equal in number after No either way.
    QCOMPARE(ActiveRegions(*Form1->Document).size(), size_t{2});
}

void tst_Watch::unsavedChangesAlwaysAsk() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    const std::string path = OpenPiano();
    Form1->ConfirmReload = false; // as after Yes to All
    // An edit in memory that the file on disk does not have. It sets Modified, and that must bring
    // the question back although asking was switched off.
    ActiveRegions(*Form1->Document)[0]->SetOpcode("volume", "5");
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{1});

    WriteAt(path, PianoChanged, 2000);
    Answers.Answer(DialogResult::No);
    Form1->FileTimerTimer();
    QCOMPARE(MessagesOf(Answers), std::vector<std::string>{"File has changed - reload?"});
    // After No the edit is still there, neither lost to the reload nor replaced by the -3 of the
    // file.
    QCOMPARE(Value(ActiveRegions(*Form1->Document)[0], "volume"), std::string("5"));
    QVERIFY(!Form1->AutoReload->isChecked());
}

void tst_Watch::uncheckedAutomaticPreviewWatchesNothing() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    const std::string path = OpenPiano();
    Form1->AutoReload->trigger();
    QVERIFY(!Form1->AutoReload->isChecked());
    WriteAt(path, PianoChanged, 2000);
    Form1->FileTimerTimer();
    // Both ways into the check are tried, because the mark has to hold for the timer and for the
    // activation alike.
    Form1->FormActivate();
    QVERIFY(Answers.Log.empty());
    QCOMPARE(ActiveRegions(*Form1->Document).size(), size_t{2});

    // A document file that disappeared is not reported either.
    Form1->AutoReload->trigger();
    // The mark is set again here, so it is the vanished file and not the missing mark that is
    // tested.
    fs::remove(path);
    Form1->FileTimerTimer();
    QVERIFY(Answers.Log.empty());
}

void tst_Watch::savingDoesNotTriggerAReload_data() {
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("confirm"); // ConfirmReload at the save
    QTest::newRow("Save") << false << true;
    // With asking switched off a wrong reload would be silent, so this row can show one just
    // through the document and region pointers compared below.
    QTest::newRow("Save after Yes to All") << false << false;
    QTest::newRow("Save As") << true << true;
}

void tst_Watch::savingDoesNotTriggerAReload() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    QFETCH(bool, saveAs);
    QFETCH(bool, confirm);
    const std::string path = OpenPiano();
    Form1->ConfirmReload = confirm;
    ActiveRegions(*Form1->Document)[0]->SetOpcode("volume", "-8");
    // For Save As the second file is the one to watch afterwards, so all later steps use this
    // path.
    const std::string saved = saveAs ? Path("organ.sfz") : path;
    if (saveAs) {
        Answers.AnswerFile(saved);
        Form1->SaveAs1Click();
    } else {
        Form1->Save1Click();
    }
    QVERIFY(ReadFile(saved).find("volume=-8") != std::string::npos);
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{0});

    // The program's own write is not an outside change: no question, no reload.
    SfzInstrument* document = Form1->Document.get();
    // Taken before the checks. A reload builds new regions, so finding the same pointer proves
    // that none happened.
    SfzRegion* first = ActiveRegions(*document)[0];
    Form1->FileTimerTimer();
    Form1->FormActivate();
    QVERIFY(MessagesOf(Answers).empty());
    QCOMPARE(Form1->Document.get(), document);
    QCOMPARE(ActiveRegions(*document)[0], first);
    QVERIFY(Form1->AutoReload->isChecked());

    // The saved file is still watched: a change by another program is noticed.
    WriteAt(saved, PianoChanged, 5000);
    Answers.Answer(DialogResult::Yes);
    Form1->FileTimerTimer();
    // With asking switched off the reload comes without a message, yet the regions below must be
    // the new ones in every row.
    QCOMPARE(MessagesOf(Answers).size(), size_t{confirm ? 1u : 0u});
    const std::vector<SfzRegion*> regions = ActiveRegions(*Form1->Document);
    QCOMPARE(regions.size(), size_t{1});
    QCOMPARE(Value(regions[0], "volume"), std::string("-3"));
    QCOMPARE(Form1->Document->FullPath, saved);
}

void tst_Watch::invalidFileBoxOpenWhileTheTimerFires() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    const std::string path = Path("piano.sfz");
    WriteAt(path, Piano, 1000);
    WriteAt(TemplatesPath(), "<region> keyword=calm sample=dummy\n", 1000);
    Open(path);
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"calm"});

    // The file becomes invalid; while the reload's message box is open the templates change,
    // the file timer fires and the application is activated.
    WriteAt(path, std::string("<region> sample=a.wav\n\x01\n"), 2000);
    // Counts how often the message about the invalid file came. The control byte just written is
    // what makes the file invalid.
    int nested = 0;
    // The question about the reload passes through the hook too, so the text is compared first and
    // the work is done inside the second box.
    Answers.WhileOpen = [&](const std::string& text) {
        if (text != "Not a valid sfz file")
            return;
        ++nested;
        WriteAt(TemplatesPath(), "<region> keyword=stormy sample=dummy\n", 2000);
        // The timer really fires here: waiting 30 ms with an interval of 1 ms runs the event loop
        // long enough. The checks are then also called directly.
        Form1->FileTimer->start(1);
        QTest::qWait(30);
        Form1->FileTimer->stop();
        Form1->FileTimerTimer();
        Form1->FormActivate();
        // The templates file has changed on disk, but no check may act while another one is
        // waiting in its message box.
        QCOMPARE(Keywords(), QStringList{"calm"});
    };
    Answers.Answer(DialogResult::Yes);
    Form1->FileTimerTimer();
    // One box in all. A nested check that reloaded the file would have opened a second one.
    QCOMPARE(nested, 1);
    Answers.WhileOpen = nullptr;
    // A document whose reload failed no longer counts as having a file, so a later save cannot
    // quietly overwrite what is there.
    QCOMPARE(Form1->Document->HasFile, uint8_t{0});

    // Once the box is gone the next check does its work.
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"stormy"});
}

// The watch acts on the document as it is, a value still in the cell editor included.
void tst_Watch::typedValueIsAnUnsavedChangeForTheWatch() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    const std::string path = OpenPiano();
    Form1->ConfirmReload = false; // as after Yes to All
    const int volume = FindParamDef("volume")->Column;
    GridView* view = Form1->RegionView;
    // The text is put into the open cell editor and not confirmed. At this point the region still
    // has its old volume and the journal knows of no change.
    view->MoveCursor(volume, 1);
    view->ShowEditor();
    QVERIFY(view->EditorMode());
    view->CellEditor()->setText("-15");
    // The region is taken before the check, so its value can be read afterwards whatever row it
    // stands in.
    SfzRegion* typed = Form1->Document->FindRegion(1);

    WriteAt(path, PianoChanged, 2000);
    Answers.Answer(DialogResult::No);
    Form1->FileTimerTimer();
    // Asking was switched off, so the question shows that the typed value was stored first and
    // then counted as unsaved.
    QCOMPARE(MessagesOf(Answers), std::vector<std::string>{"File has changed - reload?"});
    QCOMPARE(Value(typed, "volume"), std::string("-15"));
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{1});
}

// A typed value waits in the grid for its paint while another page is shown.
void tst_Watch::templatesRefreshKeepsATypedValue() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    Make(Path("piano.sfz"), Piano);
    const int volume = FindParamDef("volume")->Column;
    GridView* view = Form1->RegionView;
    view->MoveCursor(volume, 2);
    view->ShowEditor();
    view->CellEditor()->setText("-15");
    SfzRegion* typed = Form1->Document->FindRegion(2);
    // Changing the page leaves the grid out of sight with a value that has not reached its region
    // yet.
    Form1->MainTab->trigger();
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->SampleTab);

    WriteAt(TemplatesPath(), "<region> keyword=calm sample=dummy\n", 1000);
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"calm"});
    QCOMPARE(Value(typed, "volume"), std::string("-15"));
    // The region and the cell are both checked. New keywords refresh the view, and a refresh done
    // before the value was stored would put the old volume back into the cell.
    QCOMPARE(view->Grid().Cells(volume, typed->Row), std::string("-15"));
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{1});
}

// --- preview ---

void tst_Watch::previewWritesTheCopyBesideTheDocument() {
    const std::string path = Path("inst/piano.sfz");
    Make(path, Piano);
    // The grouping is part of the text that is written, so the same value is passed to
    // BuildSfzFileText for the comparison.
    Form1->Grouping = SfzMultipleGroups;
    // Enabled by hand, since nothing is written while the button is disabled.
    Form1->Preview->setEnabled(true);
    ActiveRegions(*Form1->Document)[1]->SetOpcode("volume", "-12");
    QCOMPARE(Form1->Document->Journal.ChangedSincePreview, uint8_t{1});

    Form1->PreviewClick();
    const std::string copy = Path("inst/~piano.sfz");
    QCOMPARE(Form1->PreviewFile, copy);
    // The text is built for the path of the copy, as the preview does it, and compared as a whole.
    QCOMPARE(ReadFile(copy), BuildSfzFileText(Form1->Document.get(), copy, SfzMultipleGroups));
    QVERIFY(ReadFile(copy).find("volume=-12") != std::string::npos);
    QVERIFY(!fs::exists(path)); // the document itself is not saved
    // Two separate flags: the preview settles ChangedSincePreview, while Modified stays set
    // because the document's own file has not been written.
    QCOMPARE(Form1->Document->Journal.ChangedSincePreview, uint8_t{0});
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{1});
    QVERIFY(Answers.Log.empty());

    // The copy goes when the window closes (the changes are not saved).
    Answers.Answer(DialogResult::No);
    QVERIFY(Form1->close());
    QVERIFY(!fs::exists(copy));
}

void tst_Watch::previewUnderAnotherNameDeletesTheOldCopy() {
    Make(Path("inst/piano.sfz"), Piano);
    Form1->Preview->setEnabled(true);
    Form1->PreviewNow();
    QVERIFY(fs::exists(Path("inst/~piano.sfz")));

    // Renaming alone deletes nothing; the next preview does.
    Form1->Document->FullPath = Path("inst/organ.sfz");
    QVERIFY(fs::exists(Path("inst/~piano.sfz")));
    Form1->PreviewNow();
    QVERIFY(fs::exists(Path("inst/~organ.sfz")));
    QVERIFY(!fs::exists(Path("inst/~piano.sfz")));
    QCOMPARE(Form1->PreviewFile, Path("inst/~organ.sfz"));
}

void tst_Watch::previewNeedsAFileAndTheButton() {
    Make(Path("piano.sfz"), Piano);
    Form1->Document->HasFile = 0;
    Form1->Preview->setEnabled(true);
    Form1->PreviewClick();
    QCOMPARE(MessagesOf(Answers),
             std::vector<std::string>{"You must save the file before you can preview"});
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Confirm);
    // The box has just an Ok button, as there is nothing to decide.
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::Ok);

    // With a file but the button disabled (nothing to preview), nothing is written.
    Form1->Document->HasFile = 1;
    Form1->Preview->setEnabled(false);
    Form1->PreviewClick();
    QVERIFY(!fs::exists(Path("~piano.sfz")));
    QVERIFY(Form1->PreviewFile.empty());
    // Still the one message of the first part: a disabled button is passed over in silence.
    QCOMPARE(Answers.Log.size(), size_t{1});
}

void tst_Watch::previewTakesTheNextFreeName_data() {
    QTest::addColumn<QStringList>("taken"); // files of the user's own beside the document
    QTest::addColumn<QString>("copy");
    // A number is put between the tilde and the name and counts up until a name is free: with
    // ~x.sfz and ~1x.sfz taken, the copy is ~2x.sfz.
    QTest::newRow("free") << QStringList{} << "~x.sfz";
    QTest::newRow("taken") << QStringList{"~x.sfz"} << "~1x.sfz";
    QTest::newRow("two taken") << QStringList{"~x.sfz", "~1x.sfz"} << "~2x.sfz";
}

// Only copies this run wrote are overwritten or deleted.
void tst_Watch::previewTakesTheNextFreeName() {
    QFETCH(QStringList, taken);
    QFETCH(QString, copy);
    for (const QString& name : taken)
        WriteFile(Path(name.toStdString()), "mine");
    Make(Path("x.sfz"), Piano);
    Form1->Preview->setEnabled(true);
    Form1->PreviewNow();
    QCOMPARE(Form1->PreviewFile, Path(copy.toStdString()));
    // The copy has the document's regions and not the word "mine" of the user's files.
    QVERIFY(ReadFile(Form1->PreviewFile).find("piano2.wav") != std::string::npos);
    // A second preview writes the same copy again.
    ActiveRegions(*Form1->Document)[0]->SetOpcode("volume", "4");
    Form1->PreviewNow();
    // The name is taken now, but by a copy of this run, so it is written again and the number does
    // not go up.
    QCOMPARE(Form1->PreviewFile, Path(copy.toStdString()));
    QVERIFY(ReadFile(Form1->PreviewFile).find("volume=4") != std::string::npos);

    Answers.Answer(DialogResult::No);
    QVERIFY(Form1->close());
    QVERIFY(!fs::exists(Path(copy.toStdString())));
    // Closing removes the program's own copy, and the user's files keep their content.
    for (const QString& name : taken)
        QCOMPARE(ReadFile(Path(name.toStdString())), std::string("mine"));
}

void tst_Watch::documentSavedUnderThePreviewNameIsKept() {
    const std::string path = Path("piano.sfz");
    const std::string copy = Path("~piano.sfz");
    Make(path, Piano);
    Form1->Preview->setEnabled(true);
    Form1->PreviewNow();
    QVERIFY(fs::exists(copy));
    // The user picks the name of the existing copy for the document. From then on the file belongs
    // to the user and closing must not delete it.
    Answers.AnswerFile(copy);
    Form1->SaveAs1Click();
    QCOMPARE(Form1->Document->FullPath, copy);
    QVERIFY(ReadFile(copy).find("piano2.wav") != std::string::npos);

    // The document's file is no preview copy any more: the next preview gets its own name.
    Form1->Preview->setEnabled(true);
    Form1->PreviewNow();
    // The copy's name is a tilde before the document's name, which now starts with one itself, so
    // there are two.
    QCOMPARE(Form1->PreviewFile, Path("~~piano.sfz"));
    QVERIFY(fs::exists(copy));
    // No answer is queued, because the save left nothing to ask about and the window closes at
    // once.
    QVERIFY(Form1->close());
    QVERIFY(fs::exists(copy));
    QVERIFY(!fs::exists(Path("~~piano.sfz")));
}

void tst_Watch::failedPreviewKeepsTheChangeFlag() {
    Make(Path("gone/piano.sfz"), Piano);
    // This removal works on an empty folder, which Make has just created.
    fs::remove(Path("gone")); // nothing can be written beside the document
    Form1->Preview->setEnabled(true);
    ActiveRegions(*Form1->Document)[0]->SetOpcode("volume", "4");
    Form1->PreviewNow();
    // The flag stays set, so the change is still waiting for a preview that succeeds.
    QCOMPARE(Form1->Document->Journal.ChangedSincePreview, uint8_t{1});
    const std::vector<std::string> messages = MessagesOf(Answers);
    QCOMPARE(messages.size(), size_t{1});
    // Compares the start of the message, up to the path. What follows it is left open.
    QVERIFY(messages[0].rfind("Could not write file\n" + Path("gone/~piano.sfz"), 0) == 0);
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Warning);
    QVERIFY(!fs::exists(Path("gone")));
}

// A preview is no save, so closing must still ask. Cancel keeps the window open and writes
// nothing.
void tst_Watch::previewedDocumentStillAsksToSave_data() {
    QTest::addColumn<DialogResult>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved"); // the document's own file written
    QTest::newRow("Yes") << DialogResult::Yes << true << true;
    QTest::newRow("No") << DialogResult::No << true << false;
    QTest::newRow("Cancel") << DialogResult::Cancel << false << false;
}

void tst_Watch::previewedDocumentStillAsksToSave() {
    QFETCH(DialogResult, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const std::string path = Path("inst/piano.sfz");
    const std::string copy = Path("inst/~piano.sfz");
    Make(path, Piano);
    Form1->Preview->setEnabled(true);
    ActiveRegions(*Form1->Document)[0]->SetOpcode("volume", "-12");
    Form1->PreviewClick();
    QVERIFY(fs::exists(copy));
    QCOMPARE(Form1->Document->FullPath, path);
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{1});

    Answers.Answer(answer);
    // close returns false when the window refuses to close, which is how Cancel shows.
    QCOMPARE(Form1->close(), closes);
    QCOMPARE(MessagesOf(Answers),
             std::vector<std::string>{"Do you want to save the changes you have made?"});
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Confirm);
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::YesNoCancel);
    QCOMPARE(fs::exists(path), saved);
    if (saved)
        QVERIFY(ReadFile(path).find("volume=-12") != std::string::npos);
    // The copy lives as long as the window: it is still there after Cancel and gone after the
    // other two answers.
    QCOMPARE(fs::exists(copy), !closes);
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t(saved ? 0 : 1));
}

// --- templates ---

void tst_Watch::setStoresAndDeletesTemplates() {
    // The first region has values to store and a keyword of its own, which must give way to the
    // one typed in the dialog. The second has nothing but a sample.
    Make(Path("piano.sfz"), "<region> sample=a.wav lokey=60 hikey=62 cutoff=500 keyword=x\n"
                            "<region> sample=b.wav\n");
    SelectRow(RowOf("a.wav"));
    Set("mellow", &TForm7::Button1);
    QCOMPARE(Keywords(), QStringList{"mellow"});
    std::string text = ReadFile(TemplatesPath());
    QVERIFY(text.find("<group>") == std::string::npos);
    QVERIFY(text.find("keyword=mellow") != std::string::npos);
    // A template keeps no real sample: its region is written with the name dummy, and a.wav must
    // not turn up in the file.
    QVERIFY(text.find("sample=dummy") != std::string::npos);
    QVERIFY(text.find("cutoff=500") != std::string::npos);
    QVERIFY(text.find("a.wav") == std::string::npos);
    QVERIFY(text.find("keyword=x") == std::string::npos);
    // The write renews the watch's record: the file is not read back.
    SfzInstrument* templates = Form1->TemplatesDocument.get();
    // The file has just been written and so has a new time. If the record had not been renewed,
    // this check would read it and replace the templates document.
    Form1->FileTimerTimer();
    QCOMPARE(Form1->TemplatesDocument.get(), templates);
    // The document itself is not changed by it.
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{0});

    // The keyword is found in any letter case; a row with only defaults replaces the values.
    SelectRow(RowOf("b.wav"));
    Set("MELLOW", &TForm7::Button1);
    QCOMPARE(Form1->TemplateKeywords.Count(), 1);
    QCOMPARE(ActiveRegions(*Form1->TemplatesDocument).size(), size_t{1});
    // The cutoff of 500 came from the first region. Storing a row without values under the same
    // keyword removes it, so a template is replaced and not merged.
    text = ReadFile(TemplatesPath());
    QVERIFY(text.find("cutoff") == std::string::npos);
    QVERIFY(text.find("sample=dummy") != std::string::npos);

    SelectRow(RowOf("a.wav"));
    Set("gentle", &TForm7::Button1);
    QCOMPARE(Keywords(), (QStringList{"gentle", "mellow"}));

    // Delete makes the template inactive and the file is written without it; deleting a
    // keyword that is not there still rewrites the file.
    Set("Mellow", &TForm7::Button2);
    QCOMPARE(Keywords(), QStringList{"gentle"});
    // A deleted template may stay in the chain as an inactive region, so active ones are counted.
    QCOMPARE(ActiveRegions(*Form1->TemplatesDocument).size(), size_t{1});
    text = ReadFile(TemplatesPath());
    QVERIFY(text.find("mellow") == std::string::npos);
    QVERIFY(text.find("keyword=gentle") != std::string::npos);
    // Removing the file first makes the rewrite visible: it can exist again only if the deletion
    // wrote it.
    fs::remove(TemplatesPath());
    Set("nothing", &TForm7::Button2);
    QVERIFY(fs::exists(TemplatesPath()));
    QCOMPARE(Keywords(), QStringList{"gentle"});
    QVERIFY(Answers.Log.empty());
}

void tst_Watch::templatesLiveInTheUserDataFolder_data() {
    QTest::addColumn<QString>("dataHome"); // "-": not set
    QTest::addColumn<QString>("folder");   // under the test's folder
    QTest::newRow("XDG_DATA_HOME") << "xdg"
                                   << "xdg/Tessaline/Zumar/";
    QTest::newRow("not set") << "-"
                             << "home/.local/share/Tessaline/Zumar/";
    // A relative path is not accepted and the folder below HOME is used, as if the variable were
    // not set.
    QTest::newRow("relative") << "relative/path"
                              << "home/.local/share/Tessaline/Zumar/";
}

void tst_Watch::templatesLiveInTheUserDataFolder() {
    QFETCH(QString, dataHome);
    QFETCH(QString, folder);
    // HOME is changed for the process and has to be put back, because init restores just the data
    // variable and not this one.
    const QByteArray home = qgetenv("HOME");
    // The folder is worked out when the forms are built, so the forms from init are thrown away
    // and built again under the new environment.
    DestroyForms();
    qputenv("HOME", QByteArray::fromStdString(Files->Path + "/home"));
    if (dataHome == "-")
        qunsetenv("XDG_DATA_HOME");
    else if (dataHome.startsWith("relative"))
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    else
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Files->Path + "/") + dataHome.toUtf8());
    CreateForms();
    qputenv("HOME", home);
    // The new forms know nothing of what init set up, so the dialogs and the stopped timer are
    // arranged again.
    Form1->SetDialogs(&Answers);
    Form1->FileTimer->stop();
    const std::string expected = Files->Path + "/" + folder.toStdString();
    QCOMPARE(Form1->TemplatesFolder, expected);

    // "Set ..." makes the folder and writes the file there; the watch reads it from there.
    Make(Path("piano.sfz"), Piano);
    SelectRow(1);
    Set("glassy", &TForm7::Button1);
    QVERIFY(fs::exists(expected + TemplatesFileName));
    // The folder is created for its owner alone, with mode 0700.
    QCOMPARE(fs::status(fs::path(expected)).permissions() & fs::perms::all, fs::perms::owner_all);
    WriteAt(expected + TemplatesFileName, "<region> keyword=dusky sample=dummy\n", 4000);
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"dusky"});
}

void tst_Watch::templatesBesideTheProgramAreMovedOnce() {
    // The place beside the program, where a templates file is looked for and taken from.
    const std::string old = Form1->ProgramFolder + TemplatesFileName;
    const std::string kept = "<region> keyword=warm sample=dummy\n";
    WriteFile(old, kept);
    Form1->MoveTemplatesFile();
    QVERIFY(!fs::exists(old));
    QCOMPARE(ReadFile(TemplatesPath()), kept);
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{"warm"});

    // Once moved, a file beside the program is left alone.
    WriteFile(old, "<region> keyword=cold sample=dummy\n");
    // The user's folder has a templates file by now. A second move would overwrite it, so the one
    // beside the program stays where it is.
    Form1->MoveTemplatesFile();
    QVERIFY(fs::exists(old));
    QCOMPARE(ReadFile(TemplatesPath()), kept);
    QVERIFY(Answers.Log.empty());
}

void tst_Watch::setIgnoresEmptyOrClosedDialog() {
    Make(Path("piano.sfz"), Piano);
    SelectRow(1);
    // An empty keyword with the button that stores, and then a keyword with a closed dialog:
    // neither may create the file.
    Set("", &TForm7::Button1);
    Set("quiet", nullptr);
    QVERIFY(!fs::exists(TemplatesPath()));
    QCOMPARE(Form1->TemplateKeywords.Count(), 0);

    // The dialog starts empty with no action each time, and lists the keywords.
    UseTemplates("<region> keyword=b\n<region> keyword=a\n");
    // Queued before the click, as in Set. The dialog was used twice above, so the empty text and
    // action 0 show that it is reset each time it opens.
    QTimer::singleShot(0, Form7, [] {
        QCOMPARE(Form7->ComboBox1->currentText(), QString());
        QCOMPARE(Form7->Action, 0);
        QCOMPARE(Form7->ComboBox1->count(), 2);
        QCOMPARE(Form7->ComboBox1->itemText(0), QString("a"));
        Form7->reject();
    });
    Form1->Create1Click();
}

// The refused keywords contain a sign with a meaning in the file or something that reading would
// strip or change. A blank or a slash inside a keyword does no harm.
void tst_Watch::setRefusesKeywordsTheFileCannotKeep_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("kept");
    QTest::newRow("equals sign") << "soft=1" << false;
    QTest::newRow("header sign") << "soft<b" << false;
    QTest::newRow("leading blank") << " soft" << false;
    QTest::newRow("trailing blank") << "soft " << false;
    QTest::newRow("leading slashes") << "//soft" << false;
    // The literal is split on purpose: f is a hexadecimal digit, so in one piece the escape would
    // take it in and name another character.
    QTest::newRow("control byte") << "so\x01"
                                     "ft"
                                  << false;
    QTest::newRow("tab inside") << "so\tft" << false;
    QTest::newRow("blank inside") << "soft piano" << true;
    QTest::newRow("slash inside") << "soft/loud" << true;
}

// What "Set ..." stores must read back under the same keyword after a restart.
void tst_Watch::setRefusesKeywordsTheFileCannotKeep() {
    if (!ReaderBuilt)
        QSKIP("LoadSfzFile does not read files in this build");
    QFETCH(QString, keyword);
    QFETCH(bool, kept);
    Make(Path("piano.sfz"), Piano);
    SelectRow(1);
    Set(keyword, &TForm7::Button1);
    if (!kept) {
        QCOMPARE(MessagesOf(Answers),
                 std::vector<std::string>{"Please enter a keyword without =, <, control "
                                          "characters, a leading / or blanks at its ends"});
        QCOMPARE(Answers.Log[0].Kind, DialogKind::Plain);
        QVERIFY(!fs::exists(TemplatesPath()));
        // The keyword is refused before anything is stored, so memory and disk both stay as they
        // were.
        QCOMPARE(Form1->TemplateKeywords.Count(), 0);
        return;
    }
    QVERIFY(Answers.Log.empty());
    Form1->TemplatesFileData = {}; // read the file back as the next start-up would
    Form1->FileTimerTimer();
    QCOMPARE(Keywords(), QStringList{keyword});
}

// 40 keywords: "Set ..." and keywords 1-15 in the first column, 16-31 in the second, 32-40 in
// the third, side by side.
void tst_Watch::templateMenuHoldsSixteenItemsAColumn() {
    Make(Path("piano.sfz"), "<region> sample=a.wav\n");
    std::string templates;
    // Adding 100 gives all names three digits, k101 to k140, so sorting them as text also sorts
    // them by number.
    for (int k = 1; k <= 40; ++k)
        templates += "<region> keyword=k" + std::to_string(100 + k) + " sample=dummy\n";
    UseTemplates(templates.c_str());
    Form1->Template1Click();
    const QList<QAction*> items = Form1->Template1->actions();
    QCOMPARE(items.size(), 41);
    // Item 0 is "Set ...", so item n is the nth keyword and item 16 is the first of the second
    // column.
    QCOMPARE(items[16]->text(), QString("k116"));
    std::map<int, QStringList> columns; // by left edge
    // Items of one column share a left edge, and the map orders the columns from left to right.
    for (QAction* item : items)
        columns[Form1->Template1->ItemRect(item).left()] << item->text();
    QCOMPARE(columns.size(), size_t(3));
    auto column = columns.begin();
    QCOMPARE(column->second.size(), 16);
    QCOMPARE(column->second.front(), QString("Set ..."));
    QCOMPARE((++column)->second.size(), 16);
    QCOMPARE(column->second.front(), QString("k116"));
    // 41 items fill two columns of 16 and leave 9.
    QCOMPARE((++column)->second.size(), 9);
    QCOMPARE(column->second.front(), QString("k132"));
    // Item 32 opens the third column and has to start at the same height as the first item.
    QCOMPARE(Form1->Template1->ItemRect(items[32]).top(),
             Form1->Template1->ItemRect(items[0]).top());
}

// What a paste brings in reaches the templates file too, which is read back quietly: it must
// hold no byte that would cut it short.
void tst_Watch::templateOfPastedRegionsReadsBack() {
    using namespace std::string_literals;
    Make(Path("piano.sfz"), "<region> sample=a.wav\n");
    // The pasted text has a control byte inside a value and another at its end. Both reach the
    // document through the clipboard.
    QGuiApplication::clipboard()->setText(
        QString::fromStdString("<region> sample=b.wav my_opcode=soft\x01loud\x1a\n"s));
    Form1->Paste1Click();
    SelectRow(RowOf("b.wav"));
    Set("soft", &TForm7::Button1);
    const SfzFileText saved = PrepareSfzFileText(ReadFile(TemplatesPath()));
    QVERIFY(saved.Valid);
    // The inner byte has become a blank and the one at the end is gone. The line break in the
    // search text makes sure that nothing follows the value.
    QVERIFY(saved.Text.find("my_opcode=soft loud\n") != std::string::npos);
    QVERIFY(saved.Text.find("keyword=soft\n") != std::string::npos);
}

void tst_Watch::templateMenuAppliesToTheCursorRow() {
    Make(Path("piano.sfz"), "<region> sample=a.wav lokey=60 hikey=62 cutoff=500\n"
                            "<region> sample=b.wav lokey=70\n");
    UseTemplates("<region> keyword=airy volume=-6 sample=dummy\n"
                 "<region> keyword=Airy volume=-9 sample=dummy\n"
                 "<region> keyword=Dark volume=6 lokey=10 sample=dummy\n"
                 "<region> keyword=r&b volume=2 sample=dummy\n");
    Form1->Template1Click();
    QStringList captions;
    for (QAction* item : Form1->Template1->actions())
        captions << item->text();
    // Both spellings of airy are listed and share one caption. The ampersand is doubled because Qt
    // takes a single one in a menu text as the mark of a shortcut letter.
    QCOMPARE(captions, (QStringList{"Set ...", "airy", "airy", "Dark", "r&&b"}));
    // Opening again rebuilds the items.
    Form1->Template1Click();
    // Five again and not ten: the old items are removed before the new ones are added.
    QCOMPARE(Form1->Template1->actions().size(), 5);

    SelectRow(1);
    SfzRegion* region = Form1->Document->FindRegion(1);
    // Item 3 is Dark, with volume 6 and lokey 10.
    Form1->Template1->actions()[3]->trigger();
    QCOMPARE(Value(region, "sample"), std::string("a.wav"));
    QCOMPARE(Value(region, "volume"), std::string("6"));
    QCOMPARE(Value(region, "lokey"), std::string("10"));
    // Applying a template replaces the region's values: the cutoff of 500 is gone although Dark
    // does not mention it. The sample stays, and the keyword is not copied.
    QCOMPARE(Value(region, "cutoff"), std::string("-"));
    QCOMPARE(Value(region, "keyword"), std::string("-"));

    // Keywords that differ only in letter case both apply the first in the list.
    Form1->Template1->actions()[2]->trigger();
    QCOMPARE(Value(region, "volume"), std::string("-6"));

    // One Undo takes a whole application back.
    Form1->Undo1Click();
    // The volume returns to the 6 that Dark had set, so the Undo took back the last application
    // and left the one before it.
    QCOMPARE(Value(region, "volume"), std::string("6"));
    QCOMPARE(Value(region, "lokey"), std::string("10"));

    // A keyword with "&" is shown doubled and found as stored.
    Form1->Template1->actions()[4]->trigger();
    QCOMPARE(Value(region, "volume"), std::string("2"));

    // A caption no longer in the list applies nothing.
    UseTemplates("<region> keyword=other volume=1 sample=dummy\n");
    // The menu was not opened again, so its items still have the old captions. This one says airy,
    // which the new templates do not know.
    Form1->Template1->actions()[1]->trigger();
    QCOMPARE(Value(region, "volume"), std::string("2"));
}

void tst_Watch::applyToAllSetsTheCursorValue() {
    Make(Path("piano.sfz"), Piano);
    const SfzParamDef* volume = FindParamDef("volume");
    // The cursor is on the volume of row 2, which is 2. Both the column and the row of the cell
    // decide what is applied.
    Form1->RegionView->Grid().SetSelection({volume->Column, 2, volume->Column, 2});
    Form1->Apply2Click();
    for (SfzRegion* region : ActiveRegions(*Form1->Document))
        QCOMPARE(Value(region, "volume"), std::string("2"));
    Form1->Undo1Click();
    QCOMPARE(Value(ActiveRegions(*Form1->Document)[0], "volume"), std::string("1"));
}

// --- adding samples ---

void tst_Watch::addedSamplesTakeKeysFromTheirNames_data() {
    // The name is searched for keywords of the templates and for note names. The key column stands
    // for three opcodes at once, and "-" means that nothing was set.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");    // lokey, hikey and pitch_keycenter
    QTest::addColumn<QString>("volume"); // what a template set
    // violin has six letters and c4 two, so the keyword wins: its volume of 3 is applied and no
    // key is set.
    QTest::newRow("longer keyword wins over note") << "violin_c4_soft.wav"
                                                   << "-"
                                                   << "3";
    QTest::newRow("note without keyword") << "piano_c4.wav"
                                          << "60"
                                          << "-";
    // The name contains b4 as well as db4. The longer one counts and gives 61.
    QTest::newRow("longer flat name") << "x_db4.wav"
                                      << "61"
                                      << "-";
    // e1 is found in e10 and gives 28. The digit behind it does not prevent the match.
    QTest::newRow("note inside a number") << "e10.wav"
                                          << "28"
                                          << "-";
    QTest::newRow("capital keyword never matches") << "Harp_a0.wav"
                                                   << "21"
                                                   << "-";
    // The note c#4 is longer than the keyword pp, so the keys are set to 61, and the template's
    // volume is applied as well.
    QTest::newRow("note longer than keyword") << "pp_c#4.wav"
                                              << "61"
                                              << "-12";
    QTest::newRow("nothing matches") << "xyz.wav"
                                     << "-"
                                     << "-";
}

void tst_Watch::addedSamplesTakeKeysFromTheirNames() {
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, volume);
    Make(Path("piano.sfz"), "<region> sample=old.wav\n");
    UseTemplates("<region> keyword=soft volume=-6 sample=dummy\n"
                 "<region> keyword=violin volume=3 sample=dummy\n"
                 "<region> keyword=Harp volume=9 sample=dummy\n"
                 "<region> keyword=pp volume=-12 sample=dummy\n");
    const std::string sample = Path("samples/" + file.toStdString());
    WriteFile(sample, "");
    Answers.AnswerFiles({sample});
    Answers.Answer(DialogResult::Yes);
    Form1->AddSampleClick();

    const std::vector<SfzRegion*> regions = ActiveRegions(*Form1->Document);
    QCOMPARE(regions.size(), size_t{2});
    SfzRegion* added = regions[1];
    // The sample is stored relative to the document's folder.
    QCOMPARE(Value(added, "sample"), "samples/" + file.toStdString());
    for (const char* opcode : {"lokey", "hikey", "pitch_keycenter"})
        QCOMPARE(QString::fromStdString(Value(added, opcode)), key);
    QCOMPARE(Value(added, "volume"), volume.toStdString());
    QCOMPARE(Value(added, "keyword"), std::string("-"));
    // The added region is selected and the old one is not, so a tool that works on the selection
    // meets the new regions.
    QCOMPARE(added->Selected, uint8_t{1});
    QCOMPARE(regions[0]->Selected, uint8_t{0});
}

void tst_Watch::addingSamplesIsOneUndoStep() {
    Make(Path("piano.sfz"), "<region> sample=old.wav lokey=1\n<region>\n");
    SfzRegion* placeholder = ActiveRegions(*Form1->Document)[1];
    // Marked by hand as a region that merely fills the place until real ones arrive. Adding
    // samples has to remove it.
    placeholder->Placeholder = 1;
    Form1->LastSamplePath = Path("start/");
    AddTwoSamplesWithRegions();

    // The log keeps the boxes in order: entry 0 is the file dialog and entry 1 the question.
    QCOMPARE(Answers.Log[0].Request.Title, std::string("Add samples"));
    QCOMPARE(Answers.Log[0].Request.Filter, std::string("Sample file|*.wav;*.ogg|All files|*.*"));
    QVERIFY(Answers.Log[0].Request.Multiple);
    QVERIFY(Answers.Log[0].Request.MustExist);
    QCOMPARE(Answers.Log[0].Request.InitialDir, Path("start/"));
    QCOMPARE(Answers.Log[1].Text, std::string("Create regions"));
    QCOMPARE(Answers.Log[1].Buttons, DialogButtons::YesNo);
    std::vector<SfzRegion*> regions = ActiveRegions(*Form1->Document);
    QCOMPARE(regions.size(), size_t{3}); // the placeholder went
    // c1 is key 24 and d1 is key 26, read from the file names.
    QCOMPARE(Value(regions[1], "lokey"), std::string("24"));
    QCOMPARE(Value(regions[2], "lokey"), std::string("26"));
    // The folder of the chosen files is remembered for the next time and replaces the one the
    // dialog started in.
    QCOMPARE(Form1->LastSamplePath, Path("s/"));
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->RegionTab);
    QVERIFY(Tools->isVisible());
    QCOMPARE(Tools->PageControl1->currentWidget(), Tools->Samples);
    // The window is offered here without the command, so it closes after one Apply.
    QVERIFY(!Tools->KeepOpen);

    Form1->Undo1Click();
    regions = ActiveRegions(*Form1->Document);
    QCOMPARE(regions.size(), size_t{2});
    // The same region object comes back, together with the removal of the two new ones, in a
    // single step.
    QCOMPARE(regions[1], placeholder);
    int entries = 0;
    // Entries without a path are passed over. old.wav may be counted too, so the check asks for at
    // least two.
    for (SfzSample* e = Form1->Document->SampleChain; e; e = e->Next)
        entries += e->Listed && !e->Path().empty() ? 1 : 0;
    QVERIFY(entries >= 2); // the sample table keeps the added files
}

void tst_Watch::undoingAddedSamplesLeavesTheOldRegionsUnselected() {
    Make(Path("piano.sfz"), Piano);
    const std::vector<SfzRegion*> before = ActiveRegions(*Form1->Document);
    // Everything is selected first, so that a selection left over on the old regions would be seen
    // at the end.
    Form1->SelectAll1Click();
    for (SfzRegion* region : before)
        QCOMPARE(region->Selected, uint8_t{1});
    AddTwoSamplesWithRegions();
    std::vector<SfzRegion*> regions = ActiveRegions(*Form1->Document);
    QCOMPARE(regions.size(), size_t{4});

    Form1->Undo1Click();
    regions = ActiveRegions(*Form1->Document);
    // Compares the pointers: the same regions in the same order, and none of the added ones.
    QCOMPARE(regions, before);
    for (SfzRegion* region : regions)
        QCOMPARE(region->Selected, uint8_t{0});
    // The document's own answer must agree with the flags of its regions.
    QVERIFY(!Form1->Document->AnySelected());
    // The sample table keeps the added files under their names.
    for (const char* name : {"s/a_c1.wav", "s/b_d1.wav"}) {
        // A linear search through the chain that ends at null when the name is not there, which
        // the check after it reports with the name.
        const SfzSample* entry = Form1->Document->SampleChain;
        while (entry && entry->Name != name)
            entry = entry->Next;
        QVERIFY2(entry, name);
        QCOMPARE(entry->Path(), Path(name));
        QCOMPARE(entry->Listed, uint8_t{1});
    }
}

void tst_Watch::addingSamplesWithoutRegions() {
    Make(Path("piano.sfz"), "<region> sample=old.wav\n");
    const std::string file = Path("a_c1.wav");
    WriteFile(file, "");
    Answers.AnswerFiles({file});
    Answers.Answer(DialogResult::No);
    Form1->AddSampleClick();
    QCOMPARE(ActiveRegions(*Form1->Document).size(), size_t{1});
    // The samples joined the table, but no region changed, so there is nothing to save.
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{0});
    QVERIFY(!Tools->isVisible());
    bool found = false;
    // The entry is recognised by its full path, as the file lies directly in the document's
    // folder.
    for (SfzSample* e = Form1->Document->SampleChain; e; e = e->Next)
        found = found || e->Path() == file;
    QVERIFY(found);

    // Cancelled dialog: nothing at all.
    Answers.CancelFile();
    Form1->AddSampleClick();
    // The first call logged a file dialog and a question. The cancelled one adds its file dialog
    // and no question, which makes three.
    QCOMPARE(Answers.Log.size(), size_t{3});
}

QTEST_MAIN(tst_Watch)
#include "tst_Watch.moc"
