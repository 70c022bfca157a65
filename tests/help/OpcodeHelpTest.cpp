/*
 * Checks the opcode help table and the two functions that serve it, GetOpcodeHelpText and
 * MakeOpcodeHint. The table is a flat run of text slots and quoted key slots. Slots copies it and
 * Blocks groups it, and most tests compare those blocks with the opcode catalogue, with fixed
 * totals or with the text a lookup returns. The hint tests first use made-up strings, then the
 * real help texts. Adding or removing a help entry therefore means changing the totals and the
 * expected lists here as well.
 */
#include "model/OpcodeHelp.h"
#include "model/OpcodeCatalogue.h"
#include "model/OpcodeHelpTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The catalogue's opcode names in catalogue order (its lines without the section headings).
std::vector<std::string> CatalogueOpcodeNames() {
    // A line with an empty Kind is a section heading and is left out, so headings never count as
    // opcodes.
    std::vector<std::string> names;
    for (const auto& line : CatalogueLines)
        if (line.Kind[0] != '\0')
            names.emplace_back(line.Name);
    return names;
}

// Built once before the tests run and only read afterwards, so the tests share one list and one
// order.
const std::vector<std::string> CatalogueNames = CatalogueOpcodeNames();

// One or more text lines followed by the keys they describe. The keys are stored without their
// quotes, ready to pass to GetOpcodeHelpText.
struct Block {
    std::vector<std::string> lines;
    std::vector<std::string> keys;
};

// Only the opening quote decides. The closing quote and the name between them are checked by the
// first table test. The test for empty comes first, so slot[0] is read only when there is a
// character.
bool IsKey(const std::string& slot) {
    return !slot.empty() && slot[0] == '\'';
}

// Each slot is copied up to its zero byte, so this relies on the termination that the first table
// test checks.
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
    // Writing the bound as s + 1 < size leaves out the final slot and also holds for an empty
    // list, where size - 1 would wrap round.
    for (std::size_t s = 0; s + 1 < slots.size(); ++s) {
        // A text slot that follows a key opens a new block; otherwise slots join the current one.
        // The slots A, B, 'k1', 'k2', C, 'k3' give one block with lines A and B and keys k1 and
        // k2, then one with line C and key k3.
        if (IsKey(slots[s])) {
            if (blocks.empty())
                blocks.emplace_back();
            // Drops both quotes: 'lokey' with its quotes has 7 characters, so 5 are taken from
            // position 1.
            blocks.back().keys.push_back(slots[s].substr(1, slots[s].size() - 2));
        } else {
            if (blocks.empty() || !blocks.back().keys.empty())
                blocks.emplace_back();
            blocks.back().lines.push_back(slots[s]);
        }
    }
    return blocks;
}

