/*
 * Shows the main window's audition settings and grouping choice and writes them back when the user
 * confirms. FormShow loads the controls at each opening, and nothing reaches the main window until
 * Button1Click has checked the entries. Whichever way the dialog ends, it passes through done,
 * which sets ResultGiven so that a late cancel has no effect. A null Main leaves the controls as
 * they are and makes the Done button do nothing.
 */
#include "app/SettingsForm.h"

#include "platform/core/Text.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm5* Form5 = nullptr;

namespace {

// The trimmed text of the selected item; "" when nothing is selected.
std::string SelectedText(const QComboBox* list) {
    return list->currentIndex() < 0 ? std::string() : Trim(FromQt(list->currentText()));
}

// Selects the last item that equals the name exactly; leaves the selection when none does.
void SelectLastEqual(QComboBox* list, const std::string& name) {
    const QString wanted = ToQt(name);
    // Searching from the end makes the last of several equal names win: with "A" at 1 and 3, item
    // 3 is selected.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemText(i) == wanted) {
            list->setCurrentIndex(i);
            return;
        }
}

} // namespace

TForm5::TForm5(MainWindowLink* main, QWidget* parent) : QDialog(parent), Main(main) {
    setWindowTitle(QStringLiteral("Settings"));
    KeepAbove(*this);
    auto* column = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("   Auditioning   "), this);
    auto* grid = new QGridLayout(GroupBox1);
    MidiIn = new QComboBox(GroupBox1);
    WaveOut = new QComboBox(GroupBox1);
    SfzPath = new QLineEdit(GroupBox1);
    Button2 = new QPushButton(QStringLiteral("::"), GroupBox1);
    Button2->setFixedWidth(28);
    NoAuditioning = new QCheckBox(QStringLiteral("No sfz auditioning"), GroupBox1);
    grid->addWidget(new QLabel(QStringLiteral("MIDI in"), GroupBox1), 0, 0);
    grid->addWidget(MidiIn, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Audio"), GroupBox1), 1, 0);
    grid->addWidget(WaveOut, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sfz dll file"), GroupBox1), 2, 0);
    grid->addWidget(SfzPath, 2, 1);
    grid->addWidget(Button2, 2, 2);
    grid->addWidget(NoAuditioning, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("   Save with   "), this);
    auto* radios = new QVBoxLayout(GroupBox2);
    GroupsNone = new QRadioButton(QStringLiteral("No groups"), GroupBox2);
    GroupsOne = new QRadioButton(QStringLiteral("One group only"), GroupBox2);
    GroupsMult = new QRadioButton(QStringLiteral("Multiple groups"), GroupBox2);
    radios->addWidget(GroupsNone);
    radios->addWidget(GroupsOne);
    radios->addWidget(GroupsMult);
    column->addWidget(GroupBox2);

    auto* buttons = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1 = new QPushButton(QStringLiteral("Done"), this);
    // Neither Done nor Cancel may become the button that Enter presses, so Enter typed in the path
    // edit does not end the dialog.
    Button1->setAutoDefault(false);
    Button3->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button1);
    column->addLayout(buttons);

    OpenDialog1 = {"Locate sfz.dll", "Sfz|sfz.dll", "", "", "sfz.dll", false, false};

    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm5::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    // The clicked signal comes from the user and not from setChecked, which is why FormShow calls
    // the handler itself after setting the box.
    connect(NoAuditioning, &QCheckBox::clicked, this, &TForm5::NoAuditioningClick);
}

Dialogs* TForm5::Ask() const {
    return Main ? Main->GetDialogs() : nullptr;
}

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm5::FormShow() {
    // The dialog object is reused, so the flag is cleared at each opening; left set, it would make
    // Cancel do nothing the second time.
    ResultGiven = false;
    if (!Main)
        return;
    // The lists are cleared of a selection at the first showing only. Later, a stored name that
    // matches no item leaves the selection as it was.
    if (!ShownBefore) {
        // A list selects its first item when filled; until a name matches, nothing is.
        MidiIn->setCurrentIndex(-1);
        WaveOut->setCurrentIndex(-1);
        ShownBefore = true;
    }
    const AuditionSettings settings = Main->GetAuditionSettings();
    SfzPath->setText(ToQt(Trim(settings.PlayerPath)));
    // The box says the opposite of the setting: it is ticked when Auditioning is false.
    // Button1Click turns it round again.
    NoAuditioning->setChecked(!settings.Auditioning);
    SelectLastEqual(MidiIn, settings.MidiInName);
    SelectLastEqual(WaveOut, settings.WaveOutName);
    NoAuditioningClick();
    switch (Main->GetGrouping()) {
    case 0:
        GroupsNone->setChecked(true);
        break;
    case 1:
        GroupsOne->setChecked(true);
        break;
    case 2:
        GroupsMult->setChecked(true);
        break;
    default:
        break;
    }
}

void TForm5::NoAuditioningClick() {
    const bool on = !NoAuditioning->isChecked();
    MidiIn->setEnabled(on);
    WaveOut->setEnabled(on);
    SfzPath->setEnabled(on);
}

void TForm5::Button1Click() {
    if (!Main)
        return;
    const std::string audio = SelectedText(WaveOut);
    const std::string path = Trim(FromQt(SfzPath->text()));
    // An audio device and a path are required only while auditioning is on; a missing MIDI input
    // is accepted either way. Returning without accept keeps the dialog open for correction.
    if (!NoAuditioning->isChecked() && (audio.empty() || path.empty())) {
        if (Dialogs* ask = Ask())
            ask->Message(DialogKind::Warning,
                         "For auditioning you need to select an audio device\n"
                         "and enter the path to sfz.dll",
                         DialogButtons::Ok);
        return;
    }
    Main->SetAuditionSettings({SelectedText(MidiIn), audio, path, !NoAuditioning->isChecked()});
    // With no radio button checked, which can happen when GetGrouping gave a value outside 0 to 2,
    // the main window keeps its grouping.
    if (GroupsNone->isChecked())
        Main->SetGrouping(0);
    else if (GroupsOne->isChecked())
        Main->SetGrouping(1);
    else if (GroupsMult->isChecked())
        Main->SetGrouping(2);
    accept();
}

void TForm5::Button3Click() {
    // The base class is named on purpose: a plain reject() would call the override, which calls
    // this method again without end.
    if (!ResultGiven)
        QDialog::reject();
}

void TForm5::reject() {
    Button3Click();
}

void TForm5::done(int result) {
    // Set before the base class ends the dialog, so a reject that arrives while it closes finds
    // the result already given.
    ResultGiven = true;
    QDialog::done(result);
}

void TForm5::Button2Click() {
    Dialogs* ask = Ask();
    if (!ask)
        return;
    // A copy is filled in, so OpenDialog1 keeps its preset values for the next browse. The dialog
    // starts from the path now in the edit, and cancelling leaves that path alone.
    FileDialogRequest request = OpenDialog1;
    request.FileName = FromQt(SfzPath->text());
    std::vector<std::string> files;
    if (!ask->OpenFiles(request, files) || files.empty())
        return;
    // Made absolute, the path does not depend on the working directory at the time it is used.
    SfzPath->setText(QFileInfo(ToQt(files.front())).absoluteFilePath());
}
