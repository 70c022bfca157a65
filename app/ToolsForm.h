#pragma once

#include <QWidget>

class QComboBox;

// The region tools window; stays on top of the main window.
class TTools : public QWidget {
public:
    explicit TTools(QWidget* parent = nullptr);

    bool KeepOpen = false; // shown again when the Regions page comes back
    QComboBox* OpComboBox = nullptr;

    void OpComboBoxChange();
};

extern TTools* Tools;
