/*
 * Offers the numbers 0 to 127 in a drop-down list and hands the chosen one back as text.
 */
#include "app/ChooseNumberForm.h"

#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose"));
    KeepAbove(*this);
    auto* layout = new QHBoxLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    // Row and number are equal, so row 64 holds "64".
    for (int number = 0; number < 128; ++number)
        ComboBox1->addItem(QString::number(number));
    ComboBox1->setCurrentIndex(0);
    layout->addWidget(ComboBox1, 1);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setDefault(true);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Button1Click() {
    // Stored before accept ends the dialog; closing it another way leaves the previous text.
    ResultText = FromQt(ComboBox1->currentText());
    accept();
}
