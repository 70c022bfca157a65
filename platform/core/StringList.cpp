/*
 * Keeps an ordered list of texts, each with an optional object pointer, and finds them by whole
 * text or by the name before "=". Lookups scan a short list; a longer one gets a hash table per
 * kind of key, built at the first lookup that needs it. The tables hold positions, not texts, so
 * an edit that changes a text or shifts positions must drop them through Changed, while appending
 * extends them in place. Scan and table both report the first position that holds a key. The same
 * list can also be sorted without regard to ASCII case and turned into comma-separated text and
 * back.
 */
#include "platform/core/StringList.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
const std::string EmptyText;

// Only ASCII letters are folded; bytes from 128 up stay as they are, so accented letters in UTF-8
// still differ by case.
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
    // The first "=" splits the line: "a=b=c" has the name "a", and "=x" has an empty name. The
    // view points into line and lives no longer than it.
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = std::string_view(line).substr(0, eq);
    return true;
}

bool SameTextBlind(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareTextBlind(a, b) == 0; // eight bytes at a time
}

// ASCII capitals of eight bytes at once to lower case, as LowerByte does byte by byte.
uint64_t LowerWord(uint64_t x) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    // Without its top bit no byte can carry into its neighbour when the constants are added: 0x7F
    // + 0x3F is 0xBE. Each sum then has its top bit set when the byte is at least 'A', or beyond
    // 'Z'. For 'A' (0x41) the sums are 0x80 and 0x66, so it counts as a capital, and 0x80 >> 2 is
    // the 0x20 that makes it 'a'. The ~x term leaves out bytes from 128 up.
    const uint64_t low7 = x & (0x7F * ones);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const uint64_t beyondZ = low7 + (0x80 - 'Z' - 1) * ones;
    const uint64_t capital = atLeastA & ~beyondZ & ~x & (0x80 * ones);
    return x | (capital >> 2);
}

// Up to eight bytes as a little-endian word, the rest zero; no library call for short tails.
uint64_t LoadTail(const char* p, size_t n) {
    uint64_t word = 0;
    if (n >= 4) {
        uint32_t low = 0;
        uint32_t high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4); // overlaps the low half when n < 8
        // With n = 6 the high half holds bytes 2 to 5 and is shifted by 16 bits; bytes 2 and 3
        // land on their own copies, so the OR changes nothing.
        return low | (static_cast<uint64_t>(high) << ((n - 4) * 8));
    }
    for (size_t i = 0; i < n; ++i)
        word |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (i * 8);
    return word;
}

// 32 bits of a hash of the text, eight bytes at a time; blind hashes fold ASCII capitals.
template <bool Blind> uint32_t HashWordsOf(std::string_view text) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    // The length goes in first, because the zero-filled tail alone would make "a" and "a" followed
    // by a zero byte look the same.
    uint64_t h = (text.size() + 1) * k;
    const auto mix = [&h](uint64_t word) {
        if constexpr (Blind)
            word = LowerWord(word);
        h = (h ^ word) * k;
        h ^= h >> 32;
    };
    const char* p = text.data();
    size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (left > 0)
        mix(LoadTail(p, left));
    h ^= h >> 29;
    h *= k;
    // The low bits of a product depend only on the low bits of its factors, so the better mixed
    // upper half is returned.
    return static_cast<uint32_t>(h >> 32);
}

uint32_t HashWords(std::string_view text, bool blind) {
    return blind ? HashWordsOf<true>(text) : HashWordsOf<false>(text);
}

// False for an empty text; CommaText deals with the one case where that matters.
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

uint32_t HashText(std::string_view text, bool blind) {
    return HashWords(text, blind);
}

