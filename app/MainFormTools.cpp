#include "app/MainForm.h"

#include "app/ToolsForm.h"

#include <QAction>
#include <QToolButton>

// The region tools work on the grid: they go with the Regions page and come back with it when
// the Region Tools command opened them.
void TForm1::RegionTabHide() {
    if (Tools)
        Tools->hide();
    RegionTools->setEnabled(false);
    RegionTools1->setEnabled(false);
    ReleaseHeldNote();
}

void TForm1::RegionTabShow() {
    RegionTools->setEnabled(true);
    RegionTools1->setEnabled(true);
    if (Tools && Tools->KeepOpen)
        Tools->show();
}
