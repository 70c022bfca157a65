/*
 * Feeds short texts to SfzScanner and compares the complete token list with the expected one. Scan
 * first runs PrepareSfzStreamText, which drops carriage returns and appends three line feeds, and
 * ScanPrepared then calls Next until it returns the end type. Table cases set out the rules for
 * names, values, headers and comments. The separate tests repeat them at shifting word offsets,
 * around buffer sizes and on very long input, and check how a scanner ends and restarts.
 */
#include "model/SfzScanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Token {
    int Type;
    std::string Text;
    // EXPECT_EQ on token vectors compares element by element and needs this operator.
    bool operator==(const Token&) const = default;
};

void PrintTo(const Token& token, std::ostream* out) {
    // Indexed by Type, so the order has to follow the numeric values of the token constants,
    // starting with end at 0.
    static const char* const names[] = {"end", "name", "value", "header", "comment"};
    *out << names[token.Type] << " \"";
    for (char c : token.Text)
        *out << (c == '\n' ? std::string("\\n") : std::string(1, c));
    *out << '"';
}

// N, V, H and C build name, value, header and comment tokens, which lets an expected list read in
// the same order as the input text.
Token N(std::string text) {
    return {SfzTokenName, std::move(text)};
}
Token V(std::string text) {
    return {SfzTokenValue, std::move(text)};
}
Token H(std::string text) {
    return {SfzTokenHeader, std::move(text)};
}
Token C(std::string text) {
    return {SfzTokenComment, std::move(text)};
}

std::vector<Token> ScanPrepared(std::string text) {
    SfzScanner scanner;
    scanner.SetInput(std::move(text));
    std::vector<Token> tokens;
    std::string_view token;
    // The end type is 0 and stops the loop, so it does not appear in the list. The text is copied
    // out of the view because the scanner goes on to read further tokens.
    while (int type = scanner.Next(token))
        tokens.push_back({type, std::string(token)});
    return tokens;
}

// The appended line feeds explain why an expected comment ends in "\n" even when the input has
// none: "/" gives "/\n".
std::vector<Token> Scan(std::string_view text) {
    return ScanPrepared(PrepareSfzStreamText(text));
}

struct ScanCase {
    const char* Name;
    std::string Text;
    std::vector<Token> Tokens;
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.Name;
}

class TokenRules : public testing::TestWithParam<ScanCase> {};

TEST_P(TokenRules, GiveTheseTokens) {
    EXPECT_EQ(Scan(GetParam().Text), GetParam().Tokens);
}

// A value runs up to the last blank before the next name and keeps its trailing blanks, so
// "sample=a b.wav lokey=60" gives "a b.wav " and then lokey. Without a blank there is nothing to
// split at: in "x=1y=2" the whole word 1y becomes a name and x gets no value. A blank before "="
// stops a word from being a name, so "x =5" gives two values.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, TokenRules,
    testing::Values(
        ScanCase{"PairsOnOneLine",
                 "sample=a b.wav lokey=60 hikey=62",
                 {N("sample"), V("a b.wav "), N("lokey"), V("60 "), N("hikey"), V("62")}},
        ScanCase{"CommentInsideValue", "volume=-6 // soft", {N("volume"), V("-6 // soft")}},
        ScanCase{"SlashAtTokenStart", "x=1 /b=2", {N("x"), V("1 "), C("/b=2\n")}},
        ScanCase{"NameRightAfterValue", "x=1y=2", {N("x"), N("1y"), V("2")}},
        ScanCase{"BlankBeforeEquals", "x =5", {V("x "), V("5")}},
        ScanCase{"LessThanInValue", "x=a<b", {N("x"), V("a"), V("b")}},
        ScanCase{"CommentAfterHeader", "<region> // hi", {H("<region>"), C(" // hi\n")}},
        ScanCase{"BlanksBeforeHeader", "  <group>", {H("<group>")}},
        ScanCase{"DigitInHeader", "<region1>", {V("region1>")}},
        ScanCase{"HeaderLetterCaseKept", "<Region>", {H("<Region>")}},
        ScanCase{"NameWithoutValue", "x=\ny=2", {N("x"), N("y"), V("2")}},
        ScanCase{"CommentTakesLineFeedsBefore",
                 "lokey=60\n\n  // c",
                 {N("lokey"), V("60"), C("\n\n  // c\n")}},
        ScanCase{"PropertyLine", "//@author_url=x/y", {C("//@author_url=x/y\n")}},
        ScanCase{"BlanksInValue", "a b c", {V("a b c")}}),
    [](const auto& row) { return std::string(row.param.Name); });

