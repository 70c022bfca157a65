#include "app/ToolsForm.h"

#include <QComboBox>
#include <QVBoxLayout>

TTools* Tools = nullptr;

TTools::TTools(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Region Tools"));
    auto* layout = new QVBoxLayout(this);
    OpComboBox = new QComboBox(this);
    layout->addWidget(OpComboBox);
    layout->addStretch();
}

void TTools::OpComboBoxChange() {
    // Fills in with the region tools.
}
