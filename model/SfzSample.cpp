/*
 * Keeps a chain of sample entries, deriving a note-order key from each name and tracking the file
 * that holds the sample apart from the name. Setting a name stores the note's place and number,
 * from which the key is later built without another search. The file's name is stored only where
 * it differs from the last part of the sample's name, so the functions that change a name or a
 * path settle that difference again. The list functions walk the chain from the entry they are
 * called on and pass over unlisted entries.
 */
#include "model/SfzSample.h"

#include "model/SfzParamDef.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

SfzSample::SfzSample() = default;

// Each entry is cut off from its successor before it is deleted, so its own destructor finds no
// chain and the recursion stays shallow however many entries follow.
SfzSample::~SfzSample() {
    SfzSample* next = Next;
    Next = nullptr;
    while (next != nullptr) {
        SfzSample* after = next->Next;
        next->Next = nullptr;
        delete next;
        next = after;
    }
}

namespace {

// Where the note of a name's note-order key starts, and the note; -1 for none.
std::pair<size_t, int> NoteIn(const std::string& name) {
    // The longest note name in the name, of equally long ones the first in list order, at its
    // first place. The texts of the name that can be note names are looked up rather than every
    // note name searched for.
    size_t shortest = SIZE_MAX;
    size_t longest = 0;
    bool first[256] = {};
    for (const StringList::Item& item : NoteNames.Items()) {
        const std::string& note = item.Text;
        if (note.empty())
            continue;
        // With no usable note name, shortest stays SIZE_MAX and no position is tried, giving a
        // note of -1.
        shortest = std::min(shortest, note.size());
        longest = std::max(longest, note.size());
        // The cast keeps bytes above 127 from becoming negative indices.
        first[static_cast<unsigned char>(note[0])] = true;
    }
    const std::string lower = LowerAscii(name);
    size_t bestLength = 0;
    size_t bestPosition = 0;
    int bestNote = -1;
    for (size_t p = 0; p < lower.size(); ++p) {
        if (!first[static_cast<unsigned char>(lower[p])])
            continue;
        for (size_t length = shortest; length <= longest && p + length <= lower.size(); ++length) {
            const std::string_view text = std::string_view(lower).substr(p, length);
            const int i = NoteNames.IndexOf(text);
            // The found item must equal the lowered text exactly. At equal length only a smaller
            // list index replaces the best, so index 30 beats an earlier find of index 40, while a
            // repeat of the same name leaves the first place standing.
            if (i < 0 || NoteNames[i] != text || length < bestLength ||
                (length == bestLength && i >= bestNote))
                continue;
            bestLength = length;
            bestPosition = p;
            bestNote = i;
        }
    }
    // List indices past 127 wrap round to the same notes: index 188 gives note 60.
    return {bestPosition, bestNote < 0 ? -1 : bestNote % 128};
}

std::string KeyOf(const std::string& name, size_t at, int note) {
    if (note < 0)
        return name;
    // Adding 1000 and dropping the first digit pads with zeros, so 7 becomes "007" and text order
    // follows note order. Whatever follows the note's start is dropped: "ab_c4.wav" with at 3 and
    // note 60 gives "ab_060".
    return name.substr(0, at) + std::to_string(1000 + note).substr(1);
}

} // namespace

std::string SampleNoteKey(const std::string& name) {
    const auto [at, note] = NoteIn(name);
    return KeyOf(name, at, note);
}

namespace {

// The last part of a sample name, after its last "/" or "\\".
std::string_view LastPart(std::string_view name) {
    // Without a separator, npos + 1 wraps to 0 and the whole name is returned.
    return name.substr(name.find_last_of("/\\") + 1);
}

} // namespace

std::string_view SfzSample::FileName() const {
    // The view points into File or Name and ends with a change to either.
    return File ? std::string_view(*File) : LastPart(Name);
}

std::string SfzSample::Path() const {
    if (Folder == nullptr)
        return {};
    const std::string_view file = FileName();
    std::string path;
    path.reserve(Folder->size() + file.size());
    return path.append(*Folder).append(file);
}

