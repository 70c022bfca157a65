/*
 * Rebuilds, draws and drives the region grid, together with the input controls, the sample list
 * and the recent files menu. RefreshView fills the grid from the document and stamps it with the
 * document's Serial; code that maps cells back to regions compares that stamp through
 * GridShowsDocument. Typed or pasted text sits in the cells until CommitTypedText moves it into
 * the params, so it has to be committed before a rebuild, which empties the grid. The slider and
 * the combo box write to the param directly and redraw its cell. EditBackup holds a cell's text
 * from the start of an edit until a commit or a control's change makes it stale.
 */
#include "app/MainForm.h"

#include "app/HelpForm.h"
#include "app/ImageList24x12.h"
#include "app/ToolsForm.h"
#include "app/core/PathText.h"
#include "app/core/RegionGridMath.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "platform/qt/ComboItems.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RowTextModel.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The pictures are built at the first draw and shared by later ones.
const ImageList24x12& Pictures() {
    static const ImageList24x12 pictures;
    return pictures;
}

struct CellColours {
    QColor Background;
    QColor Bar;
    QColor ListBar;
    QColor BelowZero;
};

// Selected regions draw with the darker set.
CellColours ColoursFor(bool selected) {
    if (selected)
        return {QColor(0xE8, 0xE8, 0xE8), QColor(0xD8, 0xE8, 0xD8), QColor(0xD8, 0xD8, 0xE8),
                QColor(0xE8, 0xD8, 0xD8)};
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0xDD, 0xEE, 0xDD), QColor(0xDD, 0xDD, 0xEE),
            QColor(0xEE, 0xDD, 0xDD)};
}

QRect ToQRect(const PixelRect& rect) {
    return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// The region a grid row was filled from; null for a row without one.
SfzRegion* RowRegion(const TStringGrid& grid, int row) {
    // Column 0 carries the region of its row. The pointer is good only while the document that
    // filled the grid is alive, which is why CommitTypedText checks GridShowsDocument first.
    const ObjectHolder* holder = grid.Objects(0, row);
    return holder ? holder->As<SfzRegion>() : nullptr;
}

// ValueCellAt fills in both members or neither, so testing Def is enough.
struct ValueCellOf {
    SfzRegion* Region = nullptr;
    SfzParamDef* Def = nullptr; // null outside the value cells
};

// The active region and the opcode of a value cell of the grid.
ValueCellOf ValueCellAt(const TStringGrid& grid, int col, int row) {
    // Row 0 is the header and column 0 the selector, so neither holds a value. The upper bounds
    // matter when the cursor lies outside a grid that has shrunk.
    if (col <= 0 || row <= 0 || col >= grid.ColCount() || row >= grid.RowCount())
        return {};
    SfzRegion* region = RowRegion(grid, row);
    SfzParamDef* def = OpcodeCatalogue ? OpcodeCatalogue->FindByColumn(col) : nullptr;
    if (!region || !region->IsActive() || !def)
        return {};
    return {region, def};
}

// What a param of def in the region would be when added now: the opcode unset, with the limits
// a new param gets.
const SfzParam& UnsetParam(SfzRegion& region, SfzParamDef& def, SfzParam& unset) {
    // The result is built in the caller's unset and returned by reference, so unset has to outlive
    // the use of the result. The region itself is not changed.
    unset.DefIndex = def.Index;
    unset.Owner = &region;
    // The limit starts at the far end of the opcode's own range: with Min 0 and Max 127, a range1
    // member gets 127 and any other gets 0. For a range pair the partner's value replaces it
    // below.
    unset.PartnerLimit = def.Role == "range1" ? def.Max : def.Min;
    // A row opcode has no value to parse, so it stops here.
    if (def.IsRow)
        return unset;
    def.ParseValue("", unset.Cell);
    if (def.Role != "range1" && def.Role != "range2")
        return unset;
    SfzParamDef* partnerDef = def.RangePartner();
    if (!partnerDef)
        return unset;
    ValueCell partner;
    // The partner may be unset as well; its value then comes from parsing an empty text, just as
    // for this param. A partner holding 60 makes the limit 60.
    if (const SfzParam* held = region.FindParam(partnerDef))
        partner = held->Cell;
    else
        partnerDef->ParseValue("", partner);
    unset.PartnerLimit = partner.Value;
    return unset;
}

// The region's param of def, or when it has none, the unset one. Never adds a param.
const SfzParam& ShownParam(SfzRegion& region, SfzParamDef& def, SfzParam& unset) {
    // The result refers either to the region's own param or to unset, so both must stay alive
    // while it is used. Drawing relies on this to show empty cells without filling the region with
    // params.
    const SfzParam* param = region.FindParam(&def);
    return param ? *param : UnsetParam(region, def, unset);
}

// Whether text is the param's value text, as GetValueText gives it.
bool ShowsText(const SfzParam& param, std::string_view text, std::string& scratch) {
    // Compares without asking the param for a new string; the caller's scratch buffer serves a
    // whole sweep over the cells. A row opcode shows no text, so only an empty cell matches it.
    const SfzParamDef* def = param.Def();
    if (def->IsRow)
        return text.empty();
    return def->ValueTextView(param.Cell, scratch) == text;
}

// Both the opcode's limits and the param's own limits go in. Span in the result is the column
// offset to the other member of a range pair, or 0.
ValueBar BarOf(const SfzParam& param, int width) {
    const SfzParamDef* def = param.Def();
    ValueBarInput in;
    in.Width = width;
    in.Value = param.Cell.Value;
    in.HasMin = def->HasMin;
    in.HasMax = def->HasMax;
    in.Min = def->Min;
    in.Max = def->Max;
    in.HasDefault = def->HasDefault;
    in.Default = def->Default;
    in.IsSample = def->IsSample;
    in.IsList = def->IsList;
    in.Role = def->Role;
    in.ParamMin = param.Min();
    in.ParamMax = param.Max();
    return ComputeValueBar(in);
}

} // namespace

