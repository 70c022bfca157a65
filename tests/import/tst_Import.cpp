/*
 * Runs the import of SoundFont banks through the real forms, with dialogs answered from a script,
 * and checks the resulting document, messages and WAV files. A test usually writes a small bank to
 * a temporary folder, queues its answers, triggers the import and then reads the document held by
 * Form1 and the log of dialogs asked. Importing leaves the samples pending, so later tests set a
 * document path and call the saving steps to see them extracted. Answers and chooser actions must
 * be set up before the call that needs them, because that call runs to its end before returning.
 */
#include "app/Application.h"
#include "app/ChooseInstForm.h"
#include "app/MainForm.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/UndoJournal.h"
#include "platform/core/ScriptedDialogs.h"
#include "soundfont/Sf2Generators.h"
#include "tests/soundfont/BankBuilder.h"
#include "tests/soundfont/ConvertedDocument.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/SettingsFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sndfile.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Read by realBank alone, which fails rather than skips when the file is absent.
const char* const RealBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a comparison with expected text then fails.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so callers can name a file in a folder that does not exist
// yet. The stream is a temporary, so it is flushed and closed before the function returns.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

ZoneSpec Zone(std::vector<GenSpec> gens) {
    return ZoneSpec{std::move(gens)};
}

// Presets over one instrument "Inst" that plays "Tone" below middle C and "Bell" from it on.
BankBuilder TwoSampleBank(std::vector<std::string> presets) {
    // The two samples differ in length and starting value (1000 frames from 0, 600 frames from
    // 5000), so a test can tell from the data alone which one ended up in a WAV file.
    BankBuilder b;
    b.Samples = {MonoSample("Tone", Ramp(1000, 0)), MonoSample("Bell", Ramp(600, 5000))};
    // SoundFont zones put the key range first and the sample id last, and the sample ids index
    // b.Samples.
    b.Instruments = {{"Inst",
                      {Zone({Range(GenKeyRange, 0, 59), Gen(GenSampleId, 0)}),
                       Zone({Range(GenKeyRange, 60, 127), Gen(GenSampleId, 1)})}}};
    // Preset numbers follow the order of the names, all in bank 0: {"A", "B"} gives A number 0 and
    // B number 1. Each plays instrument 0.
    for (size_t i = 0; i < presets.size(); ++i)
        b.Presets.push_back(
            {presets[i], static_cast<uint16_t>(i), 0, {Zone({Gen(GenInstrument, 0)})}});
    return b;
}

// The zero defaults double as the result for a file that could not be read.
struct WavFacts {
    int Channels = 0;
    int Rate = 0;
    sf_count_t Frames = 0;
    std::vector<short> Samples;
};

// A missing or unreadable file gives zeros and no samples instead of an error, so the caller's
// comparison with real values reports it.
WavFacts ReadWav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    WavFacts facts{info.channels, info.samplerate, info.frames, {}};
    // A frame holds one value per channel, so 1000 frames need 1000 shorts in mono and 2000 in
    // stereo. The buffer must be sized before sf_read_short writes into it.
    facts.Samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_read_short(file, facts.Samples.data(), static_cast<sf_count_t>(facts.Samples.size()));
    sf_close(file);
    return facts;
}

