/*
 * Builds a made-up piano instrument from a region count and a seed, and turns it into .sfz text, a
 * table with one row per region, or a temporary folder of files. GenerateInstrument draws all
 * random values from one Random in a fixed order, so equal arguments give equal instruments, while
 * an added, removed or moved draw changes the values after it. Text, Columns and Rows only read
 * the finished groups. InstrumentFolder writes the text and an empty file for each sample path,
 * and deletes the folder when it is destroyed.
 */
#include "bench/instrument/GeneratedInstrument.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// A small repeatable generator (xorshift), so that the instrument does not depend on the
// standard library's distributions.
class Random {
public:
    // The + 1 turns seed 0 into state 1; xorshift can't leave a zero state and would return 0
    // forever.
    explicit Random(uint32_t seed) : State(seed * 2654435761u + 1u) {}
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    int Between(int low, int high) { // both included
        // Needs high >= low. Between(-30, 30) takes the draw modulo 61, giving 0 to 60, and adds
        // -30. A draw is used up even when both bounds are equal.
        return low + static_cast<int>(Next() % static_cast<uint32_t>(high - low + 1));
    }
    // A number from low to high with the given decimals, as an instrument file writes it.
    std::string Decimal(int low, int high, int decimals) {
        int scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        // Drawn as a scaled integer, so no floating-point formatting is involved: Decimal(-12, 3,
        // 1) draws from -120 to 30.
        const int v = Between(low * scale, high * scale);
        const int magnitude = v < 0 ? -v : v;
        // The sign is kept apart because the whole part can be 0: -5 with one decimal is 0 whole
        // and 5 tenths, written "-0.5".
        std::string text = v < 0 ? "-" : "";
        text += std::to_string(magnitude / scale);
        if (decimals > 0 && magnitude % scale != 0) {
            // Adding scale keeps the leading zeros of the fraction: 1050 with three decimals
            // leaves 50, 1000 + 50 gives "1050", and without its first digit "050". The loop below
            // trims that to "05", so the result is "1.05". It ends before the text is empty, as
            // the remainder isn't 0.
            std::string fraction = std::to_string(scale + magnitude % scale).substr(1);
            while (fraction.back() == '0')
                fraction.pop_back();
            text += "." + fraction;
        }
        return text;
    }

private:
    uint32_t State;
};

