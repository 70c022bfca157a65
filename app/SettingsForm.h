#pragma once

#include <QDialog>

class QComboBox;

// The settings dialog.
class TForm5 : public QDialog {
public:
    explicit TForm5(QWidget* parent = nullptr);

    QComboBox* MidiIn = nullptr;  // MIDI input names, an empty first item
    QComboBox* WaveOut = nullptr; // audio output names, an empty first item
};

extern TForm5* Form5;
