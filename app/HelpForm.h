#pragma once

#include <QWidget>
#include <string>

class LinkLabel;
class QTextEdit;

// The help window: the long help of an opcode, the region-selection help or the About text,
// with a link to the online help under it. Stays on top; closing it only hides it.
class THelpForm : public QWidget {
public:
    explicit THelpForm(QWidget* parent = nullptr);

    // Replaces the text, with its heading line (the line after the leading line break) enlarged
    // and blue. Does not show the window.
    void ShowHelpText(const std::string& text);
    void UrlClick();

    QTextEdit* Memo1 = nullptr;
    LinkLabel* Url = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override; // the close query: hide and refuse
    void resizeEvent(QResizeEvent* event) override;
};

extern THelpForm* HelpForm;
