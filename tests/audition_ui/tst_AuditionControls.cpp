#include "app/Application.h"
#include "app/KeyboardForm.h"
#include "app/MainForm.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "platform/audio/MidiIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/core/ScriptedDialogs.h"
#include "platform/qt/KeyState.h"
#include "tests/audition/ThrowingPlugin.h"
#include "tests/player/PlayerFixture.h"
#include "tests/support/JackRecorder.h"
#include "tests/support/JackServer.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/SoundEnd.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <RtMidi.h>
#include <dlfcn.h>
#include <memory>

namespace {

// The first region sets no range, so it tests the defaults; the second sets every limit the
// function keys read. Its middle key is (60 + 64) / 2 = 62.
const char* const Instrument = "<region> sample=bare.wav\n"
                               "<region> sample=ranged.wav lokey=60 hikey=64 lovel=10 hivel=100 "
                               "volume=-3\n";

} // namespace

// Auditioning on a JACK server's devices with the real player: the grid's function keys, the
// 100 ms timer, the volume, and key ranges entered from a MIDI keyboard.
class tst_AuditionControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void restartStartsAndStopsTheThread();
    void volumeSetsTheGain();
    void playerEditorFollowsTheSfzPage();
    void functionKeysPlayTheCursorRegion_data();
    void functionKeysPlayTheCursorRegion();
    void secondFunctionKeyStartsNoNote();
    void everyNoteTurnedOnGetsItsNoteOff_data();
    void everyNoteTurnedOnGetsItsNoteOff();
    void autoRepeatAndMissingRegionPlayNothing();
    void functionKeysWithoutRegionOrAuditioningDoNothing_data();
    void functionKeysWithoutRegionOrAuditioningDoNothing();
    void anyKeyReleaseOrLeavingThePageReleases();
    void inputControlsPassTheirKeys();
    void timerShowsOverloadAndPreviewState();
    void timerFollowsHeldKeys();
    void automaticPreviewWaitsForTheKeysToBeReleased();
    void keyRangeFromMidiWithCtrl_data();
    void keyRangeFromMidiWithCtrl();
    void keysWithoutCtrlChangeNothing();
    void struckRangeClosesTheCellEditor();
    void threadThatWillNotEndIsKept();
    void playerThatThrowsIsDropped_data();
    void playerThatThrowsIsDropped();
    void firstRunTakesTheFirstDevicesThatOpen();
    void everyWayOfEndingFadesTheSoundOut_data();
    void everyWayOfEndingFadesTheSoundOut();

private:
    int RowOf(const char* sample) const;
    int ColumnOf(const char* opcode) const;
    void PutCursor(int col, int row);
    // Sends one message from the JACK keyboard and waits until the key table has it.
    void Strike(int key, int velocity);
    void Release(int key);
    void Key(QEvent::Type type, int key, bool autoRepeat = false);
    // Read anew at each use, because RestartAudio() replaces the thread, and null while
    // auditioning is off. A pointer kept across a restart would be stale.
    AudioThread* Thread() const { return CurrentAudioThread.load(); }
    // The value text of a region's param; "absent" when it has none.
    std::string Text(const char* sample, const char* opcode) const;

    std::unique_ptr<JackServer> Server;
    std::unique_ptr<RtMidiOut> Keyboard;
    std::string KeyboardName;
    std::unique_ptr<SettingsFolder> Config;
    SfzInstrument* Document = nullptr; // the window's
    // The window holds a pointer to this object, so init() assigns a fresh value to it instead of
    // making another one.
    ScriptedDialogs Answers;
};

// The server has to run before the keyboard can open its port on it. The device list is searched
// for a part of the name, and the full name found is kept, since that is what the window is given
// as its MIDI input.
void tst_AuditionControls::initTestCase() {
    Server = std::make_unique<JackServer>();
    QVERIFY2(Server->Running(), Server->Error().c_str());
    Keyboard = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "zumar-keys");
    Keyboard->openVirtualPort("out");
    for (const std::string& name : MidiIn::DeviceNames())
        if (name.find("zumar-keys:out") != std::string::npos)
            KeyboardName = name;
    QVERIFY(!KeyboardName.empty());
}

// The keyboard is a client of the server, so it goes first.
void tst_AuditionControls::cleanupTestCase() {
    Keyboard.reset();
    ClearOpcodeCatalogue();
    Server.reset();
}

// Everything RestartAudio() depends on is set before it is called: the dialogs that catch its
// warnings, the document, the device names and the player's path. An empty log afterwards shows
// that the devices and the player opened without complaint.
void tst_AuditionControls::init() {
    Config = std::make_unique<SettingsFolder>();
    Answers = ScriptedDialogs();
    CreateForms();
    Form1->SetDialogs(&Answers);
    NoteDisplayMode = 0;
    Form1->Document = std::make_unique<SfzInstrument>();
    Document = Form1->Document.get();
    CurrentSampleList = &Document->SampleNames;
    ParseStream(Document, Instrument);
    UndoClear(&Document->Journal);
    Form1->RefreshView();
    Form1->RegionView->Grid().SetClientSize(600, 400);
    // With automatic preview on, a timer step could load a changed document by itself; the test
    // that wants this turns it on again.
    Form1->AutoReload->setChecked(false);
    Form1->MidiInName = KeyboardName;
    Form1->WaveOutName = "system";
    Form1->PlayerPath = SFZ_DLL;
    Form1->Auditioning = true;
    Form1->RestartAudio();
    QVERIFY(Thread());
    QCOMPARE(Answers.Log.size(), 0u);
    QVERIFY(Form1->MidiTimer->isActive());
    // The tests run the timer's steps themselves.
    Form1->MidiTimer->stop();
}

