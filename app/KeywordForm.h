#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QPushButton;

// The dialog that asks for a template keyword: type or pick one, then Add/Update or Delete.
class TForm7 : public QDialog {
public:
    enum : int32_t { NoAction = 0, AddUpdate = 1, DeleteKeyword = 2 };

    explicit TForm7(QWidget* parent = nullptr);

    int32_t Action = NoAction;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button2 = nullptr; // "Delete"
    QPushButton* Button1 = nullptr; // "Add/Update"

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm7* Form7;
