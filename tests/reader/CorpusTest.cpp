/*
 * Puts each .sfz file of a corpus folder through a read and three saves, and judges the result
 * with a second, simple reader that shares no code with the editor's parser. CorpusFiles lists the
 * files, one test each. The test copies the instrument's folder, takes a PlayerView of the
 * original with ReadAsPlayer, loads the file into an SfzInstrument, then saves it and takes a
 * PlayerView of each saved file. ReadAsPlayer first has ExpandedLines flatten includes and
 * defines, then finds headers and opcodes with Marks, and last normalises the values so that
 * different spellings of one value compare equal.
 */
#include "model/SfzSample.h"
#include "model/SfzWriter.h"
#include "platform/core/LogPane.h"
#include "tests/reader/ReaderFixture.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

// Every instrument of the corpus is read by the editor, saved in each grouping mode, and the
// saved file compared with the original as a player reads both: the same regions with the same
// opcode values after inheritance, the same sample files, the same control lines and blocks of
// other headers, and every comment line kept.

namespace fs = std::filesystem;

namespace {

const fs::path Corpus = ZUMAR_SFZ_CORPUS;

// --- A player's reading, written for this test alone ------------------------------------------

struct PlayerView {
    std::vector<std::string> Regions; // "name=value ..." with defaults left out, sorted
    std::vector<std::string> Control; // default_path left out
    std::vector<std::string> Blocks;  // other headers with their opcodes
    // A multiset, so that a comment line that occurs twice has to be kept twice.
    std::multiset<std::string> Comments;
};

// Only blanks and tabs are cut, and a text of nothing else gives an empty string. For "  a b " the
// first kept character is at 2 and the last at 4, so three characters are copied.
std::string TrimmedCopy(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string SlashesAsFolders(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The lines of a file with its #include and #define lines done, includes resolving against the
// top file's folder; whole comment lines are noted.
void ExpandedLines(const fs::path& file, const fs::path& top, int depth,
                   std::vector<std::pair<std::string, std::string>>& defines,
                   std::vector<std::string>& lines, std::multiset<std::string>& comments) {
    std::ifstream in(file, std::ios::binary);
    // A gtest ASSERT returns from the function it stands in, which must therefore return void; the
    // results go out through the reference parameters.
    ASSERT_TRUE(in) << file;
    for (std::string line; std::getline(in, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        const std::string trimmed = TrimmedCopy(line);
        if (trimmed.starts_with("#define ")) {
            std::istringstream words(trimmed.substr(8));
            std::string name, value;
            words >> name;
            std::getline(words, value);
            defines.emplace_back(name, TrimmedCopy(value));
            // Longer names come first, so that with $A and $AB both defined, the text $AB is not
            // taken for $A followed by a B.
            std::sort(defines.begin(), defines.end(),
                      [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
            continue;
        }
        if (trimmed.starts_with("#include ")) {
            // In #include "a.sfz" the opening quote is at 9 and the closing one at 15, so 15 - 9 -
            // 1 = 5 characters are the name.
            const size_t open = trimmed.find('"');
            const std::string name =
                trimmed.substr(open + 1, trimmed.find('"', open + 1) - open - 1);
            // Ends the recursion when files include each other in a circle.
            ASSERT_LT(depth, 16);
            // The same defines list is passed down, so a name defined in an included file also
            // holds for the lines after the include.
            ExpandedLines(top / SlashesAsFolders(name), top, depth + 1, defines, lines, comments);
            continue;
        }
        if (trimmed.starts_with("/")) {
            // The min is for a line of slashes alone: find_first_not_of gives npos there, on which
            // substr would throw, while the size gives an empty text.
            const std::string text = TrimmedCopy(
                trimmed.substr(std::min(trimmed.find_first_not_of('/'), trimmed.size())));
            if (text.find_first_not_of('=') != std::string::npos) // not a group separator
                comments.insert(text);
        }
        // The search goes on behind the inserted value, so a value that contains its own name does
        // not loop for ever. Comments were noted above, before this step, and so keep their text
        // as written.
        for (const auto& [name, value] : defines)
            for (size_t at = line.find(name); at != std::string::npos;
                 at = line.find(name, at + value.size()))
                line.replace(at, name.size(), value);
        lines.push_back(line);
    }
}

// A value as a player compares it: note names as note numbers, numbers as numbers.
std::string Normalised(const std::string& value) {
    // The position of a letter here is its index in classes, which holds semitones above c: a is
    // at 5 and gives 9.
    static const std::string names = "cdefgab";
    static const int classes[] = {0, 2, 4, 5, 7, 9, 11};
    const size_t name =
        value.empty() ? std::string::npos : names.find(static_cast<char>(std::tolower(value[0])));
    if (name != std::string::npos && value.size() >= 2) {
        size_t at = 1;
        int note = classes[name];
        // A b in second place is a flat, even after the note b: bb3 gives 11 - 1 = 10, and with
        // octave 3 (3 + 1) * 12 + 10 = 58.
        if (value[at] == '#' || value[at] == 'b')
            note += value[at++] == '#' ? 1 : -1;
        int octave = 0;
        const auto [end, error] =
            std::from_chars(value.data() + at, value.data() + value.size(), octave);
        // The octave has to reach the end of the value, or words such as "attack" would pass for
        // notes. c4 gives (4 + 1) * 12 + 0 = 60.
        if (error == std::errc() && end == value.data() + value.size() && at < value.size())
            return std::to_string((octave + 1) * 12 + note);
    }
    double number = 0;
    const char* end = value.data() + value.size();
    // from_chars takes no leading plus, so it is stepped over; +3 and 3.0 both come out as 3.
    const char* start = value.data() + (value.starts_with("+") ? 1 : 0);
    if (!value.empty() && std::from_chars(start, end, number).ptr == end) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", number);
        return text;
    }
    return value;
}

// What a player plays for an opcode that a region lacks, for the opcodes that the corpus gives
// such values; empty for none.
std::string PlayerDefault(const std::string& name) {
    // The table is built once, on the first call, by splitting the text at white space and each
    // pair at its equals sign.
    static const std::unordered_map<std::string, std::string> defaults = [] {
        std::istringstream pairs(
            "amp_veltrack=100 ampeg_attack=0 ampeg_decay=0 ampeg_release=0 ampeg_sustain=100 "
            "bend_down=-200 bend_up=200 eq1_bw=1 eq2_bw=1 eq3_bw=1 eq1_freq=50 eq2_freq=500 "
            "eq3_freq=5000 eq1_gain=0 eq2_gain=0 eq3_gain=0 group=0 hikey=127 lokey=0 hivel=127 "
            "lovel=0 hirand=1 lorand=0 off_by=0 off_mode=fast offset=0 pan=0 pitch_keycenter=60 "
            "seq_length=1 seq_position=1 sw_hikey=127 sw_lokey=0 transpose=0 trigger=attack "
            "volume=0 width=100 xfin_hivel=0 xfin_lovel=0 xfout_hivel=127 xfout_lovel=127");
        std::unordered_map<std::string, std::string> table;
        for (std::string pair; pairs >> pair;)
            table[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        return table;
    }();
    if (const auto it = defaults.find(name); it != defaults.end())
        return it->second;
    // Digits alone may follow the first four letters: hicc64 gets the default 127 and locc64 gets
    // 0, while a bare hicc is not numbered.
    const bool numbered =
        name.size() > 4 && name.find_first_not_of("0123456789", 4) == std::string::npos;
    if (numbered && name.starts_with("hicc"))
        return "127";
    if (numbered && name.starts_with("locc"))
        return "0";
    return {};
}

// Aliases are spread as they are read, so a lokey after key=60 replaces just that one of the three
// values, as does one that a region adds to its group's key.
const std::map<std::string, std::vector<std::string>> Aliases = {
    {"key", {"lokey", "hikey", "pitch_keycenter"}},
    {"loopstart", {"loop_start"}},
    {"loopend", {"loop_end"}},
    {"loopmode", {"loop_mode"}},
    {"bendup", {"bend_up"}},
    {"benddown", {"bend_down"}},
    {"offby", {"off_by"}},
    {"filtype", {"fil_type"}}};

// A sample's absolute path, its folders resolved.
const std::string& Resolved(const std::string& path) {
    // Asking the file system is costly when many regions name one sample, so each path is resolved
    // once per process. weakly_canonical also takes paths that do not exist yet, which matters
    // because the original is read before its sample files are made.
    static std::unordered_map<std::string, std::string> known;
    auto [it, added] = known.try_emplace(path);
    if (added)
        it->second = fs::weakly_canonical(path).string();
    return it->second;
}

// Where a line's headers ("<letters>") and opcode names (with their "=") are.
struct Mark {
    // Start is the first character and End is one past the closing > or =, where a value begins.
    size_t Start;
    size_t End;
    bool Header;
};

// In "<region> key=60" the marks are 0 to 8 for the header and 9 to 13 for the name. A name counts
// at the start of the line or after a blank, a tab or a >, and needs its = right behind it, so the
// words of a value such as "my piano.wav" give no mark.
std::vector<Mark> Marks(const std::string& line) {
    const auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    std::vector<Mark> marks;
    for (size_t i = 0; i < line.size();) {
        size_t j = i + 1;
        if (line[i] == '<') {
            while (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j])))
                ++j;
            if (j > i + 1 && j < line.size() && line[j] == '>') {
                marks.push_back({i, j + 1, true});
                i = j + 1;
                continue;
            }
        } else if (isNameChar(line[i]) &&
                   (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t' || line[i - 1] == '>')) {
            j = i;
            while (j < line.size() && isNameChar(line[j]))
                ++j;
            if (j < line.size() && line[j] == '=') {
                marks.push_back({i, j + 1, false});
                i = j + 1;
                continue;
            }
        }
        // j is past i on every way here, so the scan moves on even when nothing was marked.
        i = j;
    }
    return marks;
}

PlayerView ReadAsPlayer(const fs::path& file) {
    PlayerView view;
    std::vector<std::pair<std::string, std::string>> defines;
    std::vector<std::string> lines;
    ExpandedLines(file, file.parent_path(), 0, defines, lines, view.Comments);

    using Opcodes = std::map<std::string, std::string>;
    Opcodes levels[3]; // global, master, group
    // Points to the map that opcodes now go to, in levels or in the open region; null inside
    // control and other headers. It is set to null after endRegion at each header, so it does not
    // outlive the region it pointed to.
    Opcodes* target = nullptr;
    std::optional<Opcodes> region;
    std::string section, defaultPath;
    std::vector<Opcodes> regions;
    const auto endRegion = [&] {
        // A moved-from optional still holds a value, so reset is needed to mark that no region is
        // open.
        if (region)
            regions.push_back(std::move(*region));
        region.reset();
    };
    for (std::string line : lines) {
        line = line.substr(0, line.find("//"));
        const std::vector<Mark> marks = Marks(line);
        for (size_t k = 0; k < marks.size(); ++k) {
            const Mark& m = marks[k];
            if (m.Header) {
                endRegion();
                section = line.substr(m.Start + 1, m.End - m.Start - 2);
                target = nullptr;
                if (section == "global" || section == "master" || section == "group") {
                    const int level = section == "global" ? 0 : section == "master" ? 1 : 2;
                    // A header empties its own level and those below it: master clears master and
                    // group but leaves global as it is.
                    for (int emptied = level; emptied < 3; ++emptied)
                        levels[emptied].clear();
                    target = &levels[level];
                } else if (section == "region") {
                    region.emplace();
                    // The levels are copied from global to group, so the nearer one wins. The
                    // region gets copies, which later changes to a level do not touch.
                    for (const Opcodes& level : levels)
                        for (const auto& [name, value] : level)
                            (*region)[name] = value;
                    target = &*region;
                } else if (section != "control") {
                    view.Blocks.push_back("<" + section + ">");
                }
                continue;
            }
            // A value runs to the next mark or the end of the line, which keeps the blanks inside
            // it.
            const size_t valueEnd = k + 1 < marks.size() ? marks[k + 1].Start : line.size();
            const std::string name = line.substr(m.Start, m.End - m.Start - 1);
            const size_t valueStart = m.End;
            const std::string value = TrimmedCopy(line.substr(valueStart, valueEnd - valueStart));
            if (section == "control") {
                if (name == "default_path")
                    defaultPath = SlashesAsFolders(value);
                else
                    view.Control.push_back(name + "=" + value);
            } else if (target == nullptr) {
                // Opcodes ahead of any header are dropped; those of another header are added to
                // its block, also from later lines.
                if (!view.Blocks.empty())
                    view.Blocks.back() += " " + name + "=" + value;
            } else if (name == "sample") {
                // default_path is put in front as plain text, with no slash added, and the result
                // is taken from the top file's folder. Two files in different folders thus compare
                // by the sample they reach, not by how they write its path.
                std::string path = SlashesAsFolders(value);
                if (!path.starts_with("/"))
                    path = (file.parent_path() / (defaultPath + path)).string();
                (*target)[name] = Resolved(path);
            } else if (const auto alias = Aliases.find(name); alias != Aliases.end()) {
                for (const std::string& opcode : alias->second)
                    (*target)[opcode] = value;
            } else {
                (*target)[name] = value;
            }
        }
    }
    // No header follows the last region to end it.
    endRegion();
    for (const Opcodes& opcodes : regions) {
        std::string text;
        // The map gives opcodes in name order, so their order in the file does not count. A
        // written volume=0 is left out like a missing one, since both sound the same.
        for (const auto& [name, value] : opcodes) {
            const std::string normalised = name == "sample" ? value : Normalised(value);
            if (normalised != PlayerDefault(name))
                text += name + "=" + normalised + " ";
        }
        view.Regions.push_back(text);
    }
    // Region order is not compared, and Difference needs sorted lists.
    std::sort(view.Regions.begin(), view.Regions.end());
    return view;
}

// --- The test ---------------------------------------------------------------------------------

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Corpus))
        if (entry.path().extension() == ".sfz")
            files.push_back(fs::relative(entry.path(), Corpus).string());
    // Directory iteration has no fixed order; sorting keeps the order of the tests stable.
    std::sort(files.begin(), files.end());
    return files;
}

// What the main window's refresh does to the document: the sample list rebuilt from the table,
// every value read again against it (a sample name read before its entry existed becomes the
// entry), the rows sorted.
void Refresh(SfzInstrument& document) {
    // The names must be complete before the Reparse calls below look samples up in them.
    document.SampleNames.Clear();
    document.SampleChain->AddToStringList(document.SampleNames);
    for (SfzRegion* region = document.HeadRegion->Next; region; region = region->Next)
        for (SfzParam* param = region->Params; param; param = param->Next)
            param->Reparse();
    document.SortRegions();
}

class CorpusFile : public ReaderTest, public testing::WithParamInterface<std::string> {};

// The first entries that one sorted list holds and the other lacks.
std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // set_difference counts duplicates: a region found twice in one list and once in the other is
    // reported once.
    std::vector<std::string> missing;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
    std::string text;
    for (size_t i = 0; i < missing.size() && i < 3; ++i)
        text += "\n  " + missing[i];
    return text;
}