// --- rebuilding the view ---

void TForm1::RefreshView() {
    // Throws away the grid's contents and builds them again, so text not yet committed must be
    // committed by the caller beforehand. Works without a document too, leaving an empty grid.
    HideInputControls();
    TStringGrid& grid = RegionView->Grid();
    // Read before the grid is emptied; they are needed at the end to scroll back to about the same
    // place.
    const int oldRows = grid.RowCount();
    const int oldTop = grid.TopRow();
    SampleView->setUpdatesEnabled(false);
    // The tools window's list is filled again below, so its chosen opcode is remembered first.
    const std::string chosenOpcode = Tools ? Tools->ChosenOpcode() : std::string();
    grid.BeginUpdate(); // the view hears of the rebuilt grid once
    grid.SetRowCount(1);
    grid.SetColCount(0);
    // While the grid is being rebuilt it belongs to no document; the real Serial is set only after
    // the rows are filled.
    grid.SetSource(0);
    SetCommentMemoText("");
    StringList usedNames;
    ShowSampleList();
    if (Document) {
        setWindowTitle(Document->HasFile ? ToQt("Zumar  " + Document->FullPath)
                                         : QString::fromUtf8(MainTitle));
        CurrentSampleList = &Document->SampleNames;

        // Opcodes in use are marked before the catalogue is asked for the grid columns and the
        // list of used names.
        Document->MarkUsedOpcodes();
        grid.SetColWidth(0, 25);
        if (OpcodeCatalogue) {
            OpcodeCatalogue->AddGridColumns(grid, true);
            OpcodeCatalogue->ListUsedNames(usedNames);
        }
        // Sorting comes before filling, so that grid rows follow the region order. SaveInstrument
        // also counts on this call to put the regions in the order they are written.
        Document->SortRegions();
        Document->FillGrid(grid);
        grid.SetSource(Document->Serial);
    }
    grid.EndUpdate();
    if (Tools)
        Tools->ListOpcodes(Document ? &usedNames : nullptr, chosenOpcode);
    if (Document) {
        grid.SetSelection({1, 1, 1, 1});
        // The selector column is fixed only if there is at least one value column beside it.
        if (grid.ColCount() > 1)
            grid.SetFixedCols(1);
        // Selecting a value cell clears the region selection, so this is skipped while regions are
        // selected; otherwise each refresh would undo Select All.
        if (!Busy && !Document->AnySelected()) {
            bool canSelect = true;
            RegionViewSelectCell(grid.Col(), grid.Row(), canSelect);
        }
        SetCommentMemoText(Document->HeadRegion->GetComment());
        UpdateRecentFiles();
    }
    // Worked out after the rows are filled, since the new row count may no longer reach the old
    // top row. A result of 0 leaves the scroll position alone.
    const int top = RestoredTopRow(oldRows, oldTop, grid.RowCount(), grid.VisibleRowCount());
    if (top > 0)
        grid.SetTopRow(top);
    SampleView->setUpdatesEnabled(true);
    Save1->setEnabled(true);
    SaveAs1->setEnabled(true);
    if (LogLines.Count() > 0)
        Log->show();
    ShowRecentFiles();
    RegionView->InvalidateGrid();
}

