/*
 * Keeps named settings in one text file and rewrites that file for each change. A write loads the
 * whole store, alters the entries in memory and saves them again, so values the caller does not
 * mention survive. No entries are held between calls; only the path, worked out once in the
 * constructor, is kept. Load must succeed before Save runs, which also keeps an empty path from
 * reaching Save.
 */
#include "app/core/RegSettings.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/StringList.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unordered_set>

namespace {

// Folds only A to Z, so the result does not depend on the locale; bytes above 127 must match
// exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Appends to out without clearing it, so Format can build a line in place. Byte 31 becomes "\x1F":
// the high half gives 1, the low half 15. Bytes above 127 pass unchanged, which keeps UTF-8 text
// readable.
void Escape(const std::string& text, std::string& out) {
    static const char Hex[] = "0123456789ABCDEF";
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '=') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (b < 32 || b == 127) {
            out += "\\x";
            out += Hex[b >> 4];
            out += Hex[b & 15];
        } else {
            out += c;
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Unescapes text[from, to); a "\" before any other character stands for that character.
std::string Unescape(const std::string& text, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        // A backslash that ends the range has nothing to escape and stands for itself.
        if (text[i] != '\\' || i + 1 >= to) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 'r') {
            out += '\r';
        } else if (next == 'x' && i + 2 < to && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // Both digits must lie before to: "\x41" gives "A", while "\x4" at the end takes the
            // last branch and gives "x4".
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

// Only the value changes on a match, so the entry keeps its place and the spelling its name was
// first stored with.
void Set(RegSettings::Entries& entries, const std::string& name, const std::string& value) {
    for (auto& entry : entries) {
        if (SameName(entry.first, name)) {
            entry.second = value;
            return;
        }
    }
    entries.emplace_back(name, value);
}

void Remove(RegSettings::Entries& entries, const std::string& name) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (SameName(it->first, name)) {
            entries.erase(it);
            return;
        }
    }
}

// Maps "Software\Tessaline\Zumar" to "Tessaline/Zumar.conf"; "" for an unusable path.
std::string FileNameForKey(const std::string& keyPath) {
    std::vector<std::string> parts;
    std::string part;
    // The pass at i == size acts as a final separator and flushes the last part. Empty parts are
    // dropped, so doubled and trailing separators have no effect.
    for (size_t i = 0; i <= keyPath.size(); ++i) {
        if (i == keyPath.size() || keyPath[i] == '\\' || keyPath[i] == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += keyPath[i];
        }
    }
    if (!parts.empty() && SameName(parts.front(), "Software"))
        parts.erase(parts.begin());
    if (parts.empty())
        return "";
    std::string name;
    for (const std::string& p : parts) {
        // A ".." would climb out of the root; a key path holding either dot part is refused whole.
        if (p == "." || p == "..")
            return "";
        if (!name.empty())
            name += '/';
        name += p;
    }
    return name + ".conf";
}

} // namespace

RegSettings::RegSettings(std::string root, std::string keyPath) {
    std::string file = FileNameForKey(keyPath);
    // Stops at one character so that the root "/" survives; it is then taken as "" below, giving
    // "/Tessaline/Zumar.conf" without a doubled slash.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (!root.empty() && root.front() == '/' && !file.empty())
        Path = (root == "/" ? "" : root) + "/" + file;
}

std::string RegSettings::CurrentUserRoot() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    return "";
}

std::string RegSettings::Format(const Entries& entries) {
    std::string text;
    for (const auto& [name, value] : entries) {
        // Parse skips a line that starts with "=", so a nameless entry could not be read back.
        if (name.empty())
            continue;
        Escape(name, text);
        text += '=';
        Escape(value, text);
        text += '\n';
    }
    return text;
}

RegSettings::Entries RegSettings::Parse(const std::string& text) {
    Entries entries;
    std::unordered_set<std::string> seen; // names in lower case
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Escape writes a carriage return inside a value as a backslash and a letter, so a raw one
        // here is taken as part of a CRLF line end.
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        // The first "=" that no backslash escapes ends the name.
        size_t equals = std::string::npos;
        for (size_t i = start; i < stop; ++i) {
            if (text[i] == '\\') {
                // Skips the escaped character: in "a\=b=c" the name ends at the second "=", giving
                // "a=b" and "c".
                ++i;
            } else if (text[i] == '=') {
                equals = i;
                break;
            }
        }
        if (equals != std::string::npos && equals > start) {
            // Of two equal names the first counts; the next write drops the second.
            std::string name = Unescape(text, start, equals);
            if (seen.insert(LowerAscii(name)).second)
                entries.emplace_back(std::move(name), Unescape(text, equals + 1, stop));
        }
        start = end + 1;
    }
    return entries;
}

// False means the store must not be written back: its contents are unknown, and saving would
// replace them. A missing file gives true with exists false, so the first write creates it; any
// other stat failure, such as a denied folder, gives false. entries is assigned only on full
// success.
bool RegSettings::Load(Entries& entries, bool& exists) const {
    exists = false;
    if (Path.empty())
        return false;
    struct stat info {};
    if (::stat(Path.c_str(), &info) != 0)
        return errno == ENOENT; // a missing file is an empty store
    exists = true;
    if (!S_ISREG(info.st_mode))
        return false;
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    entries = Parse(text);
    return true;
}

void RegSettings::Save(const Entries& entries) const {
    if (!MakeParentFolders(Path))
        return;
    if (WriteFileAtomically(Path, Format(entries), 0600))
        ::chmod(Path.c_str(), 0600); // an existing file keeps its mode otherwise
}

void RegSettings::ReadAll(StringList& list) const {
    try {
        Entries entries;
        bool exists = false;
        if (!Load(entries, exists) || !exists)
            return;
        list.Clear();
        // A name with "=" in it would read back as another name in a name=value line: such a
        // value stays in the store as it is, out of the list.
        for (const auto& [name, value] : entries)
            if (name.find('=') == std::string::npos)
                list.Add(name + "=" + value);
    } catch (...) {
    }
}

void RegSettings::WriteValue(const std::string& name, const std::string& value) {
    try {
        Entries entries;
        bool exists = false;
        if (name.empty() || !Load(entries, exists))
            return;
        Set(entries, name, value);
        Save(entries);
    } catch (...) {
    }
}

void RegSettings::WriteAll(const StringList& list, const std::vector<std::string>& removed) {
    try {
        Entries entries;
        bool exists = false;
        if (!Load(entries, exists))
            return;
        for (int i = 0; i < list.Count(); ++i) {
            const std::string& line = list[i];
            size_t equals = line.find('=');
            if (equals == std::string::npos || equals == 0)
                continue;
            std::string name = line.substr(0, equals);
            // The value is looked up by name instead of cut from this line, so lines that repeat a
            // name all store what the lookup gives.
            Set(entries, name, list.Values(name));
        }
        // Removal runs after the stores, so a name that is both in the list and in removed ends up
        // gone.
        for (const std::string& name : removed)
            Remove(entries, name);
        Save(entries);
    } catch (...) {
    }
}