// Gives expected data the same vector type that libsndfile reads into, as QCOMPARE wants both
// sides alike.
std::vector<short> AsShorts(const std::vector<int16_t>& data) {
    return std::vector<short>(data.begin(), data.end());
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase and cleanupTestCase once around them all,
// init and cleanup around each test and each data row. A slot ending in _data supplies the rows
// for the test it is named after, so the two names must stay in step.
class tst_Import : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void onePresetIsConvertedWithoutTheChooser();
    void chooser_data();
    void chooser();
    void notASoundfont_data();
    void notASoundfont();
    void messagesAreShownAndCopied();
    void samplesAreWrittenBesideTheDocument();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void failedExtractionIsTriedAgain();
    void saveSamplesQuestion_data();
    void saveSamplesQuestion();
    void saveAsOffersTheProposedPath_data();
    void saveAsOffersTheProposedPath();
    void saveQuestionGuardsTheImport();
    void saveAsProposesTheLastSfzFolder_data();
    void saveAsProposesTheLastSfzFolder();
    void realBank();

private:
    // Valid only between init and cleanup, since the folder object is null outside them. The same
    // holds for HomeFolder.
    fs::path Folder() const { return Files->path().toStdString(); }
    fs::path HomeFolder() const { return Home->path().toStdString(); }
    std::string WriteBank(const BankBuilder& bank, const std::string& name = "bank.sf2");
    void Import(const std::string& path);
    // Runs act on the chooser once it is shown, then closes it if act left it open.
    void WhenChooserShows(std::function<void()> act);
    // Messages asked, in order, after the file dialog.
    Lines Messages() const;

    std::unique_ptr<SettingsFolder> Config;
    std::unique_ptr<QTemporaryDir> Files;
    std::unique_ptr<QTemporaryDir> Home;
    // Form1 holds a pointer to this member, so init resets it by assignment and its address stays
    // the same for the life of the test object.
    ScriptedDialogs Answers;
    // Saving samples changes the process's current folder, so the one at the start is kept here
    // for cleanup to restore.
    fs::path SavedDirectory;
    QByteArray SavedHome;
    bool ChooserShown = false;
    // Tells a chooser that act closed itself from one that had to be closed for it.
    bool ChooserLeftOpen = false;
};

// Runs before the first init, which replaces HOME, so the value kept here is the one the process
// started with.
void tst_Import::initTestCase() {
    SavedDirectory = fs::current_path();
    SavedHome = qgetenv("HOME");
}

// Each test and data row gets fresh folders, settings and answers. The forms come last, so that
// anything they read while being created already comes from the temporary settings and home
// folder.
void tst_Import::init() {
    Config = std::make_unique<SettingsFolder>(SettingsFolder::SettingsAndRuntime);
    Files = std::make_unique<QTemporaryDir>();
    Home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", Home->path().toUtf8());
    Answers = ScriptedDialogs();
    ChooserShown = ChooserLeftOpen = false;
    CreateForms();
    Form1->SetDialogs(&Answers);
}

void tst_Import::cleanup() {
    // Leave the temporary folder before it is deleted, or the process would be left in a folder
    // that no longer exists.
    fs::current_path(SavedDirectory);
    DestroyForms();
    Files.reset();
    Home.reset();
    Config.reset();
}

void tst_Import::cleanupTestCase() {
    qputenv("HOME", SavedHome);
    ClearOpcodeCatalogue();
}

std::string tst_Import::WriteBank(const BankBuilder& bank, const std::string& name) {
    const std::string path = (Folder() / name).string();
    bank.Write(path);
    return path;
}

// Queues the file answer before the click, because the click returns when the import is over. A
// test that expects a message with a choice queues that answer before calling this.
void tst_Import::Import(const std::string& path) {
    Answers.AnswerFile(path);
    Form1->ImportClick();
}

void tst_Import::WhenChooserShows(std::function<void()> act) {
    // The zero timer fires once an event loop runs, which during an import is the chooser's own
    // modal loop. Call this before Import; without a chooser act does not run during the import.
    // act may capture the caller's locals by reference, as the caller is still inside Import at
    // that time.
    QTimer::singleShot(0, Form3, [this, act] {
        ChooserShown = QApplication::activeModalWidget() == Form3;
        act();
        // Still visible means act did not close it. Rejecting it ends the modal loop, so a test
        // fails on its flags instead of hanging.
        if (Form3->isVisible()) {
            ChooserLeftOpen = true;
            Form3->reject();
        }
    });
}

Lines tst_Import::Messages() const {
    Lines texts;
    // The log also holds file dialogs, which are left out here: a save that logs a file dialog and
    // then a question gives just the question's text.
    for (const ScriptedDialogs::Asked& asked : Answers.Log)
        if (asked.Type == ScriptedDialogs::Asked::What::Message)
            texts.push_back(asked.Text);
    return texts;
}