// The comparison uses the serial number, not the address, because a new document could be placed
// where a destroyed one was.
bool TForm1::GridShowsDocument() const {
    return Document && RegionView->Grid().Source() == Document->Serial;
}

// Hiding the editor comes first, so that what it holds is in the cell's text when CommitTypedText
// compares the cells.
void TForm1::CommitCellEdits() {
    if (RegionView->EditorMode())
        RegionView->HideEditor();
    CommitTypedText();
}

// Compares the cursor cell and the visible cells with what their params would show, and commits
// those that differ. Cells neither visible nor under the cursor are not looked at.
void TForm1::CommitTypedText() {
    if (!GridShowsDocument())
        return;
    TStringGrid& grid = RegionView->Grid();
    std::string scratch;
    // Commits the cell's text when it is not what the cell shows; returns the cell's param, null
    // when it has none.
    auto commit = [&](int col, int row) -> SfzParam* {
        const ValueCellOf cell = ValueCellAt(grid, col, row);
        if (!cell.Def)
            return nullptr;
        // Found, not added, so a cell that was merely looked at leaves the region as it was.
        SfzParam* param = cell.Region->FindParam(cell.Def);
        SfzParam unset;
        const SfzParam& shown = param ? *param : UnsetParam(*cell.Region, *cell.Def, unset);
        // An untouched cell stops here; without this test, a sweep would add a param for each
        // empty cell on screen.
        if (ShowsText(shown, grid.Cells(col, row), scratch))
            return param;
        param = cell.Region->GetOrAddParam(cell.Def);
        param->SetText(grid.Cells(col, row));
        // The param may give its text in another form than was typed. Writing that form back makes
        // the next comparison come out equal, so the cell is not committed again.
        grid.SetCell(col, row, param->GetValueText());
        // The held text predates this commit, so Escape must no longer put it back.
        EditBackup.clear();
        EditBackupHeld = false;
        return param;
    };
    // A changed range member's partner cell shows the new bar too.
    auto settle = [&](SfzParam* param, int col, int row) {
        if (!param || !param->Cell.Changed)
            return;
        // Span leads to the partner: +1 in column 4 redraws column 5, and -1 in column 5 redraws
        // column 4.
        const int span = BarOf(*param, grid.ColWidths(col)).Span;
        if (span != 0)
            Document->DrawCell(grid, col + span, row);
        // Cleared once the partner has been redrawn, so the next sweep does not draw it again.
        param->Cell.Changed = 0;
    };
    // Pasted or emptied cells near the cursor are on screen as well.
    commit(grid.Col(), grid.Row());
    const GridRect shown = grid.VisibleCells();
    std::vector<SfzParam*> rowParams;
    for (int row = shown.Top; row <= shown.Bottom; ++row) {
        // The whole row first: a partner's redraw must not drop the partner's own text.
        rowParams.clear();
        // One entry is pushed per column, null included, so that col - Left finds the right param:
        // with Left 3, column 5 is entry 2.
        for (int col = shown.Left; col <= shown.Right; ++col)
            rowParams.push_back(commit(col, row));
        for (int col = shown.Left; col <= shown.Right; ++col)
            settle(rowParams[static_cast<size_t>(col - shown.Left)], col, row);
    }

    const int col = grid.Col();
    const int row = grid.Row();
    // With the cursor cell scrolled out of view, the slider is left as it is.
    if (col < shown.Left || col > shown.Right || row < shown.Top || row > shown.Bottom)
        return;
    if (const ValueCellOf cell = ValueCellAt(grid, col, row); cell.Def) {
        SfzParam unset;
        // Signals are blocked so that following the value does not count as a move of the slider
        // by the user.
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setValue(ShownParam(*cell.Region, *cell.Def, unset).Cell.Value);
    }
}

