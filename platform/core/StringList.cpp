#include "platform/core/StringList.h"

#include <algorithm>

namespace {
const std::string EmptyText;

unsigned char LowerByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

bool IsBlank(char c) { // a code from 1 to 32
    const auto b = static_cast<unsigned char>(c);
    return b >= 1 && b <= 32;
}

// The name of a name=value line, or false when the line has no "=".
bool NameOf(const std::string& line, std::string_view& name) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = std::string_view(line).substr(0, eq);
    return true;
}

bool NeedsQuotes(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',')
            return true;
    return false;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}
} // namespace

int CompareTextBlind(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = LowerByte(a[i]) - LowerByte(b[i]);
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(LowerByte(c));
    return out;
}

int StringList::Count() const {
    return static_cast<int>(List.size());
}

const std::string& StringList::operator[](int index) const {
    if (index < 0 || index >= Count())
        return EmptyText;
    return List[index].Text;
}

ObjectHolder* StringList::Objects(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return List[index].Object;
}

void StringList::SetString(int index, const std::string& text) {
    if (index < 0 || index >= Count())
        return;
    List[index].Text = text;
    Changed();
}

void StringList::SetObject(int index, ObjectHolder* object) {
    if (index < 0 || index >= Count())
        return;
    List[index].Object = object;
}

int StringList::Add(const std::string& text) {
    return AddObject(text, nullptr);
}

int StringList::AddObject(const std::string& text, ObjectHolder* object) {
    List.push_back(Item{text, object});
    const int index = Count() - 1;
    Appended(index);
    return index;
}

void StringList::Insert(int index, const std::string& text, ObjectHolder* object) {
    if (index < 0 || index > Count())
        return;
    if (index == Count()) {
        AddObject(text, object);
        return;
    }
    List.insert(List.begin() + index, Item{text, object});
    Changed();
}

void StringList::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    List.erase(List.begin() + index);
    Changed();
}

void StringList::Clear() {
    List.clear();
    Changed();
}

int StringList::IndexOf(const std::string& text) const {
    const Index& index = BlindIndex();
    const auto it = index.find(LowerAscii(text));
    return it == index.end() ? -1 : it->second;
}

int StringList::IndexOfExact(const std::string& text) const {
    const Index& index = ExactIndex();
    const auto it = index.find(text);
    return it == index.end() ? -1 : it->second;
}

std::string StringList::Names(int index) const {
    std::string_view name;
    if (!NameOf((*this)[index], name))
        return {};
    return std::string(name);
}

std::string StringList::ValueFromIndex(int index) const {
    const std::string& line = (*this)[index];
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return {};
    return line.substr(eq + 1);
}

int StringList::IndexOfName(const std::string& name) const {
    const Index& index = NameIndex();
    const auto it = index.find(LowerAscii(name));
    return it == index.end() ? -1 : it->second;
}

std::string StringList::Values(const std::string& name) const {
    return ValueFromIndex(IndexOfName(name));
}

void StringList::SetValues(const std::string& name, const std::string& value) {
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    if (index < 0)
        Add(name + "=" + value);
    else
        SetString(index, name + "=" + value);
}

void StringList::SetCommaText(const std::string& text) {
    Clear();
    // A zero byte ends the text, as it ends a C string.
    const std::string_view all(text.c_str());
    size_t p = 0;
    const size_t end = all.size();
    while (p < end && IsBlank(all[p]))
        ++p;
    while (p < end) {
        std::string item;
        if (all[p] == '"') {
            ++p;
            while (p < end) {
                if (all[p] == '"') {
                    if (p + 1 < end && all[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += all[p++];
            }
        } else {
            const size_t first = p;
            while (p<end&& static_cast<unsigned char>(all[p])> 32 && all[p] != ',')
                ++p;
            item.assign(all.substr(first, p - first));
        }
        Add(item);
        while (p < end && IsBlank(all[p]))
            ++p;
        if (p < end && all[p] == ',') {
            if (p + 1 == end)
                Add(std::string());
            do
                ++p;
            while (p < end && IsBlank(all[p]));
        }
    }
}

std::string StringList::CommaText() const {
    if (Count() == 1 && List[0].Text.empty())
        return "\"\"";
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            out += ',';
        const std::string& text = List[i].Text;
        out += NeedsQuotes(text) ? Quoted(text) : text;
    }
    return out;
}

void StringList::Sort() {
    std::stable_sort(List.begin(), List.end(), [](const Item& a, const Item& b) {
        return CompareTextBlind(a.Text, b.Text) < 0;
    });
    Changed();
}

const std::vector<StringList::Item>& StringList::Items() const {
    return List;
}

void StringList::Changed() {
    BlindValid = ExactValid = NameValid = false;
    Blind.clear();
    Exact.clear();
    ByName.clear();
}

void StringList::Appended(int index) const {
    const std::string& text = List[index].Text;
    if (BlindValid)
        Blind.emplace(LowerAscii(text), index);
    if (ExactValid)
        Exact.emplace(text, index);
    std::string_view name;
    if (NameValid && NameOf(text, name))
        ByName.emplace(LowerAscii(name), index);
}

const StringList::Index& StringList::BlindIndex() const {
    if (!BlindValid) {
        Blind.clear();
        Blind.reserve(List.size());
        for (int i = 0; i < Count(); ++i)
            Blind.emplace(LowerAscii(List[i].Text), i);
        BlindValid = true;
    }
    return Blind;
}

const StringList::Index& StringList::ExactIndex() const {
    if (!ExactValid) {
        Exact.clear();
        Exact.reserve(List.size());
        for (int i = 0; i < Count(); ++i)
            Exact.emplace(List[i].Text, i);
        ExactValid = true;
    }
    return Exact;
}

const StringList::Index& StringList::NameIndex() const {
    if (!NameValid) {
        ByName.clear();
        for (int i = 0; i < Count(); ++i) {
            std::string_view name;
            if (NameOf(List[i].Text, name))
                ByName.emplace(LowerAscii(name), i);
        }
        NameValid = true;
    }
    return ByName;
}
