#include "model/OpcodeHelp.h"
#include "model/OpcodeHelpTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The catalogue's opcode names in catalogue order.
const std::vector<std::string> CatalogueNames = {
    "keyword", "sample",
    // Input controls
    "lochan", "hichan", "lokey", "hikey", "lovel", "hivel", "loccN", "hiccN", "lobend", "hibend",
    "lochanaft", "hichanaft", "lopolyaft", "hipolyaft", "lorand", "hirand", "lobpm", "hibpm",
    "seq_length", "seq_position", "sw_lokey", "sw_hikey", "sw_last", "sw_down", "sw_up",
    "sw_previous", "sw_vel", "trigger", "group", "off_by", "off_mode", "on_loccN", "on_hiccN",
    // Sample player
    "delay", "delay_random", "delay_ccN", "offset", "offset_random", "offset_ccN", "end",
    "loop_count", "loop_mode", "loop_start", "loop_end", "sync_beats", "sync_offset",
    // Pitch
    "transpose", "tune", "pitch_keycenter", "pitch_keytrack", "pitch_veltrack", "pitch_random",
    "bend_up", "bend_down", "bend_step",
    // Pitch EG
    "pitcheg_delay", "pitcheg_start", "pitcheg_attack", "pitcheg_hold", "pitcheg_decay",
    "pitcheg_sustain", "pitcheg_release", "pitcheg_depth", "pitcheg_vel2delay",
    "pitcheg_vel2attack", "pitcheg_vel2hold", "pitcheg_vel2decay", "pitcheg_vel2sustain",
    "pitcheg_vel2release", "pitcheg_vel2depth",
    // Pitch LFO
    "pitchlfo_delay", "pitchlfo_fade", "pitchlfo_freq", "pitchlfo_depth", "pitchlfo_depthccN",
    "pitchlfo_depthchanaft", "pitchlfo_depthpolyaft", "pitchlfo_freqccN", "pitchlfo_freqchanaft",
    "pitchlfo_freqpolyaft",
    // Filter
    "fil_type", "cutoff", "cutoff_ccN", "cutoff_chanaft", "cutoff_polyaft", "resonance",
    "fil_keytrack", "fil_keycenter", "fil_veltrack",
    // Filter EG
    "fileg_delay", "fileg_start", "fileg_attack", "fileg_hold", "fileg_decay", "fileg_sustain",
    "fileg_release", "fileg_depth", "fileg_vel2delay", "fileg_vel2attack", "fileg_vel2hold",
    "fileg_vel2decay", "fileg_vel2sustain", "fileg_vel2release", "fileg_vel2depth",
    // Filter LFO
    "fillfo_delay", "fillfo_fade", "fillfo_freq", "fillfo_depth", "fillfo_depthccN",
    "fillfo_depthchanaft", "fillfo_depthpolyaft", "fillfo_freqccN", "fillfo_freqchanaft",
    "fillfo_freqpolyaft",
    // Amplifier
    "volume", "pan", "width", "position", "amp_keytrack", "amp_keycenter", "amp_veltrack",
    "amp_velcurve_N", "amp_random", "rt_decay", "output", "gain_ccN", "xfin_lokey", "xfin_hikey",
    "xfout_lokey", "xfout_hikey", "xf_keycurve", "xfin_lovel", "xfin_hivel", "xfout_lovel",
    "xfout_hivel", "xf_velcurve", "xfin_loccN", "xfin_hiccN", "xfout_loccN", "xfout_hiccN",
    "xf_cccurve",
    // Amplifier EG
    "ampeg_delay", "ampeg_start", "ampeg_attack", "ampeg_hold", "ampeg_decay", "ampeg_sustain",
    "ampeg_release", "ampeg_vel2delay", "ampeg_vel2attack", "ampeg_vel2hold", "ampeg_vel2decay",
    "ampeg_vel2sustain", "ampeg_vel2release", "ampeg_delayccN", "ampeg_startccN", "ampeg_attackccN",
    "ampeg_holdccN", "ampeg_decayccN", "ampeg_sustainccN", "ampeg_releaseccN",
    // Amplifier LFO
    "amplfo_delay", "amplfo_fade", "amplfo_freq", "amplfo_depth", "amplfo_depthccN",
    "amplfo_depthchanaft", "amplfo_depthpolyaft", "amplfo_freqccN", "amplfo_freqchanaft",
    "amplfo_freqpolyaft",
    // Equalizer
    "eq1_freq", "eq2_freq", "eq3_freq", "eq1_freqccN", "eq2_freqccN", "eq3_freqccN", "eq1_vel2freq",
    "eq2_vel2freq", "eq3_vel2freq", "eq1_bw", "eq2_bw", "eq3_bw", "eq1_bwccN", "eq2_bwccN",
    "eq3_bwccN", "eq1_gain", "eq2_gain", "eq3_gain", "eq1_gainccN", "eq2_gainccN", "eq3_gainccN",
    "eq1_vel2gain", "eq2_vel2gain", "eq3_vel2gain",
    // Effects
    "effect1", "effect2"};

