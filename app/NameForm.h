#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

// The dialog that asks for an opcode name. "OK" or Enter in the edit takes its text as the
// result; the caller empties the edit before each use.
class TForm4 : public QDialog {
public:
    explicit TForm4(QWidget* parent = nullptr);

    void Button1Click();
    void Edit1KeyDown(int key);

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    std::string ResultText; // read after the dialog ends with OK

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm4* Form4;