// --- drawing ---

void TForm1::RegionViewDrawCell(QPainter& canvas, int col, int row, const PixelRect& rect,
                                GridDrawState) {
    // The header test comes before the column test, so the corner cell is drawn as a header.
    if (row <= 0) {
        DrawHeaderCell(canvas, col, rect);
        return;
    }
    if (col == 0) {
        DrawSelectorCell(canvas, row, rect);
        return;
    }
    // With a stale grid a row number could lead to the wrong region, so nothing is drawn until the
    // next refresh.
    if (!GridShowsDocument())
        return;
    SfzRegion* region = Document->FindRegion(row);
    SfzParamDef* def = region && OpcodeCatalogue ? OpcodeCatalogue->FindByColumn(col) : nullptr;
    if (!def)
        return;
    // Painting uses a stand-alone param for an opcode the region lacks; it must not change the
    // document.
    SfzParam unset;
    const SfzParam& param = ShownParam(*region, *def, unset);
    QColor textColour(0x00, 0x00, 0x00);
    if (CellIsText(param.Cell))
        textColour = QColor(0xFF, 0x00, 0x00);
    else if (CellIsDefault(param.Cell))
        textColour = QColor(0x80, 0x80, 0x80);
    DrawValueCell(canvas, &param, rect, textColour);
}

// Repeats the conditions under which RegionViewDrawCell reaches DrawValueCell, so the two have to
// be changed together.
bool TForm1::DrawsValueCell(int col, int row) const {
    return col > 0 && row > 0 && GridShowsDocument() && Document->FindRegion(row) &&
           OpcodeCatalogue && OpcodeCatalogue->FindByColumn(col);
}

// A null param draws an empty, unselected cell. The returned span tells the caller which neighbour
// shares the bar, with 0 for none.
int TForm1::DrawValueCell(QPainter& canvas, const SfzParam* param, const PixelRect& rect,
                          const QColor& textColour) {
    const bool selected = param && param->Owner && param->Owner->Selected;
    const CellColours colours = ColoursFor(selected);
    ValueBar bar;
    std::string text;
    if (param) {
        text = param->GetValueText();
        bar = BarOf(*param, rect.Width());
    }
    // The clip and the pen set below would otherwise carry over to whatever is painted next.
    canvas.save();
    const QRect cell = ToQRect(rect);
    canvas.fillRect(cell, colours.Background);
    // The bar is painted over the background and under the text. With both ends included, X1 10
    // and X2 14 make it five pixels wide.
    if (bar.Drawn) {
        QColor colour = colours.Bar;
        if (bar.Colour == BarColour::List)
            colour = colours.ListBar;
        else if (bar.Colour == BarColour::BelowZero)
            colour = colours.BelowZero;
        // From left + x1 to left + x2, both included.
        canvas.fillRect(QRect(rect.Left + bar.X1, rect.Top, bar.X2 + 1 - bar.X1, rect.Height()),
                        colour);
    }
    // A text wider than the column is cut at the cell's edge instead of running into the next
    // cell.
    canvas.setClipRect(cell);
    canvas.setPen(textColour);
    canvas.drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    ToQt(text));
    canvas.restore();
    return bar.Span;
}

