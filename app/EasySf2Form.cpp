/*
 * Builds a separate window with a single button, kept at the top by the stretch that takes up the
 * remaining height.
 */
#include "app/EasySf2Form.h"

#include <QPushButton>
#include <QVBoxLayout>

TEasySf2Form* EasySf2Form = nullptr;

TEasySf2Form::TEasySf2Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Convert soundfont"));
    auto* column = new QVBoxLayout(this);
    Button1 = new QPushButton(QStringLiteral("Choose soundfont to convert "), this);
    column->addWidget(Button1);
    column->addStretch(1);
}
