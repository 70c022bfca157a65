// The main window's side of the help window and the grid's hints.

#include "app/AboutText.h"
#include "app/HelpForm.h"
#include "app/MainForm.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzParamDef.h"
#include "platform/qt/KeyState.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QCursor>

namespace {

constexpr const char* SelectorHelp = "\nSelect region\n\nUse Ctrl or Shift to select multiple "
                                     "regions.\n\nClick the top left corner to select all "
                                     "regions.";

// Null without a catalogue or for a column it does not know.
SfzParamDef* DefAtColumn(int column) {
    return OpcodeCatalogue ? OpcodeCatalogue->FindByColumn(column) : nullptr;
}

} // namespace

void TForm1::ShowHelp(const std::string& text, int x, int y) {
    if (!HelpForm)
        return;
    HelpForm->ShowHelpText(text);
    // Only a hidden help window is placed, so one already open stays where the user put it.
    if (!HelpForm->isVisible()) {
        const QRect main = frameGeometry();
        const QSize size = HelpForm->frameGeometry().size();
        int left = x;
        int top = y;
        // Keeps the help inside the main window's right edge: with that edge at 900 and a help
        // width of 300, x 700 becomes 600. Too low a position moves to 20 pixels below the main
        // window's top.
        if (left + size.width() > main.x() + main.width())
            left = main.x() + main.width() - size.width();
        if (top + size.height() > main.y() + main.height())
            top = main.y() + 20;
        HelpForm->move(left, top);
        HelpForm->show();
    }
    // Showing the help can take the focus, so it is brought back here.
    activateWindow();
}

void TForm1::MoreHelp1Click() {
    const GridRect& selection = RegionView->Grid().Selection();
    const int row = selection.Top;
    // With F1 down the selected column counts, otherwise the one last clicked or entered.
    const int column = KeyState::F1Down() ? selection.Left : HelpColumn;
    SfzParamDef* def = DefAtColumn(column);
    // Column 0 has its own text and needs no definition; past this line, def is not null for the
    // columns above 0.
    if (!def && column > 0)
        return;
    const PixelRect cell = RegionView->Grid().CellRect(column, row);
    // The help opens at the cell's lower left corner, converted to screen coordinates.
    const QPoint place = RegionView->viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom));
    if (column == 0)
        ShowHelp(SelectorHelp, place.x(), place.y());
    else if (column > 0)
        ShowHelp(def->HelpText, place.x(), place.y());
}

void TForm1::About1Click() {
    std::string text = "\n";
    for (const char* line : {MainTitle, MakerRightsNotice, HelpAddress}) {
        text += line;
        text += "\n\n";
    }
    const QPoint mouse = QCursor::pos();
    ShowHelp(text, mouse.x(), mouse.y());
}

// A hint shows only after the mouse has moved within one cell: entering a cell switches the
// grid's hints off.
void TForm1::RegionViewMouseMove(Qt::KeyboardModifiers, int x, int y) {
    int column, row;
    RegionView->Grid().MouseToCell(x, y, column, row);
    if (row != LastMouseRow || column != LastMouseCol) {
        RegionView->SetShowHint(false);
        LastMouseRow = row;
        LastMouseCol = column;
        return;
    }
    // A negative column means the mouse is outside the cells, so the hint is emptied.
    if (column < 0) {
        RegionView->SetHint(QString());
    } else if (column == 0) {
        RegionView->SetHint(QStringLiteral("Select region"));
    } else {
        SfzParamDef* def = DefAtColumn(column);
        // Without a definition, the previous hint and its on or off state stay.
        if (!def)
            return;
        RegionView->SetHint(ToQt(def->HintText));
    }
    // Reached only on a move within the same cell, and ShowHints can still keep the hint off.
    RegionView->SetShowHint(ShowHints);
}
