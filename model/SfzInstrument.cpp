/*
 * Holds one document's regions as a linked chain and derives the rest from it: Regions() lists the
 * chain, FindRegion() maps a grid row to its region, and the grid is filled from both. Deleting
 * here only makes a region inactive and leaves it in the chain. SortRegions() leaves the chain
 * alone and hands out Row numbers from 1, after which the next lookup rebuilds the row index.
 * FillGrid() notes which opcodes had a column, and sorting uses those notes to give unset cells a
 * key.
 */
#include "model/SfzInstrument.h"

#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "platform/core/DataGrid.h"

#include <algorithm>
#include <unordered_set>

namespace {

uint64_t NextSerial() {
    static uint64_t last = 0;
    return ++last;
}

} // namespace

SfzInstrument::SfzInstrument()
    : Serial(NextSerial()), Holder(std::make_unique<ObjectHolder>(this)) {
    HeadRegion = new SfzRegion(false, &Journal);
    HeadRegion->Pool = &ParamStore;
    LastRegion = HeadRegion;
    // AppendSample links behind the last indexed entry, so the chain must hold one from the start;
    // this one is marked unlisted.
    SampleChain = new SfzSample;
    SampleChain->Listed = 0;
    UndoClear(&Journal);
}

// The journal is cleared first, while the regions and samples that its steps may refer to still
// exist.
SfzInstrument::~SfzInstrument() {
    UndoClear(&Journal);
    delete SampleChain;
    delete HeadRegion;
}

SfzRegion* SfzInstrument::AddRegion() {
    auto* region = new SfzRegion(&Journal);
    region->Pool = &ParamStore;
    while (LastRegion->Next != nullptr) // someone appended behind our back
        LastRegion = LastRegion->Next;
    LastRegion->Next = region;
    LastRegion = region;
    RowIndexValid = false;
    return region;
}

// Gives each row the first active region in chain order that claims it; rows nobody claims stay
// null. Regions at rows 1 and 3 make four slots, with 0 and 2 null.
void SfzInstrument::BuildRowIndex() const {
    RowIndex.clear();
    for (SfzRegion* region : Regions()) {
        if (!region->IsActive() || region->Row < 0)
            continue;
        const auto row = static_cast<size_t>(region->Row);
        if (RowIndex.size() <= row)
            RowIndex.resize(row + 1, nullptr);
        if (RowIndex[row] == nullptr)
            RowIndex[row] = region;
    }
    RowIndexRevision = Journal.RegionListRevision;
    RowIndexValid = true;
}

// Appends only the regions linked behind the last one seen, which holds as long as regions join at
// the end and none is unlinked. A call after AddRegion may reallocate the vector, so keep no
// iterator across one.
const std::vector<SfzRegion*>& SfzInstrument::Regions() const {
    if (ChainOrder.empty())
        ChainOrder.push_back(HeadRegion);
    while (SfzRegion* next = ChainOrder.back()->Next)
        ChainOrder.push_back(next);
    return ChainOrder;
}

SfzRegion* SfzInstrument::FindRegion(int row) const {
    if (!RowIndexValid || RowIndexRevision != Journal.RegionListRevision)
        BuildRowIndex();
    if (row < 0 || static_cast<size_t>(row) >= RowIndex.size())
        return nullptr;
    return RowIndex[row];
}

bool SfzInstrument::AnySelected() const {
    for (const SfzRegion* region : Regions())
        if (region->IsActive() && region->Selected)
            return true;
    return false;
}

int SfzInstrument::CountRegions() const {
    int count = 0;
    for (const SfzRegion* region : Regions())
        count += region->IsActive() ? 1 : 0;
    return count;
}

int SfzInstrument::RemovePlaceholders() {
    int removed = 0;
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next)
        if (region->IsActive() && region->Placeholder) {
            region->SetActive(false);
            ++removed;
        }
    return removed;
}

void SfzInstrument::DeleteSelected() {
    // A region deleted before keeps no flag either, so an undo never brings it back selected.
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next) {
        if (!region->Selected)
            continue;
        if (region->IsActive())
            region->SetActive(false);
        region->Selected = 0;
    }
}

