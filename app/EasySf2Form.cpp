#include "app/EasySf2Form.h"

TEasySf2Form* EasySf2Form = nullptr;

TEasySf2Form::TEasySf2Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Convert soundfont"));
}
