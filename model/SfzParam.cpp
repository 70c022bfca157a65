/*
 * Stores an opcode value in its cell and keeps the region and the undo journal in step. The
 * setters differ just in how they store; all pass through Change, which wraps the store in journal
 * records, clamps the value and updates the region's limits. InitText does the same without
 * records or the changed mark.
 */
#include "model/SfzParam.h"

#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/UndoJournal.h"

void SfzParam::DeleteList() {
    SfzParam* param = this;
    while (param != nullptr) {
        SfzParam* next = param->Next;
        param->Next = nullptr;
        delete param;
        param = next;
    }
}

std::string SfzParam::GetLine() const {
    return Def->IsRow ? std::string() : Def->FormatLine(Cell);
}

std::string SfzParam::GetValueText() const {
    return Def->IsRow ? std::string() : Def->ValueToText(Cell);
}

const std::string& SfzParam::GetName() const {
    return Def->Name;
}

template <class Store> void SfzParam::Change(Store store, bool clearsPlaceholder) {
    if (Def->IsRow)
        return;
    // Changes to an inactive region go unrecorded. The state is read once, so both records are
    // made or neither.
    const bool journalled = Owner->IsActive();
    if (journalled)
        UndoRecord(&Cell, Owner->Journal, 0);
    store();
    // While Reading is set, the value is left as parsed, even beyond its limits.
    if (!Owner->Reading)
        Def->Clamp(*this);
    Cell.Changed = 1;
    if (journalled)
        UndoRecord(&Cell, Owner->Journal, 1);
    Owner->UpdateLimits();
    if (clearsPlaceholder)
        Owner->Placeholder = 0;
}

void SfzParam::SetText(std::string_view text) {
    // Empty text is stored but leaves the placeholder flag standing.
    Change([&] { Def->ParseValue(text, Cell); }, !text.empty());
}

void SfzParam::SetInt(int64_t n) {
    Change([&] { Def->StoreInt(n, Cell); }, true);
}

void SfzParam::SetFloat(float x) {
    Change([&] { Def->StoreFloat(Cell, x); }, true);
}

void SfzParam::AddInt(int64_t delta) {
    Change([&] { Def->AddToValue(delta, Cell); }, true);
}

void SfzParam::InitText(std::string_view text) {
    if (Def->IsRow)
        return;
    Def->ParseValue(text, Cell);
    if (!Owner->Reading)
        Def->Clamp(*this);
    Owner->UpdateLimits();
}

void SfzParam::Reparse() {
    // Only a list's entries can change under a value: reading a value of any other kind back
    // from its own text gives the same cell.
    if (Def->IsRow || !Def->IsList)
        return;
    Def->ParseValue(GetValueText(), Cell);
}
