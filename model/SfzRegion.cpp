/*
 * Keeps one region's opcode values as a linked list of params, at most one for each catalogue def,
 * and adds a param the first time its opcode is asked for. Names go through LookupDef to a def,
 * and the def's Index finds the param, so the setters, the copies and the grid code all meet in
 * GetOrAddParam. UpdateLimits then carries values between range partners, and FillGridCells runs
 * it before it shows a row. Regions form a chain through Next, in which each one owns those after
 * it. Only the active flag and the comment index are journalled here.
 */
#include "model/SfzRegion.h"

#include "model/SfzParam.h"
#include "model/SfzSample.h"
#include "model/UndoJournal.h"
#include "platform/core/DataGrid.h"

#include <algorithm>

// The list is made by the first Add, so a region without comments costs no list and reads as empty
// text at any index. The static string keeps the returned reference valid.
const std::string& CommentList::operator[](int index) const {
    static const std::string none;
    return List ? (*List)[index] : none;
}

int CommentList::Add(const std::string& text) {
    if (!List)
        List = std::make_unique<StringList>();
    return List->Add(text);
}

void CommentList::SetString(int index, const std::string& text) {
    if (List)
        List->SetString(index, text);
}

SfzRegion::SfzRegion() {
    Init(true, nullptr);
}

SfzRegion::SfzRegion(UndoJournal* journal) {
    Init(true, journal);
}

SfzRegion::SfzRegion(bool active, UndoJournal* journal) {
    Init(active, journal);
}

// Journal and both cells must be set before SetActive, which passes them to UndoRecord.
void SfzRegion::Init(bool active, UndoJournal* journal) {
    SuspendLimits = 0;
    Journal = journal;
    Active = ValueCell();
    CommentIndex = ValueCell();
    SetActive(active);
    Selected = 1;
}

// Deletes the rest of the chain in a loop. Each Next is cleared before its region is deleted;
// otherwise the destructors would nest one level per region and a long chain could exhaust the
// stack. To delete a single region, unlink it first, or its followers go with it.
SfzRegion::~SfzRegion() {
    SfzRegion* next = Next;
    Next = nullptr;
    while (next != nullptr) {
        SfzRegion* after = next->Next;
        next->Next = nullptr;
        delete next;
        next = after;
    }
}

// The change stands between two records, 0 while the cell holds the old value and 1 once it holds
// the new one; SetComment keeps the same order.
void SfzRegion::SetActive(bool active) {
    UndoRecord(&Active, Journal, 0, true);
    Active.Value = active ? 1 : 0;
    UndoRecord(&Active, Journal, 1, true);
}

std::string SfzRegion::GetComment() const {
    return CommentHistory[CommentIndex.Value];
}

// Only the index of the current text is journalled, while the texts stay in CommentHistory, so an
// earlier index still finds its text. A first comment "Kick" that may not overwrite makes entry 0
// empty, becomes entry 1 and moves CommentIndex from 0 to 1. An unchanged text records nothing.
void SfzRegion::SetComment(const std::string& text) {
    if (text == GetComment())
        return;
    if (UndoCanOverwrite(&CommentIndex, Journal)) {
        CommentHistory.SetString(CommentIndex.Value, text);
        return;
    }
    UndoRecord(&CommentIndex, Journal, 0);
    if (CommentHistory.Count() == 0)
        CommentHistory.Add(""); // entry 0, the comment of a region never given one
    CommentIndex.Value = CommentHistory.Add(text);
    UndoRecord(&CommentIndex, Journal, 1);
}

// Overwrites the params the source has and leaves this region's others alone, so copying several
// sources in turn layers them, the last one winning.
void SfzRegion::CopyParamsFrom(const SfzRegion& source) {
    // A def's name looks up that def, so the source's def stands for its name.
    for (const SfzParam* param = source.Params; param != nullptr; param = param->Next)
        GetOrAddParam(param->Def())->SetText(param->GetValueText());
    // Unlike the params, these are replaced as a whole, whatever the source holds.
    SampleIndex = source.SampleIndex;
    LoopStartLevel = source.LoopStartLevel;
    LoopEndLevel = source.LoopEndLevel;
    LoopStartOffset = source.LoopStartOffset;
    LoopEndOffset = source.LoopEndOffset;
    SampleLength = source.SampleLength;
    Loops = source.Loops;
}