void tst_Import::onePresetIsConvertedWithoutTheChooser() {
    const std::string bank = WriteBank(TwoSampleBank({"Grand"}));
    // Does nothing but record whether a chooser came up, which a bank with one preset must not
    // cause.
    WhenChooserShows([] {});
    Import(bank);

    QVERIFY(!ChooserShown);
    // The single entry is the file dialog, so the import itself raised no message.
    QCOMPARE(Answers.Log.size(), size_t{1});
    QCOMPARE(Answers.Log[0].Request.Title, std::string("Import"));
    QCOMPARE(Answers.Log[0].Request.Filter, std::string("SoundFont|*.sf2|All Files|*.*"));
    QCOMPARE(Answers.Log[0].Request.InitialDir, std::string());

    SfzInstrument* document = Form1->Document.get();
    QVERIFY(document);
    // The key ranges 0-59 and 60-127 come out as note names: 0 is c-1, 59 is b3, 60 is c4 and 127
    // is g9.
    QCOMPARE(Dump(*document), (Lines{"lokey=c-1 hikey=b3 sample=Tone.wav pitch_keycenter=c4",
                                     "lokey=c4 hikey=g9 sample=Bell.wav pitch_keycenter=c4"}));
    // One preset: the bank's own name with ".sfz" is what Save As will offer, in the home
    // folder while no SFZ file was opened or saved.
    QCOMPARE(document->FullPath, (HomeFolder() / "bank.sfz").string());
    QCOMPARE(document->ShortName, std::string("Grand"));
    QCOMPARE(document->HasFile, uint8_t{0});
    // The global list pointer must follow the new document; left on the old one, it would point
    // into a destroyed object.
    QCOMPARE(CurrentSampleList, &document->SampleNames);
    const std::vector<SfzSample*> entries = Entries(*document);
    QCOMPARE(entries.size(), size_t{2});
    // Nothing has been extracted yet. Each entry is pending and remembers the bank's path, so the
    // bank must still be there when the samples are saved.
    for (SfzSample* entry : entries) {
        QCOMPARE(entry->Pending, 1);
        QVERIFY(entry->Soundfont);
        QCOMPARE(entry->Soundfont->SoundfontPath, bank);
    }
    QVERIFY(document->HasSamplesToExtract());

    // The import cannot be undone and leaves nothing to save.
    QCOMPARE(document->Journal.Modified, uint8_t{0});
    QVERIFY(!UndoStep(&document->Journal));
    QCOMPARE(Form1->PageControl1->currentWidget(), Form1->RegionTab);
    QCOMPARE(Form1->LastSoundfontPath, Folder().string() + "/");
    QVERIFY(!Form1->Log->isVisible());

    // The next import starts in the bank's folder.
    Answers.CancelFile();
    Form1->ImportClick();
    QCOMPARE(Answers.Log.back().Request.InitialDir, Folder().string() + "/");
    // Cancelling the file dialog keeps the very same document object, not an equal copy.
    QCOMPARE(Form1->Document.get(), document);
}

void tst_Import::chooser_data() {
    QTest::addColumn<int>("row");     // the item clicked, -1 none
    QTest::addColumn<bool>("twice");  // a double click in place of a click and OK
    QTest::addColumn<bool>("reject"); // closed without OK
    // Empty means that no preset is taken and the earlier document must survive. Rows count in the
    // order shown, so row 1 is Strings although Bass was added after it.
    QTest::addColumn<QString>("chosen");
    QTest::newRow("click and OK") << 1 << false << false << "Strings";
    QTest::newRow("double click") << 2 << true << false << "Organ";
    QTest::newRow("OK without a click") << -1 << false << false << "";
    QTest::newRow("closed") << 0 << false << true << "";
}

