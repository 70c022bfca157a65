#pragma once

#include <QDialog>

// The number chooser for controller-numbered opcodes.
class TForm2 : public QDialog {
public:
    explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;
