#include "app/CommentsForm.h"

TComments* Comments = nullptr;

TComments::TComments(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Comments"));
}
