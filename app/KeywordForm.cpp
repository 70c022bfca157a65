/*
 * Takes a keyword and one of two commands for it. Showing the dialog empties the box and resets
 * Action; a button sets Action and accepts, so the caller reads Action and the box's text
 * afterwards.
 */
#include "app/KeywordForm.h"

#include "platform/qt/QtDialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Keyword"));
    KeepAbove(*this);
    auto* row = new QHBoxLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    // Pressing Enter must not add the typed text to the list by itself.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(160);
    Button2 = new QPushButton(QStringLiteral("Delete"), this);
    // Keeps Enter from deleting; it goes to the default button, Add/Update.
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Add/Update"), this);
    Button1->setDefault(true);
    row->addWidget(ComboBox1, 1);
    row->addWidget(Button2);
    row->addWidget(Button1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
    Action = NoAction;
}

void TForm7::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm7::FormShow() {
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    ComboBox1->setFocus();
    // A dialog closed without a button then reports NoAction, not the command of the previous use.
    Action = NoAction;
}

void TForm7::Button1Click() {
    Action = AddUpdate;
    accept();
}

void TForm7::Button2Click() {
    Action = DeleteKeyword;
    accept();
}
