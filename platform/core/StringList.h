#pragma once

#include "platform/core/LargeArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ObjectHolder;

// An ordered list of 8-bit texts, each with an optional object (not owned). Look-ups ignore ASCII
// letter case and return the first match in list order.
class StringList {
public:
    struct Item {
        std::string Text;
        ObjectHolder* Object = nullptr;
    };
    using ItemVector = std::vector<Item, LargeArrayAllocator<Item>>;

    int Count() const;
    const std::string& operator[](int index) const; // Strings[index]; "" outside the list
    ObjectHolder* Objects(int index) const;         // null outside the list
    void SetString(int index, const std::string& text);
    void SetObject(int index, ObjectHolder* object);

    int Add(const std::string& text); // returns the new index
    int Add(std::string&& text);
    int AddObject(const std::string& text, ObjectHolder* object);
    int AddObject(std::string&& text, ObjectHolder* object);
    void Insert(int index, const std::string& text, ObjectHolder* object = nullptr);
    void Delete(int index);
    void Clear();

    StringList();
    StringList(const StringList& other); // copies the texts and objects, not the indexes
    StringList& operator=(const StringList& other);
    StringList(StringList&& other) noexcept;
    StringList& operator=(StringList&& other) noexcept;
    ~StringList();

    int IndexOf(std::string_view text) const;      // case-blind, first match; -1 when absent
    int IndexOfExact(std::string_view text) const; // letter case significant, first match
    // IndexOf (or IndexOfExact), and when the text is absent, Add of it: its new index.
    int FindOrAdd(std::string_view text, bool exact = false);

    // name=value lines: the name is the text before the first "=".
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const; // case-blind, first match
    std::string Values(const std::string& name) const;
    void SetValues(const std::string& name, const std::string& value); // "" removes the line

    // Comma text: reading follows the class-library rules (an item ends at a comma, a blank or a
    // control character; blanks after an item and one comma with the blanks after it are skipped;
    // an item may be enclosed in double quotes).
    void SetCommaText(const std::string& text);
    std::string CommaText() const;

    // Stable sort by a case-blind comparison of the texts (ASCII, byte order otherwise).
    void Sort();

    const ItemVector& Items() const;

private:
    // How an index compares keys: the whole text case-blind or exactly, or the name of a
    // name=value line case-blind.
    enum class KeyKind : uint8_t { Blind, Exact, Name };

    // An open-addressing table of list positions, 32 bits a slot: the position + 1 in the low
    // bits that index the table (0: free), the key's hash in the bits above them; a key is held
    // at the first position that has it. The held entries, hash and position, are also kept in
    // list order, so that a larger table is built from them without reading a text. New
    // positions wait in a short pending queue, their table lines fetched as they come; once the
    // queue is full, the oldest goes into the table as a new one comes, so that the table's cache
    // misses overlap. A look-up places that oldest entry while its own filter and table lines are
    // being fetched; a look-up that follows another one with no append between them places the
    // whole queue, so that a list that has stopped growing is not searched twice. A filter of the
    // hashes, small enough to stay in cache, answers most look-ups of absent keys without
    // touching the table or the pending queue. Each look-up also fetches the next lines of the
    // filter in turn: on a long list, appends stream through the cache faster than random
    // look-ups come back to a filter line, and the sweep keeps the whole filter near.
    static constexpr int PendingLimit = 16; // a power of two
    static constexpr int SweepLines = 2;    // filter lines fetched in turn by each look-up
    struct PositionIndex {
        using Words = std::vector<uint64_t, LargeArrayAllocator<uint64_t>>;
        using Table = std::vector<uint32_t, LargeArrayAllocator<uint32_t>>;
        Table Slots;          // a power of two in size, at most half used
        uint32_t LowMask = 0; // Slots.size() - 1
        Words Held;           // hash << 32 | position + 1 of each held position, in list order
        Words Filter;         // one word per 32 slots, three bits per hash
        size_t Sweep = 0;     // the filter word of the line the sweep fetched last
        uint64_t Pending[PendingLimit] = {}; // a ring, entries as in Held
        int PendingFirst = 0;                // the oldest pending entry
        int PendingCount = 0;
        bool SearchedSinceAppend = false;
        size_t Used = 0; // held and pending positions
        bool Valid = false;
    };
    struct Indexes;

    // Short lists are scanned. Longer ones get indexes, built on the first look-up after a
    // change; appends keep them current instead of dropping them.
    static constexpr int ScanLimit = 8;

    void Changed();
    // Appends the item and enters it in the live indexes; a hash known for one kind of key is
    // not computed again. Returns its index.
    int Append(Item&& item, KeyKind hashed, std::optional<uint32_t> hash);
    int Find(KeyKind kind, std::string_view key, std::optional<uint32_t>* hashOut = nullptr) const;
    PositionIndex& IndexFor(KeyKind kind) const;
    void Insert(KeyKind kind, PositionIndex& index, int position,
                std::optional<uint32_t> known = std::nullopt) const;
    void Flush(KeyKind kind, PositionIndex& index) const;
    void PlaceOldest(KeyKind kind, PositionIndex& index) const;
    static void SweepFilter(PositionIndex& index); // fetches the next SweepLines filter lines
    static uint64_t& PendingAt(PositionIndex& index, int k); // the k-th oldest
    void Place(KeyKind kind, PositionIndex& index, uint64_t entry) const;
    bool SlotHolds(KeyKind kind, uint64_t slot, uint32_t hash, std::string_view key) const;
    bool TableHolds(KeyKind kind, const PositionIndex& index, uint32_t slot, uint32_t hash,
                    std::string_view key) const;
    static void Reset(PositionIndex& index, size_t size);
    static void Grow(PositionIndex& index);
    bool KeyOf(KeyKind kind, int position, std::string_view& key) const;

    ItemVector List;
    mutable std::unique_ptr<Indexes> Index; // null until a long list is searched
};

// 32 bits of a hash of the text, eight bytes at a time; blind hashes fold ASCII capitals.
uint32_t HashText(std::string_view text, bool blind);
// ASCII case-blind comparison of two texts, bytes unsigned: <0, 0 or >0.
int CompareTextBlind(std::string_view a, std::string_view b);
// The text with ASCII letters in lower case.
std::string LowerAscii(std::string_view text);
