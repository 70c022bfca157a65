#pragma once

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
    using ItemVector = std::vector<Item>;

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

    // An open-addressing table of list positions, one per key: the first position that holds
    // it. A slot holds the key's hash above the position + 1 (0: free). The table is a power of
    // two in size, at most half full, and grows from its own slots without reading a text.
    struct PositionIndex {
        std::vector<uint64_t> Slots;
        size_t Used = 0;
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
    void Enter(KeyKind kind, PositionIndex& index, int position,
               std::optional<uint32_t> known = std::nullopt) const;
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