// Qt Test calls this after a failed test too, so Form1 may be missing and auditioning may be in
// any state. The audio is ended while the window still exists; after that the two pointers into
// the window's document are cleared, as the document goes with the window.
void tst_AuditionControls::cleanup() {
    if (Form1) {
        Form1->Auditioning = false;
        Form1->RestartAudio();
    }
    DestroyForms();
    CurrentSampleList = nullptr;
    Document = nullptr;
    Config.reset();
}

// Region rows start at 1, because row 0 holds the column titles. The loop ends at the first row
// for which FindRegion() gives null, and -1 means that no region has this sample.
int tst_AuditionControls::RowOf(const char* sample) const {
    for (int row = 1; SfzRegion* region = Document->FindRegion(row); ++row)
        if (region->GetOpcodeText("sample") == sample)
            return row;
    return -1;
}

int tst_AuditionControls::ColumnOf(const char* opcode) const {
    const TStringGrid& grid = Form1->RegionView->Grid();
    for (int col = 1; col < grid.ColCount(); ++col)
        if (grid.Cells(col, 0) == opcode)
            return col;
    return -1;
}

// The sample must be in the document: the region found is used without a check for null.
std::string tst_AuditionControls::Text(const char* sample, const char* opcode) const {
    const SfzParam* param = Document->FindRegion(RowOf(sample))->FindParam(opcode);
    return param ? param->GetValueText() : "absent";
}

// A name that was not found arrives here as -1 and fails the first check. A failed check leaves
// only this helper, though, and the test that called it goes on; the same holds for Strike() and
// Release().
void tst_AuditionControls::PutCursor(int col, int row) {
    QVERIFY(col > 0 && row > 0);
    Form1->RegionView->Grid().SetSelection(GridRect{col, row, col + 1, row + 1});
    QCOMPARE(Form1->RegionView->Grid().Col(), col);
    QCOMPARE(Form1->RegionView->Grid().Row(), row);
}

// 0x90 is a note-on for the first MIDI channel. The message travels through JACK and arrives some
// time later, hence the wait. Velocity must be above 0, since MIDI takes a note-on with velocity 0
// as a note-off.
void tst_AuditionControls::Strike(int key, int velocity) {
    std::vector<unsigned char> on = {0x90, static_cast<unsigned char>(key),
                                     static_cast<unsigned char>(velocity)};
    Keyboard->sendMessage(&on);
    QTRY_COMPARE(Thread()->KeyVelocity[key].load(), velocity);
}

void tst_AuditionControls::Release(int key) {
    std::vector<unsigned char> off = {0x80, static_cast<unsigned char>(key), 0};
    Keyboard->sendMessage(&off);
    QTRY_COMPARE(Thread()->KeyVelocity[key].load(), 0);
}

// Sent straight to the region view and handled before this returns, so neither focus nor a shown
// window is needed. No modifier is set; the tests that need Ctrl use QTest::keyPress() instead.
void tst_AuditionControls::Key(QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(Form1->RegionView, &event);
}

void tst_AuditionControls::restartStartsAndStopsTheThread() {
    AudioThread* thread = Thread();
    // The body may not have begun to run yet, so a thread that has merely been started is accepted
    // as well.
    QVERIFY(thread->Running.load() || thread->Started());
    QVERIFY(thread->MidiInHandle);
    QCOMPARE(thread->Gain.load(), TForm1::VolumeGain(800));
    QVERIFY(std::abs(thread->Gain.load() - 0.464f) < 0.001f);
    QVERIFY(!Form1->Overload->isEnabled());
    QVERIFY(!Form1->Preview->isEnabled());
    Form1->Auditioning = false;
    // init() stopped the timer, so it is started here; otherwise finding it inactive after the
    // restart would prove nothing.
    Form1->MidiTimer->start();
    Form1->RestartAudio();
    QCOMPARE(Thread(), nullptr);
    QVERIFY(!Form1->MidiTimer->isActive());
    QVERIFY(Answers.Log.empty());
    // Done in the settings with auditioning on starts a new one.
    Form1->Auditioning = true;
    Form1->RestartAudio();
    QVERIFY(Thread());
    QVERIFY(Form1->MidiTimer->isActive());
}

