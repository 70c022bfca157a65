/*
 * Walks the sample table as a linked chain, both to destroy it and to fill the two lists from the
 * entry called. Names go through SetName, which keeps NoteKey in step by way of SampleNoteKey.
 */
#include "model/SfzSample.h"

#include "model/SfzParamDef.h"

SfzSample::SfzSample() : Holder(std::make_unique<ObjectHolder>(this)) {}

SfzSample::~SfzSample() {
    SfzSample* next = Next;
    Next = nullptr;
    while (next != nullptr) {
        SfzSample* after = next->Next;
        // Detached first, so the deleted entry's destructor finds no chain and a long table cannot
        // nest destructor calls.
        next->Next = nullptr;
        delete next;
        next = after;
    }
}

std::string SampleNoteKey(const std::string& name) {
    const std::string lower = LowerAscii(name);
    size_t bestLength = 0;
    size_t bestPosition = 0;
    int bestNote = -1;
    for (int i = 0; i < NoteNames.Count(); ++i) {
        const std::string& note = NoteNames[i];
        // Only a strictly longer note name replaces the match; among equal lengths the earlier
        // table entry stays.
        if (note.size() <= bestLength)
            continue;
        const size_t p = lower.find(note);
        if (p == std::string::npos)
            continue;
        bestLength = note.size();
        bestPosition = p;
        bestNote = i % 128;
    }
    if (bestNote < 0)
        return name;
    // Note 60 becomes 1060, then "060", so equal prefixes sort as text in note order; text after
    // the note name is dropped.
    return name.substr(0, bestPosition) + std::to_string(1000 + bestNote).substr(1);
}

void SfzSample::SetName(const std::string& text) {
    Name = text;
    NoteKey = SampleNoteKey(text);
}

void SfzSample::AddToListView(std::vector<SampleListItem>& items) {
    for (SfzSample* entry = this; entry != nullptr; entry = entry->Next) {
        if (!entry->Listed)
            continue;
        std::string where = "(missing)";
        if (!entry->Path.empty())
            where = entry->Path;
        else if (!entry->SoundfontPath.empty())
            where = "Extract from " + entry->SoundfontPath;
        items.push_back(SampleListItem{entry->Name, entry, where});
    }
}

void SfzSample::AddToStringList(StringList& list) {
    for (SfzSample* entry = this; entry != nullptr; entry = entry->Next)
        if (entry->Listed)
            list.AddObject(entry->Name, entry->Holder.get());
}
