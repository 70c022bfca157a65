#include "app/Application.h"
#include "app/KeyboardForm.h"
#include "app/MainForm.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzRegion.h"
#include "platform/core/ScriptedDialogs.h"
#include "tests/player/PlayerFixture.h"
#include "tests/support/JackServer.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/XcbWindows.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>
#include <memory>

// The main window on a private X server, auditioning on a JACK server's devices with the real
// player: the player's editor on the Sfz page while notes are played on the keyboard window, with
// the window's own timer running.
class tst_PlayerEditorPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void voiceCountFollowsAHeldNote_data();
    void voiceCountFollowsAHeldNote();
    void cleanup();

private:
    // The rows of the player's view that show its voice count.
    std::vector<std::uint32_t> CountLine() const;
    void Mouse(bool press);

    std::unique_ptr<JackServer> Server;
    xcb_connection_t* Connection = nullptr;
    xcb_window_t View = 0;
};

namespace {

// The view is 480 pixels wide; its fourth line of text, the voice count, has its baseline at 74.
constexpr int ViewWidth = 480;
constexpr int CountTop = 62, CountBottom = 78;

} // namespace

void tst_PlayerEditorPage::initTestCase() {
    Server = std::make_unique<JackServer>();
    QVERIFY2(Server->Running(), Server->Error().c_str());
}

void tst_PlayerEditorPage::cleanupTestCase() {
    Server.reset();
}

std::vector<std::uint32_t> tst_PlayerEditorPage::CountLine() const {
    const std::vector<std::uint32_t> pixels = Pixels(Connection, View, ViewWidth, CountBottom);
    if (pixels.size() < std::size_t(ViewWidth) * CountBottom)
        return {};
    return {pixels.begin() + ViewWidth * CountTop, pixels.end()};
}

void tst_PlayerEditorPage::Mouse(bool press) {
    QLabel* image = Form6->Image1;
    const QPoint at = image->mapTo(Form6, QPoint(image->width() / 2, image->height() / 2));
    if (press)
        QTest::mousePress(Form6->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseRelease(Form6->windowHandle(), Qt::LeftButton, {}, at);
}

void tst_PlayerEditorPage::voiceCountFollowsAHeldNote_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("as opened") << false;
    // An edit not yet heard: the note's keys make the window preview it.
    QTest::newRow("after an edit") << true;
}

void tst_PlayerEditorPage::voiceCountFollowsAHeldNote() {
    QFETCH(bool, edited);
    // Started as the program is, with auditioning set up and the instrument on the command line.
    SettingsFolder config;
    QVERIFY(config.WriteSettings(
        "audition=Yes\nclosed=Yes\nmidiIn=None\nwaveOut=system\nsfzpath=" SFZ_DLL "\n"));
    ScratchFolder folder;
    WriteWave(folder.Path() + "/a4.wav", {.frequency = 440.0, .seconds = 4.0});
    const std::string path =
        folder.Write("sine.sfz", "<region> sample=a4.wav pitch_keycenter=69\n");
    ScriptedDialogs answers;
    CreateForms();
    Form1->SetDialogs(&answers);
    Form1->SetArguments({path});
    Form1->show();
    QTRY_VERIFY(Form1->Started());
    QVERIFY(CurrentAudioThread.load());
    QCOMPARE(Form1->Document->FullPath, path);
    QVERIFY(Form1->AutoReload->isChecked());
    if (edited) {
        Form1->Document->FindRegion(1)->SetOpcodeFloat("volume", -1.0f);
        QTRY_VERIFY(Form1->Preview->isEnabled());
    }
    Form1->PageControl1->setCurrentWidget(Form1->Sfz);
    QVERIFY(Form1->EditorHost);
    Form1->KeyboardClick();
    QVERIFY(QTest::qWaitForWindowExposed(Form6));

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    Connection = connection.get();
    QVERIFY(!xcb_connection_has_error(Connection));
    const auto host = static_cast<xcb_window_t>(Form1->EditorHost->winId());
    QTRY_COMPARE(Children(Connection, host).size(), std::size_t(1));
    View = Children(Connection, host)[0];
    // "Voices sounding: 0", once the instrument has loaded and the view shows the same twice.
    std::vector<std::uint32_t> none;
    auto settled = [&] {
        none = CountLine();
        QTest::qWait(300);
        return !none.empty() && CountLine() == none;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 5000);

    // The block with the note is rendered before the window's timer looks at the keys, as it
    // mostly is.
    Form1->MidiTimer->stop();
    Mouse(true);
    const AudioThread* thread = CurrentAudioThread.load();
    QTRY_COMPARE(thread->ReadIndex.load(), thread->WriteIndex.load());
    Form1->MidiTimer->start();
    QTRY_VERIFY_WITH_TIMEOUT(CountLine() != none, 3000);
    // Held for a while longer: the window's timer has run several times and the count stays.
    for (int tick = 1; tick <= 8; ++tick) {
        QTest::qWait(100);
        QVERIFY2(CountLine() != none, qPrintable(QString("after %1 ms").arg(100 * tick)));
    }
    Mouse(false);
    QTRY_VERIFY_WITH_TIMEOUT(CountLine() == none, 3000);
    // The edit has been heard since.
    QTRY_COMPARE(Form1->Document->Journal.ChangedSincePreview, std::uint8_t(0));
    QVERIFY(answers.Log.empty());
}

void tst_PlayerEditorPage::cleanup() {
    Connection = nullptr;
    if (Form1) {
        Form1->Auditioning = false;
        Form1->RestartAudio();
    }
    DestroyForms();
    CurrentSampleList = nullptr;
}

int main(int argc, char** argv) {
    VirtualDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    tst_PlayerEditorPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlayerEditorPage.moc"