// The values fit a gain of 10^((position - 1000) / 600), a factor of ten for every 600 steps: 400
// gives 10^-1 = 0.1, and the 800 of the test above gives 10^(-1/3) = 0.464. Position 0 is the
// exception: the curve would leave about 0.02 there, but the gain must be exactly 0.
void tst_AuditionControls::volumeSetsTheGain() {
    Form1->Volume->setValue(400);
    QVERIFY(std::abs(Thread()->Gain.load() - 0.1f) < 1e-6f);
    Form1->Volume->setValue(0);
    QCOMPARE(Thread()->Gain.load(), 0.0f);
    Form1->Volume->setValue(1000);
    QCOMPARE(Thread()->Gain.load(), 1.0f);
}

void tst_AuditionControls::playerEditorFollowsTheSfzPage() {
    QCOMPARE(Form1->EditorHost, nullptr);
    Form1->PageControl1->setCurrentWidget(Form1->Sfz);
    QVERIFY(Form1->EditorHost);
    QCOMPARE(Form1->EditorHost->parentWidget(), Form1->SfzPanel);
    // isHidden() asks about this widget alone, while isVisible() would be false as well whenever a
    // parent is not shown.
    QVERIFY(!Form1->EditorHost->isHidden());
    Form1->PageControl1->setCurrentWidget(Form1->RegionTab);
    QCOMPARE(Form1->EditorHost, nullptr);
    // A restart with the page showing puts the editor back.
    Form1->PageControl1->setCurrentWidget(Form1->Sfz);
    Form1->RestartAudio();
    QVERIFY(Thread());
    QVERIFY(Form1->EditorHost);
}

// F5 plays the lowest key, F6 the highest, F7 and F8 the middle one; F7 takes lovel as its
// velocity and the others hivel. Without limits the range is 0 to 127, whose middle rounds down to
// 63. An absent lovel gives 1 and not 0, as velocity 0 would end a note.
void tst_AuditionControls::functionKeysPlayTheCursorRegion_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("note");
    QTest::addColumn<int>("velocity");
    QTest::newRow("F5 lokey absent") << "bare.wav" << int(Qt::Key_F5) << 0 << 127;
    QTest::newRow("F6 hikey absent") << "bare.wav" << int(Qt::Key_F6) << 127 << 127;
    QTest::newRow("F7 lovel absent is 1") << "bare.wav" << int(Qt::Key_F7) << 63 << 1;
    QTest::newRow("F8 middle") << "bare.wav" << int(Qt::Key_F8) << 63 << 127;
    QTest::newRow("F5 lokey, hivel") << "ranged.wav" << int(Qt::Key_F5) << 60 << 100;
    QTest::newRow("F6 hikey, hivel") << "ranged.wav" << int(Qt::Key_F6) << 64 << 100;
    QTest::newRow("F7 middle, lovel") << "ranged.wav" << int(Qt::Key_F7) << 62 << 10;
}

void tst_AuditionControls::functionKeysPlayTheCursorRegion() {
    QFETCH(QString, sample);
    QFETCH(int, key);
    QFETCH(int, note);
    QFETCH(int, velocity);
    PutCursor(1, RowOf(qPrintable(sample)));
    Key(QEvent::KeyPress, key);
    QTRY_COMPARE(Thread()->KeyVelocity[note].load(), velocity);
    QCOMPARE(Form6->HeldNote, note);
    QCOMPARE(Form6->HeldVelocity, velocity);
    Key(QEvent::KeyRelease, key);
    QTRY_COMPARE(Thread()->KeyVelocity[note].load(), 0);
    // A velocity of 0 is what says that no note is held; HeldNote by itself does not tell.
    QCOMPARE(Form6->HeldVelocity, 0);
}

void tst_AuditionControls::secondFunctionKeyStartsNoNote() {
    PutCursor(1, RowOf("ranged.wav"));
    Key(QEvent::KeyPress, Qt::Key_F5);
    QTRY_COMPARE(Thread()->KeyVelocity[60].load(), 100);
    // F6 would play key 64, but one note is held already, so the key table must stay empty there
    // and the held note must remain 60.
    Key(QEvent::KeyPress, Qt::Key_F6);
    QCOMPARE(Thread()->KeyVelocity[64].load(), 0);
    QCOMPARE(Form6->HeldNote, 60);
    // Its release ends the note that sounds.
    Key(QEvent::KeyRelease, Qt::Key_F6);
    QCOMPARE(Form6->HeldVelocity, 0);
    // Compared without waiting: the note-off has to be in the key table by the time the key event
    // has been handled. The later release of F5 then finds nothing left to end.
    QCOMPARE(Thread()->KeyVelocity[60].load(), 0);
    Key(QEvent::KeyRelease, Qt::Key_F5);
    QCOMPARE(Thread()->KeyVelocity[60].load(), 0);
}

// The rows start the shared note from either side and release the two in either order. The second
// press comes while the first note is held, which is where a note could be left sounding.
void tst_AuditionControls::everyNoteTurnedOnGetsItsNoteOff_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("F5 while the mouse holds a key")
        << QStringList{"mouse down", "F5 down", "F5 up", "mouse up"};
    QTest::newRow("mouse released before F5")
        << QStringList{"mouse down", "F5 down", "mouse up", "F5 up"};
    QTest::newRow("mouse while F5 holds a note")
        << QStringList{"F5 down", "mouse down", "mouse up", "F5 up"};
    QTest::newRow("mouse while F5 holds a note, F5 released first")
        << QStringList{"F5 down", "mouse down", "F5 up", "mouse up"};
}

