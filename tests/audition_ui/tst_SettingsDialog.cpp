/*
 * Runs the settings dialog Form5 against the main form Form1, then RestartAudio and the start-up
 * where auditioning cannot begin. The settings travel in a loop: SetFields writes them into Form1,
 * showing Form5 copies them into its controls, Button1 checks and stores them back, and Button3
 * leaves Form1 as it was. Message boxes and file dialogs go to Answers, so a test queues a file
 * answer before the click that needs it and reads the Log afterwards. Tests that open Form5
 * modally queue a zero timer first, because the opening call does not return until the dialog
 * closes.
 */
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/SettingsForm.h"
#include "audition/AudioThread.h"
#include "model/SfzParamDef.h"
#include "platform/core/ScriptedDialogs.h"
#include "tests/support/SettingsFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The settings dialog, and starting auditioning where it cannot start.
class tst_SettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void showingFillsTheControls_data();
    void showingFillsTheControls();
    void unmatchedNameKeepsTheEarlierSelection();
    void auditioningControlsFollowTheCheckBox();
    void done_data();
    void done();
    void menuRunsRestartOnlyAfterDone_data();
    void menuRunsRestartOnlyAfterDone();
    void closeBoxCancels();
    void browsingShowsTheChosenPath();
    void restartFailures_data();
    void restartFailures();
    void restartWhileRestartingDoesNothing();
    void volumeGain_data();
    void volumeGain();
    void builtPlayerIsFoundBesideTheProgramOrInTheBuildTree();
    void startUpOffersTheBuiltPlayer_data();
    void startUpOffersTheBuiltPlayer();

private:
    void SetFields(const std::string& midi, const std::string& wave, const std::string& path,
                   bool auditioning, int grouping);
    std::unique_ptr<SettingsFolder> Config;
    ScriptedDialogs Answers;
};

// The folder exists before the forms are created and goes after they are destroyed, so they live
// wholly within its lifetime. The lists are filled by hand to fix the indexes the tables use:
// MidiIn has "" at 0, "Keys A" at 1 and again at 3, and "Keys B" at 2; WaveOut has "" at 0,
// "system" at 1 and "Speakers" at 2.
void tst_SettingsDialog::init() {
    Config = std::make_unique<SettingsFolder>();
    Answers = ScriptedDialogs();
    CreateForms();
    Form1->SetDialogs(&Answers);
    Form5->MidiIn->addItems({"", "Keys A", "Keys B", "Keys A"});
    Form5->WaveOut->addItems({"", "system", "Speakers"});
}

// CurrentAudioThread is a global that outlives the forms, so it is cleared here and the next test
// starts from null.
void tst_SettingsDialog::cleanup() {
    DestroyForms();
    CurrentAudioThread = nullptr;
    Config.reset();
}

void tst_SettingsDialog::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

// Writes past the dialog and without its checks, so a test can set values the dialog could not
// produce, such as a grouping of 7. The controls show nothing of it until Form5 is next shown.
void tst_SettingsDialog::SetFields(const std::string& midi, const std::string& wave,
                                   const std::string& path, bool auditioning, int grouping) {
    Form1->MidiInName = midi;
    Form1->WaveOutName = wave;
    Form1->PlayerPath = path;
    Form1->Auditioning = auditioning;
    Form1->Grouping = grouping;
}

namespace {
// The checked grouping button: 0, 1, 2, or -1 for none.
int CheckedGrouping() {
    if (Form5->GroupsNone->isChecked())
        return 0;
    if (Form5->GroupsOne->isChecked())
        return 1;
    // -1 is a real outcome: a grouping outside 0 to 2 on a fresh dialog leaves all three buttons
    // unchecked.
    return Form5->GroupsMult->isChecked() ? 2 : -1;
}
} // namespace