void TForm1::DrawHeaderCell(QPainter& canvas, int col, const PixelRect& rect) {
    if (!Document)
        return;
    const int x = rect.Right - 16;
    const int y = rect.Bottom - 14;
    // The second sort column is drawn first, so the main column's arrow ends up on top should both
    // be the same column.
    if (col == Document->SecondSortColumn)
        Pictures().Draw(canvas, x, y, Document->SecondSortAscending ? 4 : 5);
    if (col == Document->SortColumn)
        Pictures().Draw(canvas, x, y, Document->SortAscending ? 2 : 3);
}

void TForm1::DrawSelectorCell(QPainter& canvas, int row, const PixelRect& rect) {
    if (!GridShowsDocument())
        return;
    const SfzRegion* region = Document->FindRegion(row);
    if (!region)
        return;
    QColor colour = palette().color(QPalette::Button);
    // A sounding region shows red when Preview is enabled or the document has no file, and green
    // otherwise.
    if (region->NoteHit)
        colour = Preview->isEnabled() || !Document->HasFile ? QColor(0xFF, 0x99, 0x99)
                                                            : QColor(0xAA, 0xDD, 0xAA);
    // One pixel is left free on each side, so neighbouring rows stay apart.
    canvas.fillRect(QRect(rect.Left + 1, rect.Top + 1, rect.Width() - 2, rect.Height() - 2),
                    colour);
    Pictures().Draw(canvas, rect.Left, rect.Top + 5, region->Selected ? 1 : 0);
}

// --- the cursor and the input controls ---

