#include "app/MainForm.h"

#include "app/ChooseNumberForm.h"
#include "app/HelpForm.h"
#include "app/NameForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzPasteText.h"
#include "model/SfzRegion.h"
#include "platform/core/Text.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <vector>

namespace {

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQt(text));
}

// The column that shows sample names keeps their letter case when a cell is pasted.
bool IsSampleColumn(int column) {
    // Without a catalogue, or for a column with no definition, the answer is false and the pasted
    // text is lowered.
    const SfzParamDef* def = OpcodeCatalogue ? OpcodeCatalogue->FindByColumn(column) : nullptr;
    return def && def->Name == "sample";
}

// A typed opcode name that the file could not read back (a blank or control byte, "=", "<",
// or a leading "/") is refused like Cancel.
bool IsUsableOpcodeName(const std::string& name) {
    // The empty test must come first, since front() on an empty string is undefined.
    if (name.empty() || name.front() == '/')
        return false;
    // The cast keeps bytes of 128 and above, as in UTF-8 letters, out of the control range. Where
    // char is signed, 0xC3 would be negative and be refused.
    for (char c : name)
        if (static_cast<unsigned char>(c) <= 32 || c == '=' || c == '<')
            return false;
    return true;
}

} // namespace

void TForm1::Edit1Click() {
    if (!Document)
        return;
    const UndoJournal& journal = Document->Journal;
    // A step to undo, also past a save (Modified alone would hide it then).
    Undo1->setEnabled(CanUndo(&journal));
    Redo1->setEnabled(journal.Cursor != nullptr && journal.Cursor != journal.Newest);
}

void TForm1::Copy1Click() {
    if (!Document)
        return;
    if (Document->AnySelected()) {
        CommitCellEdits();
        SetClipboardText(Document->SelectedRegionsText());
        return;
    }
    if (RegionView->EditorMode()) {
        RegionView->CellEditor()->copy(); // the editor's selected text, as in any text box
        return;
    }
    const TStringGrid& grid = RegionView->Grid();
    SetClipboardText(grid.Cells(grid.Col(), grid.Row()));
}

void TForm1::Paste1Click() {
    if (!Document)
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    if (RegionView->EditorMode() && !Document->AnySelected()) {
        RegionView->CellEditor()->insert(ToQt(BlankControls(FromQt(mime->text()))));
        return;
    }
    BusyScope busy(BusyDepth);
    HideInputControls();
    const std::string clipboard = FromQt(mime->text());
    const std::string text = LowerCasePastedText(ExpandPastedText(clipboard, *Document, &LogLines));
    if (text.find("<region>") != std::string::npos) {
        CommitCellEdits();
        UndoGroup(true);
        CurrentSampleList = &Document->SampleNames;
        ParseStream(Document.get(), text, &LogLines);
        Document->UpdateSampleList();
        Document->SortRegions();
        if (Document->CountRegions() > 1)
            Document->RemovePlaceholders();
        RefreshView();
        UndoGroup(false);
        return;
    }
    // One cell: its text is committed when the cell is next painted.
    TStringGrid& grid = RegionView->Grid();
    RegionView->CancelEditor(); // the pasted text replaces what the editor holds
    const int col = grid.Col();
    const int row = grid.Row();
    // A value is one line: pasted lines and cells become blanks.
    const std::string cell = BlankControls(clipboard);
    grid.SetCell(col, row, IsSampleColumn(col) ? cell : LowerAscii(cell));
    if (row < grid.RowCount() - 1)
        RegionView->MoveCursor(col, row + 1);
}

void TForm1::Delete1Click() {
    if (!Document)
        return;
    if (Document->AnySelected()) {
        CommitCellEdits();
        UndoGroup(true);
        Document->DeleteSelected();
        // The document is not left without regions: deleting the last one adds an empty region
        // with an empty sample, flagged as a placeholder.
        if (Document->CountRegions() == 0) {
            SfzRegion* placeholder = Document->AddRegion();
            placeholder->SetOpcode("sample", "");
            placeholder->Placeholder = 1;
        }
        RefreshView();
        UndoGroup(false);
        return;
    }
    TStringGrid& grid = RegionView->Grid();
    RegionView->CancelEditor();
    grid.SetCell(grid.Col(), grid.Row(), "");
}