void tst_SettingsDialog::showingFillsTheControls_data() {
    QTest::addColumn<QString>("midi");
    QTest::addColumn<QString>("wave");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("auditioning");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("midiIndex");
    QTest::addColumn<int>("waveIndex");
    QTest::addColumn<QString>("shownPath");
    QTest::addColumn<int>("checkedGrouping");
    // "Keys A" stands at 1 and 3 and index 3 is expected, so the search must not stop at the first
    // match. The path loses its leading blanks and its trailing tab on the way to the edit field.
    QTest::newRow("the last equal name wins")
        << "Keys A"
        << "Speakers"
        << "  /opt/sfz.dll\t" << true << 2 << 3 << 2 << "/opt/sfz.dll" << 2;
    QTest::newRow("empty names select the empty item") << ""
                                                       << ""
                                                       << "" << false << 0 << 0 << 0 << "" << 0;
    // The comparison is exact: "SYSTEM" does not find "system" at index 1. With no match on a
    // fresh dialog both boxes stay at -1.
    QTest::newRow("None and another letter case match nothing")
        << "None"
        << "SYSTEM"
        << "/x" << true << 1 << -1 << -1 << "/x" << 1;
    QTest::newRow("grouping outside 0 to 2 checks nothing")
        << "Keys B"
        << "system"
        << "/x" << true << 7 << 2 << 1 << "/x" << -1;
}

void tst_SettingsDialog::showingFillsTheControls() {
    QFETCH(QString, midi);
    QFETCH(QString, wave);
    QFETCH(QString, path);
    QFETCH(bool, auditioning);
    QFETCH(int, grouping);
    // The fields are set before the dialog is shown because showing is what copies them.
    // NoAuditioning has the opposite sense of Auditioning, hence the negation below.
    SetFields(midi.toStdString(), wave.toStdString(), path.toStdString(), auditioning, grouping);
    Form5->show();
    QTEST(Form5->MidiIn->currentIndex(), "midiIndex");
    QTEST(Form5->WaveOut->currentIndex(), "waveIndex");
    QTEST(Form5->SfzPath->text(), "shownPath");
    QCOMPARE(Form5->NoAuditioning->isChecked(), !auditioning);
    QTEST(CheckedGrouping(), "checkedGrouping");
}

// The same Form5 is shown twice, and closing it does not reset its controls. The first showing
// selects index 2 in both boxes and the third grouping button; the second finds neither name, nor
// a button for grouping 5, and so changes none of them.
void tst_SettingsDialog::unmatchedNameKeepsTheEarlierSelection() {
    SetFields("Keys B", "Speakers", "/x", true, 2);
    Form5->show();
    Form5->Button3->click();
    SetFields("Gone", "Gone too", "/x", true, 5);
    Form5->show();
    QCOMPARE(Form5->MidiIn->currentIndex(), 2);
    QCOMPARE(Form5->WaveOut->currentIndex(), 2);
    QCOMPARE(CheckedGrouping(), 2);
    // Done takes the selection as it stands.
    Form5->Button1->click();
    // Form1 held "Gone", "Gone too" and 5 just before Button1 was clicked, so these values can
    // only have come from the controls.
    QCOMPARE(Form5->result(), int(QDialog::Accepted));
    QCOMPARE(Form1->MidiInName, std::string("Keys B"));
    QCOMPARE(Form1->WaveOutName, std::string("Speakers"));
    QCOMPARE(Form1->Grouping, 2);
}

// Auditioning starts as false, so the box opens ticked and the first pass must expect off to be
// true. The click at the end of that pass unticks it for the second. Button2 stays enabled in both
// states.
void tst_SettingsDialog::auditioningControlsFollowTheCheckBox() {
    SetFields("", "", "", false, 1);
    Form5->show();
    for (bool off : {true, false}) {
        QCOMPARE(Form5->NoAuditioning->isChecked(), off);
        QCOMPARE(Form5->MidiIn->isEnabled(), !off);
        QCOMPARE(Form5->WaveOut->isEnabled(), !off);
        QCOMPARE(Form5->SfzPath->isEnabled(), !off);
        QVERIFY(Form5->Button2->isEnabled());
        Form5->NoAuditioning->click();
    }
}

