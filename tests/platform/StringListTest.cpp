/*
 * Compares a text list's indexed look-ups, sorting and comma text with simpler references written
 * here. ByteBlind walks two texts byte by byte and checks CompareTextBlind, which the blind scans
 * then use from the front of the list, so a stale index shows as a different position. The
 * randomised tests alternate changes with look-ups, because an index has to exist before a change
 * can spoil it. Comma text is checked in both directions, and sorting against std::stable_sort.
 */
#include "platform/core/StringList.h"
#include "platform/core/ObjectHolder.h"
#include "tests/support/StringListTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

StringList Make(const std::vector<std::string>& texts) {
    StringList list;
    for (const auto& text : texts)
        list.Add(text);
    return list;
}

// Case-blind comparison one byte at a time, as the list's rules state it.
int ByteBlind(const std::string& a, const std::string& b) {
    // Bytes go through unsigned char so that those above 127 count as 128 to 255 and sort after
    // the letters, whether or not plain char is signed. 'A' (65) becomes 97, while 0xC1 stays 193.
    const auto lower = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + 32 : u;
    };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return lower(a[i]) < lower(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A small repeatable generator of the C library's kind, 15 bits a call.
struct Random {
    explicit Random(uint32_t seed) : State(seed) {}
    uint32_t operator()() {
        // Unsigned arithmetic wraps by definition, so a seed gives the same sequence everywhere.
        // Seed 1 leads to the state 1103527590 and the result 16838, which as % 8 picks pool[6],
        // "=v", as the first text of the mixed test.
        State = State * 1103515245u + 12345u;
        return (State >> 16) & 0x7FFF;
    }
    uint32_t State;
};

// The answers of a plain scan, to hold the indexes against.
int ScanIndexOf(const StringList& list, const std::string& text) {
    for (int i = 0; i < list.Count(); ++i)
        if (CompareTextBlind(list[i], text) == 0)
            return i;
    return -1;
}
int ScanIndexOfExact(const StringList& list, const std::string& text) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == text)
            return i;
    return -1;
}
int ScanIndexOfName(const StringList& list, const std::string& name) {
    for (int i = 0; i < list.Count(); ++i) {
        // The name ends at the first '='. A line without one has no name and is passed over, while
        // "=v" has an empty name and so answers a search for "".
        const size_t eq = list[i].find('=');
        if (eq != std::string::npos && CompareTextBlind(list[i].substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

TEST(StringList, IndexOfIgnoresAsciiCaseAndFindsTheFirstMatch) {
    StringList list = Make({"Attack", "release", "ATTACK", "\xc3\x89t\xc3\xa9"});
    EXPECT_EQ(list.IndexOf("attack"), 0);
    EXPECT_EQ(list.IndexOf("RELEASE"), 1);
    EXPECT_EQ(list.IndexOf("legato"), -1);
    // The stored text and the one probed next differ in a single byte, 0x89 against 0xa9. These
    // are 32 apart like an ASCII pair, so folding by that distance alone would wrongly match them.
    EXPECT_EQ(list.IndexOf("\xc3\x89t\xc3\xa9"), 3);
    EXPECT_EQ(list.IndexOf("\xc3\xa9t\xc3\xa9"), -1); // only ASCII letters fold
    EXPECT_EQ(list.IndexOfExact("ATTACK"), 2);
    EXPECT_EQ(list.IndexOfExact("attack"), -1);
}

TEST(StringList, OutsideTheListReadsEmptyAndIgnoresWrites) {
    StringList list = Make({"a"});
    ObjectHolder holder(&list);
    EXPECT_EQ(list[-1], "");
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list.Objects(5), nullptr);
    list.SetString(3, "x");
    list.SetObject(-1, &holder);
    list.Delete(7);
    list.Insert(9, "y");
    EXPECT_EQ(Texts(list), std::vector<std::string>{"a"});
}

TEST(StringList, ObjectsTravelWithTheirTexts) {
    int a = 0, b = 0;
    ObjectHolder ha(&a), hb(&b);
    StringList list;
    list.AddObject("b", &hb);
    list.Insert(0, "a", &ha);
    EXPECT_EQ(list.Objects(0)->As<int>(), &a);
    EXPECT_EQ(list.Objects(1)->As<int>(), &b);
    list.Delete(0);
    EXPECT_EQ(list.Objects(0), &hb);
}

// Every kind of change must drop or update the indexes so that the first match stays right.
TEST(StringList, IndexesFollowEveryChange) {
    StringList list = Make({"x", "y"});
    EXPECT_EQ(list.IndexOf("y"), 1);
    list.Insert(0, "Y");
    EXPECT_EQ(list.IndexOf("y"), 0);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf("y"), 1);
    // Overwriting position 0 takes away the one "x" and puts a "y" before the one at 1, so two
    // answers change at once: "y" from 1 to 0 and "x" from 0 to -1.
    list.SetString(0, "y");
    EXPECT_EQ(list.IndexOf("y"), 0);
    EXPECT_EQ(list.IndexOf("x"), -1);
    list.Add("x");
    EXPECT_EQ(list.IndexOf("x"), 2);
    list.Add("X"); // an append never displaces an earlier match
    EXPECT_EQ(list.IndexOf("x"), 2);
    EXPECT_EQ(list.IndexOfExact("X"), 3);
    list.Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"x", "X", "y", "y"}));
    EXPECT_EQ(list.IndexOf("Y"), 2);
    list.Clear();
    EXPECT_EQ(list.IndexOf("x"), -1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexesAgreeWithAScanAfterMixedChanges) {
    StringList list;
    Random next(1);
    const char* pool[] = {"a", "A", "b=1", "B=2", "c", "a=x", "=v", "ab"};
    for (int step = 0; step < 2000; ++step) {
        const std::string text = pool[next() % 8];
        switch (next() % 6) {
        case 0:
        case 1:
            list.Add(text);
            break;
        case 2:
            list.Insert(static_cast<int>(next() % (list.Count() + 1)), text);
            break;
        case 3:
            // The remainder runs from 0 to Count, so one value lies just past the last line and
            // must change nothing. The + 1 also keeps the divisor above zero while the list is
            // empty.
            list.Delete(static_cast<int>(next() % (list.Count() + 1)));
            break;
        case 4:
            list.SetString(static_cast<int>(next() % (list.Count() + 1)), text);
            break;
        default:
            list.SetValues(pool[next() % 8], next() % 3 == 0 ? "" : "v");
            break;
        }
        for (const char* probe : {"a", "b", "c", "ab", "", "A=X"})
            ASSERT_EQ(list.IndexOf(probe), ScanIndexOf(list, probe)) << step << " " << probe;
        for (const char* name : {"a", "B", "", "c"})
            ASSERT_EQ(list.IndexOfName(name), ScanIndexOfName(list, name)) << step << " " << name;
    }
}