void tst_Import::chooser() {
    QFETCH(int, row);
    QFETCH(bool, twice);
    QFETCH(bool, reject);
    QFETCH(QString, chosen);
    BankBuilder b = TwoSampleBank({"Strings", "Bass", "Organ"});
    // The list is ordered by bank, then preset number: Bass is 0/1, Strings 0/5 and Organ 1/2.
    b.Presets[0].Preset = 5; // listed after Bass
    b.Presets[2].Bank = 1;   // and Organ after both
    const std::string bank = WriteBank(b);
    Form1->Document = std::make_unique<SfzInstrument>();
    SfzInstrument* before = Form1->Document.get();
    // The assignment above destroys any document held before, so the pointer is moved to the new
    // list at once.
    CurrentSampleList = &before->SampleNames;
    ParseStream(before, "<region> sample=kept.wav volume=-3\n");
    before->ShortName = "Kept.sfz";
    before->FullPath = "/music/Kept.sfz";
    before->HasFile = 1;
    // Without this the parsed region could count as an unsaved change and bring up the save
    // question, for which no answer is queued.
    UndoClear(&before->Journal);
    Form1->LastSoundfontPath = "/elsewhere/";

    // Both flags start at the opposite of what a clicked row expects, so the test fails if the
    // chooser's code does not run.
    bool okAtShow = true;
    bool okAfterClick = false;
    Lines listed;
    WhenChooserShows([&] {
        for (int i = 0; i < Form3->ListBox1->count(); ++i)
            listed.push_back(Form3->ListBox1->item(i)->text().toStdString());
        okAtShow = Form3->Button1->isEnabled();
        // A failing QCOMPARE leaves this lambda, not the test. The chooser is then closed by
        // WhenChooserShows, and the failure is still recorded.
        for (int i = 0; i < Form3->ListBox1->count(); ++i)
            QCOMPARE(Form3->ListBox1->visualItemRect(Form3->ListBox1->item(i)).height(), 16);
        // Item views take mouse events on their viewport, and visualItemRect gives positions in
        // its coordinates.
        QWidget* view = Form3->ListBox1->viewport();
        if (row >= 0) {
            const QPoint at = Form3->ListBox1->visualItemRect(Form3->ListBox1->item(row)).center();
            QTest::mouseClick(view, Qt::LeftButton, {}, at);
            okAfterClick = Form3->Button1->isEnabled();
            if (twice)
                QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        }
        // A double click has to accept the chooser by itself, so OK is not clicked for it. With
        // row -1 the click lands on a disabled button and the chooser stays open.
        if (reject)
            Form3->reject();
        else if (!twice)
            QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    });
    Import(bank);

    QVERIFY(ChooserShown);
    QCOMPARE(listed, (Lines{"Bass", "Strings", "Organ"}));
    QVERIFY(!okAtShow);
    QCOMPARE(okAfterClick, row >= 0);
    if (chosen.isEmpty()) {
        // OK stays disabled without a selection; closing abandons the import.
        QCOMPARE(ChooserLeftOpen, row < 0);
        QCOMPARE(Form1->Document->ShortName, std::string("Kept.sfz"));
        QCOMPARE(Form1->Document->FullPath, std::string("/music/Kept.sfz"));
        QCOMPARE(Form1->Document->HasFile, uint8_t{1});
        QCOMPARE(Dump(*Form1->Document), Lines{"sample=kept.wav volume=-3"});
        // The folder is remembered when an import succeeds, not when a file is picked.
        QCOMPARE(Form1->LastSoundfontPath, std::string("/elsewhere/"));
        return;
    }
    QVERIFY(!ChooserLeftOpen);
    QCOMPARE(Form1->Document->ShortName, chosen.toStdString());
    // With several presets the chosen name is added to the bank's: bank.sf2 and Strings give "bank
    // Strings.sfz", where a single preset gives "bank.sfz".
    QCOMPARE(Form1->Document->FullPath,
             (HomeFolder() / ("bank " + chosen.toStdString() + ".sfz")).string());
    QCOMPARE(Form1->Document->HasFile, uint8_t{0});
    QCOMPARE(Dump(*Form1->Document).size(), size_t{2});
}