// WaveOut's index 0 is the empty item and -1 is no selection; both count as no device. In the
// refused rows the stored columns are only fillers, since done returns before it reads them.
void tst_SettingsDialog::done_data() {
    QTest::addColumn<bool>("noAuditioning");
    QTest::addColumn<int>("waveIndex");
    QTest::addColumn<int>("midiIndex");
    QTest::addColumn<QString>("typedPath");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("storedWave");
    QTest::addColumn<QString>("storedPath");
    QTest::addColumn<QString>("storedMidi");
    QTest::newRow("complete") << false << 1 << 2 << "/opt/sfz.dll" << true << "system"
                              << "/opt/sfz.dll"
                              << "Keys B";
    QTest::newRow("path trimmed") << false << 2 << 0 << "  /opt/sfz.dll  " << true << "Speakers"
                                  << "/opt/sfz.dll"
                                  << "";
    QTest::newRow("no audio device") << false << 0 << 1 << "/opt/sfz.dll" << false << ""
                                     << ""
                                     << "";
    QTest::newRow("nothing selected") << false << -1 << 1 << "/opt/sfz.dll" << false << ""
                                      << ""
                                      << "";
    QTest::newRow("path of blanks") << false << 1 << 1 << "   " << false << ""
                                    << ""
                                    << "";
    // With auditioning off neither device nor path is required, so empty values are accepted and
    // stored. MidiIn at -1 is stored as an empty name.
    QTest::newRow("auditioning off stores what is shown") << true << 0 << -1 << "" << true << ""
                                                          << ""
                                                          << "";
}

void tst_SettingsDialog::done() {
    QFETCH(bool, noAuditioning);
    QFETCH(int, waveIndex);
    QFETCH(int, midiIndex);
    QFETCH(QString, typedPath);
    QFETCH(bool, accepted);
    // The starting values differ from every expected result, so a field that Button1 fails to
    // store, or stores when it should refuse, shows up below. Grouping 7 checks no button.
    SetFields("old midi", "old wave", "/old", true, 7);
    Form5->show();
    Form5->NoAuditioning->setChecked(noAuditioning);
    Form5->WaveOut->setCurrentIndex(waveIndex);
    Form5->MidiIn->setCurrentIndex(midiIndex);
    Form5->SfzPath->setText(typedPath);
    Form5->GroupsOne->setChecked(noAuditioning);
    Form5->Button1->click();
    // A refusal keeps the dialog open, gives one warning and leaves the fields untouched, so
    // nothing is half stored.
    if (!accepted) {
        QVERIFY(Form5->isVisible());
        QCOMPARE(Answers.Log.size(), 1u);
        QCOMPARE(Answers.Log[0].Kind, DialogKind::Warning);
        QCOMPARE(Answers.Log[0].Buttons, DialogButtons::Ok);
        QCOMPARE(Answers.Log[0].Text, std::string("For auditioning you need to select an audio "
                                                  "device\nand enter the path to sfz.dll"));
        QCOMPARE(Form1->WaveOutName, std::string("old wave"));
        QCOMPARE(Form1->PlayerPath, std::string("/old"));
        QCOMPARE(Form1->Auditioning, true);
        return;
    }
    QVERIFY(!Form5->isVisible());
    QCOMPARE(Form5->result(), int(QDialog::Accepted));
    QVERIFY(Answers.Log.empty());
    QTEST(QString::fromStdString(Form1->WaveOutName), "storedWave");
    QTEST(QString::fromStdString(Form1->PlayerPath), "storedPath");
    QTEST(QString::fromStdString(Form1->MidiInName), "storedMidi");
    QCOMPARE(Form1->Auditioning, !noAuditioning);
    // A grouping outside 0 to 2 stays unless a button is checked.
    QCOMPARE(Form1->Grouping, noAuditioning ? 1 : 7);
}

void tst_SettingsDialog::menuRunsRestartOnlyAfterDone_data() {
    QTest::addColumn<bool>("done");
    QTest::newRow("Done") << true;
    QTest::newRow("Cancel") << false;
}

// The path does not exist in either case, so any run of RestartAudio would log a warning. That
// makes an empty Log proof that Cancel did not restart.
void tst_SettingsDialog::menuRunsRestartOnlyAfterDone() {
    QFETCH(bool, done);
    SetFields("", "system", "/nowhere/sfz.dll", true, 0);
    // Queued before the trigger, because the menu item runs the dialog modally. The lambda fires
    // inside the dialog's own event loop, while the locals it captures by reference are still
    // alive.
    QTimer::singleShot(0, [&] {
        QCOMPARE(QApplication::activeModalWidget(), Form5);
        Form5->SfzPath->setText("/elsewhere/sfz.dll");
        Form5->GroupsMult->setChecked(true);
        (done ? Form5->Button1 : Form5->Button3)->click();
    });
    Form1->Settings1->trigger();
    QVERIFY(!Form5->isVisible());
    if (done) {
        QCOMPARE(Form1->PlayerPath, std::string("/elsewhere/sfz.dll"));
        QCOMPARE(Form1->Grouping, 2);
        // RestartAudio ran with the new path.
        QCOMPARE(Answers.Log.size(), 1u);
        QCOMPARE(Answers.Log[0].Text, std::string("Sfz not found or invalid"));
    } else {
        QCOMPARE(Form1->PlayerPath, std::string("/nowhere/sfz.dll"));
        QCOMPARE(Form1->Grouping, 0);
        QVERIFY(Answers.Log.empty());
    }
    QCOMPARE(CurrentAudioThread.load(), nullptr);
}