// A single slash directly after a name's "=" begins a value, which lets absolute paths through. In
// other places a slash at the start of a token begins a comment: after "//", after a blank as in
// "x= /c", or after an "=" that followed no name, as in "x =/c".
INSTANTIATE_TEST_SUITE_P(
    SlashAfterNameEquals, TokenRules,
    testing::Values(
        ScanCase{
            "AbsolutePath", "sample=/home/me/piano.wav", {N("sample"), V("/home/me/piano.wav")}},
        ScanCase{"PathThenPair",
                 "sample=/a b.wav lokey=60",
                 {N("sample"), V("/a b.wav "), N("lokey"), V("60")}},
        ScanCase{
            "PathUpToLessThan", "sample=/a.wav<region>", {N("sample"), V("/a.wav"), H("<region>")}},
        ScanCase{"PathLikeName", "x=/b=2", {N("x"), V("/b"), V("2")}},
        ScanCase{"DoubleSlashStillComment", "x=//c", {N("x"), C("//c\n")}},
        ScanCase{"BlankBeforeSlashStillComment", "x= /c", {N("x"), C(" /c\n")}},
        ScanCase{"EqualsAfterValueNotAName", "x =/c", {V("x "), C("/c\n")}},
        ScanCase{"SlashAfterLoneEquals", "=/c", {C("/c\n")}},
        ScanCase{
            "SecondSlashInValueKept", "sample=/a/b.wav //x", {N("sample"), V("/a/b.wav //x")}}),
    [](const auto& row) { return std::string(row.param.Name); });

// A "<" that starts no complete header of letters is skipped and the rest is read as text, so "<>"
// gives the value ">". "//" inside a value normally stays there, as in "1\t// t". It ends the
// value only when it begins a word and an "=" follows in the comment text, since otherwise "1 =
// sine" would yield false tokens.
INSTANTIATE_TEST_SUITE_P(
    MoreRules, TokenRules,
    testing::Values(
        ScanCase{"TabIsBlank", "a\tb=c", {V("a\t"), N("b"), V("c")}},
        ScanCase{"TabBeforeComment", "x=1\t// t", {N("x"), V("1\t// t")}},
        ScanCase{"TabRunBeforeComment", "x=1\n\t// t", {N("x"), V("1"), C("\n\t// t\n")}},
        ScanCase{"EmptyHeader", "<>", {V(">")}},
        ScanCase{"UnclosedHeader", "<region", {V("region")}},
        ScanCase{"HeaderThenPair", "<region>sample=a", {H("<region>"), N("sample"), V("a")}},
        ScanCase{"HeaderInsideValue",
                 "x=a <region> y=1",
                 {N("x"), V("a "), H("<region>"), N("y"), V("1")}},
        ScanCase{"EightBitName", "\xc3\xa9t\xc3\xa9=1", {N("\xc3\xa9t\xc3\xa9"), V("1")}},
        ScanCase{"ControlByteIsText", "x=\x01\x02", {N("x"), V("\x01\x02")}},
        ScanCase{"BlanksOnly", "   \n \t ", {}}, ScanCase{"EqualsOnly", "===", {}},
        ScanCase{"CommentSlashesOnly", "/", {C("/\n")}},
        ScanCase{"ValueEndsAtLineFeed", "x=a \ny=b", {N("x"), V("a "), N("y"), V("b")}},
        // A comment after a value whose text holds "=" is a comment, not a name.
        ScanCase{"CommentWithEqualsEndsTheValue",
                 "x=0  // 1 = sine",
                 {N("x"), V("0  "), C("// 1 = sine\n")}},
        ScanCase{"CommentBeforeAPair", "x=1\t//a=b", {N("x"), V("1\t"), C("//a=b\n")}},
        ScanCase{"SlashesInsideAWord", "x=a//b c=1", {N("x"), V("a//b "), N("c"), V("1")}}),
    [](const auto& row) { return std::string(row.param.Name); });

