#pragma once

#include <QWidget>

class QPlainTextEdit;

// Created with the other windows and never shown.
class TComments : public QWidget {
public:
    explicit TComments(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
};

extern TComments* Comments;
