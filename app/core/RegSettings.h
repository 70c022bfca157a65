#pragma once

#include <string>
#include <utility>
#include <vector>

class StringList;

// The per-user store of the editor's settings. A key path such as "Software\Tessaline\Zumar"
// names the file <root>/Tessaline/Zumar.conf: one name=value line per value, in the order the
// values were first written. Names are matched without regard to ASCII letter case (the first
// match counts); a backslash escapes "\", "=" and control characters, so no name or value can
// add a line. Every write replaces the file whole (temporary file and rename, mode 0600).
//
// No operation reports an error: a store that cannot be read leaves the list alone, and one that
// cannot be written stays as it was.
class RegSettings {
public:
    // root: the folder that holds the per-user files (see CurrentUserRoot).
    RegSettings(std::string root, std::string keyPath);

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; "" when neither is set.
    static std::string CurrentUserRoot();

    // The file this store reads and writes; "" when the root or the key path is unusable.
    const std::string& FilePath() const { return Path; }

    // Replaces the list's lines by name=value lines of every stored value, in file order; a value
    // whose name holds "=" is left out (it stays in the store). Of two stored values with equal
    // names only the first is read, and the next write drops the second.
    void ReadAll(StringList& list) const;
    // Stores one value: replaces the first value of that name, or appends it.
    void WriteValue(const std::string& name, const std::string& value);
    // Stores the list's value of every named line of the list (a line without a name is skipped),
    // then removes the values named in removed. Values the list does not name keep theirs.
    void WriteAll(const StringList& list, const std::vector<std::string>& removed = {});

    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The file format, exposed for tests.
    static std::string Format(const Entries& entries);
    static Entries Parse(const std::string& text);

private:
    bool Load(Entries& entries, bool& exists) const;
    void Save(const Entries& entries) const;

    std::string Path;
};

// The key path of the editor's settings.
inline constexpr const char* ZumarKeyPath = "Software\\Tessaline\\Zumar";
