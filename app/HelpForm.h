#pragma once

#include <QWidget>

// The help window; stays on top of the main window.
class THelpForm : public QWidget {
public:
    explicit THelpForm(QWidget* parent = nullptr);
};

extern THelpForm* HelpForm;