void tst_Import::notASoundfont_data() {
    QTest::addColumn<QString>("kind"); // of the file named other.sf2
    QTest::addColumn<QByteArray>("bytes");
    // The length is passed because the literal contains zero bytes, at which a plain conversion
    // would stop. A WAV file shares the RIFF header with a SoundFont and differs in the form type,
    // so checking the first four bytes is not enough.
    QByteArray wav("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    // Sixteen bytes fill the fmt chunk, whose size says 0x10, and eight more form an empty data
    // chunk. That makes 44 bytes, matching the RIFF size of 0x24, or 36, plus its 8-byte header.
    wav += QByteArray(16, '\x01') + QByteArray("data\x00\x00\x00\x00", 8);
    QTest::newRow("WAV file") << "file" << wav;
    QTest::newRow("empty file") << "file" << QByteArray();
    QTest::newRow("text") << "file" << QByteArray("<region> sample=a.wav\n");
    // This kind matches no branch in the test, so nothing is created at the path.
    QTest::newRow("missing file") << "missing" << QByteArray();
    QTest::newRow("folder") << "folder" << QByteArray();
    QTest::newRow("named pipe") << "pipe" << QByteArray();
}

void tst_Import::notASoundfont() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    const fs::path other = Folder() / "other.sf2";
    if (kind == "file")
        WriteText(other, bytes.toStdString());
    else if (kind == "folder")
        fs::create_directory(other);
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(other.c_str(), 0600), 0);

    // Right after an import that listed presets, the chooser's list is emptied all the same.
    WhenChooserShows([] {
        Form3->ListBox1->setCurrentRow(0);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    });
    Import(WriteBank(TwoSampleBank({"A", "B"})));
    SfzInstrument* imported = Form1->Document.get();
    QCOMPARE(imported->ShortName, std::string("A"));
    Answers.Log.clear();

    // Opening a pipe for reading waits until someone opens it for writing, which would hang the
    // test. The watchdog reports through blocked, so it is ended before the flag is read.
    bool blocked = false;
    auto watchdog = std::make_unique<PipeWatchdog>(other.string(), blocked);
    Import(other.string());
    watchdog.reset();
    QVERIFY(!blocked);
    QCOMPARE(Messages(), (Lines{"Not a valid Soundfont"}));
    QCOMPARE(Answers.Log.back().Kind, DialogKind::Plain);
    QCOMPARE(Form3->ListBox1->count(), 0);
    // A refused file leaves the previous import in place as the same object.
    QCOMPARE(Form1->Document.get(), imported);
    QCOMPARE(Form1->LastSoundfontPath, Folder().string() + "/");
}

void tst_Import::messagesAreShownAndCopied() {
    BankBuilder b = TwoSampleBank({"Grand"});
    // The bank has one instrument, at index 0, so index 7 refers to nothing. The damaged preset is
    // the only one, and the import ends with a message about it.
    b.Presets[0].Zones.push_back(Zone({Gen(GenInstrument, 7)})); // no such instrument
    Import(WriteBank(b));

    QCOMPARE(Messages(), (Lines{"Grand has damaged data - skipped"}));
    QCOMPARE(Form1->Log->toPlainText(), QString("Grand has damaged data - skipped"));
    // isVisibleTo asks whether the log would show if Form1 did, so it works while the main form
    // itself is hidden.
    QVERIFY(Form1->Log->isVisibleTo(Form1));
    // QTRY_COMPARE keeps processing events until the text arrives, as clipboard changes need not
    // be visible at once.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("Grand has damaged data - skipped"));

    // A clean import clears the log, and the clipboard with it.
    Import(WriteBank(TwoSampleBank({"Clean"}), "clean.sf2"));
    // Answers.Log was not cleared, so the one message is still that of the first import and the
    // clean one added none.
    QCOMPARE(Messages().size(), size_t{1});
    QCOMPARE(Form1->Log->toPlainText(), QString());
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString());
}

void tst_Import::samplesAreWrittenBesideTheDocument() {
    Import(WriteBank(TwoSampleBank({"Grand"})));
    SfzInstrument& document = *Form1->Document;
    const fs::path target = Folder() / "new" / "sub";
    fs::create_directories(target);
    // Samples go to the folder of FullPath, so setting it stands in for choosing a name in Save
    // As.
    document.FullPath = (target / "grand.sfz").string();
    Answers.Log.clear();

    Form1->SaveSamples(document);

    QCOMPARE(Messages(), Lines{});
    QCOMPARE(fs::current_path(), target);
    const WavFacts tone = ReadWav(target / "Tone.wav");
    QCOMPARE(tone.Channels, 1);
    QCOMPARE(tone.Rate, 44100);
    QCOMPARE(tone.Samples, AsShorts(Ramp(1000, 0)));
    QCOMPARE(ReadWav(target / "Bell.wav").Samples, AsShorts(Ramp(600, 5000)));
    // The bank's own folder must stay free of samples, even though the import read from there.
    QVERIFY(!fs::exists(Folder() / "Tone.wav"));
    for (SfzSample* entry : Entries(document))
        QCOMPARE(entry->Pending, 0);
    QVERIFY(!document.HasSamplesToExtract());
}