// The keyboard window and F5-F8 share one held note.
void tst_AuditionControls::everyNoteTurnedOnGetsItsNoteOff() {
    QFETCH(QStringList, steps);
    PutCursor(1, RowOf("ranged.wav")); // F5 plays key 60
    Form6->show();
    // The clicks below go to the native window, so it has to be on the screen first, and their
    // position is given in the form's coordinates, not the picture's.
    QVERIFY(QTest::qWaitForWindowExposed(Form6));
    // Key 72 at the bottom of the picture.
    const QPoint key72 =
        Form6->Image1->mapTo(Form6, QPoint(72 * Form6->KeyWidth + 1, Form6->PictureHeight - 1));
    for (const QString& step : steps) {
        if (step == "mouse down")
            QTest::mousePress(Form6->windowHandle(), Qt::LeftButton, {}, key72);
        else if (step == "mouse up")
            QTest::mouseRelease(Form6->windowHandle(), Qt::LeftButton, {}, key72);
        else
            Key(step == "F5 down" ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_F5);
        // At least one key must sound after the first press; without this check the zeros at the
        // end would also be met by a test in which nothing ever played.
        if (step == steps.front())
            QVERIFY(Thread()->KeyVelocity[60].load() > 0 || Thread()->KeyVelocity[72].load() > 0);
    }
    QCOMPARE(Thread()->KeyVelocity[60].load(), 0);
    QCOMPARE(Thread()->KeyVelocity[72].load(), 0);
    QCOMPARE(Form6->HeldVelocity, 0);
}

void tst_AuditionControls::autoRepeatAndMissingRegionPlayNothing() {
    PutCursor(1, RowOf("ranged.wav"));
    Key(QEvent::KeyPress, Qt::Key_F8, true);
    QCOMPARE(Form6->HeldVelocity, 0);
    // Without a document nothing plays either.
    std::unique_ptr<SfzInstrument> held = std::move(Form1->Document);
    // Only the ownership was moved: the instrument stays at its address, so the test's Document
    // pointer remains good while the window has none.
    Key(QEvent::KeyPress, Qt::Key_F8);
    QCOMPARE(Form6->HeldVelocity, 0);
    Form1->Document = std::move(held);
    // Keys other than F5-F8 play nothing.
    Key(QEvent::KeyPress, Qt::Key_F4);
    Key(QEvent::KeyPress, Qt::Key_F9);
    QCOMPARE(Form6->HeldVelocity, 0);
    // A marker sent after the key events: once key 1 shows up in the table, notes 60, 62 and 64,
    // the ones F5 to F8 would have played here, are checked to be silent.
    Strike(1, 1);
    for (int note : {60, 62, 64})
        QCOMPARE(Thread()->KeyVelocity[note].load(), 0);
    Release(1);
}

void tst_AuditionControls::functionKeysWithoutRegionOrAuditioningDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("regions");
    QTest::addColumn<bool>("auditioning");
    // Each key gets two rows, one for each missing condition. Qt numbers the function keys in
    // sequence, so the difference to F1 plus 1 gives the digit in the row's name, such as 5 for
    // F5.
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8}) {
        const int number = key - Qt::Key_F1 + 1;
        QTest::addRow("F%d, no regions", number) << key << false << true;
        QTest::addRow("F%d, auditioning off", number) << key << true << false;
    }
}

void tst_AuditionControls::functionKeysWithoutRegionOrAuditioningDoNothing() {
    QFETCH(int, key);
    QFETCH(bool, regions);
    QFETCH(bool, auditioning);
    if (regions) {
        PutCursor(1, RowOf("ranged.wav"));
    } else {
        // A file with a group but no regions: the grid has no region rows.
        auto empty = std::make_unique<SfzInstrument>();
        // Moved to the new list before the old instrument is freed by the assignment to
        // Form1->Document below; the Document pointer has to follow for the same reason.
        CurrentSampleList = &empty->SampleNames;
        ParseStream(empty.get(), "<group> lokey=60 hikey=64 hivel=100\n");
        UndoClear(&empty->Journal);
        Form1->Document = std::move(empty);
        Document = Form1->Document.get();
        Form1->RefreshView();
        QCOMPARE(Document->CountRegions(), 0);
        QCOMPARE(Document->FindRegion(Form1->RegionView->Grid().Row()), nullptr);
    }
    if (!auditioning) {
        Form1->Auditioning = false;
        Form1->RestartAudio();
        QCOMPARE(Thread(), nullptr);
    }
    // The note of an earlier key, long released.
    Form6->HeldNote = 40;
    Form6->HeldVelocity = 0;
    Key(QEvent::KeyPress, key);
    QCOMPARE(Form6->HeldNote, 40);
    QCOMPARE(Form6->HeldVelocity, 0);
    Key(QEvent::KeyRelease, key);
    QCOMPARE(Form6->HeldVelocity, 0);
    // Strike() reads the thread's key table, so it cannot be used when auditioning is off and
    // there is no thread.
    if (!auditioning)
        return;
    // The keyboard's note arrives after anything the key could have sent.
    Strike(1, 1);
    for (int note = 0; note < 128; ++note)
        if (note != 1)
            QCOMPARE(Thread()->KeyVelocity[note].load(), 0);
    Release(1);
}

