/*
 * Builds a separate window, despite its parent, that is filled to the edges by one plain text
 * editor.
 */
#include "app/CommentsForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TComments* Comments = nullptr;

TComments::TComments(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Comments"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    layout->addWidget(Memo1);
}
