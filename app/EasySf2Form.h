#pragma once

#include <QWidget>

class QPushButton;

// Created with the other windows and never shown.
class TEasySf2Form : public QWidget {
public:
    explicit TEasySf2Form(QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr; // has no handler
};

extern TEasySf2Form* EasySf2Form;