void tst_Import::overwriteQuestion_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void tst_Import::overwriteQuestion() {
    QFETCH(bool, overwrite);
    Import(WriteBank(TwoSampleBank({"Grand"})));
    SfzInstrument& document = *Form1->Document;
    document.FullPath = (Folder() / "out" / "grand.sfz").string();
    // Also creates the folder "out". Tone.wav now exists while Bell.wav does not, so one sample
    // meets the question and the other is simply written.
    WriteText(Folder() / "out" / "Tone.wav", "older file");
    Answers.Log.clear();
    Answers.Answer(overwrite ? DialogResult::Yes : DialogResult::No);
    // Meant for the message that follows No; after Yes there is no second message to use it.
    Answers.Answer(DialogResult::Ok);

    Form1->SaveSamples(document);

    QVERIFY(!Answers.Log.empty());
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Confirm);
    QCOMPARE(Answers.Log[0].Text, std::string("Overwrite existing sample files?"));
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::YesNo);
    const std::vector<SfzSample*> entries = Entries(document);
    QCOMPARE(entries[0]->Name, std::string("Tone.wav"));
    QCOMPARE(ReadWav(Folder() / "out" / "Bell.wav").Samples, AsShorts(Ramp(600, 5000)));
    QCOMPARE(entries[1]->Pending, 0);
    if (overwrite) {
        QCOMPARE(Messages().size(), size_t{1});
        QCOMPARE(ReadWav(Folder() / "out" / "Tone.wav").Samples, AsShorts(Ramp(1000, 0)));
        QCOMPARE(entries[0]->Pending, 0);
    } else {
        QCOMPARE(Messages(),
                 (Lines{"Overwrite existing sample files?", "Tone.wav exists - not overwritten"}));
        QCOMPARE(FileText(Folder() / "out" / "Tone.wav"), std::string("older file"));
        // A sample that was not overwritten stays pending, so it is still counted as waiting.
        QCOMPARE(entries[0]->Pending, 1);
    }
}

void tst_Import::failedExtractionIsTriedAgain() {
    const std::string bank = WriteBank(TwoSampleBank({"Grand"}));
    Import(bank);
    SfzInstrument& document = *Form1->Document;
    document.FullPath = (Folder() / "out" / "grand.sfz").string();
    fs::create_directories(Folder() / "out");
    // Moving the bank away makes each extraction fail, and moving it back later restores the path
    // the entries remember.
    fs::rename(bank, Folder() / "away.sf2");
    Answers.Log.clear();

    Form1->SaveSamples(document);

    // One box per failing sample; a failure does not stop the others.
    const Lines boxes = Messages();
    QCOMPARE(boxes.size(), size_t{2});
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    QVERIFY(boxes[0].rfind("Tone.wav not created", 0) == 0);
    QVERIFY(boxes[1].rfind("Bell.wav not created", 0) == 0);
    QVERIFY(document.HasSamplesToExtract());
    QVERIFY(!fs::exists(Folder() / "out" / "Tone.wav"));

    // The next save tries them again.
    fs::rename(Folder() / "away.sf2", bank);
    Answers.Log.clear();
    Form1->SaveSamples(document);
    QCOMPARE(Messages(), Lines{});
    QVERIFY(!document.HasSamplesToExtract());
    QCOMPARE(ReadWav(Folder() / "out" / "Tone.wav").Frames, sf_count_t{1000});
}

void tst_Import::saveSamplesQuestion_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("bankMissing");
    QTest::newRow("Yes") << true << false;
    QTest::newRow("No") << false << false;
    QTest::newRow("Yes, bank gone") << true << true;
}