// Closing the window must end like Button3: Rejected, with the typed path not stored.
void tst_SettingsDialog::closeBoxCancels() {
    SetFields("", "system", "/x", true, 1);
    Form5->show();
    Form5->SfzPath->setText("/changed");
    QVERIFY(Form5->close());
    QCOMPARE(Form5->result(), int(QDialog::Rejected));
    QCOMPARE(Form1->PlayerPath, std::string("/x"));
    // A result already given stays.
    Form5->show();
    // The path and device are complete here, so the dialog accepts. Button3Click is then called
    // directly, as a late cancel, and must not replace the Accepted result.
    Form5->Button1->click();
    Form5->Button3Click();
    QCOMPARE(Form5->result(), int(QDialog::Accepted));
}

// Browsing changes the edit field alone. PlayerPath keeps its blanks to the end because Button1 is
// never clicked.
void tst_SettingsDialog::browsingShowsTheChosenPath() {
    QTemporaryDir folder;
    const QString chosen = folder.path() + "/sfz.dll";
    SetFields("", "system", " /typed/sfz.dll ", true, 1);
    Form5->show();
    Answers.AnswerFile(chosen.toStdString());
    Form5->Button2->click();
    QCOMPARE(Form5->SfzPath->text(), chosen);
    QCOMPARE(Form1->PlayerPath, std::string(" /typed/sfz.dll "));
    Answers.CancelFile();
    Form5->Button2->click();
    QCOMPARE(Form5->SfzPath->text(), chosen);
    QCOMPARE(Answers.Log.size(), 2u);
    // The dialog is offered the trimmed text of the edit field, not the stored path. The second
    // request starts from the file chosen in the first, and cancelling it leaves that choice in
    // place.
    const FileDialogRequest& request = Answers.Log[0].Request;
    QCOMPARE(request.Title, std::string("Locate sfz.dll"));
    QCOMPARE(request.Filter, std::string("Sfz|sfz.dll"));
    QCOMPARE(request.FileName, std::string("/typed/sfz.dll"));
    QCOMPARE(Answers.Log[1].Request.FileName, chosen.toStdString());
}

// An incomplete setting and a device that is not there share one message; a player that cannot be
// loaded has the other. In the last row the player is SFZ_DLL, so the device name alone causes the
// failure.
void tst_SettingsDialog::restartFailures_data() {
    QTest::addColumn<QString>("wave");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("auditioning");
    QTest::addColumn<QString>("message");
    QTest::newRow("auditioning off") << ""
                                     << "" << false << "";
    QTest::newRow("no audio device") << "" << SFZ_DLL << true << "Please complete settings";
    QTest::newRow("no player path") << "system"
                                    << "" << true << "Please complete settings";
    QTest::newRow("relative player path") << "system"
                                          << "sfz.dll" << true << "Sfz not found or invalid";
    QTest::newRow("not a library") << "system" << SFZ_SOURCE << true << "Sfz not found or invalid";
    QTest::newRow("audio device not present")
        << "no such device" << SFZ_DLL << true << "Please complete settings";
}

void tst_SettingsDialog::restartFailures() {
    QFETCH(QString, wave);
    QFETCH(QString, path);
    QFETCH(bool, auditioning);
    QFETCH(QString, message);
    SetFields("", wave.toStdString(), path.toStdString(), auditioning, 1);
    // Enabled beforehand so that the check below can tell whether RestartAudio disabled it. This
    // must happen on every way out, auditioning off included.
    Form1->Preview->setEnabled(true);
    Form1->RestartAudio();
    QCOMPARE(CurrentAudioThread.load(), nullptr);
    QVERIFY(!Form1->Preview->isEnabled());
    QVERIFY(!Form1->MidiTimer->isActive());
    // The flag has to be cleared on failure as well; left set, it would make every later
    // RestartAudio return at once.
    QVERIFY(!Form1->RestartingAudio);
    if (message.isEmpty()) {
        QVERIFY(Answers.Log.empty());
        return;
    }
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Warning);
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::Ok);
    QCOMPARE(QString::fromStdString(Answers.Log[0].Text), message);
}

