#pragma once

#include <QWidget>

// Created with the other windows and never shown.
class TEasySf2Form : public QWidget {
public:
    explicit TEasySf2Form(QWidget* parent = nullptr);
};

extern TEasySf2Form* EasySf2Form;