// A list that only grows, as the text pool does: thousands of appends with repeats and case
// variants, each followed by look-ups of new, repeated and absent texts, through the table's
// growth and its batched inserts.
TEST(StringList, GrowingListAnswersAsAScanDoes) {
    StringList list;
    Random next(3);
    auto textOf = [](uint32_t n) {
        // Numbers repeat modulo 1000 while the case depends on n modulo 3, so one number comes in
        // both spellings: 5 gives "Voice5" and 1005 gives "voice5".
        std::string text = "Voice" + std::to_string(n % 1000);
        if (n % 3 == 0)
            text[0] = 'v';
        return text;
    };
    for (int step = 0; step < 2000; ++step) {
        const std::string text = textOf(next());
        const bool exact = step % 2 == 0;
        const int found = exact ? list.IndexOfExact(text) : list.IndexOf(text);
        if (found < 0)
            list.Add(text);
        for (const std::string& probe :
             {text, textOf(next()), LowerAscii(text), std::string("absent")}) {
            ASSERT_EQ(list.IndexOf(probe), ScanIndexOf(list, probe)) << step << " " << probe;
            ASSERT_EQ(list.IndexOfExact(probe), ScanIndexOfExact(list, probe))
                << step << " " << probe;
        }
    }
    // Appends of texts already held keep the first position.
    const int count = list.Count();
    list.Add(list[5]);
    list.Add(LowerAscii(list[7]));
    EXPECT_EQ(list.IndexOf(list[5]), 5);
    EXPECT_EQ(list.IndexOfExact(list[count]), 5);
    EXPECT_EQ(list.IndexOf(list[count + 1]), ScanIndexOf(list, list[count + 1]));
}

