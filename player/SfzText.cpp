/*
 * Turns the text of an .sfz instrument into regions, each with its own opcodes and those it
 * inherits, plus control opcodes and curves. Scan walks the text once: a header goes to Begin, an
 * opcode through Expand to Set, and a # line to Directive, which runs an included text through the
 * same Scanner, so the open header, the defines and the limits carry over both ways. EndRegion
 * stores a region when the next header or the end arrives. Malformed input is skipped without an
 * error. FindOpcode, ParseNumber and ParseNote serve to read the collected values.
 */
#include "player/SfzText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Control characters count as blanks too. The cast keeps bytes from 128 up, as in UTF-8 names,
// from turning negative and being taken for blanks.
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
    return i > pos && i < text.size() && text[i] == '=';
}

// A value runs to the end of the line, or to the blank before the next opcode, header or comment,
// so that sample names may hold blanks.
std::size_t ValueEnd(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') {
        if (text[i] == '<')
            break;
        if (text.compare(i, 2, "//") == 0 && (i == pos || IsSpace(text[i - 1])))
            break;
        // In "sample=Grand Piano.wav key=60" the blank before Piano is kept, since that word runs
        // into a dot and not into =, while the blank before key ends the value.
        if (IsSpace(text[i])) {
            std::size_t j = i;
            while (j < text.size() && IsSpace(text[j]) && text[j] != '\n' && text[j] != '\r')
                ++j;
            if (j >= text.size() || text[j] == '<' || text.compare(j, 2, "//") == 0 ||
                text.compare(j, 8, "#include") == 0 || text.compare(j, 7, "#define") == 0 ||
                OpcodeStartsAt(text, j))
                break;
            i = j;
            continue;
        }
        ++i;
    }
    return i;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

enum class Header { None, Control, Global, Master, Group, Region, Curve, Other };

// Case and blanks count: "Region" gives Other, whose opcodes Set drops.
Header HeaderFromName(std::string_view name) {
    static const std::pair<const char*, Header> Names[] = {
        {"control", Header::Control}, {"global", Header::Global}, {"master", Header::Master},
        {"group", Header::Group},     {"region", Header::Region}, {"curve", Header::Curve},
    };
    for (const auto& [text, header] : Names)
        if (name == text)
            return header;
    return Header::Other;
}

constexpr int MaxIncludeDepth = 16;
// Depth alone would not bound the work, as a file that includes itself twice doubles the count at
// each level. This limits the includes of the whole scan.
constexpr int MaxIncludes = 1024;
// A value grown by #define substitution is cut at this length.
constexpr std::size_t MaxValueBytes = 1 << 16;

class Scanner {
public:
    Scanner(const IncludeReader& include, std::size_t maxBytes)
        : include_(include), bytesLeft_(maxBytes) {}

    void Scan(std::string_view text, int depth);
    // The last region has no header after it, so it is ended here. out_ is moved away: a Scanner
    // serves for one scan.
    SfzText Finish() {
        EndRegion();
        return std::move(out_);
    }

private:
    void EndRegion();
    void Begin(Header header);
    void Set(std::string name, std::string value);
    std::string Expand(std::string_view text) const;
    std::size_t Directive(std::string_view text, std::size_t i, int depth);

    const IncludeReader& include_;
    // Charged for included texts only, not for the text first passed in.
    std::size_t bytesLeft_;
    int includesLeft_ = MaxIncludes;
    std::vector<std::pair<std::string, std::string>> defines_;
    std::shared_ptr<OpcodeList> levels_[3];
    OpcodeList region_;
    // Set puts a new string here and leaves the old one alone, so earlier regions keep the path
    // they were given.
    std::shared_ptr<const std::string> defaultPath_ = std::make_shared<std::string>();
    Header current_ = Header::None;
    SfzText out_;
};

void Scanner::EndRegion() {
    if (current_ != Header::Region)
        return;
    SfzRegionText region;
    for (int level = 0; level < 3; ++level)
        if (levels_[level] && !levels_[level]->empty())
            region.inherited[level] = levels_[level];
    region.opcodes = std::move(region_);
    region.defaultPath = defaultPath_;
    out_.regions.push_back(std::move(region));
    region_.clear();
}