// Word ends and the last blank before a name fall at every position of an eight-byte word.
TEST(Scanner, FindsWordEndsAtAnyOffset) {
    // Lengths up to 17 cover two whole words and one character more.
    for (size_t a = 1; a <= 17; ++a) {
        const std::string value(a, 'v');
        EXPECT_EQ(Scan("x=" + value + "<region>"),
                  (std::vector<Token>{N("x"), V(value), H("<region>")}))
            << a;
        EXPECT_EQ(Scan("x=" + value + "\ny=1"),
                  (std::vector<Token>{N("x"), V(value), N("y"), V("1")}))
            << a;
        for (size_t b = 1; b <= 9; ++b) {
            std::string blanks;
            // Spaces and tabs alternate so that both kinds of blank fall at varying offsets.
            for (size_t k = 0; k < b; ++k)
                blanks += k % 2 == 0 ? ' ' : '\t';
            for (size_t n = 1; n <= 9; ++n) {
                const std::string name(n, 'n');
                // The value has a blank of its own before "u", so the split must be at the last
                // blank run, not the first. With a=1, b=2 and n=3 the text is "x=v u \tnnn=1",
                // giving the value "v u \t" and the name nnn.
                const std::string held = value + " u" + blanks;
                EXPECT_EQ(Scan("x=" + held + name + "=1"),
                          (std::vector<Token>{N("x"), V(held), N(name), V("1")}))
                    << a << " " << b << " " << n;
            }
        }
    }
}

TEST(Scanner, TakesAMegabyteValueWhole) {
    std::string value;
    // Each piece has blanks and a slash inside a word, none of which may end the value.
    while (value.size() < 1'000'000)
        value += "abc def/ghi ";
    auto tokens = Scan("<region>\nx=" + value + "\ny=1");
    // Fatal on mismatch, because the lines below index into the list.
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2], V(value));
    EXPECT_EQ(tokens[4], V("1"));
}

// Tokens about the size of a refill (8192 bytes) and of the whole read buffer (16384) come
// whole, look-ahead included.
TEST(Scanner, TakesTokensAroundTheBufferSizesWhole) {
    // The four kinds share one text of 4n + 7 characters, so the later tokens start well into the
    // input and not at the front of the buffer.
    for (size_t n : {8191, 8192, 8193, 16381, 16382, 16383, 16384, 16385}) {
        const std::string name(n, 'n');
        const std::string value(n, 'v');
        const std::string comment = "//" + std::string(n, 'c');
        const std::string header = "<" + std::string(n, 'h') + ">";
        // The line feed before "//" belongs to the comment token, as does the one after it.
        EXPECT_EQ(Scan(name + "=" + value + "\n" + comment + "\n" + header),
                  (std::vector<Token>{N(name), V(value), C("\n" + comment + "\n"), H(header)}))
            << n;
    }
}

// What the scanner passes over (blanks, "=", a "<" that starts no header) is not printed.
TEST(Scanner, PrintsNothingItSkips) {
    testing::internal::CaptureStdout();
    const auto tokens = Scan("  <group>  x = 1 < y=2 ==\n <b z=<3>");
    // Fetching the output also ends the capture, so it has to happen before the test finishes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(tokens.empty());
}

TEST(Scanner, TakesLongCommentsAndBlankRunsWhole) {
    const std::string blanks(1'000'000, ' ');
    const std::string comment = "//" + std::string(1'000'000, 'c');
    // Blanks in front of a comment are part of its token, here a million of them after the line
    // feed, while the same run in front of a name is dropped.
    EXPECT_EQ(Scan("x=1\n" + blanks + comment),
              (std::vector<Token>{N("x"), V("1"), C("\n" + blanks + comment + "\n")}));
    EXPECT_EQ(Scan(blanks + "x=1"), (std::vector<Token>{N("x"), V("1")}));
}

// Asking again after the end must keep returning the end type. SetInput then makes the same
// scanner usable for a new text.
TEST(Scanner, EndsAndStaysEnded) {
    SfzScanner scanner;
    scanner.SetInput(PrepareSfzStreamText("x=1"));
    std::string_view token;
    EXPECT_EQ(scanner.Next(token), SfzTokenName);
    EXPECT_EQ(scanner.Next(token), SfzTokenValue);
    EXPECT_EQ(scanner.Next(token), SfzTokenEnd);
    EXPECT_FALSE(scanner.HasInput());
    EXPECT_EQ(scanner.Next(token), SfzTokenEnd);
    scanner.SetInput(PrepareSfzStreamText("<group>"));
    EXPECT_EQ(scanner.Next(token), SfzTokenHeader);
    EXPECT_EQ(token, "<group>");
}

// Goes through ScanPrepared to leave out the appended line feeds, so the comment has to stop at
// the end of the text and gets no "\n".
TEST(Scanner, CommentWithoutLineFeedRunsToTheEnd) {
    EXPECT_EQ(ScanPrepared("x=1 //c"), (std::vector<Token>{N("x"), V("1 //c")}));
    EXPECT_EQ(ScanPrepared(" //c"), (std::vector<Token>{C(" //c")}));
}

} // namespace