// FindOrAdd is IndexOf (or IndexOfExact) and then Add when absent, with every index kept
// current: a hash it reuses for one kind of key must not reach the others.
TEST(StringList, FindOrAddAnswersAsLookUpThenAdd) {
    StringList list;
    Random next(5);
    ASSERT_EQ(list.IndexOfName("k"), -1); // the name index is kept as well
    for (int step = 0; step < 3000; ++step) {
        std::string text = "Key" + std::to_string(next() % 700);
        if (next() % 2 == 0)
            text = LowerAscii(text);
        if (next() % 5 == 0)
            text += "=v";
        const bool exact = next() % 3 == 0;
        // The answer and the count are taken before the call, since FindOrAdd may append the text
        // and a later scan would then find it.
        const int expected = exact ? ScanIndexOfExact(list, text) : ScanIndexOf(list, text);
        const int count = list.Count();
        const int k = list.FindOrAdd(text, exact);
        if (expected >= 0) {
            ASSERT_EQ(k, expected) << step << " " << text;
            ASSERT_EQ(list.Count(), count);
        } else {
            ASSERT_EQ(k, count) << step << " " << text;
            ASSERT_EQ(list[k], text);
        }
        // Stored texts begin with "Key" or "key", so the "KEY" spelling can match blind but never
        // exactly: IndexOfExact has to give -1 for it.
        const std::string upper = "KEY" + text.substr(3);
        for (const std::string& probe : {text, upper, LowerAscii(text)}) {
            ASSERT_EQ(list.IndexOf(probe), ScanIndexOf(list, probe)) << step << " " << probe;
            ASSERT_EQ(list.IndexOfExact(probe), ScanIndexOfExact(list, probe))
                << step << " " << probe;
        }
        const std::string name = upper.substr(0, upper.find('='));
        ASSERT_EQ(list.IndexOfName(name), ScanIndexOfName(list, name)) << step;
    }
}

// Lines that the name index does not hold (no "=", or a name already held) move the positions
// far ahead of the held count; the index must still tell every position apart as it grows.
TEST(StringList, NameIndexGrowsPastLinesItDoesNotHold) {
    StringList list;
    for (int i = 0; i < 20; ++i)
        list.Add("line" + std::to_string(i));
    ASSERT_EQ(list.IndexOfName("k0"), -1); // builds the index while nothing is held
    for (int i = 0; i < 6000; ++i) {
        // Line i goes to position 20 + i, so i = 19 adds "k1=19" at 39. The other odd lines repeat
        // the name K0, which is first held at position 21.
        if (i % 10 == 9)
            list.Add("k" + std::to_string(i / 10) + "=" + std::to_string(i));
        else
            list.Add(i % 2 == 0 ? "no name" : "K0=again");
        if (i % 97 != 0)
            continue;
        // The last name is often not there yet: at i = 97 it is k9, which arrives at i = 99, so
        // absent names are asked for during growth too.
        for (const std::string& name :
             {std::string("k0"), std::string("K3"), "k" + std::to_string(i / 10)})
            ASSERT_EQ(list.IndexOfName(name), ScanIndexOfName(list, name)) << i << " " << name;
    }
    // Starts at 1 because "K0=again" at position 21 comes before "k0=9" at 29.
    for (int k = 1; k < 600; k += 7)
        ASSERT_EQ(list.IndexOfName("k" + std::to_string(k)), 20 + k * 10 + 9) << k;
}