void TForm1::Cut1Click() {
    if (Document && RegionView->EditorMode() && !Document->AnySelected()) {
        RegionView->CellEditor()->cut();
        return;
    }
    Copy1Click();
    Delete1Click();
}

void TForm1::SelectAll1Click() {
    if (!Document)
        return;
    // Edits are committed before the selection changes and the view is rebuilt.
    CommitCellEdits();
    Document->SelectRegions(nullptr, 0, true);
    RefreshView();
}

void TForm1::AddRegionClick() {
    if (!Document)
        return;
    CommitCellEdits();
    UndoGroup(true);
    Document->AddRegion();
    PageControl1->setCurrentWidget(RegionTab);
    RefreshView();
    UndoGroup(false);
}

// Adds the delta to the param's own value, not to the text in the grid, so the cell has to be
// redrawn afterwards.
void TForm1::StepCellValue(int column, int row, std::int32_t delta) {
    if (!Document)
        return;
    if (SfzParam* param = Document->GetCellParam(column, row, true))
        param->AddInt(delta);
    Document->DrawCell(RegionView->Grid(), column, row);
}

void TForm1::Increment1Click(QAction* sender) {
    CommitCellEdits(); // the typed value is the one stepped
    const TStringGrid& grid = RegionView->Grid();
    StepCellValue(grid.Col(), grid.Row(), sender == CoarseUp1 ? 100 : 1);
}

void TForm1::Decrement1Click(QAction* sender) {
    CommitCellEdits();
    const TStringGrid& grid = RegionView->Grid();
    StepCellValue(grid.Col(), grid.Row(), sender == CoarseDown1 ? -100 : -1);
}

void TForm1::EscapeClick() {
    RegionView->HideEditor();
    if (HelpForm)
        HelpForm->hide();
    HideInputControls();
    // A separate flag is needed because an empty EditBackup is valid: the cell may have been blank
    // before the edit.
    if (!Document || !EditBackupHeld)
        return;
    // The held text goes back before the edited text is committed.
    TStringGrid& grid = RegionView->Grid();
    if (SfzParam* param = Document->GetCellParam(grid.Col(), grid.Row(), true)) {
        param->SetText(EditBackup);
        Document->DrawCell(grid, grid.Col(), grid.Row());
    }
    // The backup is used once, so a second Esc does not overwrite later changes with it.
    EditBackup.clear();
    EditBackupHeld = false;
}

// A column is added by giving the head region the opcode with no value; not journalled.
void TForm1::OpcodeMenuClick(QAction* item) {
    if (!Document || !item)
        return;
    const std::string caption = FromQt(item->text());
    if (caption.empty())
        return;
    CommitCellEdits();
    // A caption ending in "N" stands for a numbered family, and Form2 asks for the number.
    // Cancelling adds no column, but the cell edits committed above stay.
    if (caption.back() == 'N') {
        if (!Form2 || Form2->exec() != QDialog::Accepted)
            return;
        // Collected first: setting a numbered opcode appends its definition to the catalogue.
        std::vector<std::string> names;
        // Matches the caption against both names, so paired opcodes get their columns together.
        // The final "N" is replaced by the entered text: "on_loccN" with 7 becomes "on_locc7".
        for (const SfzParamDef* def = OpcodeCatalogue; def; def = def->Next)
            if ((def->Name == caption || def->PairName == caption) && !def->Name.empty() &&
                def->Name.back() == 'N')
                names.push_back(def->Name.substr(0, def->Name.size() - 1) + Form2->ResultText);
        for (const std::string& name : names)
            Document->HeadRegion->SetOpcode(name, "");
    } else {
        Document->HeadRegion->SetOpcode(caption, "");
    }
    RefreshView();
}

void TForm1::OtherOpcodeClick() {
    if (!Document || !Form4)
        return;
    // The dialog object is reused, so the name typed last time has to be removed.
    Form4->Edit1->clear();
    if (Form4->exec() != QDialog::Accepted)
        return;
    const std::string name = Form4->ResultText;
    if (!IsUsableOpcodeName(name))
        return;
    // Reached only with an accepted, usable name; a cancelled or refused one leaves the pending
    // cell edits alone.
    CommitCellEdits();
    Document->HeadRegion->SetOpcode(name, "");
    RefreshView();
}