void SfzInstrument::GetKeywords(StringList& list) {
    list.Clear();
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next) {
        if (!region->IsActive())
            continue;
        if (const SfzParam* keyword = region->FindParam("keyword"))
            list.AddObject(keyword->GetValueText(), &region->Holder);
    }
}

// n = 0 selects all regions (keep) or none, n > 0 acts on row n alone, and n < 0 selects from the
// anchor to row -n. The result is 1 for n > 0, even when no region has that row, and 0 otherwise.
int SfzInstrument::SelectRegions(TStringGrid* grid, int n, bool keep) {
    const auto select = [&](SfzRegion* region, uint8_t selected) {
        if (region->Selected == selected)
            return;
        region->Selected = selected;
        if (grid != nullptr)
            DrawRow(*grid, region->Row);
    };
    if (n == 0) {
        const std::vector<SfzRegion*>& regions = Regions();
        // A deselection walks only the regions added since the last one.
        for (size_t i = keep ? 0 : std::min(UnselectedUpTo, regions.size()); i < regions.size();
             ++i)
            select(regions[i], keep ? 1 : 0);
        UnselectedUpTo = keep ? 0 : regions.size();
        SelectionAnchor = nullptr;
        return 0;
    }
    // The code below can flag a region at any index, so the next deselection has to start from the
    // front again.
    UnselectedUpTo = 0;
    if (n > 0) {
        SfzRegion* region = FindRegion(n);
        if (region == nullptr)
            return 1;
        SelectionAnchor = region;
        select(region, keep ? (region->Selected ? 0 : 1) : 1);
        return 1;
    }
    const int m = -n;
    // With the anchor at row 7, n = -3 selects rows 3 to 7, and a following n = -9 without keep
    // leaves 7 to 9, as the anchor stays. Without an anchor the range is row m alone.
    const int a = SelectionAnchor != nullptr ? SelectionAnchor->Row : m;
    const int low = std::min(a, m);
    const int high = std::max(a, m);
    for (SfzRegion* region : Regions()) {
        const bool inRange = low <= region->Row && region->Row <= high;
        if (!keep && !inRange)
            select(region, 0);
        if (region->Row == m && SelectionAnchor == nullptr)
            SelectionAnchor = region;
        if (inRange)
            select(region, 1);
    }
    return 0;
}

// Marks the opcodes that any region has a param for, inactive regions included, and then their
// pair partners. Columns must be assigned afresh afterwards.
void SfzInstrument::MarkUsedOpcodes() {
    for (SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next) {
        def->Used = 0;
        def->Column = -99;
    }
    for (SfzRegion* region : Regions())
        for (SfzParam* param = region->Params; param != nullptr; param = param->Next)
            param->Def()->Used = 1;
    // The pair names are gathered in full before any partner is marked, so a partner is found on
    // either side of the used def in the catalogue.
    std::unordered_set<std::string> pairs;
    for (const SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next)
        if (def->Used && !def->PairName.empty())
            pairs.insert(def->PairName);
    // A def whose name ends in N is not marked through its pair, only by a param of its own.
    for (SfzParamDef* def = OpcodeCatalogue; def != nullptr; def = def->Next)
        if (!def->PairName.empty() && def->Name.back() != 'N' && pairs.count(def->PairName))
            def->Used = 1;
}

void SfzInstrument::FillGrid(TStringGrid& grid) {
    const int count = CountRegions();
    // Comes before the rows, since MarkFilled stamps them with the fill number that NoteFill
    // advances.
    if (count > 0)
        NoteFill(grid);
    ShownColumns columns(grid);
    // When every row has its region, the rows are filled in chain order, the order in which
    // the regions lie in memory, rather than row by row at random places; the grid comes out
    // the same.
    if (count > 0 && grid.RowCount() == 1) {
        std::vector<SfzRegion*> regions;
        regions.reserve(count);
        for (SfzRegion* region : Regions())
            if (region->IsActive() && region->Row >= 1 && region->Row <= count &&
                FindRegion(region->Row) == region)
                regions.push_back(region);
        // FindRegion gives one region per row, so the collected rows are distinct, and count of
        // them leave no gap. Three active regions at rows 1, 2 and 2 collect two, and the loop
        // below takes over.
        if (static_cast<int>(regions.size()) == count) {
            grid.SetRowCount(count + 1);
            grid.SetFixedRows(1);
            for (SfzRegion* region : regions) {
                region->MarkFilled(Fills);
                region->FillGridCells(grid, &columns);
            }
            return;
        }
    }
    for (int row = 1; row <= count; ++row) {
        SfzRegion* region = FindRegion(row);
        if (region == nullptr)
            continue;
        region->MarkFilled(Fills);
        region->FillGridRow(grid, &columns);
    }
}