void tst_AuditionControls::anyKeyReleaseOrLeavingThePageReleases() {
    PutCursor(1, RowOf("ranged.wav"));
    Key(QEvent::KeyPress, Qt::Key_F8);
    QTRY_COMPARE(Thread()->KeyVelocity[62].load(), 100);
    // The key released is not the one that was pressed: whichever key comes up, the held note
    // ends.
    Key(QEvent::KeyRelease, Qt::Key_A);
    QTRY_COMPARE(Thread()->KeyVelocity[62].load(), 0);

    Key(QEvent::KeyPress, Qt::Key_F8);
    QTRY_COMPARE(Thread()->KeyVelocity[62].load(), 100);
    Form1->PageControl1->setCurrentWidget(Form1->SampleTab);
    QTRY_COMPARE(Thread()->KeyVelocity[62].load(), 0);
    QCOMPARE(Form6->HeldVelocity, 0);

    // A note held on the keyboard window goes too.
    Form1->PageControl1->setCurrentWidget(Form1->RegionTab);
    // Sets by hand what the keyboard window would have stored for a pressed key, so that leaving
    // the page finds a note to end.
    Form6->HeldNote = 50;
    Form6->HeldVelocity = 90;
    // The three MIDI bytes are packed from the lowest up, status, key, velocity: 0x90, 50 and 90
    // make 0x5A3290.
    Thread()->SendMidi(0x90 | 50 << 8 | 90 << 16);
    QTRY_COMPARE(Thread()->KeyVelocity[50].load(), 90);
    Form1->PageControl1->setCurrentWidget(Form1->CommentTab);
    QTRY_COMPARE(Thread()->KeyVelocity[50].load(), 0);
}

// A function key pressed while one of these controls has the input must still play the cursor's
// region: F6 gives its hikey 64 at hivel 100.
void tst_AuditionControls::inputControlsPassTheirKeys() {
    PutCursor(1, RowOf("ranged.wav"));
    const QList<QWidget*> controls{Form1->TrackBar1, Form1->ComboBox1, Form1->Button1};
    for (QWidget* control : controls) {
        QTest::keyPress(control, Qt::Key_F6);
        QTRY_COMPARE(Thread()->KeyVelocity[64].load(), 100);
        QTest::keyRelease(control, Qt::Key_F6);
        QTRY_COMPARE(Thread()->KeyVelocity[64].load(), 0);
    }
}

void tst_AuditionControls::timerShowsOverloadAndPreviewState() {
    // The timer step shows the flag and clears it, so the indicator goes out at the next step
    // unless the thread has set it again.
    Thread()->Overloaded = 1;
    Form1->MidiTimerTimer();
    QVERIFY(Form1->Overload->isEnabled());
    QCOMPARE(Thread()->Overloaded.load(), 0);
    Form1->MidiTimerTimer();
    QVERIFY(!Form1->Overload->isEnabled());

    Document->Journal.ChangedSincePreview = 1;
    Form1->MidiTimerTimer();
    QVERIFY(Form1->Preview->isEnabled());
    QVERIFY(Form1->Previewnow->isEnabled());
    Document->Journal.ChangedSincePreview = 0;
    Form1->MidiTimerTimer();
    QVERIFY(!Form1->Preview->isEnabled());
    QVERIFY(!Form1->Previewnow->isEnabled());
}

void tst_AuditionControls::timerFollowsHeldKeys() {
    // Key 62 lies in the second region's range, key 30 only in the first's, which has no limits.
    // Both velocities are within the limits that apply.
    Strike(62, 90);
    Strike(30, 20);
    QCOMPARE(Thread()->KeysChanged.load(), 1);
    Form1->MidiTimerTimer();
    QCOMPARE(Thread()->KeysChanged.load(), 0);
    // The held keys are listed by rising key number, not in the order struck, and -1 ends the
    // list. The velocities follow the same order.
    QCOMPARE(std::vector<int>(Thread()->HeldNotes, Thread()->HeldNotes + 3),
             (std::vector<int>{30, 62, -1}));
    QCOMPARE(std::vector<int>(Thread()->HeldVelocities, Thread()->HeldVelocities + 3),
             (std::vector<int>{20, 90, -1}));
    SfzRegion* bare = Document->FindRegion(RowOf("bare.wav"));
    SfzRegion* ranged = Document->FindRegion(RowOf("ranged.wav"));
    QCOMPARE(bare->NoteHit, 1);
    QCOMPARE(ranged->NoteHit, 1);
    QCOMPARE(ranged->NoteHitDrawn, 1);
    Release(62);
    Form1->MidiTimerTimer();
    QCOMPARE(ranged->NoteHit, 0);
    QCOMPARE(ranged->NoteHitDrawn, 0);
    // Key 30 is still down, so the region without limits stays lit while the other goes dark.
    QCOMPARE(bare->NoteHit, 1);
    Release(30);
    Form1->MidiTimerTimer();
    QCOMPARE(bare->NoteHit, 0);
    QCOMPARE(Thread()->HeldNotes[0], -1);
}