// Only the sign of the result has a meaning: differing words give -1 or 1, differing tail bytes
// give their distance. When one text begins with the other, the shorter comes first.
int CompareTextBlind(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        x = LowerWord(x);
        y = LowerWord(y);
        if (x != y) // the first byte that differs decides: compare as big-endian words
            return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; i < n; ++i) {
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

struct StringList::Indexes {
    PositionIndex Blind;
    PositionIndex Exact;
    PositionIndex ByName;
};

StringList::StringList() = default;

// Copies the texts and the object pointers, not the objects. The tables are not copied; the new
// list builds its own when a lookup needs them.
StringList::StringList(const StringList& other) : List(other.List) {}

StringList& StringList::operator=(const StringList& other) {
    if (this != &other) {
        List = other.List;
        Changed();
    }
    return *this;
}

// The tables hold positions and no pointers into the texts, so they stay right when they move
// along with the items.
StringList::StringList(StringList&& other) noexcept = default;
StringList& StringList::operator=(StringList&& other) noexcept = default;
StringList::~StringList() = default;

int StringList::Count() const {
    return static_cast<int>(List.size());
}

// Any index is allowed; outside the list the result is an empty text. The name and value methods
// pass a failed lookup's -1 straight in here.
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
    // No key depends on the object, so the tables stay valid.
    List[index].Object = object;
}

int StringList::Add(const std::string& text) {
    return AddObject(text, nullptr);
}

int StringList::Add(std::string&& text) {
    return AddObject(std::move(text), nullptr);
}

int StringList::AddObject(const std::string& text, ObjectHolder* object) {
    return AddObject(std::string(text), object);
}

int StringList::AddObject(std::string&& text, ObjectHolder* object) {
    return Append(Item{std::move(text), object}, KeyKind::Blind, std::nullopt);
}

