#pragma once

#include <cstddef>
#include <string>

class LogPane;

// What the directive lines of a text made of it.
struct SfzExpandedText {
    std::string Text;
    bool Valid = true;     // false: an included file held a byte below 9, or the text grew too long
    bool Included = false; // an "#include" line was met
};

// The longest text the directives may make; the rest is not read.
inline constexpr size_t SfzExpandedTextLimit = size_t{1} << 28;

// Runs the directive lines of prepared SFZ text (CR already dropped). A line whose first word is
// "#define" or "#include" is read as an empty line:
// - "#define $NAME value": from there on, each "$" where a defined name begins is replaced by
//   that name's value, the longest name first; a later define of a name replaces the earlier.
// - "#include "path"": the prepared text of that file takes the line's place, its own
//   directives run in turn. Paths use "\" or "/" and resolve against folder (ending in "/"); with
//   no folder the include is skipped. At most 16 levels are read below the text itself; a file
//   already on the chain of includes (file is the text's own, if any) is skipped; one that
//   cannot be read adds "Could not read included file <path>: <reason>" to the log.
SfzExpandedText RunSfzDirectives(std::string text, const std::string& file,
                                 const std::string& folder, LogPane* log,
                                 size_t limit = SfzExpandedTextLimit);

// The folder of a file's absolute path, ending in "/".
std::string SfzFolderOf(const std::string& path);
