#pragma once

#include <QDialog>

// The dialog that shows a link.
class TUrlForm : public QDialog {
public:
    explicit TUrlForm(QWidget* parent = nullptr);
};

extern TUrlForm* UrlForm;