void StringList::Insert(int index, const std::string& text, ObjectHolder* object) {
    if (index < 0 || index > Count())
        return;
    // At the end no position shifts, so this goes through Append and keeps the tables; an insert
    // further up has to drop them.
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

int StringList::IndexOf(std::string_view text) const {
    return Find(KeyKind::Blind, text);
}

int StringList::IndexOfExact(std::string_view text) const {
    return Find(KeyKind::Exact, text);
}

int StringList::FindOrAdd(std::string_view text, bool exact) {
    const KeyKind kind = exact ? KeyKind::Exact : KeyKind::Blind;
    // Filled by Find when it used a table, so that Append need not hash the text a second time.
    // After a scan it stays empty, and the hash is computed if a table wants it.
    std::optional<uint32_t> hash;
    if (const int found = Find(kind, text, &hash); found >= 0)
        return found;
    return Append(Item{std::string(text), nullptr}, kind, hash);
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

int StringList::IndexOfName(std::string_view name) const {
    return Find(KeyKind::Name, name);
}

std::string StringList::Values(const std::string& name) const {
    return ValueFromIndex(IndexOfName(name));
}

// An empty value removes the line, so "name=" is never stored from here. Only the first line with
// the name is touched, and it takes the case of the name given: setting "a" to "2" turns "A=1"
// into "a=2".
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
    // Blanks separate items as commas do. The text a, "b ""c""" d, gives four items: a, then b
    // "c", then d, then an empty one for the final comma. Each pass must move p: a zero byte would
    // end an unquoted item without being skipped as a blank, so the loop depends on the text
    // ending before one.
    while (p < end) {
        std::string item;
        if (all[p] == '"') {
            ++p;
            while (p < end) {
                if (all[p] == '"') {
                    // A doubled quote stands for one quote inside the item; a single one closes
                    // it. If no closing quote follows, the item runs to the end of the text.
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
            // The loop ends once p reaches the end, so the empty item after a last comma has to be
            // added here.
            if (p + 1 == end)
                Add(std::string());
            do
                ++p;
            while (p < end && IsBlank(all[p]));
        }
    }
}

std::string StringList::CommaText() const {
    // An empty result would read back as no items at all. Two empty items need no quotes, since
    // "," reads back as two.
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

namespace {
// The first bytes of a text lower-cased as a big-endian word (zero bytes past its end), so that
// words compare as the texts' first eight bytes do.
uint64_t SortWord(const std::string& text, size_t at) {
    if (at >= text.size())
        return 0;
    const size_t n = std::min<size_t>(8, text.size() - at);
    uint64_t word = 0;
    if (n == 8)
        std::memcpy(&word, text.data() + at, 8);
    else
        word = LoadTail(text.data() + at, n);
    return __builtin_bswap64(LowerWord(word));
}
} // namespace

void StringList::Sort() {
    // Positions are sorted, ties by position, which keeps the sort stable; then the items are
    // gathered into that order in place, one cycle of the permutation at a time. The first 48
    // bytes of each text are held as words beside its position, so most comparisons read no
    // text (sort keys of file names share long folder prefixes).
    constexpr int HeldWords = 6;
    struct Key {
        uint64_t Words[HeldWords];
        uint32_t Position;
    };
    constexpr size_t Held = sizeof(Key::Words);
    std::vector<Key> keys(List.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& text = List[i].Text;
        // Words past the end of a text are zero, so a shorter text sorts before a longer one that
        // begins with it.
        for (int k = 0; k < HeldWords; ++k)
            keys[i].Words[k] = SortWord(text, k * 8);
        keys[i].Position = static_cast<uint32_t>(i);
    }
    std::sort(keys.begin(), keys.end(), [this](const Key& a, const Key& b) {
        for (int k = 0; k < HeldWords; ++k)
            if (a.Words[k] != b.Words[k])
                return a.Words[k] < b.Words[k];
        // The held bytes are equal: the rest of the texts decides, then the position.
        const std::string& x = List[a.Position].Text;
        const std::string& y = List[b.Position].Text;
        // Zero filling makes a text and the same text with zero bytes after it look equal in the
        // words, so the lengths still have to be compared.
        if (x.size() > Held || y.size() > Held) {
            const std::string_view restX = x.size() > Held ? std::string_view(x).substr(Held) : "";
            const std::string_view restY = y.size() > Held ? std::string_view(y).substr(Held) : "";
            if (const int c = CompareTextBlind(restX, restY); c != 0)
                return c < 0;
        } else if (x.size() != y.size()) {
            return x.size() < y.size();
        }
        return a.Position < b.Position;
    });
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].Position;
    keys = {};
    // order[to] names the item that belongs at to. For c, a, b the order is 1, 2, 0: c is held
    // aside, a moves to 0, b to 1, and c fills place 2. Each filled place is marked with its own
    // number, so later starts pass over a finished cycle.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        Item held = std::move(List[start]);
        size_t to = start;
        while (order[to] != start) {
            const size_t from = order[to];
            List[to] = std::move(List[from]);
            order[to] = static_cast<uint32_t>(to);
            to = from;
        }
        List[to] = std::move(held);
        order[to] = static_cast<uint32_t>(to);
    }
    Changed();
}

const StringList::ItemVector& StringList::Items() const {
    return List;
}

// Drops all three tables at once; the next lookup in a long list builds the one it needs. Any new
// method that alters texts or order must end with this call.
void StringList::Changed() {
    Index.reset();
}

int StringList::Append(Item&& item, KeyKind hashed, std::optional<uint32_t> hash) {
    List.push_back(std::move(item));
    const int index = Count() - 1;
    if (Index == nullptr)
        return index;
    // The hash passed in fits only the kind of key it was computed for, as exact and blind hashes
    // of one text can differ. The other tables compute their own.
    const auto known = [&](KeyKind kind) { return kind == hashed ? hash : std::nullopt; };
    if (Index->Blind.Valid)
        Enter(KeyKind::Blind, Index->Blind, index, known(KeyKind::Blind));
    if (Index->Exact.Valid)
        Enter(KeyKind::Exact, Index->Exact, index, known(KeyKind::Exact));
    if (Index->ByName.Valid)
        Enter(KeyKind::Name, Index->ByName, index);
    return index;
}

// False for a line without "=" when names are wanted, so such a line is neither entered nor found
// by name. The key is a view into the stored text and ends with the next change to the list.
bool StringList::KeyOf(KeyKind kind, int position, std::string_view& key) const {
    const std::string& text = List[position].Text;
    if (kind != KeyKind::Name) {
        key = text;
        return true;
    }
    return NameOf(text, key);
}

namespace {
bool SameKey(bool blind, std::string_view a, std::string_view b) {
    return blind ? SameTextBlind(a, b) : a == b;
}
} // namespace

namespace {
uint64_t MakeSlot(uint32_t hash, int position) {
    // The position is stored plus one, so that a used slot is never 0, the mark of an empty one.
    // Hash 5 at position 2 becomes 0x0000000500000003.
    return (static_cast<uint64_t>(hash) << 32) | (static_cast<uint32_t>(position) + 1u);
}
uint32_t SlotHash(uint64_t slot) {
    return static_cast<uint32_t>(slot >> 32);
}
int SlotPosition(uint64_t slot) {
    return static_cast<int>(static_cast<uint32_t>(slot) - 1);
}

// Twice the slots, each held position placed anew by its hash: the keys are distinct, so no
// text is compared.
void Grow(std::vector<uint64_t>& slots) {
    std::vector<uint64_t> grown(slots.size() * 2, 0);
    // The slot count starts as a power of two and only doubles, so the mask picks a slot without a
    // division.
    const size_t mask = grown.size() - 1;
    for (const uint64_t slot : slots) {
        if (slot == 0)
            continue;
        size_t i = SlotHash(slot) & mask;
        while (grown[i] != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots = std::move(grown);
}
} // namespace

// Gives the lowest matching position, or -1. hashOut is written only when a table is used, and the
// hash is of the same kind as the key.
int StringList::Find(KeyKind kind, std::string_view key, std::optional<uint32_t>* hashOut) const {
    const bool blind = kind != KeyKind::Exact;
    std::string_view candidate;
    if (Count() <= ScanLimit) {
        for (int i = 0; i < Count(); ++i)
            if (KeyOf(kind, i, candidate) && SameKey(blind, candidate, key))
                return i;
        return -1;
    }
    const PositionIndex& index = IndexFor(kind);
    const uint32_t hash = HashWords(key, blind);
    if (hashOut != nullptr)
        *hashOut = hash;
    const size_t mask = index.Slots.size() - 1;
    // Collisions lie in the following slots, wrapping at the end, and an empty slot ends the
    // search. Enter keeps at least half the slots empty, so one is always reached. The stored hash
    // is compared first, which spares reading most other texts.
    for (size_t i = hash & mask; index.Slots[i] != 0; i = (i + 1) & mask) {
        const uint64_t slot = index.Slots[i];
        if (SlotHash(slot) == hash && KeyOf(kind, SlotPosition(slot), candidate) &&
            SameKey(blind, candidate, key))
            return SlotPosition(slot);
    }
    return -1;
}

// Positions must be entered in ascending order: a key already present keeps its slot, and that
// makes the table answer with the first position.
void StringList::Enter(KeyKind kind, PositionIndex& index, int position,
                       std::optional<uint32_t> known) const {
    std::string_view key;
    if (!KeyOf(kind, position, key))
        return;
    const bool blind = kind != KeyKind::Exact;
    const uint32_t hash = known ? *known : HashWords(key, blind);
    // Grown before the slot is chosen, since the mask changes with the size. Sixteen slots take
    // eight keys; for the ninth, 18 > 16 doubles them to 32.
    if ((index.Used + 1) * 2 > index.Slots.size())
        Grow(index.Slots);
    const size_t mask = index.Slots.size() - 1;
    size_t i = hash & mask;
    for (; index.Slots[i] != 0; i = (i + 1) & mask) {
        const uint64_t slot = index.Slots[i];
        std::string_view held;
        if (SlotHash(slot) == hash && KeyOf(kind, SlotPosition(slot), held) &&
            SameKey(blind, held, key))
            return; // an earlier position holds the key
    }
    index.Slots[i] = MakeSlot(hash, position);
    ++index.Used;
}

// Lookups are const but may build a table here, so even a lookup can write to the list's shared
// state.
StringList::PositionIndex& StringList::IndexFor(KeyKind kind) const {
    if (Index == nullptr)
        Index = std::make_unique<Indexes>();
    PositionIndex& index = kind == KeyKind::Blind   ? Index->Blind
                           : kind == KeyKind::Exact ? Index->Exact
                                                    : Index->ByName;
    if (!index.Valid) {
        // Large enough that filling it never calls Grow: 100 items need at least 202 slots and get
        // 256.
        size_t size = 16;
        while (size < List.size() * 2 + 2)
            size *= 2;
        index.Slots.assign(size, 0);
        index.Used = 0;
        for (int i = 0; i < Count(); ++i)
            Enter(kind, index, i);
        index.Valid = true;
    }
    return index;
}
