/*
 * Finds sample entries by name through linear probing: Add grows the array before it probes, so
 * SlotOf always meets a free slot and its loop ends.
 */
#include "model/SampleNameIndex.h"

#include "model/SfzSample.h"

#include <functional>
#include <utility>

void SampleNameIndex::Clear() {
    Slots.assign(Slots.size(), nullptr);
    Count = 0;
}

size_t SampleNameIndex::SlotOf(std::string_view name) const {
    const size_t mask = Slots.size() - 1;
    size_t slot = std::hash<std::string_view>()(name) & mask;
    while (Slots[slot] != nullptr && Slots[slot]->Name != name)
        slot = (slot + 1) & mask;
    return slot;
}

void SampleNameIndex::Grow() {
    const std::vector<SfzSample*> before = std::move(Slots);
    Slots.assign(before.empty() ? 16 : before.size() * 2, nullptr);
    for (SfzSample* entry : before)
        if (entry != nullptr)
            Slots[SlotOf(entry->Name)] = entry;
}

void SampleNameIndex::Add(SfzSample* entry) {
    // The ninth entry doubles 16 slots to 32, since 9 * 2 > 16; an empty array gets its first 16
    // here, before SlotOf masks with its size.
    if ((Count + 1) * 2 > Slots.size())
        Grow();
    SfzSample*& slot = Slots[SlotOf(entry->Name)];
    if (slot != nullptr)
        return;
    slot = entry;
    ++Count;
}

SfzSample* SampleNameIndex::Find(std::string_view name) const {
    return Slots.empty() ? nullptr : Slots[SlotOf(name)];
}