const char* const Notes[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// Key 60 is "c4": 60 % 12 picks "c" and 60 / 12 - 1 gives 4. The key must not be negative, or the
// index would fall outside Notes.
std::string NoteName(int key) {
    return std::string(Notes[key % 12]) + std::to_string(key / 12 - 1);
}

struct Articulation {
    const char* Folder;
    const char* Short;
};
const Articulation Articulations[] = {
    {"Sustain", "sus"}, {"Staccato", "stac"}, {"Legato", "leg"}, {"Release", "rel"}};
// Eight layers of 16 velocities cover 0 to 127 exactly.
constexpr int Layers = 8; // velocity layers

// The opcodes a region draws from, beyond its sample and keys.
using ValueOf = std::string (*)(Random&);
struct Extra {
    const char* Name;
    ValueOf Value;
};
// A region takes a run of neighbouring entries, so names must stay unique and the table at least
// 26 long, the largest run. The order of entries decides which opcodes appear together. loop_start
// ends where loop_end begins, at 60000, so a loop never ends before it starts.
const Extra Extras[] = {
    {"tune", [](Random& r) { return std::to_string(r.Between(-30, 30)); }},
    {"volume", [](Random& r) { return r.Decimal(-12, 3, 1); }},
    {"pan", [](Random& r) { return std::to_string(r.Between(-40, 40)); }},
    {"offset", [](Random& r) { return std::to_string(r.Between(0, 4000)); }},
    {"end", [](Random& r) { return std::to_string(r.Between(80000, 900000)); }},
    {"ampeg_attack", [](Random& r) { return r.Decimal(0, 1, 3); }},
    {"ampeg_decay", [](Random& r) { return r.Decimal(0, 8, 2); }},
    {"ampeg_sustain", [](Random& r) { return std::to_string(r.Between(0, 100)); }},
    {"ampeg_release", [](Random& r) { return r.Decimal(0, 4, 3); }},
    {"ampeg_hold", [](Random& r) { return r.Decimal(0, 1, 2); }},
    {"amp_veltrack", [](Random& r) { return std::to_string(r.Between(50, 100)); }},
    {"loop_mode",
     [](Random& r) {
         const char* modes[] = {"no_loop", "one_shot", "loop_continuous", "loop_sustain"};
         return std::string(modes[r.Between(0, 3)]);
     }},
    {"loop_start", [](Random& r) { return std::to_string(r.Between(1000, 60000)); }},
    {"loop_end", [](Random& r) { return std::to_string(r.Between(60000, 400000)); }},
    {"cutoff", [](Random& r) { return std::to_string(r.Between(200, 18000)); }},
    {"resonance", [](Random& r) { return r.Decimal(0, 12, 1); }},
    {"fil_type", [](Random& r) { return std::string(r.Between(0, 1) ? "lpf_2p" : "hpf_2p"); }},
    {"fileg_attack", [](Random& r) { return r.Decimal(0, 2, 3); }},
    {"fileg_release", [](Random& r) { return r.Decimal(0, 5, 2); }},
    {"fileg_depth", [](Random& r) { return std::to_string(r.Between(-2400, 2400)); }},
    {"pitch_keytrack", [](Random& r) { return std::to_string(r.Between(0, 2) * 50); }},
    {"pitch_veltrack", [](Random& r) { return std::to_string(r.Between(0, 200)); }},
    {"amplfo_freq", [](Random& r) { return r.Decimal(0, 8, 2); }},
    {"amplfo_depth", [](Random& r) { return r.Decimal(-3, 3, 1); }},
    {"delay", [](Random& r) { return "0.00" + std::to_string(r.Between(1, 9)); }},
    {"rt_decay", [](Random& r) { return std::to_string(r.Between(0, 40)); }},
    {"group", [](Random& r) { return std::to_string(r.Between(1, 64)); }},
    {"off_by", [](Random& r) { return std::to_string(r.Between(1, 64)); }},
    {"width", [](Random& r) { return std::to_string(r.Between(0, 100)); }},
};
constexpr int ExtraCount = sizeof Extras / sizeof Extras[0];

// Writes one line such as "<group> lovel=0 hivel=15". Values go out unescaped, including the space
// in the sample path.
void AppendLine(std::string& text, const char* header,
                const GeneratedInstrument::Opcodes& opcodes) {
    text += header;
    for (const auto& [name, value] : opcodes) {
        text += ' ';
        text += name;
        text += '=';
        text += value;
    }
    text += '\n';
}

} // namespace

// A count of 0 or less gives no groups. 20 regions give one group of 16 and one of 4.
GeneratedInstrument GenerateInstrument(int regions, uint32_t seed) {
    GeneratedInstrument instrument;
    Random random(seed);
    constexpr int perGroup = 16;
    for (int first = 0; first < regions; first += perGroup) {
        const int g = first / perGroup;
        // Groups walk 96 keys 16 at a time, then the layers, articulations and
        // round robins.
        const int keyStart = 21 + (g % 6) * 16;
        // The layer changes every 6 groups, the articulation every 48 and the round robin every
        // 192. Group 200 starts at key 53, with layer 1, "Sustain" and round robin 2.
        const int layer = (g / 6) % Layers;
        const Articulation& art = Articulations[(g / (6 * Layers)) % 4];
        const int roundRobin = g / (6 * Layers * 4) + 1;
        GeneratedInstrument::Group group;
        group.Header = {{"lovel", std::to_string(layer * 16)},
                        {"hivel", std::to_string(layer * 16 + 15)},
                        {"amp_veltrack", std::to_string(random.Between(60, 100))},
                        {"seq_position", std::to_string(roundRobin)}};
        // The std::string makes this compare text, not pointers.
        if (art.Short == std::string("rel"))
            group.Header.emplace_back("trigger", "release");
        for (int j = 0; j < perGroup && first + j < regions; ++j) {
            const int key = keyStart + j;
            const std::string note = NoteName(key);
            std::string sample = std::string("Grand Piano/") + art.Folder + "/vl" +
                                 std::to_string(layer + 1) + "/GrandPiano_" + art.Short + "_" +
                                 note + "_vl" + std::to_string(layer + 1) + "_rr" +
                                 std::to_string(roundRobin) + ".wav";
            // Each region spans two keys: key 21 gives lokey=a0 and hikey=a#0. The list copies the
            // sample path, so moving it into Samples below leaves the region intact.
            GeneratedInstrument::Opcodes region = {{"sample", sample},
                                                   {"lokey", note},
                                                   {"hikey", NoteName(key + 1)},
                                                   {"pitch_keycenter", note}};
            // 10 to 30 opcodes in all: the four above and 6 to 26 others, none twice; short
            // regions are the more common.
            const int extras = random.Between(6, random.Between(16, 26));
            int pick = random.Between(0, ExtraCount - 1);
            for (int k = 0; k < extras; ++k) {
                // The run wraps at the end of the table: with 29 entries, pick 25 and 6 extras use
                // entries 25 to 28, then 0 and 1.
                const Extra& extra = Extras[(pick + k) % ExtraCount];
                region.emplace_back(extra.Name, extra.Value(random));
            }
            instrument.Samples.push_back(std::move(sample));
            group.Regions.push_back(std::move(region));
        }
        instrument.Groups.push_back(std::move(group));
    }
    return instrument;
}