TEST(StringList, NameValueAccess) {
    StringList list = Make({"plain", "Volume=800", "volume=3", "empty=", "a=b=c"});
    EXPECT_EQ(list.Names(0), "");
    EXPECT_EQ(list.ValueFromIndex(0), "");
    EXPECT_EQ(list.Names(4), "a");
    EXPECT_EQ(list.ValueFromIndex(4), "b=c");
    EXPECT_EQ(list.IndexOfName("VOLUME"), 1);
    EXPECT_EQ(list.IndexOfName("plain"), -1);
    EXPECT_EQ(list.Values("volume"), "800");
    EXPECT_EQ(list.Values("missing"), "");

    list.SetValues("VOLUME", "900"); // rewrites the first match under the given name
    EXPECT_EQ(list[1], "VOLUME=900");
    list.SetValues("new", "1");
    EXPECT_EQ(list[5], "new=1");
    // An empty value removes the first match, "VOLUME=900", which lets "volume=3" answer. With
    // "new=1" added and this line gone the count is back to 5, and the unknown name below adds
    // nothing.
    list.SetValues("volume", "");
    EXPECT_EQ(list.Values("volume"), "3");
    list.SetValues("nothing", "");
    EXPECT_EQ(list.Count(), 5);
}

struct CommaCase {
    const char* Name;
    const char* Text;
    std::vector<std::string> Items;
};

// GoogleTest finds this overload by the argument's type and prints a row by its name; without it,
// a row would be shown as raw bytes.
void PrintTo(const CommaCase& c, std::ostream* os) {
    *os << c.Name;
}

class CommaRead : public testing::TestWithParam<CommaCase> {};

TEST_P(CommaRead, FollowsTheClassLibraryRules) {
    StringList list;
    list.Add("old");
    list.SetCommaText(GetParam().Text);
    EXPECT_EQ(Texts(list), GetParam().Items);
}

// GoogleTest builds test names from the row names, so these must be unique and free of blanks and
// punctuation. Two rows are easy to confuse: a comma at the very end leaves an empty last item,
// but a comma followed by a blank does not. A closing quote ends its item even with no comma after
// it.
INSTANTIATE_TEST_SUITE_P(
    StringList, CommaRead,
    testing::Values(
        CommaCase{"Plain", "attack,release,first,legato", {"attack", "release", "first", "legato"}},
        CommaCase{"BlanksAfterComma", "lpf_1p, hpf_1p,  bpf_2p", {"lpf_1p", "hpf_1p", "bpf_2p"}},
        CommaCase{"BlankEndsItem", "a b", {"a", "b"}},
        CommaCase{"BlanksBeforeComma", "a  ,b", {"a", "b"}},
        CommaCase{"ControlEndsItem", "a\tb\r\nc", {"a", "b", "c"}},
        CommaCase{"LeadingBlanks", "   a", {"a"}},
        CommaCase{"EmptyBetweenCommas", "a,,b", {"a", "", "b"}},
        CommaCase{"TrailingComma", "a,", {"a", ""}},
        CommaCase{"TrailingCommaAndBlank", "a, ", {"a"}},
        CommaCase{"LeadingComma", ",a", {"", "a"}}, CommaCase{"Quoted", "\"a b\",c", {"a b", "c"}},
        CommaCase{"DoubledQuote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        CommaCase{"TextAfterQuote", "\"ab\"cd", {"ab", "cd"}},
        CommaCase{"UnclosedQuote", "\"ab", {"ab"}}, CommaCase{"Empty", "", {}},
        CommaCase{"OnlyBlanks", "  \t", {}}, CommaCase{"Utf8", "\xc3\xa9,b", {"\xc3\xa9", "b"}}),
    [](const testing::TestParamInfo<CommaCase>& row) { return row.param.Name; });

TEST(StringList, CommaTextQuotesWhatWouldNotReadBack) {
    StringList list = Make({"a", "b c", "", "q\"x", "d,e"});
    // A blank, a comma or a quote in an item puts it in quotes, and inner quotes are doubled. The
    // empty item needs none here, since two commas in a row read back as one.
    EXPECT_EQ(list.CommaText(), "a,\"b c\",,\"q\"\"x\",\"d,e\"");
    StringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Texts(back), Texts(list));
    // A lone empty text has no comma to show it, and empty input reads as no items, so it is
    // written as a pair of quotes.
    EXPECT_EQ(Make({""}).CommaText(), "\"\"");
    EXPECT_EQ(Make({}).CommaText(), "");
}