void tst_Import::saveSamplesQuestion() {
    QFETCH(bool, yes);
    QFETCH(bool, bankMissing);
    const std::string bank = WriteBank(TwoSampleBank({"Grand"}));
    Import(bank);
    SfzInstrument& document = *Form1->Document;
    document.FullPath = (Folder() / "out" / "grand.sfz").string();
    fs::create_directories(Folder() / "out");
    if (bankMissing)
        fs::remove(bank);
    Answers.Log.clear();
    Answers.Answer(yes ? DialogResult::Yes : DialogResult::No);

    Form1->SaveSamplesStep(document);

    QVERIFY(!Answers.Log.empty());
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Confirm);
    QCOMPARE(Answers.Log[0].Text, std::string("Save samples"));
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::YesNo);
    // Samples reach the disk in the first row alone; after No or with the bank gone they must stay
    // pending.
    const bool written = yes && !bankMissing;
    QCOMPARE(fs::exists(Folder() / "out" / "Tone.wav"), written);
    QCOMPARE(fs::exists(Folder() / "out" / "Bell.wav"), written);
    QCOMPARE(document.HasSamplesToExtract(), !written);
    // With the bank gone there are three entries: the question and one failure message for each of
    // the two samples.
    QCOMPARE(Answers.Log.size(), size_t{bankMissing ? 3u : 1u});
    QCOMPARE(Form1->Log->isVisibleTo(Form1), bankMissing);

    // The question comes again only while samples wait.
    Answers.Log.clear();
    Form1->SaveSamplesStep(document);
    // No question once the samples are written; in the other two rows they still wait and it is
    // asked again.
    QCOMPARE(Messages().empty(), written);
}

void tst_Import::saveAsOffersTheProposedPath_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Save samples: Yes") << true;
    QTest::newRow("Save samples: No") << false;
}

void tst_Import::saveAsOffersTheProposedPath() {
    QFETCH(bool, yes);
    Import(WriteBank(TwoSampleBank({"Grand"})));
    const fs::path target = Folder() / "songs" / "grand.sfz";
    fs::create_directories(target.parent_path());
    Answers.Log.clear();
    Answers.AnswerFile(target.string());
    Answers.Answer(yes ? DialogResult::Yes : DialogResult::No);

    Form1->Save1->trigger();

    QCOMPARE(Answers.Log[0].Type, ScriptedDialogs::Asked::What::SaveFile);
    // The proposed path is the one the import set, in the home folder, while the answer sends the
    // file to "songs". The samples must follow the answer, not the proposal.
    QCOMPARE(Answers.Log[0].Request.FileName, (HomeFolder() / "bank.sfz").string());
    QCOMPARE(Messages(), Lines{"Save samples"});
    const std::string text = FileText(target);
    QVERIFY(text.find("sample=Tone.wav") != std::string::npos);
    QVERIFY(text.find("sample=Bell.wav") != std::string::npos);
    QCOMPARE(fs::exists(target.parent_path() / "Tone.wav"), yes);
    QCOMPARE(fs::exists(target.parent_path() / "Bell.wav"), yes);
    QVERIFY(!fs::exists(Folder() / "Tone.wav"));
    QCOMPARE(Form1->Document->Journal.Modified, uint8_t{0});

    // Samples left waiting are offered again by the next save.
    Answers.Log.clear();
    Answers.Answer(DialogResult::Yes);
    Form1->Save1->trigger();
    // After Yes nothing waits and the queued answer stays unused. After No the question returns,
    // is answered Yes, and Bell.wav exists in both rows by the end.
    QCOMPARE(Messages(), yes ? Lines{} : Lines{"Save samples"});
    QVERIFY(fs::exists(target.parent_path() / "Bell.wav"));
}

