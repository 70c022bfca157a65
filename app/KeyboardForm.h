#pragma once

#include <QWidget>

// The on-screen keyboard; stays on top of the main window.
class TForm6 : public QWidget {
public:
    explicit TForm6(QWidget* parent = nullptr);
};

extern TForm6* Form6;
