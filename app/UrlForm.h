#pragma once

#include <QDialog>

class LinkLabel;
class QLabel;

// The link dialog: a message and a link under it. Callers set both texts and show it modally;
// a click on the link follows it and ends the dialog with OK.
class TUrlForm : public QDialog {
public:
    explicit TUrlForm(QWidget* parent = nullptr);

    void GoClick();

    QLabel* Message = nullptr;
    LinkLabel* Url = nullptr;
};

extern TUrlForm* UrlForm;