// EndRegion must come first, while current_ and levels_ still describe the finished region. With
// global, master and group open, a new master header drops master and group but keeps global;
// region, control and curve headers drop none.
void Scanner::Begin(Header header) {
    EndRegion();
    current_ = header;
    // A header starts its level afresh, and every level below it.
    int from = header == Header::Global   ? 0
               : header == Header::Master ? 1
               : header == Header::Group  ? 2
                                          : 3;
    for (int level = from; level < 3; ++level)
        levels_[level].reset();
    if (header == Header::Curve)
        out_.curves.emplace_back();
}

// Repeated names are all kept in order, and FindOpcode picks the last. A level's list is made at
// its first opcode; until then the pointer stays null.
void Scanner::Set(std::string name, std::string value) {
    auto append = [&](std::shared_ptr<OpcodeList>& list) {
        // Lists are shared once a region holds them: a later change copies.
        if (!list)
            list = std::make_shared<OpcodeList>();
        else if (list.use_count() > 1)
            list = std::make_shared<OpcodeList>(*list);
        list->emplace_back(std::move(name), std::move(value));
    };
    switch (current_) {
    case Header::Control:
        if (name == "default_path")
            defaultPath_ = std::make_shared<std::string>(value);
        out_.control.emplace_back(std::move(name), std::move(value));
        break;
    case Header::Global:
        append(levels_[0]);
        break;
    case Header::Master:
        append(levels_[1]);
        break;
    case Header::Group:
        append(levels_[2]);
        break;
    case Header::Region:
        region_.emplace_back(std::move(name), std::move(value));
        break;
    case Header::Curve:
        out_.curves.back().emplace_back(std::move(name), std::move(value));
        break;
    default:
        break; // before the first header and under unknown headers
    }
}

// Replaces each $NAME with its #define'd text, the longest defined name first.
std::string Scanner::Expand(std::string_view text) const {
    if (defines_.empty() || text.find('$') == std::string_view::npos)
        return std::string(text);
    std::string out;
    // With $A as 1 and $AB as 2, $ABC becomes 2C. Inserted text is not searched again, so a define
    // that names itself cannot loop. The last insertion may pass the limit, hence the cut after
    // the loop.
    for (std::size_t i = 0; i < text.size() && out.size() < MaxValueBytes;) {
        const std::pair<std::string, std::string>* best = nullptr;
        if (text[i] == '$')
            for (const auto& define : defines_)
                if (text.compare(i, define.first.size(), define.first) == 0 &&
                    (!best || define.first.size() > best->first.size()))
                    best = &define;
        if (best) {
            out += best->second;
            i += best->first.size();
        } else {
            out += text[i++];
        }
    }
    if (out.size() > MaxValueBytes)
        out.resize(MaxValueBytes);
    return out;
}

// Handles #define and #include at i; returns where scanning goes on.
std::size_t Scanner::Directive(std::string_view text, std::size_t i, int depth) {
    auto lineEnd = [&](std::size_t from) {
        std::size_t end = text.find_first_of("\r\n", from);
        return end == std::string_view::npos ? text.size() : end;
    };
    auto skipBlanks = [&](std::size_t from) {
        while (from < text.size() && IsSpace(text[from]) && text[from] != '\n' &&
               text[from] != '\r')
            ++from;
        return from;
    };
    if (text.compare(i, 7, "#define") == 0) {
        std::size_t start = skipBlanks(i + 7);
        std::size_t end = start;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        std::string name(text.substr(start, end - start));
        std::size_t valueStart = skipBlanks(end);
        std::size_t valueEnd = lineEnd(valueStart);
        std::string value(TrimEnd(text.substr(valueStart, valueEnd - valueStart)));
        // A lone $ is refused, as it would match every dollar sign. Redefining a name affects what
        // follows; values already expanded stay as they are.
        if (name.size() > 1 && name[0] == '$') {
            auto known = std::find_if(defines_.begin(), defines_.end(),
                                      [&](const auto& d) { return d.first == name; });
            if (known != defines_.end())
                known->second = std::move(value);
            else
                defines_.emplace_back(std::move(name), std::move(value));
        }
        return valueEnd;
    }
    if (text.compare(i, 8, "#include") == 0) {
        std::size_t start = skipBlanks(i + 8);
        std::size_t end = lineEnd(start);
        std::string_view name = TrimEnd(text.substr(start, end - start));
        // A quoted name ends at its closing quote, so more may follow on the line; an unquoted one
        // takes the whole line. For "a.sfz" close is 6, the name has 5 characters and scanning
        // resumes at start + 7.
        if (!name.empty() && name.front() == '"') {
            std::size_t close = name.find('"', 1);
            name = name.substr(1, close == std::string_view::npos ? name.size() - 1 : close - 1);
            if (close != std::string_view::npos)
                end = start + close + 1;
        }
        // includesLeft_ is lowered last, so an include refused for its depth or empty name costs
        // nothing, but one the reader cannot supply does count.
        if (include_ && depth + 1 < MaxIncludeDepth && includesLeft_ > 0 && !name.empty() &&
            includesLeft_-- > 0)
            if (std::optional<std::string> included = include_(Expand(name)))
                if (included->size() <= bytesLeft_) {
                    // Charged before the nested scan, so that deeper includes share what is left.
                    // If 1000 bytes were left and this text took 600, a later one of 500 is
                    // skipped whole while one of 400 still fits.
                    bytesLeft_ -= included->size();
                    Scan(*included, depth + 1);
                }
        return end;
    }
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '<')
        ++i; // a stray word
    return i;
}

