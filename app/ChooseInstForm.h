#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class StringList;

// The preset chooser of a SoundFont import: a list of the bank's presets and an OK button that
// is enabled once an item has been clicked. Closes with Accepted only when an item is selected.
class TForm3 : public QDialog {
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Replaces the list's items with the names, none selected.
    void SetItems(const StringList& names);
    // The row of the selected item, or -1.
    int ItemIndex() const;

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"

    void FormShow();
    void ListBox1Click();
    void Button1Click();
    void ListBox1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm3* Form3;
