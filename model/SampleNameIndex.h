#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class SfzSample;

// Sample entries by exact name, for a table that only grows between clears: the entries
// themselves in an open-addressed array, their names read from them. Of entries with one name,
// the first added is kept. A name changed in place needs a Clear() and the entries again.
class SampleNameIndex {
public:
    void Clear();
    void Add(SfzSample* entry);
    SfzSample* Find(std::string_view name) const; // null for none

private:
    // The slot that holds the name, or the free one where it would go.
    size_t SlotOf(std::string_view name) const;
    void Grow();

    std::vector<SfzSample*> Slots; // a power of two long, at most half full; null free
    size_t Count = 0;
};
