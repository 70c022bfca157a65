#pragma once

#include <QDialog>

// The dialog that asks for a template keyword.
class TForm7 : public QDialog {
public:
    explicit TForm7(QWidget* parent = nullptr);
};

extern TForm7* Form7;