void tst_Import::saveQuestionGuardsTheImport() {
    Import(WriteBank(TwoSampleBank({"Grand"})));
    SfzInstrument* imported = Form1->Document.get();
    QCOMPARE(Messages(), Lines{});
    imported->AddRegion();
    QVERIFY(imported->Journal.Modified);

    // Cancel keeps the changed document and the remembered folder.
    Form1->LastSoundfontPath = "/elsewhere/";
    Answers.Answer(DialogResult::Cancel);
    // The bank is written before the import starts, so other.sf2 exists afterwards even though
    // Cancel stops the import.
    Import(WriteBank(TwoSampleBank({"Other"}), "other.sf2"));
    QCOMPARE(Messages(), Lines{"Do you want to save the changes you have made?"});
    QCOMPARE(Form1->Document.get(), imported);
    QCOMPARE(Form1->LastSoundfontPath, std::string("/elsewhere/"));

    // No discards the changes; the new import leaves nothing to save, so closing asks nothing.
    Answers.Log.clear();
    Answers.Answer(DialogResult::No);
    Import(Folder().string() + "/other.sf2");
    QCOMPARE(Form1->Document->ShortName, std::string("Other"));
    Answers.Log.clear();
    // Closing would log the save question if the discarded change or the new import still counted
    // as unsaved.
    QVERIFY(Form1->close());
    QCOMPARE(Messages(), Lines{});
}

void tst_Import::saveAsProposesTheLastSfzFolder_data() {
    QTest::addColumn<QString>("lastSfzPath");
    QTest::addColumn<QString>("folder"); // under the test's folder; "~" the home folder
    QTest::newRow("last SFZ folder") << "songs/"
                                     << "songs";
    QTest::newRow("without its separator") << "songs"
                                           << "songs";
    QTest::newRow("none yet") << ""
                              << "~";
}

void tst_Import::saveAsProposesTheLastSfzFolder() {
    QFETCH(QString, lastSfzPath);
    QFETCH(QString, folder);
    // For the "none yet" row the setting is left as init made it. Both spellings, "songs/" and
    // "songs", must lead to songs/piano.sfz, without a doubled or lost separator.
    if (!lastSfzPath.isEmpty())
        Form1->LastSfzPath = (Folder() / lastSfzPath.toStdString()).string();
    Import(WriteBank(TwoSampleBank({"Grand"}), "piano.sf2"));
    const fs::path expected =
        (folder == "~" ? HomeFolder() : Folder() / folder.toStdString()) / "piano.sfz";
    QCOMPARE(Form1->Document->FullPath, expected.string());
    // The proposal is all that matters here, so the save dialog is cancelled and no file is
    // written.
    Answers.CancelFile();
    Form1->SaveAs1Click();
    QCOMPARE(Answers.Log.back().Request.FileName, expected.string());
}

void tst_Import::realBank() {
    QVERIFY2(fs::exists(RealBank), "timgm6mb-soundfont is not installed");
    std::string first;
    WhenChooserShows([&] {
        // The name is read from the list rather than written here, so the test does not depend on
        // which preset the installed bank lists first.
        first = Form3->ListBox1->item(0)->text().toStdString();
        Form3->ListBox1->setCurrentRow(0);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    });
    Import(RealBank);
    QVERIFY(ChooserShown);
    SfzInstrument& document = *Form1->Document;
    QCOMPARE(document.ShortName, first);
    // The bank's folder is the system's, which no user can write to.
    QCOMPARE(document.FullPath, (HomeFolder() / ("TimGM6mb " + first + ".sfz")).string());
    const Lines regions = Dump(document);
    QVERIFY(!regions.empty());
    const std::vector<SfzSample*> entries = Entries(document);
    QVERIFY(!entries.empty());

    // Moves the document from the home folder to the test's folder, where the extracted WAV files
    // are then looked for.
    document.FullPath = (Folder() / "piano.sfz").string();
    Answers.Log.clear();
    Form1->SaveSamples(document);
    QCOMPARE(Messages(), Lines{});
    for (SfzSample* entry : entries) {
        QCOMPARE(entry->Pending, 0);
        const WavFacts wav = ReadWav(Folder() / entry->Name);
        QVERIFY(entry->Soundfont);
        const SoundfontSample& from = *entry->Soundfont;
        QCOMPARE(wav.Channels, from.Channels);
        QCOMPARE(wav.Rate, from.SampleRate);
        // Start and End count sample frames with End exclusive, so their difference is compared
        // with Frames and not with the number of values: from 100 to 1100 is 1000 frames.
        QCOMPARE(wav.Frames, sf_count_t{from.End - from.Start});
    }
}

// Creates the QApplication that the forms need. The moc output is included below because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_Import)
#include "tst_Import.moc"