// Each branch moves i forward, which is what ends the loop; a new branch must do so as well.
void Scanner::Scan(std::string_view text, int depth) {
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (IsSpace(c)) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            // The search starts behind the opening pair, so its star cannot also close the
            // comment. An unclosed comment swallows the rest of this text.
            std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? text.size() : close + 2;
        } else if (c == '#') {
            i = Directive(text, i, depth);
        } else if (c == '<') {
            std::size_t close = text.find('>', i + 1);
            // An unclosed header ends this text only; a text that included it goes on.
            if (close == std::string_view::npos)
                break;
            Begin(HeaderFromName(text.substr(i + 1, close - i - 1)));
            i = close + 1;
        } else if (OpcodeStartsAt(text, i)) {
            std::size_t eq = text.find('=', i);
            std::string name = Expand(text.substr(i, eq - i));
            std::size_t start = eq + 1;
            // Line ends are not skipped: an opcode with nothing after = gets an empty value
            // instead of the next line.
            while (start < text.size() && IsSpace(text[start]) && text[start] != '\n' &&
                   text[start] != '\r')
                ++start;
            std::size_t end = ValueEnd(text, start);
            Set(std::move(name), Expand(TrimEnd(text.substr(start, end - start))));
            i = end;
        } else {
            while (i < text.size() && !IsSpace(text[i]) && text[i] != '<')
                ++i; // a stray word
        }
    }
}

} // namespace

const std::string& SfzRegionText::DefaultPath() const {
    static const std::string none;
    return defaultPath ? *defaultPath : none;
}

SfzText ScanSfzText(std::string_view text, const IncludeReader& include, std::size_t maxBytes) {
    Scanner scanner(include, maxBytes);
    scanner.Scan(text, 0);
    return scanner.Finish();
}

// Searches from the back, so the last of several equal names wins. It looks at this one list, so
// inherited levels need calls of their own. The pointer is good until the list changes.
const std::string* FindOpcode(const OpcodeList& opcodes, std::string_view name) {
    for (auto it = opcodes.rbegin(); it != opcodes.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

std::optional<double> ParseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text after the number is ignored, so 0.5dB gives 0.5. from_chars also accepts inf and nan,
    // which the last test refuses.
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
        // Semitones above the c of the same octave: c4 gives (4 + 1) * 12 + 0 = 60, a#3 gives 4 *
        // 12 + 10 = 58, and cb4 gives 59.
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
        const int value = (octave + 1) * 12 + note;
        // Needed although the octave is already checked: g9 is 127, but g#9 would be 128 and cb-1
        // would be -1.
        if (value < 0 || value > 127)
            return std::nullopt;
        return value;
    }
    std::optional<double> number = ParseNumber(text);
    // The bounds keep the cast to int defined. The result is cut toward zero, 60.9 to 60, and is
    // not held to 0..127: -1 passes, so callers must check the range.
    if (!number || !(*number > -1000.0 && *number < 1000.0))
        return std::nullopt;
    return static_cast<int>(*number);
}