// With these fields a restart that really ran would warn about incomplete settings and disable
// Preview. The nested call must do neither, and must leave the flag to the call that set it.
void tst_SettingsDialog::restartWhileRestartingDoesNothing() {
    SetFields("", "", "", true, 1);
    Form1->Preview->setEnabled(true);
    Form1->RestartingAudio = true;
    Form1->RestartAudio();
    QVERIFY(Answers.Log.empty());
    QVERIFY(Form1->Preview->isEnabled());
    QVERIFY(Form1->RestartingAudio);
    Form1->RestartingAudio = false;
}

// From 100 up the values follow 10^((position - 1000) / 600): 400 gives 10^-1 = 0.1 and 100 gives
// 10^-1.5. Below 100 the curve is also multiplied by position / 100, so 50 halves 0.0261016 and 0
// reaches true silence without a jump at 100.
void tst_SettingsDialog::volumeGain_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("gain");
    QTest::newRow("1000") << 1000 << 1.0;
    QTest::newRow("800") << 800 << 0.4641589;
    QTest::newRow("400") << 400 << 0.1;
    QTest::newRow("100") << 100 << 0.0316228;
    QTest::newRow("50 fades") << 50 << 0.0261016 * 0.5;
    QTest::newRow("0") << 0 << 0.0;
}

void tst_SettingsDialog::volumeGain() {
    QFETCH(int, position);
    QFETCH(double, gain);
    // The table's gains are rounded to about seven decimals, so the tolerance stays just above
    // that rounding.
    QVERIFY2(std::abs(TForm1::VolumeGain(position) - gain) < 1e-6,
             qPrintable(QString::number(TForm1::VolumeGain(position), 'g', 9)));
}

// The folder is passed with its trailing slash, since the file name is appended directly. The
// empty file made below is enough to be found, so only its presence counts, and it takes
// precedence over the build tree.
void tst_SettingsDialog::builtPlayerIsFoundBesideTheProgramOrInTheBuildTree() {
    QTemporaryDir program;
    const std::string folder = program.path().toStdString() + "/";
    QCOMPARE(TForm1::BuiltPlayerPath(folder), std::string(SFZ_DLL));
    QFile beside(program.path() + "/sfz.dll");
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    QCOMPARE(TForm1::BuiltPlayerPath(folder), folder + "sfz.dll");
}

void tst_SettingsDialog::startUpOffersTheBuiltPlayer_data() {
    QTest::addColumn<QString>("stored"); // the stored player path; "-" none stored
    QTest::addColumn<QString>("offered");
    QTest::newRow("first run") << "-" << SFZ_DLL;
    // The stored value is a single blank, which must count as no path.
    QTest::newRow("stored empty") << " " << SFZ_DLL;
    QTest::newRow("own player") << "/opt/own/sfz.dll"
                                << "/opt/own/sfz.dll";
}

void tst_SettingsDialog::startUpOffersTheBuiltPlayer() {
    QFETCH(QString, stored);
    QFETCH(QString, offered);
    if (stored != "-")
        Form1->Settings.SetValues("sfzpath", stored.toStdString());
    // No audio device here: the start-up asks for the settings.
    QString shown;
    bool editable = false;
    // The guard keeps the lambda from clicking in some other dialog. If the settings were not the
    // active dialog, shown would stay empty and the comparison below would fail.
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() != Form5)
            return;
        shown = Form5->SfzPath->text();
        editable = Form5->SfzPath->isEnabled() && !Form5->SfzPath->isReadOnly() &&
                   Form5->WaveOut->isEnabled() && Form5->MidiIn->isEnabled() &&
                   Form5->Button2->isEnabled();
        Form5->Button3->click();
    });
    // The dialog is left through Cancel, yet Form1 must hold the offered path afterwards, so it
    // has to be set before the dialog opens and not by the dialog.
    Form1->FormShow();
    QCOMPARE(shown, offered);
    QVERIFY(editable);
    QCOMPARE(QString::fromStdString(Form1->PlayerPath), offered);
}

QTEST_MAIN(tst_SettingsDialog)
#include "tst_SettingsDialog.moc"
