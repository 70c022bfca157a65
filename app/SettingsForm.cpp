#include "app/SettingsForm.h"

#include <QComboBox>
#include <QFormLayout>

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QFormLayout(this);
    MidiIn = new QComboBox(this);
    WaveOut = new QComboBox(this);
    layout->addRow(QStringLiteral("MIDI input"), MidiIn);
    layout->addRow(QStringLiteral("Audio output"), WaveOut);
}