// Loading the preview replaces the instrument and silences it, so the automatic preview waits
// until no key is held: the note struck to hear a change sounds on.
void tst_AuditionControls::automaticPreviewWaitsForTheKeysToBeReleased() {
    // The document gets a path so that the preview has a folder to go to; it is written beside it
    // with "~" before the name, so i.sfz gives ~i.sfz.
    QTemporaryDir folder;
    Document->FullPath = folder.filePath("i.sfz").toStdString();
    Document->HasFile = 1;
    Form1->AutoReload->setChecked(true);
    Document->FindRegion(RowOf("bare.wav"))->SetOpcodeFloat("volume", -1.0f);
    // This step shows the change as pending but does not load it yet, as the checks further down
    // find PreviewFile still empty.
    Form1->MidiTimerTimer();
    QVERIFY(Form1->Preview->isEnabled());
    Strike(60, 100);
    Strike(64, 100);
    Form1->MidiTimerTimer();
    // One of two keys is released: with 64 still down, the preview must go on waiting.
    Release(60);
    Form1->MidiTimerTimer();
    QCOMPARE(Document->Journal.ChangedSincePreview, std::uint8_t(1));
    QVERIFY(Form1->PreviewFile.empty());
    Release(64);
    Form1->MidiTimerTimer();
    QCOMPARE(Document->Journal.ChangedSincePreview, std::uint8_t(0));
    QCOMPARE(Form1->PreviewFile, folder.filePath("~i.sfz").toStdString());
    QVERIFY(QFile::exists(folder.filePath("~i.sfz")));
}

// The region starts at 40/70. The first key replaces only the limit under the cursor, giving 60/70
// or 40/60. A second key struck while the first is held sets both limits, the lower key as lokey
// and the higher as hikey, so either cursor ends at 60/64.
void tst_AuditionControls::keyRangeFromMidiWithCtrl_data() {
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QString>("first");  // lokey/hikey after key 60
    QTest::addColumn<QString>("second"); // after key 64 with 60 held
    QTest::newRow("lokey, then its partner") << "lokey"
                                             << "60/70"
                                             << "60/64";
    QTest::newRow("hikey, then both") << "hikey"
                                      << "40/60"
                                      << "60/64";
}