void SfzRegion::SetOpcode(std::string_view name, std::string_view text) {
    GetOrAddParam(name)->SetText(text);
}

void SfzRegion::SetOpcodeFloat(const std::string& name, float x) {
    GetOrAddParam(name)->SetFloat(x);
}

void SfzRegion::SetOpcodeInt(const std::string& name, int64_t n) {
    GetOrAddParam(name)->SetInt(n);
}

void SfzRegion::AddToOpcode(const std::string& name, int64_t delta) {
    GetOrAddParam(name)->AddInt(delta);
}

// Reading is not free of effects: an opcode the region lacks is added to it, and FindParam is the
// way to ask without adding a param.
std::string SfzRegion::GetOpcodeText(const std::string& name) {
    return GetOrAddParam(name)->GetValueText();
}

SfzParam* SfzRegion::GetOrAddParam(std::string_view name) {
    return GetOrAddParam(LookupDef(name));
}

namespace {
// Longer lists are looked up through an index.
constexpr int32_t LongList = 256;
} // namespace

// Short lists are walked; once the index exists, a def beyond its end or with a null slot has no
// param here.
SfzParam* SfzRegion::ParamOf(int32_t defIndex) const {
    if (LongListIndex) {
        const auto at = static_cast<size_t>(defIndex);
        return at < LongListIndex->size() ? (*LongListIndex)[at] : nullptr;
    }
    for (SfzParam* param = Params; param != nullptr; param = param->Next)
        if (param->DefIndex == defIndex)
            return param;
    return nullptr;
}

// The 257th param builds the index from the whole list, itself included; later ones are entered
// one by one. DefIndex must be set before this call.
void SfzRegion::Append(SfzParam* param) {
    if (LastParam == nullptr)
        Params = param;
    else
        LastParam->Next = param;
    LastParam = param;
    ++ParamCount;
    if (LongListIndex) {
        Index(param);
    } else if (ParamCount > LongList) {
        LongListIndex = std::make_unique<std::vector<SfzParam*>>();
        for (SfzParam* p = Params; p != nullptr; p = p->Next)
            Index(p);
    }
}

// Growing to at least twice the size keeps repeated additions cheap: with 300 slots, index 310
// gives 600 slots, not 311. New slots are null, which ParamOf reads as absent.
void SfzRegion::Index(SfzParam* param) {
    const auto at = static_cast<size_t>(param->DefIndex);
    if (at >= LongListIndex->size())
        LongListIndex->resize(std::max(at + 1, 2 * LongListIndex->size()), nullptr);
    (*LongListIndex)[at] = param;
}

SfzParam* SfzRegion::GetOrAddParam(SfzParamDef* def) {
    if (SfzParam* param = ParamOf(def->Index))
        return param;
    if (Pool == nullptr) {
        OwnPool = std::make_unique<SfzParamPool>();
        Pool = OwnPool.get();
    }
    SfzParam* param = Pool->New();
    param->DefIndex = def->Index;
    // Until UpdateLimits puts in the partner's value, the limit starts at the def's own maximum
    // for "range1" and at its minimum otherwise.
    param->PartnerLimit = def->Role == "range1" ? def->Max : def->Min;
    param->Owner = this;
    Append(param);
    param->InitText("");
    // All four names have five letters, so the length test spares other names the comparisons.
    // UpdateNoteHit reads these pointers instead of looking the params up.
    if (def->Name.size() == 5) { // the four key and velocity limits
        if (def->Name == "lokey")
            LokeyParam = param;
        else if (def->Name == "hikey")
            HikeyParam = param;
        else if (def->Name == "lovel")
            LovelParam = param;
        else if (def->Name == "hivel")
            HivelParam = param;
    }
    return param;
}

// Adds no param, but LookupDef may add a def to the catalogue for an unknown name.
SfzParam* SfzRegion::FindParam(std::string_view name) {
    return FindParam(LookupDef(name));
}