// std::count returns a signed number; the cast lets the result be compared with the unsigned
// literals in the tests.
std::size_t CountOf(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

TEST(OpcodeHelpTable, EverySlotIsTerminatedAndEveryKeyLineIsQuotedName) {
    for (int s = 0; s < OpcodeHelpSlotCount; ++s) {
        // An assertion rather than an expectation, because building the string on the next line
        // would read beyond a slot that has no zero byte.
        ASSERT_NE(std::memchr(OpcodeHelpTable[s], 0, OpcodeHelpSlotSize), nullptr) << "slot " << s;
        const std::string slot = OpcodeHelpTable[s];
        EXPECT_FALSE(slot.empty()) << "slot " << s;
        if (IsKey(slot)) {
            // A size of 2 would be a pair of quotes with no name. Exactly two quotes, one at each
            // end, also means that the name itself contains none.
            EXPECT_GT(slot.size(), 2u) << slot;
            EXPECT_EQ(slot.back(), '\'') << slot;
            EXPECT_EQ(CountOf(slot, '\''), 2u) << slot;
        }
    }
}

TEST(OpcodeHelpTable, EndsWithBangAfterTheLastKey) {
    const auto slots = Slots();
    EXPECT_EQ(slots.back(), "!");
    // With a key in the last place before the end mark and text in the first, each block that
    // Blocks builds has at least one line and one key. Later tests index lines[0] and keys[0] on
    // that ground.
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
    // The totals fit together: 17 blocks with two keys and 8 with three hold 33 keys beyond the
    // first of their block, and 201 - 33 = 168. Lines, keys and the end mark add up to 284 + 201 +
    // 1 = 486 slots.
    EXPECT_EQ(blocks.size(), 168u);
    EXPECT_EQ(keys, 201u);
    EXPECT_EQ(lines, 284u);
}

TEST(OpcodeHelpTable, KeysRunInCatalogueOrderWithTheExtraKeysInPlace) {
    // Catalogue names that have no help of their own; GetOpcodeHelpText returns an empty text for
    // them.
    const std::set<std::string> withoutKey = {"keyword", "loop_count", "amp_velcurve_N"};
    // Keys that the catalogue lacks, listed under the catalogue name they directly follow in the
    // table.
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
    // Dropping 3 names and adding 5 extra keys turns 199 into the 201 keys counted in the test
    // above.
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
    // The equaliser blocks come after all the pairs, in this order of bands. For freq the keys are
    // eq1_freq, eq2_freq and eq3_freq. The comparison below is ordered, so moving a block in the
    // table fails it too.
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
        // A block whose first line has no bar may not have one further down either, since
        // MakeOpcodeHint would cut there.
        if (bars == 0) {
            for (const auto& line : lines)
                EXPECT_EQ(CountOf(line, '|'), 0u) << block.keys[0];
            continue;
        }
        ++split;
        // The first character that is not a blank must not be the bar, or the hint cut from this
        // text would be empty.
        EXPECT_NE(lines[0].find_first_not_of(' '), lines[0].find('|')) << block.keys[0];
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::size_t n = CountOf(lines[i], '|');
            // A further bar is accepted in the second line only, and at most one. The sum of 2
            // below therefore stands for two blocks.
            EXPECT_LE(n, i == 1 ? 1u : 0u) << block.keys[0];
            secondBar += n;
        }
    }
    EXPECT_EQ(split, 65u);
    EXPECT_EQ(secondBar, 2u);
}

TEST(GetOpcodeHelpText, ReturnsTheBlockParagraphsJoinedByBlankLines) {
    const std::string sample = GetOpcodeHelpText("sample");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(sample.rfind("This opcode defines which sample file the region will play.|\n\n", 0),
              0u);
    for (const auto& block : Blocks()) {
        std::string joined;
        // The separator goes between lines only, so the expected text has no blank line at either
        // end.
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
    // Lookup is exact. Other letter case, quotes, joined names, the end mark and a number between
    // the two velocity curve keys all give an empty text.
    for (const char* name : {"keyword", "loop_count", "amp_velcurve_N", "LOKEY", "Lokey", "", "!",
                             "'lokey'", "lokey/hikey", "amp_velcurve_64"})
        EXPECT_EQ(GetOpcodeHelpText(name), "") << name;
}

TEST(GetOpcodeHelpText, NeverReturnsTheFinalSlot) {
    const std::string last = GetOpcodeHelpText("effect2");
    ASSERT_FALSE(last.empty());
    EXPECT_NE(last.substr(last.size() - 1), "!");
    // Were the final slot taken for one more paragraph, it would show up as a blank line followed
    // by the end mark.
    for (const auto& name : CatalogueNames)
        EXPECT_EQ(GetOpcodeHelpText(name).find("\n\n!"), std::string::npos) << name;
}

TEST(MakeOpcodeHint, WrapsAndCutsAtTheFirstBar) {
    // A line breaks at the first blank at position 30 or later, counted from 0. In the first case
    // the blank after six is at 27, too early, and the one after seven at 33 becomes the break.
    // The remaining 37 characters have their last blank at 28, so no second break follows.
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
    // The blank after which is at position 25 and the one after sample at 32, so the line breaks
    // behind sample.
    EXPECT_EQ(MakeOpcodeHint(GetOpcodeHelpText("sample")),
              "This opcode defines which sample\nfile the region will play.");
    for (const auto& name : CatalogueNames) {
        const std::string hint = MakeOpcodeHint(GetOpcodeHelpText(name));
        EXPECT_EQ(hint.find('|'), std::string::npos) << name;
        // Names without help give an empty hint by rule; all others must keep some text in front
        // of the bar.
        if (!GetOpcodeHelpText(name).empty()) {
            EXPECT_FALSE(hint.empty()) << name;
        }
    }
}

} // namespace