void tst_AuditionControls::keyRangeFromMidiWithCtrl() {
    QFETCH(QString, cursor);
    Document->FindRegion(RowOf("ranged.wav"))->SetOpcode("lokey", "40");
    Document->FindRegion(RowOf("ranged.wav"))->SetOpcode("hikey", "70");
    const int col = ColumnOf(qPrintable(cursor));
    PutCursor(col, RowOf("ranged.wav"));
    // The cell's editor was opened before: Esc would bring back the text it held.
    Form1->EditBackup = cursor == "lokey" ? "40" : "70";
    Form1->EditBackupHeld = true;
    QTest::keyPress(Form1->RegionView, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(KeyState::CtrlDown());
    auto range = [&] {
        return QString::fromStdString(Text("ranged.wav", "lokey") + "/" +
                                      Text("ranged.wav", "hikey"));
    };
    Strike(60, 80);
    Form1->MidiTimerTimer();
    QTEST(range(), "first");
    // The grid shows the new value.
    QCOMPARE(Form1->RegionView->Grid().Cells(col, RowOf("ranged.wav")), std::string("60"));
    Strike(64, 80);
    Form1->MidiTimerTimer();
    QTEST(range(), "second");
    // Nothing is waiting to be entered any more, and the range last entered is remembered.
    QCOMPARE(Thread()->PendingLow, -1);
    QCOMPARE(Thread()->LastLow, 60);
    QCOMPARE(Thread()->LastHigh, 64);
    // A key range from the keyboard leaves Esc nothing to restore.
    Form1->EscapeClick();
    QTEST(range(), "second");
    // The bare region is untouched.
    const SfzParam* bare = Document->FindRegion(RowOf("bare.wav"))->FindParam("lokey");
    // Either no param was made for the other region or one that still holds the default.
    QVERIFY(!bare || CellIsDefault(bare->Cell));
    QTest::keyRelease(Form1->RegionView, Qt::Key_Control);
    Release(60);
    Release(64);
}

void tst_AuditionControls::keysWithoutCtrlChangeNothing() {
    // A cell whose opcode is no note gets its param, but keeps its value.
    const int volume = ColumnOf("volume");
    PutCursor(volume, RowOf("bare.wav"));
    QTest::keyPress(Form1->RegionView, Qt::Key_Control, Qt::ControlModifier);
    Strike(60, 80);
    Form1->MidiTimerTimer();
    const SfzParam* param = Document->FindRegion(RowOf("bare.wav"))->FindParam("volume");
    QVERIFY(param);
    QVERIFY(CellIsDefault(param->Cell));
    QTest::keyRelease(Form1->RegionView, Qt::Key_Control);
    Release(60);

    PutCursor(ColumnOf("lokey"), RowOf("ranged.wav"));
    // Makes sure the release of Ctrl was noticed; otherwise the second half would repeat the case
    // with Ctrl down.
    QVERIFY(!KeyState::CtrlDown());
    Strike(50, 80);
    Form1->MidiTimerTimer();
    QCOMPARE(Text("ranged.wav", "lokey"), std::string("60"));
    QCOMPARE(Thread()->LastLow, -1);
    QCOMPARE(Thread()->PendingHigh, -1);
    Release(50);
}

// Keys struck with Ctrl while the cell editor holds typed text.
void tst_AuditionControls::struckRangeClosesTheCellEditor() {
    const int col = ColumnOf("lokey");
    const int row = RowOf("ranged.wav");
    GridView* view = Form1->RegionView;
    view->MoveCursor(col, row);
    view->ShowEditor();
    QVERIFY(view->EditorMode());
    // Typed but not committed. Key 55 has to win over it, both at once in the grid and after the
    // commit, which would write 12 if the editor's text were still waiting.
    view->CellEditor()->setText("12");
    QTest::keyPress(Form1->RegionView, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(KeyState::CtrlDown());
    Strike(55, 80);
    Form1->MidiTimerTimer();
    QVERIFY(!view->EditorMode());
    QCOMPARE(view->Grid().Cells(col, row), std::string("55"));
    Form1->CommitCellEdits(); // what the next paint commits
    QCOMPARE(Text("ranged.wav", "lokey"), std::string("55"));
    QCOMPARE(view->Grid().Cells(col, row), std::string("55"));
    QTest::keyRelease(Form1->RegionView, Qt::Key_Control);
    Release(55);
}

void tst_AuditionControls::threadThatWillNotEndIsKept() {
    // Loading a library that is already loaded gives the same copy, so these functions act on the
    // very variables the player uses. The test's own handle also keeps the code in memory, so that
    // closed() can still be called after the window has let go of the player.
    void* library = dlopen(STUCK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    QVERIFY(library);
    auto release = reinterpret_cast<void (*)()>(dlsym(library, "StuckPluginRelease"));
    auto rendering = reinterpret_cast<bool (*)()>(dlsym(library, "StuckPluginRendering"));
    auto closed = reinterpret_cast<bool (*)()>(dlsym(library, "StuckPluginClosed"));
    QVERIFY(release && rendering && closed);
    Form1->PlayerPath = STUCK_PLUGIN;
    Form1->RestartAudio();
    AudioThread* stuck = Thread();
    QVERIFY(stuck);
    // The thread must be inside the render call before it is told to end; otherwise it could
    // finish in the normal way.
    QTRY_VERIFY(rendering());
    Form1->Auditioning = false;
    Form1->RestartAudio();
    QCOMPARE(Thread(), nullptr);
    QVERIFY(!Form1->MidiTimer->isActive());
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Warning);
    QCOMPARE(Answers.Log[0].Text, std::string("Audio not closed"));
    // Its body may still call the player: the object and the player stay.
    QCOMPARE(Form1->StuckAudioThreads, std::vector<AudioThread*>{stuck});
    QVERIFY(stuck->Effect);
    QVERIFY(!closed());
    // The body has to be let go and seen to finish before EndAuditionControls() is called; only
    // then may the player be closed and the thread freed.
    release();
    QTRY_VERIFY(stuck->Finished());
    // Once it has ended, the window's going frees it.
    Form1->EndAuditionControls();
    QVERIFY(Form1->StuckAudioThreads.empty());
    QVERIFY(closed());
    dlclose(library);
}

// In the first two rows the player throws while RestartAudio() is starting it, so no thread
// remains. In the other two it starts well and fails later, and a timer step has to notice.
void tst_AuditionControls::playerThatThrowsIsDropped_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("opening") << int(effOpen) << false;
    QTest::newRow("loading the instrument") << int(effSetChunk) << false;
    QTest::newRow("rendering") << int(ThrowInProcess) << true;
    QTest::newRow("idle call of the timer") << int(effIdle) << true;
}

// Whenever the player throws, auditioning ends as for a player that does not load, and the
// window goes on.
void tst_AuditionControls::playerThatThrowsIsDropped() {
    QFETCH(int, call);
    QFETCH(bool, whileRunning);
    void* library = dlopen(THROWING_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    QVERIFY(library);
    auto* player =
        reinterpret_cast<ThrowingPluginStateProc>(dlsym(library, "ThrowingPluginGetState"))();
    QVERIFY(player);
    player->throwIn = call;
    // Must be false before the start, because the player only counts calls while it is set and
    // would never throw.
    player->thrown = false;
    player->callsAfterThrow = 0;
    Form1->PlayerPath = THROWING_PLUGIN;
    Form1->RestartAudio();
    QCOMPARE(Thread() != nullptr, whileRunning);
    if (whileRunning) {
        QVERIFY(Form1->MidiTimer->isActive());
        Form1->MidiTimer->stop();
        // Each retry runs one timer step by hand and then looks whether the thread is gone; the
        // comma makes the second part the result.
        QTRY_VERIFY((Form1->MidiTimerTimer(), !Thread()));
    }
    QVERIFY(player->thrown);
    QVERIFY(!Form1->MidiTimer->isActive());
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Warning);
    QCOMPARE(Answers.Log[0].Text, std::string("Sfz not found or invalid"));
    // Not even a closing call may reach a player that has thrown.
    QCOMPARE(player->callsAfterThrow.load(), 0);
    dlclose(library);
}

void tst_AuditionControls::firstRunTakesTheFirstDevicesThatOpen() {
    // A first run: nothing stored, the window makes its own document.
    Form1->Auditioning = false;
    Form1->RestartAudio();
    // Leaves the window without a document, as on a first run, and keeps the old one alive until
    // the test returns, since the Document pointer still refers to it.
    const std::unique_ptr<SfzInstrument> earlier = std::move(Form1->Document);
    Form1->Settings.Clear();
    const std::vector<std::string> inputs = MidiIn::DeviceNames();
    const std::vector<std::string> outputs = WaveOut::DeviceNames();
    QVERIFY(!inputs.empty());
    QCOMPARE(outputs, std::vector<std::string>{"system"});
    Form1->FormShow();
    QCOMPARE(Form1->WaveOutName, std::string("system"));
    QCOMPARE(Form1->MidiInName, inputs.front());
    QCOMPARE(Form1->PlayerPath, std::string(SFZ_DLL));
    // All set: auditioning starts without asking anything.
    QVERIFY(Thread());
    QCOMPARE(Answers.Log.size(), 0u);
    Form1->Auditioning = false;
    Form1->RestartAudio();
    Form1->Document.reset();
    CurrentSampleList = nullptr;
}

void tst_AuditionControls::everyWayOfEndingFadesTheSoundOut_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Done in the settings") << "restart";
    QTest::newRow("auditioning switched off") << "off";
}

