#pragma once

#include <QDialog>

// The dialog that asks for an opcode name.
class TForm4 : public QDialog {
public:
    explicit TForm4(QWidget* parent = nullptr);
};

extern TForm4* Form4;
