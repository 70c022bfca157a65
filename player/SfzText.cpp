/*
 * Scans .sfz text in one pass into a flat list of regions, and parses the values found there.
 * ScanSfzText recognises comments, headers and opcodes and feeds the last two to a Scope, which
 * holds the opcodes of each open level. A region is written out, with copies of everything it
 * inherits, only when the next header or the end of the text closes it. Malformed input is skipped
 * rather than reported.
 */
#include "player/SfzText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Control characters count as blanks, line ends included. The cast keeps bytes above 127 out, so
// UTF-8 sample names survive.
bool IsSpace(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// True when an opcode name followed by "=" starts at pos.
bool OpcodeStartsAt(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    // A bare "=" has no name and fails, as does a name with a blank before its "=".
    return i > pos && i < text.size() && text[i] == '=';
}

// A value runs to the end of the line, or to the blank before the next opcode, header or comment,
// so that sample names may hold blanks.
std::size_t ValueEnd(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') {
        if (text[i] == '<')
            break;
        // Only at the start of the value or after a blank does "//" open a comment, so a path such
        // as "a//b.wav" stays whole.
        if (text.compare(i, 2, "//") == 0 && (i == pos || IsSpace(text[i - 1])))
            break;
        if (IsSpace(text[i])) {
            // Looks past the whole run of blanks before deciding. In "Grand Piano.wav key=60" the
            // first blank leads to "Piano", which has no "=" after it, and belongs to the value;
            // the second leads to "key=" and ends it.
            std::size_t j = i;
            while (j < text.size() && IsSpace(text[j]) && text[j] != '\n' && text[j] != '\r')
                ++j;
            if (j >= text.size() || text[j] == '<' || text.compare(j, 2, "//") == 0 ||
                OpcodeStartsAt(text, j))
                break;
            i = j;
            continue;
        }
        ++i;
    }
    return i;
}

// Needed because ValueEnd keeps the blanks that stand right before a line end.
std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

enum class Header { None, Control, Global, Master, Group, Region, Other };

Header HeaderFromName(std::string_view name) {
    if (name == "control")
        return Header::Control;
    if (name == "global")
        return Header::Global;
    if (name == "master")
        return Header::Master;
    if (name == "group")
        return Header::Group;
    if (name == "region")
        return Header::Region;
    return Header::Other;
}

struct Scope {
    OpcodeList global, master, group, region;
    std::string defaultPath;
    Header current = Header::None;
    std::vector<SfzRegionText> regions;

    // Copies the levels from outermost to innermost, so that FindOpcode, searching from the back,
    // meets the region's own value first. The default_path in force when the region ends is the
    // one it gets.
    void EndRegion() {
        if (current != Header::Region)
            return;
        SfzRegionText out;
        out.defaultPath = defaultPath;
        for (const OpcodeList* list : {&global, &master, &group, &region})
            out.opcodes.insert(out.opcodes.end(), list->begin(), list->end());
        regions.push_back(std::move(out));
        region.clear();
    }

    // The open region must be closed before current changes and before inherited lists are
    // cleared. A header drops its own level and those below it: a new <group> keeps <global> and
    // <master> opcodes, while <control> and <region> clear no inherited level.
    void Begin(Header header) {
        EndRegion();
        current = header;
        switch (header) {
        case Header::Global:
            global.clear();
            master.clear();
            group.clear();
            break;
        case Header::Master:
            master.clear();
            group.clear();
            break;
        case Header::Group:
            group.clear();
            break;
        default:
            break;
        }
    }

    void Set(std::string name, std::string value) {
        switch (current) {
        case Header::Control:
            if (name == "default_path")
                defaultPath = value;
            break;
        case Header::Global:
            global.emplace_back(std::move(name), std::move(value));
            break;
        case Header::Master:
            master.emplace_back(std::move(name), std::move(value));
            break;
        case Header::Group:
            group.emplace_back(std::move(name), std::move(value));
            break;
        case Header::Region:
            region.emplace_back(std::move(name), std::move(value));
            break;
        default:
            break; // before the first header and under unknown headers
        }
    }
};

} // namespace

std::vector<SfzRegionText> ScanSfzText(std::string_view text) {
    Scope scope;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (IsSpace(c)) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            std::size_t close = text.find("*/", i + 2);
            // An unclosed comment swallows the rest of the text.
            i = close == std::string_view::npos ? text.size() : close + 2;
        } else if (c == '<') {
            // A "<" without ">" ends the scan, but the region read so far is still written out
            // below.
            std::size_t close = text.find('>', i + 1);
            if (close == std::string_view::npos)
                break;
            scope.Begin(HeaderFromName(text.substr(i + 1, close - i - 1)));
            i = close + 1;
        } else if (OpcodeStartsAt(text, i)) {
            std::size_t eq = text.find('=', i);
            std::string name(text.substr(i, eq - i));
            std::size_t start = eq + 1;
            // Stops at a line end, so an opcode with nothing after "=" gets an empty value instead
            // of taking the next line.
            while (start < text.size() && IsSpace(text[start]) && text[start] != '\n' &&
                   text[start] != '\r')
                ++start;
            std::size_t end = ValueEnd(text, start);
            scope.Set(std::move(name), std::string(TrimEnd(text.substr(start, end - start))));
            i = end;
        } else {
            while (i < text.size() && !IsSpace(text[i]) && text[i] != '<')
                ++i; // a stray word
        }
    }
    // No header follows the last region to close it.
    scope.EndRegion();
    return std::move(scope.regions);
}

// The pointer refers into opcodes and holds only while that list is unchanged.
const std::string* FindOpcode(const OpcodeList& opcodes, std::string_view name) {
    for (auto it = opcodes.rbegin(); it != opcodes.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

// from_chars takes no leading "+", hence the removal, and ignores the locale. Text after the
// number is accepted: "12abc" gives 12. Infinities and NaN are refused.
std::optional<double> ParseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseNote(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    static constexpr int Steps[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter >= 'a' && letter <= 'g') {
        int note = Steps[letter - 'a'];
        std::size_t i = 1;
        if (i < text.size() && text[i] == '#') {
            ++note;
            ++i;
        } else if (i < text.size() && text[i] == 'b') {
            --note;
            ++i;
        }
        int octave = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), octave);
        if (error != std::errc() || end != text.data() + text.size() || octave < -1 || octave > 9)
            return std::nullopt;
        // Octave -1 starts at 0: "c4" gives (4 + 1) * 12 + 0 = 60 and "bb3" gives 4 * 12 + 10 =
        // 58. "cb-1" would be -1 and "g#9" 128, so both are refused.
        const int value = (octave + 1) * 12 + note;
        if (value < 0 || value > 127)
            return std::nullopt;
        return value;
    }
    std::optional<double> number = ParseNumber(text);
    // The bounds keep the cast to int defined. Numbers are not held to 0 to 127, so "-1" reaches
    // the caller as -1; fractions are cut, 60.7 to 60.
    if (!number || !(*number > -1000.0 && *number < 1000.0))
        return std::nullopt;
    return static_cast<int>(*number);
}
