#pragma once

#include "app/MainWindowLink.h"
#include "platform/core/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings dialog: the devices and the player library for auditioning, and the grouping of
// opcodes on saving. It edits the main window's settings; shown modally only.
class TForm5 : public QDialog {
public:
    // main: the window whose settings it edits (not owned; may be null: the dialog then edits
    // nothing).
    explicit TForm5(MainWindowLink* main, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* MidiIn = nullptr;  // MIDI input names, an empty first item
    QComboBox* WaveOut = nullptr; // audio output names, an empty first item
    QLineEdit* SfzPath = nullptr;
    QPushButton* Button2 = nullptr; // "::"
    QCheckBox* NoAuditioning = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* GroupsNone = nullptr;
    QRadioButton* GroupsOne = nullptr;
    QRadioButton* GroupsMult = nullptr;
    QPushButton* Button3 = nullptr; // "Cancel"
    QPushButton* Button1 = nullptr; // "Done"
    FileDialogRequest OpenDialog1;

    // Fills the controls from the main window's settings; runs each time the dialog opens.
    void FormShow();
    // Checks the entries and copies them back to the main window, then ends with OK.
    void Button1Click();
    // Ends the dialog as cancelled unless it already has a result.
    void Button3Click();
    // Browses for the player library.
    void Button2Click();
    // The device lists and the path are enabled exactly while auditioning is on.
    void NoAuditioningClick();

    void reject() override; // the close box and Esc: as Cancel
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Dialogs* Ask() const;
    MainWindowLink* Main;
    bool ResultGiven = false;
    bool ShownBefore = false;
};

extern TForm5* Form5;
