/*
 * Asks for one line of text and hands it back in ResultText. Both the OK button and Enter in the
 * edit end in Button1Click, which stores the text before it accepts, so a caller that sees the
 * dialog accepted finds the result in place.
 */
#include "app/NameForm.h"

#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Name"));
    KeepAbove(*this);
    auto* layout = new QHBoxLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->installEventFilter(this);
    layout->addWidget(Edit1, 1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    // Enter belongs to the edit's own handler, not to a default button.
    Button1->setAutoDefault(false);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

void TForm4::Button1Click() {
    ResultText = FromQt(Edit1->text());
    accept();
}

void TForm4::Edit1KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Button1Click();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // Handling Enter before the line edit gets it, and returning true, keeps the same key press
    // from travelling on to the dialog.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1KeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