// Fill numbers start at 1, so 0 in ShownSince means not shown yet. Only the first fill that showed
// an opcode is kept.
void SfzInstrument::NoteFill(const TStringGrid& grid) {
    ++Fills;
    for (int column = 1; column < grid.ColCount() && OpcodeCatalogue != nullptr; ++column)
        if (const SfzParamDef* def = OpcodeCatalogue->FindByColumn(column)) {
            const auto at = static_cast<size_t>(def->Index);
            if (ShownSince.size() <= at)
                ShownSince.resize(at + 1, 0);
            if (ShownSince[at] == 0)
                ShownSince[at] = Fills;
        }
}

// An opcode first shown in fill 3 gives false for a region last filled in fill 2 and true for one
// filled in fill 3 or later, even if the column is gone by then.
bool SfzInstrument::ShowsUnsetValue(const SfzRegion& region, const SfzParamDef& def) const {
    const auto at = static_cast<size_t>(def.Index);
    return at < ShownSince.size() && ShownSince[at] != 0 && region.FilledAt() >= ShownSince[at];
}

SfzParam* SfzInstrument::GetCellParam(int column, int row, bool) {
    SfzRegion* region = FindRegion(row);
    return region == nullptr ? nullptr : region->GetOrAddParamAtColumn(column);
}

void SfzInstrument::DrawCell(TStringGrid& grid, int column, int row) {
    if (column < 0 || column >= grid.ColCount() || row < 0 || row >= grid.RowCount())
        return;
    SfzRegion* region = FindRegion(row);
    if (region == nullptr)
        return;
    if (column == 0) {
        grid.SetCell(0, row, "");
        return;
    }
    SfzParamDef* def = OpcodeCatalogue == nullptr ? nullptr : OpcodeCatalogue->FindByColumn(column);
    if (def == nullptr)
        return;
    SfzParam* param = region->FindParam(def);
    if (param == nullptr) {
        std::string scratch;
        grid.SetCell(column, row, UnsetValueText(*def, scratch));
        return;
    }
    param->Reparse();
    grid.SetCell(column, row, param->GetValueText());
}

void SfzInstrument::DrawRow(TStringGrid& grid, int row) {
    if (row < 0 || row >= grid.RowCount())
        return;
    grid.SetCell(0, row, "");
    const int columns = grid.ColCount();
    for (int column = 1; column < columns; ++column)
        DrawCell(grid, column, row);
}

namespace {

// The key part a param gives for one sort column, or nothing when it does not sit there.
bool KeyPart(SfzParam& param, int column, bool ascending, std::string& part) {
    SfzParamDef* def = param.Def();
    if (column == 0 || def->Column != column)
        return false;
    part = def->SortKeyText(param.Cell, ascending);
    if (!def->IsSample)
        return true;
    // For a sample opcode the value is an index into CurrentSampleList; a negative one gets a
    // second chance through Reparse. If it still names no entry, the part made from the cell above
    // stays.
    if (param.Cell.Value < 0)
        param.Reparse();
    const int32_t v = param.Cell.Value;
    if (v >= 0 && v < CurrentSampleList->Count()) {
        if (const ObjectHolder* holder = CurrentSampleList->Objects(v)) {
            const std::string& key = holder->As<SfzSample>()->NoteKey();
            part = ascending ? key : InvertSortKey(key);
        }
    }
    return true;
}

} // namespace

// Makes an ascending sort run backwards: each lower-cased byte becomes the two hex digits of 255
// minus it. "a" (0x61) gives 9EZ and "ab" gives 9E9DZ; the closing Z, above every hex digit, puts
// the longer name first, where a bare 9E would come before it.
std::string InvertSortKey(const std::string& noteKey) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(noteKey.size() * 2 + 1);
    for (const char c : LowerAscii(noteKey)) {
        const unsigned inverted = 0xFFu - static_cast<unsigned char>(c);
        out += digits[inverted >> 4];
        out += digits[inverted & 15];
    }
    out += 'Z';
    return out;
}