TEST_P(CorpusFile, SavesWhatAPlayerReads) {
    // The instrument's folder, copied, with an empty file for every sample it names.
    const fs::path relative = GetParam();
    // The first part of the relative path is the instrument's folder. All of it is copied because
    // the .sfz may lie deeper and include files from beside it.
    const fs::path instrument = *relative.begin();
    fs::copy(Corpus / instrument, Folder / instrument, fs::copy_options::recursive);
    const fs::path original = Folder / relative;
    const PlayerView expected = ReadAsPlayer(original);
    // Without regions the comparisons below would pass without showing anything.
    ASSERT_FALSE(expected.Regions.empty());
    std::set<std::string> samples;
    for (const std::string& region : expected.Regions) {
        const size_t at = region.find("sample=");
        if (at != std::string::npos)
            samples.insert(region.substr(at + 7, region.find(' ', at) - at - 7));
    }
    // Each file gets just four bytes: the test needs it to be found, not to be played.
    for (const std::string& sample : samples) {
        fs::create_directories(fs::path(sample).parent_path());
        std::ofstream(sample) << "RIFF";
    }

    SfzInstrument document;
    document.FullPath = original.string();
    document.HasFile = 1;
    CurrentSampleList = &document.SampleNames;
    RecordingDialogs boxes;
    LogPane log;
    const SfzReadResult read = ReadSfzFile(&document, original.string(), false, &boxes, &log);
    EXPECT_TRUE(read.Opened && read.Valid);
    EXPECT_TRUE(boxes.Messages.empty());
    EXPECT_TRUE(log.Lines.empty()) << log.Text();
    EXPECT_FALSE(document.UpdateSampleList()); // every sample found
    Refresh(document);

    // One document goes through all three saves, so each round starts from the paths and rows that
    // the last one left.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE("grouping " + std::to_string(mode));
        // The mode sets the spelling of notes as well as the grouping. Normalised turns names back
        // into numbers, so all three saves are held against the same expected view.
        NoteDisplayMode = mode; // numbers, sharps, flats
        // Save As into a folder of its own, as the main window saves.
        const fs::path saved =
            Folder / instrument / ("saved" + std::to_string(mode)) / relative.filename();
        fs::create_directories(saved.parent_path());
        // The document gets its new path before the sample paths are made relative, and is
        // refreshed before the write. The comparison holds if the written paths lead from the new
        // folder to the samples of the original.
        document.FullPath = saved.string();
        document.MakeSamplePathsRelative();
        Refresh(document);
        ASSERT_TRUE(WriteSfzFile(&document, saved.string(), mode));

        const PlayerView actual = ReadAsPlayer(saved);
        EXPECT_EQ(actual.Regions.size(), expected.Regions.size());
        // Compared with == inside EXPECT_TRUE so that a failure prints up to three regions each
        // way instead of two whole lists.
        EXPECT_TRUE(actual.Regions == expected.Regions)
            << "lost:" << Difference(expected.Regions, actual.Regions)
            << "\nmade:" << Difference(actual.Regions, expected.Regions);
        EXPECT_EQ(actual.Control, expected.Control);
        EXPECT_EQ(actual.Blocks, expected.Blocks);
        // Extra comment lines in the saved file are allowed, missing ones are not. std::includes
        // needs sorted ranges, which a multiset gives.
        EXPECT_TRUE(std::includes(actual.Comments.begin(), actual.Comments.end(),
                                  expected.Comments.begin(), expected.Comments.end()))
            << expected.Comments.size() << " comment lines, " << actual.Comments.size() << " kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Instruments, CorpusFile, testing::ValuesIn(CorpusFiles()),
                         [](const auto& row) {
                             // gtest takes letters, digits and underscores in test names, so "a/b
                             // c.sfz" becomes a_b_c_sfz.
                             std::string name = row.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
