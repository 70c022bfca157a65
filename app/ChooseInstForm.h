#pragma once

#include <QDialog>

// The preset chooser of a SoundFont import.
class TForm3 : public QDialog {
public:
    explicit TForm3(QWidget* parent = nullptr);
};

extern TForm3* Form3;