void TForm1::RegionViewSelectCell(int col, int row, bool&) {
    // The unnamed flag is never written, so this handler does not refuse a cell. Controls of the
    // previous cell are hidden first, because the new cell may need none.
    HideInputControls();
    CurrentCol = col;
    CurrentRow = row;
    if (!Document)
        return;
    TStringGrid& grid = RegionView->Grid();
    // Going to a value cell drops the region selection; the selector column keeps it.
    if (col != 0)
        Document->SelectRegions(&grid, 0, false);
    SfzParamDef* def = OpcodeCatalogue ? OpcodeCatalogue->FindByColumn(col) : nullptr;
    if (!def)
        return;
    if (col > 0) {
        RegionView->SetHint(ToQt(def->HelpText));
        const QRect rect = RegionView->CellRectOnView(col, row);
        SfzParam* param = GridShowsDocument() ? Document->GetCellParam(col, row, true) : nullptr;
        const int gridLeft = RegionView->x();
        const int gridTop = RegionView->y();
        // The cell's rectangle is relative to the grid view, while the controls are placed in the
        // coordinates the view itself sits in, so the view's position is added.
        int x = gridLeft + rect.left();
        QWidget* placed = nullptr;
        // A number with both limits gets the slider, and a list that is not a string gets the
        // combo box or the button. Other opcodes get no control, and the editor is left alone.
        if (def->HasMin && def->HasMax && !def->IsList) {
            int w = grid.ColWidths(col);
            // The slider of a range pair covers both columns: at 40 pixels each, w becomes 80 and
            // the slider is 90 wide, starting 5 pixels to the left.
            if (def->Role == "range1" || def->Role == "range2")
                w *= 2;
            // For the upper member the slider starts at the lower one, a column to the left. If
            // that column is scrolled out of view, its rectangle is empty and the start is
            // reckoned from its width.
            if (def->Role == "range2") {
                const QRect low = RegionView->CellRectOnView(col - 1, row);
                x = low.isEmpty() ? x - grid.ColWidths(col - 1) : gridLeft + low.left();
            }
            // Setting the range can move the value by itself, and the signals of both calls would
            // reach the change handler; hence the blocker covers the whole branch.
            const QSignalBlocker quiet(TrackBar1);
            TrackBar1->setRange(def->Min, def->Max);
            TrackBar1->setGeometry(x - 5, gridTop + rect.top() + rect.height() - 4, w + 10,
                                   TrackBar1->height());
            TrackBar1->setValue(param ? param->Cell.Value : def->Default);
            TrackBar1->setToolTip(ToQt(def->HintText));
            RegionView->HideEditor();
            placed = TrackBar1;
        } else if (def->IsList && !def->IsString) {
            const int w = grid.ColWidths(col);
            // A sample opcode whose list is still empty has nothing to choose from, so it gets the
            // Add button instead.
            if (!def->IsSample || def->List().Count() > 0) {
                const QSignalBlocker quiet(ComboBox1);
                SetComboItems(*ComboBox1, def->List());
                ComboBox1->setGeometry(x - 2, gridTop + rect.top() - 2, w + 2, ComboBox1->height());
                ComboBox1->setCurrentIndex(param ? param->Cell.Value : def->Default);
                ComboBox1->setToolTip(ToQt(def->HintText));
                placed = ComboBox1;
            } else {
                Button1->setGeometry(x, gridTop + rect.top(), w, Button1->height());
                Button1->setText(QStringLiteral("Add"));
                placed = Button1;
            }
            RegionView->HideEditor();
        }
        // A control is placed even for a cell out of view, but shown only if the cell is visible,
        // the control fits the view's height and the user has input controls switched on.
        if (placed && !rect.isEmpty() &&
            InputControlShown(placed->y(), gridTop, RegionView->height(),
                              InputControls1->isChecked())) {
            placed->show();
            placed->raise();
        }
    }
    HelpColumn = col;
    if (HelpForm)
        HelpForm->ShowHelpText(def->HelpText);
}

void TForm1::RegionViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                 int y) {
    TStringGrid& grid = RegionView->Grid();
    int col, row;
    grid.MouseToCell(x, y, col, row);
    // Remembered even without a document, and before any branch changes the cursor.
    LastMouseCol = col;
    LastMouseRow = row;
    HelpColumn = col;
    if (!Document)
        return;
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const bool shiftHeld = shift.testFlag(Qt::ShiftModifier);
    const bool left = button == Qt::LeftButton;
    // With -1 as the current cell, the next request for edit text matches no cell, so
    // RegionViewGetEditText selects the cell afresh before it lets an edit begin.
    auto noCursor = [&] {
        RegionView->HideEditor();
        CurrentCol = CurrentRow = -1;
    };
    // The corner cell selects all regions, whichever button is used.
    if (col == 0 && row == 0) {
        HideInputControls();
        Document->SelectRegions(&grid, 0, true);
        noCursor();
    } else if (col == 0 && left) {
        // Only the left button changes the selection here. Another button on a row's selector
        // matches none of the branches, so the selected regions stay selected.
        HideInputControls();
        if (Document->FindRegion(row)) {
            if (shiftHeld) {
                // The sign tells the kinds of click apart: Shift on row 7 passes -7, while Ctrl
                // passes 7 with true.
                Document->SelectRegions(&grid, -row, ctrl);
            } else if (ctrl) {
                Document->SelectRegions(&grid, row, true);
            } else {
                // A plain click first clears the whole selection and then names the one row, so
                // the two calls must stay in this order.
                Document->SelectRegions(&grid, 0, false);
                Document->SelectRegions(&grid, row, false);
            }
        }
        noCursor();
    } else if (row == 0) {
        HideInputControls();
        if (left)
            SortByColumn(col);
        CurrentCol = CurrentRow = -1;
    } else if (col == -1 && row == -1) {
        // A click outside the cells, reported as -1 for both column and row, clears the region
        // selection.
        HideInputControls();
        Document->SelectRegions(&grid, 0, false);
        noCursor();
    } else if (col > 0 && row > 0) {
        grid.SetSelection({col, row, col, row});
    }
    RegionView->InvalidateGrid();
}