// However auditioning ends, a held tone falls to silence instead of stopping with a click.
void tst_AuditionControls::everyWayOfEndingFadesTheSoundOut() {
    QFETCH(QString, way);
    ScratchFolder folder;
    // The tone is 440 Hz and its key centre is 69, the key for that pitch, so it plays at its
    // recorded speed.
    WriteWave(folder.Path() + "/a4.wav", {.frequency = 440.0, .seconds = 4.0});
    Thread()->LoadSfz(folder.Write("sine.sfz", "<region> sample=a4.wav pitch_keycenter=69\n"));
    JackRecorder recorder("Zumar", 8.0);
    QCOMPARE(recorder.Error(), std::string());
    // Key 0x45 = 69 at velocity 0x7F = 127, with the note-on status 0x90 in the lowest byte.
    Thread()->SendMidi(0x7F4590);
    // The player loads the instrument on its own thread: wait for the tone.
    auto sounding = [&] {
        // The count is read once, so the 512 samples looked at are ones already recorded, and
        // requiring more than 512 keeps the start of the range inside the recording.
        const std::size_t frames = recorder.Frames();
        const auto played = recorder.Channel(0).begin() + static_cast<std::ptrdiff_t>(frames);
        return frames > 512 &&
               std::any_of(played - 512, played, [](float s) { return std::abs(s) > 0.01f; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(sounding(), 5000);
    const std::size_t steadyFrom = recorder.Frames();
    // Lets the tone run on for 22050 frames, so that there is a steady stretch before the end to
    // measure the ending against.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.Frames() > steadyFrom + 22050, 5000);

    const std::size_t stopAt = recorder.Frames();
    if (way == "close") {
        QVERIFY(Form1->close());
    } else {
        // "restart" leaves auditioning on, so a new thread takes over at once, but the old one's
        // tone has to fade all the same.
        Form1->Auditioning = way == "restart";
        Form1->RestartAudio();
        QCOMPARE(Thread() != nullptr, Form1->Auditioning);
    }
    QCOMPARE(Answers.Log.size(), 0u);
    const std::size_t stopped = recorder.Frames();
    // Records well past the end, so that the silence after the fade is part of what is measured.
    QTRY_VERIFY(recorder.Frames() > stopped + 8192);

    const std::size_t frames = recorder.Frames();
    const SoundEnding ending = EndingOf(recorder.Channel(0), stopAt, frames);
    // A tone with hardly any change between samples would make the comparison below meaningless.
    QVERIFY(ending.steadyStep > 0.01f);
    QVERIFY(ending.end > stopAt && ending.end < frames);
    // A click would show as a jump between samples larger than the tone itself makes. The margin
    // of 2 / 32768 is two steps of 16-bit sound.
    QVERIFY2(ending.endingStep <= ending.steadyStep + 2.0f / 32768,
             qPrintable(QString("a step of %1 at the end; the tone's largest is %2")
                            .arg(ending.endingStep)
                            .arg(ending.steadyStep)));
    QVERIFY(ending.tail <= 0.02f * ending.peak);
}

QTEST_MAIN(tst_AuditionControls)
#include "tst_AuditionControls.moc"
