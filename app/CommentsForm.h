#pragma once

#include <QWidget>

// Created with the other windows and never shown.
class TComments : public QWidget {
public:
    explicit TComments(QWidget* parent = nullptr);
};

extern TComments* Comments;