int GeneratedInstrument::RegionCount() const {
    int count = 0;
    for (const Group& group : Groups)
        count += static_cast<int>(group.Regions.size());
    return count;
}

std::string GeneratedInstrument::Text() const {
    std::string text = "// Grand Piano, generated for benchmarks\n// " +
                       std::to_string(RegionCount()) + " regions\n\n";
    for (const Group& group : Groups) {
        AppendLine(text, "<group>", group.Header);
        for (const Opcodes& region : group.Regions)
            AppendLine(text, "<region>", region);
        text += '\n';
    }
    return text;
}

// Lists each opcode name once, in order of first appearance, headers before their regions. emplace
// reports true only for a name not yet seen.
std::vector<std::string> GeneratedInstrument::Columns() const {
    std::vector<std::string> columns;
    std::unordered_map<std::string, int> seen;
    const auto add = [&](const Opcodes& opcodes) {
        for (const auto& opcode : opcodes)
            if (seen.emplace(opcode.first, static_cast<int>(columns.size())).second)
                columns.push_back(opcode.first);
    };
    for (const Group& group : Groups) {
        add(group.Header);
        for (const Opcodes& region : group.Regions)
            add(region);
    }
    return columns;
}

std::vector<std::vector<std::string>> GeneratedInstrument::Rows() const {
    const std::vector<std::string> columns = Columns();
    std::unordered_map<std::string, size_t> column;
    for (size_t c = 0; c < columns.size(); ++c)
        column.emplace(columns[c], c);
    std::vector<std::vector<std::string>> rows;
    for (const Group& group : Groups)
        for (const Opcodes& region : group.Regions) {
            // Opcodes that neither the group nor the region sets stay as empty strings.
            std::vector<std::string> row(columns.size());
            // The region comes second so that its value replaces the group's, as with
            // amp_veltrack, which both can set. at() finds every name because Columns walked the
            // same groups.
            for (const Opcodes* opcodes : {&group.Header, &region})
                for (const auto& [name, value] : *opcodes)
                    row[column.at(name)] = value;
            rows.push_back(std::move(row));
        }
    return rows;
}

// The process id keeps concurrent processes apart; within one process, two live folders need
// different names, since the second would first delete the other's files.
InstrumentFolder::InstrumentFolder(const GeneratedInstrument& instrument, const std::string& name) {
    const fs::path root =
        fs::temp_directory_path() / ("zumar-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // The trailing slash lets a file name be appended directly, as on the next line.
    Root = root.string() + "/";
    SfzFile = Root + name + ".sfz";
    std::ofstream(SfzFile, std::ios::binary) << instrument.Text();
    for (const std::string& sample : instrument.Samples) {
        const fs::path path = root / sample;
        fs::create_directories(path.parent_path());
        // Opening the stream is what creates the file; nothing is written, so it stays empty.
        std::ofstream(path, std::ios::binary).flush();
    }
}

InstrumentFolder::~InstrumentFolder() {
    // With an error code, remove_all reports a file system failure there and doesn't throw out of
    // the destructor; a failed removal is ignored.
    std::error_code error;
    fs::remove_all(Root, error);
}
