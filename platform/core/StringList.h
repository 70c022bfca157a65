#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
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

    int Count() const;
    const std::string& operator[](int index) const; // Strings[index]; "" outside the list
    ObjectHolder* Objects(int index) const;         // null outside the list
    void SetString(int index, const std::string& text);
    void SetObject(int index, ObjectHolder* object);

    int Add(const std::string& text); // returns the new index
    int AddObject(const std::string& text, ObjectHolder* object);
    void Insert(int index, const std::string& text, ObjectHolder* object = nullptr);
    void Delete(int index);
    void Clear();

    int IndexOf(const std::string& text) const;      // case-blind, first match; -1 when absent
    int IndexOfExact(const std::string& text) const; // letter case significant, first match

    // name=value lines: the name is the text before the first "=".
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(const std::string& name) const; // case-blind, first match
    std::string Values(const std::string& name) const;
    void SetValues(const std::string& name, const std::string& value); // "" removes the line

    // Comma text: reading follows the class-library rules (an item ends at a comma, a blank or a
    // control character; blanks after an item and one comma with the blanks after it are skipped;
    // an item may be enclosed in double quotes).
    void SetCommaText(const std::string& text);
    std::string CommaText() const;

    // Stable sort by a case-blind comparison of the texts (ASCII, byte order otherwise).
    void Sort();

    const std::vector<Item>& Items() const;

private:
    using Index = std::unordered_map<std::string, int>;

    // The indexes map a key to the first position holding it. They are built on the first look-up
    // after a change; appends keep them current instead of dropping them.
    void Changed();
    void Appended(int index) const;
    const Index& BlindIndex() const;
    const Index& ExactIndex() const;
    const Index& NameIndex() const;

    std::vector<Item> List;
    mutable Index Blind;
    mutable Index Exact;
    mutable Index ByName;
    mutable bool BlindValid = false;
    mutable bool ExactValid = false;
    mutable bool NameValid = false;
};

// ASCII case-blind comparison of two texts, bytes unsigned: <0, 0 or >0.
int CompareTextBlind(std::string_view a, std::string_view b);
// The text with ASCII letters in lower case.
std::string LowerAscii(std::string_view text);
