#include "model/SfzParam.h"

#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/UndoJournal.h"

#include <algorithm>

static_assert(sizeof(SfzParam) == 32);

int32_t SfzParam::Min() const {
    const SfzParamDef* def = Def();
    return def->Role == "range2" ? PartnerLimit : def->Min;
}

int32_t SfzParam::Max() const {
    const SfzParamDef* def = Def();
    return def->Role == "range1" ? PartnerLimit : def->Max;
}

std::string SfzParam::GetLine() const {
    const SfzParamDef* def = Def();
    return def->IsRow ? std::string() : def->FormatLine(Cell);
}

std::string SfzParam::GetValueText() const {
    const SfzParamDef* def = Def();
    return def->IsRow ? std::string() : def->ValueToText(Cell);
}

const std::string& SfzParam::GetName() const {
    return Def()->Name;
}

template <class Store> void SfzParam::Change(Store store, bool clearsPlaceholder) {
    SfzParamDef* def = Def();
    if (def->IsRow)
        return;
    const bool journalled = Owner->IsActive();
    if (journalled)
        UndoRecord(&Cell, Owner->Journal, 0);
    store(*def);
    if (!Owner->Reading)
        def->Clamp(*this);
    Cell.Changed = 1;
    if (journalled)
        UndoRecord(&Cell, Owner->Journal, 1);
    Owner->UpdateLimits();
    if (clearsPlaceholder)
        Owner->Placeholder = 0;
}

void SfzParam::SetText(std::string_view text) {
    Change([&](const SfzParamDef& def) { def.ParseValue(text, Cell); }, !text.empty());
}

void SfzParam::SetInt(int64_t n) {
    Change([&](const SfzParamDef& def) { def.StoreInt(n, Cell); }, true);
}

void SfzParam::SetFloat(float x) {
    Change([&](const SfzParamDef& def) { def.StoreFloat(Cell, x); }, true);
}

void SfzParam::AddInt(int64_t delta) {
    Change([&](const SfzParamDef& def) { def.AddToValue(delta, Cell); }, true);
}

void SfzParam::InitText(std::string_view text) {
    SfzParamDef* def = Def();
    if (def->IsRow)
        return;
    def->ParseValue(text, Cell);
    if (!Owner->Reading)
        def->Clamp(*this);
    Owner->UpdateLimits();
}

void SfzParam::Reparse() {
    // Only a list's entries can change under a value: reading a value of any other kind back
    // from its own text gives the same cell.
    const SfzParamDef* def = Def();
    if (def->IsRow || !def->IsList)
        return;
    // The text viewed is a list entry or a pooled text: parsing it finds it again and adds
    // nothing to the lists, so the view stays valid.
    std::string scratch;
    def->ParseValue(def->ValueTextView(Cell, scratch), Cell);
}

std::string_view UnsetValueText(const SfzParamDef& def, std::string& scratch) {
    if (def.IsRow)
        return {};
    ValueCell cell;
    def.ParseValue("", cell);
    return def.ValueTextView(cell, scratch);
}

SfzParam* SfzParamPool::New() {
    // Blocks grow from a few params, for a region of its own, to many, for a document.
    constexpr size_t First = 8;
    constexpr size_t Largest = 4096;
    if (Left == 0) {
        const size_t size = Blocks.empty() ? First : std::min(Largest, 2 * LastSize);
        Blocks.push_back(std::make_unique<SfzParam[]>(size));
        Left = size;
        LastSize = size;
    }
    return &Blocks.back()[LastSize - Left--];
}