struct Block {
    std::vector<std::string> lines;
    std::vector<std::string> keys;
};

bool IsKey(const std::string& slot) {
    return !slot.empty() && slot[0] == '\'';
}

std::vector<std::string> Slots() {
    std::vector<std::string> slots;
    for (int s = 0; s < OpcodeHelpSlotCount; ++s)
        slots.emplace_back(OpcodeHelpTable[s]);
    return slots;
}

// The blocks of the table; the final "!" slot is not part of any.
std::vector<Block> Blocks() {
    std::vector<Block> blocks;
    const auto slots = Slots();
    for (std::size_t s = 0; s + 1 < slots.size(); ++s) {
        if (IsKey(slots[s])) {
            if (blocks.empty())
                blocks.emplace_back();
            blocks.back().keys.push_back(slots[s].substr(1, slots[s].size() - 2));
        } else {
            if (blocks.empty() || !blocks.back().keys.empty())
                blocks.emplace_back();
            blocks.back().lines.push_back(slots[s]);
        }
    }
    return blocks;
}

std::size_t CountOf(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

TEST(OpcodeHelpTable, EverySlotIsTerminatedAndEveryKeyLineIsQuotedName) {
    for (int s = 0; s < OpcodeHelpSlotCount; ++s) {
        ASSERT_NE(std::memchr(OpcodeHelpTable[s], 0, OpcodeHelpSlotSize), nullptr) << "slot " << s;
        const std::string slot = OpcodeHelpTable[s];
        EXPECT_FALSE(slot.empty()) << "slot " << s;
        if (IsKey(slot)) {
            EXPECT_GT(slot.size(), 2u) << slot;
            EXPECT_EQ(slot.back(), '\'') << slot;
            EXPECT_EQ(CountOf(slot, '\''), 2u) << slot;
        }
    }
}

TEST(OpcodeHelpTable, EndsWithBangAfterTheLastKey) {
    const auto slots = Slots();
    EXPECT_EQ(slots.back(), "!");
    EXPECT_TRUE(IsKey(slots[slots.size() - 2]));
    EXPECT_FALSE(IsKey(slots.front()));
}

TEST(OpcodeHelpTable, HasItsBlocksKeysAndTextLines) {
    const auto blocks = Blocks();
    std::size_t keys = 0, lines = 0;
    for (const auto& block : blocks) {
        keys += block.keys.size();
        lines += block.lines.size();
    }
    EXPECT_EQ(blocks.size(), 168u);
    EXPECT_EQ(keys, 201u);
    EXPECT_EQ(lines, 284u);
}

TEST(OpcodeHelpTable, KeysRunInCatalogueOrderWithTheExtraKeysInPlace) {
    const std::set<std::string> withoutKey = {"keyword", "loop_count", "amp_velcurve_N"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> extrasAfter = {
        {"hikey", {"key"}},
        {"end", {"count"}},
        {"fil_veltrack", {"fil_random"}},
        {"amp_veltrack", {"amp_velcurve_1", "amp_velcurve_127"}}};
    std::vector<std::string> expected;
    for (const auto& name : CatalogueNames) {
        if (!withoutKey.count(name))
            expected.push_back(name);
        for (const auto& [after, extras] : extrasAfter)
            if (name == after)
                expected.insert(expected.end(), extras.begin(), extras.end());
    }
    ASSERT_EQ(CatalogueNames.size(), 199u);

    std::vector<std::string> actual;
    for (const auto& block : Blocks())
        actual.insert(actual.end(), block.keys.begin(), block.keys.end());
    EXPECT_EQ(actual, expected);
}

TEST(OpcodeHelpTable, SharedBlocksAreExactlyTheRangePairsAndEqualiserBands) {
    std::vector<std::vector<std::string>> expected = {{"lochan", "hichan"},
                                                      {"lokey", "hikey"},
                                                      {"lovel", "hivel"},
                                                      {"loccN", "hiccN"},
                                                      {"lobend", "hibend"},
                                                      {"lochanaft", "hichanaft"},
                                                      {"lorand", "hirand"},
                                                      {"lobpm", "hibpm"},
                                                      {"sw_lokey", "sw_hikey"},
                                                      {"on_loccN", "on_hiccN"},
                                                      {"amp_velcurve_1", "amp_velcurve_127"},
                                                      {"xfin_lokey", "xfin_hikey"},
                                                      {"xfout_lokey", "xfout_hikey"},
                                                      {"xfin_lovel", "xfin_hivel"},
                                                      {"xfout_lovel", "xfout_hivel"},
                                                      {"xfin_loccN", "xfin_hiccN"},
                                                      {"xfout_loccN", "xfout_hiccN"}};
    for (const char* band :
         {"freq", "freqccN", "vel2freq", "bw", "bwccN", "gain", "gainccN", "vel2gain"}) {
        std::vector<std::string> keys;
        for (const char* eq : {"eq1_", "eq2_", "eq3_"})
            keys.push_back(std::string(eq) + band);
        expected.push_back(keys);
    }
    std::vector<std::vector<std::string>> shared;
    for (const auto& block : Blocks())
        if (block.keys.size() > 1)
            shared.push_back(block.keys);
    EXPECT_EQ(shared, expected);
}

TEST(OpcodeHelpTable, ShortDescriptionsAreSplitOffInTheFirstLineOnly) {
    std::size_t split = 0, secondBar = 0;
    for (const auto& block : Blocks()) {
        const auto& lines = block.lines;
        const std::size_t bars = CountOf(lines[0], '|');
        EXPECT_LE(bars, 1u) << block.keys[0];
        if (bars == 0) {
            for (const auto& line : lines)
                EXPECT_EQ(CountOf(line, '|'), 0u) << block.keys[0];
            continue;
        }
        ++split;
        EXPECT_NE(lines[0].find_first_not_of(' '), lines[0].find('|')) << block.keys[0];
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::size_t n = CountOf(lines[i], '|');
            EXPECT_LE(n, i == 1 ? 1u : 0u) << block.keys[0];
            secondBar += n;
        }
    }
    EXPECT_EQ(split, 65u);
    EXPECT_EQ(secondBar, 2u);
}

TEST(GetOpcodeHelpText, ReturnsTheBlockParagraphsJoinedByBlankLines) {
    const std::string sample = GetOpcodeHelpText("sample");
    EXPECT_EQ(sample.rfind("This opcode defines which sample file the region will play.|\n\n", 0),
              0u);
    for (const auto& block : Blocks()) {
        std::string joined;
        for (const auto& line : block.lines)
            joined += (joined.empty() ? "" : "\n\n") + line;
        for (const auto& key : block.keys)
            EXPECT_EQ(GetOpcodeHelpText(key), joined) << key;
    }
}

TEST(GetOpcodeHelpText, EdgeCases) {
    EXPECT_FALSE(GetOpcodeHelpText("lokey").empty());
    EXPECT_EQ(GetOpcodeHelpText("lokey"), GetOpcodeHelpText("hikey"));
    EXPECT_NE(GetOpcodeHelpText("lokey"), GetOpcodeHelpText("key"));
    EXPECT_EQ(GetOpcodeHelpText("eq1_gain"), GetOpcodeHelpText("eq3_gain"));
    for (const char* name : {"keyword", "loop_count", "amp_velcurve_N", "LOKEY", "Lokey", "", "!",
                             "'lokey'", "lokey/hikey", "amp_velcurve_64"})
        EXPECT_EQ(GetOpcodeHelpText(name), "") << name;
}

TEST(GetOpcodeHelpText, NeverReturnsTheFinalSlot) {
    const std::string last = GetOpcodeHelpText("effect2");
    ASSERT_FALSE(last.empty());
    EXPECT_NE(last.substr(last.size() - 1), "!");
    for (const auto& name : CatalogueNames)
        EXPECT_EQ(GetOpcodeHelpText(name).find("\n\n!"), std::string::npos) << name;
}

TEST(MakeOpcodeHint, WrapsAndCutsAtTheFirstBar) {
    const struct {
        const char* name;
        std::string raw;
        std::string hint;
    } cases[] = {
        {"breaks once after seven",
         "one two three four five six seven eight nine ten eleven twelve thirteen",
         "one two three four five six seven\neight nine ten eleven twelve thirteen"},
        {"thirty characters stay", "a text of exactly thirty chars",
         "a text of exactly thirty chars"},
        {"blank at position thirty", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbb",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nbbb"},
        {"long word has no break", std::string(50, 'x'), std::string(50, 'x')},
        {"text before the bar, trimmed", " \tShort description.\n|Long text that follows.",
         "Short description."},
        {"only the first bar counts", "First.|second|third", "First."},
        {"no bar: all, paragraphs kept", "Whole text.\n\nSecond paragraph.",
         "Whole text.\n\nSecond paragraph."},
        {"bar first", "|Everything after", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeOpcodeHint(c.raw), c.hint) << c.name;
}

TEST(MakeOpcodeHint, OfTheTable) {
    EXPECT_EQ(MakeOpcodeHint(GetOpcodeHelpText("keyword")), "");
    EXPECT_EQ(MakeOpcodeHint(GetOpcodeHelpText("sample")),
              "This opcode defines which sample\nfile the region will play.");
    for (const auto& name : CatalogueNames) {
        const std::string hint = MakeOpcodeHint(GetOpcodeHelpText(name));
        EXPECT_EQ(hint.find('|'), std::string::npos) << name;
        if (!GetOpcodeHelpText(name).empty()) {
            EXPECT_FALSE(hint.empty()) << name;
        }
    }
}

} // namespace
