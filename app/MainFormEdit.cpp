#include "app/MainForm.h"

#include "app/HelpForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzPasteText.h"
#include "model/SfzRegion.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabWidget>

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQt(text));
}

// The column that shows sample names keeps their letter case when a cell is pasted.
bool IsSampleColumn(int column) {
    const SfzParamDef* def = OpcodeCatalogue ? OpcodeCatalogue->FindByColumn(column) : nullptr;
    return def && def->Name == "sample";
}

} // namespace

void TForm1::Edit1Click() {
    if (!Document)
        return;
    const UndoJournal& journal = Document->Journal;
    Undo1->setEnabled(journal.Modified != 0);
    Redo1->setEnabled(journal.Cursor != nullptr && journal.Cursor != journal.Newest);
}

void TForm1::Copy1Click() {
    if (!Document)
        return;
    if (Document->AnySelected()) {
        SetClipboardText(Document->SelectedRegionsText());
        return;
    }
    if (RegionView->EditorMode())
        return;
    const TStringGrid& grid = RegionView->Grid();
    SetClipboardText(grid.Cells(grid.Col(), grid.Row()));
}

void TForm1::Paste1Click() {
    if (!Document)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    BusyScope busy(BusyDepth);
    HideInputControls();
    const std::string clipboard = FromQt(data->text());
    const std::string text = LowerCasePastedText(clipboard);
    if (text.find("<region>") != std::string::npos) {
        UndoGroup(true);
        CurrentSampleList = &Document->SampleNames;
        ParseStream(Document, text, &LogLines);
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
    grid.SetCell(col, row, IsSampleColumn(col) ? clipboard : LowerAscii(clipboard));
    if (row < grid.RowCount() - 1)
        RegionView->MoveCursor(col, row + 1);
}

void TForm1::Delete1Click() {
    if (!Document)
        return;
    if (Document->AnySelected()) {
        UndoGroup(true);
        Document->DeleteSelected();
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
    Copy1Click();
    Delete1Click();
}

void TForm1::SelectAll1Click() {
    if (!Document)
        return;
    Document->SelectRegions(nullptr, 0, true);
    RefreshView();
}

void TForm1::AddRegionClick() {
    if (!Document)
        return;
    UndoGroup(true);
    Document->AddRegion();
    PageControl1->setCurrentWidget(RegionTab);
    RefreshView();
    UndoGroup(false);
}

void TForm1::StepCellValue(int column, int row, std::int32_t delta) {
    if (!Document)
        return;
    if (SfzParam* param = Document->GetCellParam(column, row, true))
        param->AddInt(delta);
    Document->DrawCell(RegionView->Grid(), column, row);
}

void TForm1::Increment1Click(QAction* sender) {
    const TStringGrid& grid = RegionView->Grid();
    StepCellValue(grid.Col(), grid.Row(), sender == CoarseUp1 ? 100 : 1);
}

void TForm1::Decrement1Click(QAction* sender) {
    const TStringGrid& grid = RegionView->Grid();
    StepCellValue(grid.Col(), grid.Row(), sender == CoarseDown1 ? -100 : -1);
}

void TForm1::EscapeClick() {
    RegionView->HideEditor();
    if (HelpForm)
        HelpForm->hide();
    HideInputControls();
    if (!Document || !EditBackupHeld)
        return;
    // The held text goes back before the edited text is committed.
    TStringGrid& grid = RegionView->Grid();
    if (SfzParam* param = Document->GetCellParam(grid.Col(), grid.Row(), true)) {
        param->SetText(EditBackup);
        Document->DrawCell(grid, grid.Col(), grid.Row());
    }
    EditBackup.clear();
    EditBackupHeld = false;
}
