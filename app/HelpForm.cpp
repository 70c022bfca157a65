#include "app/HelpForm.h"

#include "app/AboutText.h"
#include "app/LinkLabel.h"
#include "app/ShellOpen.h"
#include "platform/qt/QtText.h"

#include <QCloseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

THelpForm* HelpForm = nullptr;

namespace {

// The form was laid out at 134 pixels per inch; Qt's logical pixels are 96 to the inch.
int Scaled(int designPixels) {
    return (designPixels * 96 + 67) / 134;
}

constexpr int TextPoints = 14;
constexpr int HeadingGrowth = 4;
constexpr int AfterPoints = 10;
constexpr int Indent = 10;

// Where the heading ends: the 1-based index of the first line feed from index 3 on (and below
// the length) in the text with every line break read as CR LF; 0 when there is none.
int HeadingEnd(const QString& crlfText) {
    for (int i = 3; i < crlfText.size(); ++i)
        if (crlfText[i - 1] == u'\n')
            return i;
    return 0;
}

// The document position of an index of the CR LF text: each CR LF is one block separator.
int DocumentPosition(const QString& crlfText, int index) {
    int pairs = 0;
    for (int i = 1; i < index && i < crlfText.size(); ++i)
        if (crlfText[i] == u'\n' && crlfText[i - 1] == u'\r')
            ++pairs;
    return index - pairs;
}

} // namespace

THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Help"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(Scaled(408), Scaled(404), Scaled(419), Scaled(276));
    QPalette window = palette();
    window.setColor(QPalette::Window, window.color(QPalette::Base));
    setPalette(window);
    setAutoFillBackground(true);

    Memo1 = new QTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont arial(QStringLiteral("Arial"));
    arial.setStyleHint(QFont::SansSerif);
    Memo1->setFont(arial);
    Memo1->setGeometry(0, 0, width(), Scaled(209));

    Url = new LinkLabel(this);
    Url->setGeometry(Scaled(24), Scaled(214), Scaled(329), Scaled(25));
    Url->setText(QString::fromUtf8(HelpAddress));
    Url->OnClick = [this] { UrlClick(); };
}

void THelpForm::ShowHelpText(const std::string& text) {
    QString shown = ToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');

    Memo1->clear();
    QTextCursor cursor(Memo1->document());
    QTextCharFormat body;
    body.setFontPointSize(TextPoints);
    body.setForeground(Qt::black);
    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(Indent);
    paragraph.setRightMargin(Indent);
    cursor.setBlockFormat(paragraph);
    cursor.setBlockCharFormat(body);
    cursor.insertText(shown, body);

    QString crlf = shown;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (int k = HeadingEnd(crlf)) {
        QTextCharFormat heading;
        heading.setFontPointSize(TextPoints + HeadingGrowth);
        heading.setForeground(Qt::blue);
        cursor.setPosition(DocumentPosition(crlf, 1));
        cursor.setPosition(DocumentPosition(crlf, 1 + k + 1), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(heading);
        cursor.clearSelection();
    }
    QTextCharFormat after;
    after.setFontPointSize(AfterPoints);
    after.setForeground(Qt::black);
    cursor.movePosition(QTextCursor::Start);
    Memo1->setTextCursor(cursor);
    Memo1->setCurrentCharFormat(after);
}

void THelpForm::UrlClick() {
    OpenWebAddress(FromQt(Url->text()));
}

void THelpForm::closeEvent(QCloseEvent* event) {
    hide();
    event->ignore();
}

void THelpForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Memo1->setGeometry(0, 0, width(), Memo1->height());
}
