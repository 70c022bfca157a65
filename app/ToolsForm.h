#pragma once

#include "app/MainWindowLink.h"

#include <QWidget>
#include <cstdint>
#include <string>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class SfzParamDef;
class StringList;

// The region tools window: bulk changes of one opcode in the selected or in all regions of the
// main window's document, and the key and velocity spreading of newly added samples. Stays on
// top of the main window. GUI thread only.
class TTools : public QWidget {
public:
    // main: the window whose document it changes (not owned; may be null: the tools then change
    // nothing).
    explicit TTools(MainWindowLink* main, QWidget* parent = nullptr);
    ~TTools() override;

    enum ActionTag : int32_t {
        SetTag = 0,
        AddTag = 1,
        MultiplyTag = 2,
        SpreadTag = 3,
        RandomTag = 4
    };
    enum ScopeTag : int32_t { SelectedScope = 11, AllScope = 12 };
    enum DirectionTag : int32_t { Downward = 21, Outward = 22, Upward = 23 };

    int32_t Action = SetTag;
    int32_t Scope = SelectedScope;
    std::string OpcodeName;
    std::string Value;
    int32_t SpreadDirection = Outward;
    SfzParamDef* Def = nullptr; // not owned: a catalogue def
    int32_t Panel = -1;         // 0 ValuePanel, 1 SpreadPanel, 2 ChoicePanel
    bool KeepOpen = false;      // shown again when the Regions page comes back

    // --- components ---
    QTabWidget* PageControl1 = nullptr;
    QWidget* Samples = nullptr;
    QRadioButton* SingleKey = nullptr;
    QRadioButton* SpreadDownward = nullptr;
    QRadioButton* SpreadOutward = nullptr;
    QRadioButton* SpreadUpward = nullptr;
    QLineEdit* LoVel = nullptr;
    QLineEdit* HiVel = nullptr;
    QCheckBox* SelectedRegions = nullptr;
    QPushButton* Ok = nullptr;

    QWidget* Advanced = nullptr;
    QComboBox* OpComboBox = nullptr; // items carry their def's holder (a void* user datum)
    QToolButton* Set = nullptr;
    QToolButton* Add = nullptr;
    QToolButton* Multiply = nullptr;
    QToolButton* Random = nullptr;
    QToolButton* Spread = nullptr;
    QButtonGroup* ActionGroup = nullptr; // button ids are the tags
    QWidget* ValuePanel = nullptr;
    QLineEdit* GroupEdit = nullptr;
    QWidget* SpreadPanel = nullptr;
    QToolButton* Spreadl = nullptr;
    QToolButton* Spreadc = nullptr;
    QToolButton* Spreadr = nullptr;
    QButtonGroup* SpreadGroup = nullptr;
    QWidget* ChoicePanel = nullptr;
    QComboBox* Choice = nullptr; // holds the list's texts only while the window is shown
    QToolButton* ApplySel = nullptr;
    QToolButton* ApplyAll = nullptr;
    QButtonGroup* ScopeGroup = nullptr;
    QPushButton* Doit = nullptr;
    QLabel* Label1 = nullptr;

    QMenu* PopupMenu1 = nullptr; // never opened: carries the Esc shortcut
    QAction* Esc1 = nullptr;

    // --- handlers ---
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void Esc1Click();
    void SetClick(int tag);
    void ApplySelClick(int tag);
    void SpreadlClick(int tag);
    void ChoiceChange();
    void GroupEditChange();
    void OpComboBoxChange();
    void DoitClick();
    void OkClick();
    void UpdateDescription();

    // For the main window's refresh: the text of the chosen opcode ("" when none), and the
    // opcode list refilled from names (objects: def holders), choosing the remembered name again
    // (the first item when it is "", none when it is gone), followed by OpComboBoxChange. A null
    // list leaves the opcode list empty and runs nothing.
    std::string ChosenOpcode() const;
    void ListOpcodes(const StringList* names, const std::string& remembered);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MainWindowLink* Main;
    void CreateSamplesPage();
    void CreateAdvancedPage();
    int ChoiceShown = -1;                 // the item the value box shows, -1 for none
    const StringList* ChoiceList() const; // the chosen def's list, null when it has none
    void FillChoice(bool shown);          // the box empty unless shown

    // Shows a plain message and gives the focus to the edit; false, so callers can return it.
    bool Refuse(const char* text, QWidget* focus);
};

extern TTools* Tools;