SfzParam* SfzRegion::FindParam(const SfzParamDef* def) const {
    return ParamOf(def->Index);
}

SfzParam* SfzRegion::GetOrAddParamAtColumn(int column) {
    SfzParamDef* def = OpcodeCatalogue == nullptr ? nullptr : OpcodeCatalogue->FindByColumn(column);
    return def == nullptr ? nullptr : GetOrAddParam(def);
}

void SfzRegion::UpdateLimits() {
    if (SuspendLimits)
        return;
    // The walk may append to the list it is walking. A range member whose partner is absent gains
    // it, and the partner, reached later in the same walk, takes its limit from the first. It
    // still ends, since a def gets only one param.
    for (SfzParam* param = Params; param != nullptr; param = param->Next) {
        const SfzParamDef* def = param->Def();
        if (def->Role == "range1" || def->Role == "range2") {
            if (SfzParamDef* partner = def->RangePartner())
                param->PartnerLimit = GetOrAddParam(partner)->Cell.Value;
        } else if (def->IsSample) {
            // Sample names keep their letter case, as the sample list does.
            std::string scratch;
            const int entry =
                CurrentSampleList->IndexOfExact(def->ValueTextView(param->Cell, scratch));
            const ObjectHolder* holder = CurrentSampleList->Objects(entry);
            // A sample with a loop end gets a loop_mode param if it has none; an existing one
            // keeps its value.
            if (holder != nullptr && holder->As<SfzSample>()->LoopEnd() != 0)
                GetOrAddParam(LookupDef("loop_mode"));
        }
    }
}

// SuspendLimits must be cleared before this call, or UpdateLimits returns without doing anything.
void SfzRegion::FinishReading() {
    Reading = 0;
    UpdateLimits();
}

// Gathers the def and the unset text of each column once, so that filling many rows need not
// search the catalogue chain for each cell. Slot 0 stays empty, as that column holds the region's
// Holder. It describes the grid as it is now and must be made anew when the columns change.
ShownColumns::ShownColumns(const TStringGrid& grid) {
    const auto columns = static_cast<size_t>(std::max(grid.ColCount(), 1));
    Defs.assign(columns, nullptr);
    UnsetTexts.resize(columns);
    Held.assign(columns, 0);
    std::string scratch;
    for (size_t column = 1; column < columns && OpcodeCatalogue != nullptr; ++column)
        if (const SfzParamDef* def = OpcodeCatalogue->FindByColumn(static_cast<int>(column))) {
            Defs[column] = def;
            UnsetTexts[column] = UnsetValueText(*def, scratch);
        }
}

// Row is not set here: the cells go to the row it already names, so the caller must set it first.
void SfzRegion::FillGridRow(TStringGrid& grid, ShownColumns* columns) {
    grid.SetRowCount(grid.RowCount() + 1);
    grid.SetFixedRows(1);
    FillGridCells(grid, columns);
}

void SfzRegion::FillGridCells(TStringGrid& grid, ShownColumns* columns) {
    if (columns == nullptr) {
        ShownColumns own(grid);
        FillGridCells(grid, &own);
        return;
    }
    grid.SetObject(0, Row, &Holder);
    grid.ClearRow(Row);
    // Must come before the walk, because it can add params that this row then has to show.
    UpdateLimits();
    std::vector<uint8_t>& held = columns->Held;
    std::fill(held.begin(), held.end(), 0);
    const int count = static_cast<int>(held.size());
    std::string scratch;
    const auto show = [&](const SfzParamDef* def, std::string_view text) {
        grid.SetCell(def->Column, Row, text);
        held[static_cast<size_t>(def->Column)] = 1;
        if (def->FixedWidth != 0)
            return; // the column keeps its width: no text to measure
        // Columns only grow: to the text's width + 6, 20 more for a list's button, at least 45.
        grid.WidenColumnToCell(def->Column, Row, def->IsList && !def->IsString ? 26 : 6, 45);
    };
    for (SfzParam* param = Params; param != nullptr; param = param->Next) {
        param->Reparse();
        const SfzParamDef* def = param->Def();
        if (def->Column < 0 || def->Column >= count)
            continue; // not shown: the rest of the row still is
        // The view may point into scratch, which the next param reuses, so show has to be done
        // with it within this pass.
        show(def, def->IsRow ? std::string_view() : def->ValueTextView(param->Cell, scratch));
    }
    // Shown columns for which the region has no param get the def's unset text, without a param
    // being added.
    for (int column = 1; column < count; ++column)
        if (!held[static_cast<size_t>(column)])
            if (const SfzParamDef* def = columns->Defs[static_cast<size_t>(column)])
                show(def, columns->UnsetTexts[static_cast<size_t>(column)]);
}