void TForm1::SortByColumn(int col) {
    if (col == 0 || !Document)
        return;
    // Sorting ends in a rebuild of the grid, which would drop typed text.
    CommitCellEdits();
    if (col == Document->SortColumn) {
        Document->SortAscending = Document->SortAscending ? 0 : 1;
    } else {
        // The former main column becomes the second one and keeps its direction. Sorted by column
        // 3 descending, a click on column 5 gives 5 ascending, then 3 descending; another click on
        // 5 turns only 5 around.
        Document->SecondSortColumn = Document->SortColumn;
        Document->SecondSortAscending = Document->SortAscending;
        Document->SortColumn = col;
        Document->SortAscending = 1;
    }
    RefreshView();
}

void TForm1::RegionViewGetEditText(int col, int row, std::string& value) {
    // The first request for a cell that is not the current one only selects it and closes the
    // editor. Once it is current, the next request goes on to edit.
    if ((col > 0 && row > 0 && col != CurrentCol) || row != CurrentRow) {
        RegionView->HideEditor();
        bool canSelect = true;
        RegionViewSelectCell(col, row, canSelect);
        if (GridShowsDocument())
            Document->DrawCell(RegionView->Grid(), col, row);
        return;
    }
    if (col == 0) {
        RegionView->HideEditor();
        return;
    }
    if (!Document)
        return;
    // Editing a single value ends the selection of whole regions, which Copy and Delete would
    // otherwise act on.
    if (col > 0)
        Document->SelectRegions(&RegionView->Grid(), 0, false);
    // EscapeClick puts this text back. It is held until a commit, the slider or the combo box
    // changes the cell by another way.
    EditBackup = value;
    EditBackupHeld = true;
}

void TForm1::TrackBar1Change() {
    // Without keyboard focus the move did not come from the user, so the param stays as it is.
    if (!TrackBar1->hasFocus() || !Document)
        return;
    TStringGrid& grid = RegionView->Grid();
    SfzParam* param = Document->GetCellParam(grid.Col(), grid.Row(), true);
    if (!param)
        return;
    const int position = TrackBar1->value();
    // The slider works in the scaled integers that the cell stores, while SetFloat takes the
    // opcode's own units, hence the conversion. An unchanged position writes nothing.
    if (position != param->Cell.Value)
        param->SetFloat(static_cast<float>(param->Def()->ScaledToFloat(position)));
    // The slider's value is now the cell's value, so Escape must not bring the older text back.
    EditBackup.clear();
    EditBackupHeld = false;
    Document->DrawCell(grid, grid.Col(), grid.Row());
}

void TForm1::ComboBox1Change() {
    const int index = ComboBox1->currentIndex();
    // Qt gives -1 when the combo box has no current item, for example after its items were
    // cleared.
    if (index < 0 || !Document)
        return;
    TStringGrid& grid = RegionView->Grid();
    SfzParam* param = Document->GetCellParam(grid.Col(), grid.Row(), true);
    if (!param)
        return;
    const std::string text = FromQt(ComboBox1->itemText(index));
    // Choosing the entry already shown sets nothing, though the held text is still dropped below.
    if (text != param->GetValueText())
        param->SetText(text);
    EditBackup.clear();
    EditBackupHeld = false;
    Document->DrawCell(grid, grid.Col(), grid.Row());
}

// --- the sample list ---

