#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QPushButton;

// The number chooser for controller-numbered opcodes: "0" to "127". It keeps its selection and
// its result between uses; the result is set only by "Ok".
class TForm2 : public QDialog {
public:
    explicit TForm2(QWidget* parent = nullptr);

    void Button1Click();

    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    std::string ResultText; // the chosen number as text, read after the dialog ends with OK
};

extern TForm2* Form2;
