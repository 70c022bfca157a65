#include "model/SfzDirectives.h"

#include "model/SfzScanner.h"
#include "platform/core/LogPane.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int MaxIncludeLevel = 16;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first word of text, up to a blank or the end.
std::string_view FirstWord(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    return text.substr(0, end);
}

bool IsDirective(std::string_view word) {
    return word == "#define" || word == "#include";
}

// Where the next directive line at or after from begins (from is a line's start or the line
// feed before it); npos when there is none.
size_t FindDirective(std::string_view text, size_t from) {
    for (size_t hash = text.find('#', from); hash != std::string_view::npos;
         hash = text.find('#', hash + 1)) {
        size_t start = hash;
        while (start > from && IsBlank(text[start - 1]))
            --start;
        if (start > from && text[start - 1] != '\n')
            continue; // not the first word of its line
        const size_t end = std::min(text.find('\n', hash), text.size());
        if (IsDirective(FirstWord(text.substr(hash, end - hash))))
            return start;
    }
    return std::string_view::npos;
}

struct FileId {
    dev_t Device;
    ino_t Inode;
    bool operator==(const FileId&) const = default;
};

bool IdOf(const std::string& path, FileId& id) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

class Expander {
public:
    Expander(std::string folder, LogPane* log, size_t limit)
        : Folder(std::move(folder)), Log(log), Limit(limit) {}

    SfzExpandedText Run(std::string text, const std::string& file) {
        FileId own;
        if (!file.empty() && IdOf(file, own))
            Chain.push_back(own);
        Result.Text.reserve(text.size());
        Expand(text, 0);
        return std::move(Result);
    }

private:
    void Expand(std::string_view text, int level) {
        size_t pos = 0;
        while (pos < text.size() && !Full) {
            const size_t at = FindDirective(text, pos);
            if (at == std::string_view::npos) {
                Emit(text.substr(pos));
                return;
            }
            Emit(text.substr(pos, at - pos));
            const size_t end = std::min(text.find('\n', at), text.size());
            RunLine(TrimView(text.substr(at, end - at)), level);
            pos = end; // the line feed stays: the line reads as an empty one
        }
    }

    void RunLine(std::string_view line, int level) {
        const std::string_view word = FirstWord(line);
        const std::string_view rest = TrimView(line.substr(word.size()));
        if (word == "#define") {
            Define(rest);
            return;
        }
        Result.Included = true;
        std::string replaced;
        Replace(rest, replaced);
        Include(IncludePath(replaced), level);
    }

    void Define(std::string_view rest) {
        const std::string_view name = FirstWord(rest);
        if (name.size() < 2 || name[0] != '$')
            return;
        const std::string value = Trim(rest.substr(name.size()));
        for (auto& [known, knownValue] : Defines)
            if (known == name) {
                knownValue = value;
                return;
            }
        // Longest names first, so that the first match at a "$" is the longest.
        const auto at = std::find_if(Defines.begin(), Defines.end(), [&](const auto& define) {
            return define.first.size() < name.size();
        });
        Defines.emplace(at, std::string(name), value);
    }

    // The path an include line names: between quotes, or the rest of the line.
    static std::string IncludePath(std::string_view rest) {
        std::string_view path = rest;
        if (!path.empty() && path[0] == '"') {
            path.remove_prefix(1);
            path = path.substr(0, std::min(path.find('"'), path.size()));
        }
        std::string name(path);
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }

    void Include(const std::string& name, int level) {
        if (Folder.empty()) {
            Report(name, "the document has no file");
            return;
        }
        const std::string path = !name.empty() && name[0] == '/' ? name : Folder + name;
        if (level >= MaxIncludeLevel) {
            Report(path, "included more than 16 levels deep");
            return;
        }
        IncludedFile& file = Files.try_emplace(path).first->second;
        if (!file.Looked) {
            file.Known = IdOf(path, file.Id);
            file.Looked = true;
        }
        if (file.Known && std::find(Chain.begin(), Chain.end(), file.Id) != Chain.end())
            return; // already being read
        if (!file.Read) {
            file.Readable = ReadSfzFileText(path, file.Content, file.Reason);
            file.Read = true;
        }
        if (!file.Readable) {
            Report(path, file.Reason);
            return;
        }
        if (!file.Content.Valid) {
            Result.Valid = false;
            Report(path, "Not a valid sfz file");
        }
        if (file.Known)
            Chain.push_back(file.Id);
        Expand(file.Content.Text, level + 1);
        if (file.Known)
            Chain.pop_back();
    }

    // Text with every defined name replaced, once, at each "$" where one begins.
    void Replace(std::string_view text, std::string& out) const {
        if (Defines.empty()) {
            out += text;
            return;
        }
        size_t pos = 0;
        for (size_t dollar = text.find('$'); dollar != std::string_view::npos;
             dollar = text.find('$', pos)) {
            out += text.substr(pos, dollar - pos);
            pos = dollar + 1;
            const std::string_view here = text.substr(dollar);
            const auto define = std::find_if(Defines.begin(), Defines.end(), [&](const auto& d) {
                return here.starts_with(d.first);
            });
            if (define == Defines.end()) {
                out += '$';
                continue;
            }
            out += define->second;
            pos = dollar + define->first.size();
        }
        out += text.substr(pos);
    }

    void Emit(std::string_view text) {
        Replace(text, Result.Text);
        if (Result.Text.size() <= Limit)
            return;
        // Too long: the text ends at the last whole line within the limit.
        const size_t lineEnd = Result.Text.rfind('\n', Limit);
        Result.Text.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
        Result.Valid = false;
        Full = true;
        if (Log)
            Log->Add("The text grows beyond " + std::to_string(Limit >> 20) +
                     " MB through #define and #include; the rest is not read");
    }

    void Report(const std::string& path, const std::string& reason) const {
        if (Log)
            Log->Add("Could not read included file " + path + ": " + reason);
    }

    std::string Folder;
    LogPane* Log;
    size_t Limit;
    SfzExpandedText Result;
    std::vector<std::pair<std::string, std::string>> Defines; // longest name first
    std::vector<FileId> Chain;                                // the files being read
    bool Full = false;

    // An included file, looked up and read the first time a line includes it: a file included
    // again and again is read once.
    struct IncludedFile {
        bool Looked = false;
        bool Known = false; // Id holds the file's identity
        FileId Id{};
        bool Read = false;
        bool Readable = false;
        SfzFileText Content;
        std::string Reason; // why it could not be read
    };
    std::unordered_map<std::string, IncludedFile> Files; // by path; the elements stay in place
};

} // namespace

SfzExpandedText RunSfzDirectives(std::string text, const std::string& file,
                                 const std::string& folder, LogPane* log, size_t limit) {
    if (FindDirective(text, 0) == std::string_view::npos)
        return {std::move(text), true, false}; // nothing to run
    Expander expander(folder, log, limit);
    return expander.Run(std::move(text), file);
}

std::string SfzFolderOf(const std::string& path) {
    std::error_code error;
    std::string folder = std::filesystem::absolute(path, error).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}
