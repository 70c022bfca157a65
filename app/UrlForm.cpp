/*
 * Builds the link dialog from a wrapped message above a clickable link, and opens the link's
 * address when it is clicked.
 */
#include "app/UrlForm.h"

#include "app/LinkLabel.h"
#include "app/ShellOpen.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

#include <QLabel>
#include <QVBoxLayout>

TUrlForm* UrlForm = nullptr;

TUrlForm::TUrlForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Link"));
    KeepAbove(*this);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    Message = new QLabel(this);
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    layout->addWidget(Message);
    Url = new LinkLabel(this);
    layout->addWidget(Url);
    layout->addStretch();
    Url->OnClick = [this] { GoClick(); };
}

void TUrlForm::GoClick() {
    // The label's text is read at the click, so the address set last is the one opened.
    OpenWebAddress(WithLinkScheme(FromQt(Url->text())));
    accept();
}