void SfzSample::SetPath(const std::string* folder, std::string_view file) {
    Folder = folder;
    if (file == LastPart(Name))
        File.reset();
    else
        File = std::make_unique<std::string>(file);
}

void SfzSample::ClearPath() {
    Folder = nullptr;
    File.reset();
}

void SfzSample::NameInFolder(std::string_view folder) {
    if (!File) {
        // Only the part before the file's name is replaced: "a/b.wav" with folder "x/" becomes
        // "x/b.wav".
        Name.replace(0, Name.size() - LastPart(Name).size(), folder);
        return;
    }
    Name.assign(folder).append(*File);
    // A file name that itself holds a backslash fails this test and stays stored.
    if (LastPart(Name) == *File)
        File.reset();
}

void SfzSample::SetName(const std::string& text) {
    if (Folder != nullptr) {
        // This must come before Name changes, since the file's name may exist only as its last
        // part. Renaming a located "a/x.wav" to "a/y.wav" stores "x.wav" in File.
        const std::string_view file = FileName();
        if (LastPart(text) == file)
            File.reset();
        else if (!File)
            File = std::make_unique<std::string>(file);
    }
    Name = text;
    const auto [at, note] = NoteIn(text);
    NoteAt = static_cast<uint32_t>(at);
    Note = static_cast<int16_t>(note);
}

SoundfontSample& SfzSample::FromSoundfont() {
    if (!Soundfont)
        Soundfont = std::make_unique<SoundfontSample>();
    return *Soundfont;
}

std::string SfzSample::NoteKey() const {
    return KeyOf(Name, NoteAt, Note);
}

namespace {

// The list view's sub-item of an entry, as two parts that follow each other.
std::pair<std::string_view, std::string_view> WhereParts(const SfzSample& entry) {
    // A located file takes precedence over the SoundFont it may have come from.
    if (const std::string* folder = entry.PathFolder())
        return {*folder, entry.FileName()};
    if (entry.Soundfont && !entry.Soundfont->SoundfontPath.empty())
        return {"Extract from ", entry.Soundfont->SoundfontPath};
    return {"(missing)", {}};
}

} // namespace

void SfzSample::AddToListView(std::vector<const SfzSample*>& rows) const {
    for (const SfzSample* entry = this; entry != nullptr; entry = entry->Next)
        if (entry->Listed)
            rows.push_back(entry);
}

std::string SfzSample::Where() const {
    const auto [where, then] = WhereParts(*this);
    std::string text;
    text.reserve(where.size() + then.size());
    return text.append(where).append(then);
}

void SfzSample::AddToStringList(StringList& list) {
    for (SfzSample* entry = this; entry != nullptr; entry = entry->Next)
        if (entry->Listed)
            list.AddObject(entry->Name, &entry->Holder);
}

uint64_t SfzSample::ListViewHash() const {
    constexpr uint64_t Mix = 0x9E3779B97F4A7C15ull;
    uint64_t hash = 0;
    uint64_t count = 0;
    for (const SfzSample* entry = this; entry != nullptr; entry = entry->Next) {
        if (!entry->Listed)
            continue;
        const auto [where, then] = WhereParts(*entry);
        // The entry's address is hashed too, so another entry with equal texts counts as a change;
        // the hash therefore means something only within one run.
        hash = (hash ^ reinterpret_cast<uintptr_t>(entry)) * Mix;
        hash = (hash ^ HashText(entry->Name, false)) * Mix;
        hash = (hash ^ HashText(where, false)) * Mix;
        hash = (hash ^ HashText(then, false)) * Mix;
        ++count;
    }
    return (hash ^ count) * Mix;
}

bool SfzSample::ListedIn(const StringList& list) const {
    int i = 0;
    for (const SfzSample* entry = this; entry != nullptr; entry = entry->Next) {
        if (!entry->Listed)
            continue;
        // The count is tested first, so that no item past the list's end is read.
        if (i == list.Count() || list.Objects(i) != &entry->Holder || list[i] != entry->Name)
            return false;
        ++i;
    }
    // Items left over in the list also make it differ.
    return i == list.Count();
}
