#include "app/MainForm.h"

#include "model/SfzInstrument.h"
#include "model/UndoJournal.h"

// The marker's before and after snapshots never merge, so the group's ends stay in the journal
// and the Undo and Redo commands step through everything between them.
void TForm1::UndoGroup(bool open) {
    if (!Document)
        return;
    GroupMarker.Value = open ? 0 : 1;
    UndoRecord(&GroupMarker, &Document->Journal, 2);
    GroupMarker.Value = open ? 1 : 0;
    UndoRecord(&GroupMarker, &Document->Journal, 3);
}

void TForm1::Undo1Click() {
    if (!Document)
        return;
    CommitCellEdits();
    GroupMarker.Value = 0;
    if (!UndoStep(&Document->Journal))
        return;
    while (GroupMarker.Value != 0 && UndoStep(&Document->Journal)) {
    }
    RefreshView();
}

void TForm1::Redo1Click() {
    if (!Document)
        return;
    CommitCellEdits();
    GroupMarker.Value = 0;
    if (!RedoStep(&Document->Journal))
        return;
    while (GroupMarker.Value != 0 && RedoStep(&Document->Journal)) {
    }
    RefreshView();
}
