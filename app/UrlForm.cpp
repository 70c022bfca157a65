#include "app/UrlForm.h"

TUrlForm* UrlForm = nullptr;

TUrlForm::TUrlForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Link"));
}