// A list that would be filled again with the same rows keeps them; it only loses its current
// row, its selection and its scroll position, as a list filled again does.
void TForm1::ShowSampleList() {
    const SfzSample* chain = Document ? Document->SampleChain : nullptr;
    // The document's name list is filled again only if it no longer matches the chain; without
    // samples it has to be empty.
    if (Document &&
        !(chain ? chain->ListedIn(Document->SampleNames) : Document->SampleNames.Count() == 0)) {
        Document->SampleNames.Clear();
        if (Document->SampleChain)
            Document->SampleChain->AddToStringList(Document->SampleNames);
    }
    const uint64_t shown = chain ? chain->ListViewHash() : 0;
    const uint64_t serial = Document ? Document->Serial : 0;
    // The hash stands for the rows' contents. The serial is compared too, because equal rows from
    // another document would leave SampleRows pointing at destroyed entries.
    if (shown == ShownSamples && serial == ShownSerial &&
        SampleItems->rowCount() == static_cast<int>(SampleRows.size())) {
        SampleView->clearSelection();
        SampleView->setCurrentIndex({});
        SampleView->scrollToTop();
        SampleView->horizontalScrollBar()->setValue(0);
        return;
    }
    ShownSamples = shown;
    ShownSerial = serial;
    SampleRows.clear();
    if (chain)
        chain->AddToListView(SampleRows);
    // Gives back the spare room left over from filling, or from a longer list shown before.
    SampleRows.shrink_to_fit();
    // The rows read the entries' texts as they are shown.
    SampleItems->Reset(static_cast<int>(SampleRows.size()), [this](int row, int column) {
        const SfzSample* entry = SampleOfRow(row);
        if (!entry)
            return QString();
        return column == 0 ? ToQt(entry->Name) : ToQt(entry->Where());
    });
}

// SampleRows holds plain pointers into the document's chain. Between a replaced document and the
// next ShowSampleList the serials differ, so a row asked for in that time gives null and is shown
// blank.
const SfzSample* TForm1::SampleOfRow(int row) const {
    if (!Document || Document->Serial != ShownSerial || row < 0 ||
        static_cast<size_t>(row) >= SampleRows.size())
        return nullptr;
    return SampleRows[static_cast<size_t>(row)];
}

// --- the recent files ---

void TForm1::UpdateRecentFiles() {
    if (!Document)
        return;
    // After a deletion the next entry slides into place i, so i moves on only when nothing was
    // removed. This also clears duplicates of the path.
    for (int i = 0; i < RecentFiles.Count();) {
        if (RecentFiles[i] == Document->FullPath)
            RecentFiles.Delete(i);
        else
            ++i;
    }
    // The current file goes to the front. A document without a file adds nothing.
    if (Document->HasFile && !Document->FullPath.empty())
        RecentFiles.Insert(0, Document->FullPath);
}

void TForm1::ShowRecentFiles() {
    const QFontMetrics metrics(font());
    auto width = [&](std::string_view text) {
        return metrics.horizontalAdvance(ToQt(std::string(text)));
    };
    // The menu has a fixed number of entries; those beyond the list are emptied and hidden, and
    // names beyond the menu are not shown.
    for (int i = 0; i < static_cast<int>(recent.size()); ++i) {
        if (i < RecentFiles.Count()) {
            // Paths wider than 200 pixels in the form's font are shortened for display; the list
            // keeps the full path, which recent0Click opens by index.
            QString caption = ToQt(MinimizeName(RecentFiles[i], 200, width));
            // Qt takes a single & in a menu text as the mark of a shortcut key, so "R&B.sfz" is
            // set as "R&&B.sfz" to show as written.
            recent[i]->setText(caption.replace(u'&', QStringLiteral("&&")));
            recent[i]->setVisible(true);
        } else {
            recent[i]->setText(QString());
            recent[i]->setVisible(false);
        }
    }
}