void SfzRegion::BuildSortKey(int primaryColumn, bool primaryAscending, int secondaryColumn,
                             bool secondaryAscending, int chainIndex, StringList& sortList,
                             const SfzParamDef* primaryDef, const SfzParamDef* secondaryDef) {
    std::string primary(8, ' ');
    std::string secondary(8, ' ');
    // A region has at most one param in a column (one param per def, one column per def), so
    // the walk ends once both parts are found. No def sits in column 0 or -1 ("no column"):
    // shown defs are at 1 and up, the others at -99.
    const auto noPart = [](int column) { return column == 0 || column == -1; };
    bool primaryFound = noPart(primaryColumn);
    bool secondaryFound = noPart(secondaryColumn);
    for (SfzParam* param = Params; param != nullptr && !(primaryFound && secondaryFound);
         param = param->Next) {
        if (!primaryFound)
            primaryFound = KeyPart(*param, primaryColumn, primaryAscending, primary);
        if (!secondaryFound)
            secondaryFound = KeyPart(*param, secondaryColumn, secondaryAscending, secondary);
    }
    const auto unsetPart = [&](const SfzParamDef* def, int column, bool ascending,
                               std::string& part) {
        // A temporary param, never linked into Params, lets an unset opcode get its part through
        // the same KeyPart as a set one.
        SfzParam unset;
        unset.DefIndex = def->Index;
        unset.Owner = this;
        def->ParseValue("", unset.Cell);
        KeyPart(unset, column, ascending, part);
    };
    if (!primaryFound && primaryDef != nullptr)
        unsetPart(primaryDef, primaryColumn, primaryAscending, primary);
    if (!secondaryFound && secondaryDef != nullptr)
        unsetPart(secondaryDef, secondaryColumn, secondaryAscending, secondary);
    // The chain index as eight upper-case hex digits, offset so that negative numbers would
    // still sort first.
    static const char digits[] = "0123456789ABCDEF";
    char order[8];
    // Index 5 becomes 80000005, and -1 would become 7FFFFFFF.
    uint32_t n = static_cast<uint32_t>(chainIndex) + 0x80000000u;
    for (int i = 7; i >= 0; --i, n >>= 4)
        order[i] = digits[n & 15];
    // The index comes last, so regions with equal parts keep their chain order whether or not the
    // sort is stable.
    primary.append(secondary).append(order, sizeof order);
    sortList.AddObject(primary, &Holder);
}

const SfzParamDef* SfzInstrument::SortDefOfColumn(int column) const {
    return column <= 0 || OpcodeCatalogue == nullptr ? nullptr
                                                     : OpcodeCatalogue->FindByColumn(column);
}

const SfzParamDef* SfzInstrument::UnsetSortDef(const SfzRegion& region,
                                               const SfzParamDef* columnDef) const {
    // Null leaves the eight blanks in the key: the column has no def, or the region was not filled
    // since the column was first shown.
    return columnDef != nullptr && ShowsUnsetValue(region, *columnDef) ? columnDef : nullptr;
}

void SfzInstrument::SortRegions() {
    SortList.Clear();
    const std::vector<SfzRegion*>& regions = Regions();
    const SfzParamDef* primaryDef = SortDefOfColumn(SortColumn);
    const SfzParamDef* secondaryDef = SortDefOfColumn(SecondSortColumn);
    for (size_t index = 0; index < regions.size(); ++index) {
        SfzRegion* region = regions[index];
        if (region->IsActive())
            region->BuildSortKey(SortColumn, SortAscending, SecondSortColumn, SecondSortAscending,
                                 static_cast<int>(index), SortList,
                                 UnsetSortDef(*region, primaryDef),
                                 UnsetSortDef(*region, secondaryDef));
    }
    SortList.Sort();
    // Rows start at 1, below the heading row. Inactive regions keep their old Row, which
    // BuildRowIndex skips.
    for (int i = 0; i < SortList.Count(); ++i)
        SortList.Objects(i)->As<SfzRegion>()->Row = i + 1;
    SortList.Clear();
    // Without this, FindRegion could go on answering by the old rows. The grid itself is not
    // refilled here.
    RowIndexValid = false;
}