TEST(StringList, SortIsCaseBlindAndStable) {
    int first = 0;
    ObjectHolder holder(&first);
    StringList list;
    list.Add("b");
    list.AddObject("A", &holder);
    list.Add("a");
    list.Add("_"); // '_' sorts before letters once they are lower-cased
    list.Add("\xc3\xa9");
    list.Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"_", "A", "a", "b", "\xc3\xa9"}));
    EXPECT_EQ(list.Objects(1), &holder);
}

// Word-at-a-time comparison agrees with the byte rule at every position of a 20-byte text,
// for the letters' neighbours and bytes above 127.
TEST(StringList, CompareTextBlindAgreesWithTheByteRule) {
    // 0xC1 and 0xE1 are 'A' and 'a' with the top bit set. They lie 32 apart but must stay
    // different, which catches folding that ignores that bit.
    const char edges[] = {'@', 'A', 'M',    'Z',    '[',    '`',    'a',    'm',
                          'z', '{', '\x7f', '\x80', '\xc1', '\xe1', '\xff', 0};
    const std::string base = "Sample_Piano_C4.wave";
    for (size_t at = 0; at < base.size(); ++at)
        for (const char x : edges)
            for (const char y : edges) {
                std::string a = base;
                std::string b = base;
                a[at] = x;
                b[at] = y;
                const int expected = ByteBlind(a, b);
                const int got = CompareTextBlind(a, b);
                EXPECT_EQ((got > 0) - (got < 0), expected) << at << " " << int(x) << " " << int(y);
                // The cut falls right after the changed byte, so the end of a text is tried at
                // each offset, inside a word as well as on its border.
                const std::string prefix = a.substr(0, at + 1);
                const int shorter = CompareTextBlind(prefix, b);
                EXPECT_EQ((shorter > 0) - (shorter < 0), ByteBlind(prefix, b)) << at;
            }
    EXPECT_LT(CompareTextBlind("abcdefgh", "ABCDEFGHI"), 0);
    EXPECT_GT(CompareTextBlind("abcdefghj", "ABCDEFGHI"), 0);
    EXPECT_EQ(CompareTextBlind("Sample_PIANO", "sample_piano"), 0);
}

// Many texts sharing prefixes, differing in case and length, with repeats: the sort gives the
// order of a stable sort by the case-blind comparison, and objects travel with their texts.
TEST(StringList, SortMatchesAStableCaseBlindSort) {
    const std::string parts[] = {"a",
                                 "A",
                                 "ab",
                                 "aB",
                                 "b",
                                 "",
                                 "_",
                                 "\xe9",
                                 "z",
                                 "Z",
                                 std::string(1, '\0'),
                                 "Twelve_bytes",
                                 "TWELVE_BYTES+more"};
    std::vector<std::unique_ptr<ObjectHolder>> holders;
    std::vector<int> owners(1500);
    StringList list;
    Random next(7);
    for (int i = 0; i < 1500; ++i) {
        std::string text;
        // Runs i % 6 + 1 times, since 7i and i leave the same remainder: one to six parts, and an
        // empty text when the parts drawn are all "".
        for (int k = (i * 7) % 6; k >= 0; --k)
            text += parts[next() % 13];
        // Separate holders tell equal texts apart, which is how a broken order among repeats
        // shows. The list is given a bare pointer, and unique_ptr keeps the holder at its address
        // while the vector grows.
        holders.push_back(std::make_unique<ObjectHolder>(&owners[i]));
        list.AddObject(text, holders.back().get());
    }
    StringList::ItemVector expected = list.Items();
    // Uses ByteBlind so that the expected order does not depend on CompareTextBlind. The items
    // were copied before the list is sorted.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return ByteBlind(a.Text, b.Text) < 0; });
    list.Sort();
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i], expected[i].Text) << i;
        EXPECT_EQ(list.Objects(i), expected[i].Object) << i;
    }
    EXPECT_EQ(list.IndexOf(expected[0].Text), 0);
}

} // namespace