// Only the first fill fixes the count; later fills change just LastFill, so params added since the
// first fill stay recognisable.
void SfzRegion::MarkFilled(uint32_t fill) {
    LastFill = fill;
    if (ParamsBeforeFill < 0)
        ParamsBeforeFill = ParamCount;
}

// Params from before the first fill keep their order, and those added later are sorted by
// DefIndex, whatever order they were added in. With indexes 40, 12 before the fill and 30, 5 after
// it, the result is 40, 12, 5, 30.
void SfzRegion::ParamsInTextOrder(std::vector<const SfzParam*>& params) const {
    params.clear();
    for (const SfzParam* param = Params; param != nullptr; param = param->Next)
        params.push_back(param);
    if (ParamsBeforeFill < 0 || static_cast<size_t>(ParamsBeforeFill) >= params.size())
        return;
    std::sort(params.begin() + ParamsBeforeFill, params.end(),
              [](const SfzParam* a, const SfzParam* b) { return a->DefIndex < b->DefIndex; });
}

// The keys end with -1, and velocities needs an entry for each of them; null keys mean no notes.
// Both bounds are inclusive, and an absent param leaves its side open at 0 or 127. With keys 60 to
// 64, key 62 at velocity 100 hits if the velocity range admits it.
void SfzRegion::UpdateNoteHit(const int* keys, const int* velocities) {
    const int lo = LokeyParam ? LokeyParam->Cell.Value : 0;
    const int hi = HikeyParam ? HikeyParam->Cell.Value : 127;
    const int vlo = LovelParam ? LovelParam->Cell.Value : 0;
    const int vhi = HivelParam ? HivelParam->Cell.Value : 127;
    NoteHit = 0;
    for (int i = 0; keys != nullptr && keys[i] != -1; ++i)
        if (lo <= keys[i] && keys[i] <= hi && vlo <= velocities[i] && velocities[i] <= vhi) {
            NoteHit = 1;
            return;
        }
}

// Empties the values but keeps the params, so the list order and the four cached key and velocity
// pointers stay valid.
void SfzRegion::ClearValues(bool all) {
    for (SfzParam* param = Params; param != nullptr; param = param->Next)
        if (all || param->GetName() != "sample")
            param->SetText("");
}

namespace {
bool IsTemplateValue(const SfzParam& param) {
    return param.GetName() != "keyword" && param.GetName() != "sample" &&
           !CellIsDefault(param.Cell);
}
} // namespace

// Clearing comes first, so values the template lacks do not linger, while the region's own sample
// stays. The template must be another region, since its values would be emptied before they are
// copied.
void SfzRegion::ApplyTemplate(const SfzRegion& templateRegion) {
    ClearValues(false);
    for (const SfzParam* param = templateRegion.Params; param != nullptr; param = param->Next)
        if (IsTemplateValue(*param))
            SetOpcode(param->GetName(), param->GetValueText());
}

void SfzRegion::MakeTemplateFrom(const SfzRegion& source) {
    ClearValues(true);
    for (const SfzParam* param = source.Params; param != nullptr; param = param->Next)
        if (IsTemplateValue(*param))
            SetOpcode(param->GetName(), param->GetValueText());
    // The copy skips the source's sample, so this text stands in its place; ApplyTemplate skips it
    // in turn and never passes it on.
    SetOpcode("sample", "dummy");
}

// Counts from this region to the end of the chain, so only a call on the first region covers them
// all.
int SfzRegion::CountActive() const {
    int count = 0;
    for (const SfzRegion* region = this; region != nullptr; region = region->Next)
        count += region->IsActive() ? 1 : 0;
    return count;
}
