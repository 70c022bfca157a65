/*
 * Runs the same calls on two SfzTextBuilder objects, one built with true for CR LF line ends and
 * one with false for bare line feeds, and compares the text each collects. The cases show how a
 * comment of several lines is split, trimmed and prefixed.
 */
#include "model/SfzTextBuilder.h"

#include <gtest/gtest.h>

namespace {

struct CommentCase {
    const char* Name;
    std::string Comment;
    std::string File;      // CR LF line ends
    std::string Clipboard; // bare line feeds
};

void PrintTo(const CommentCase& c, std::ostream* out) {
    *out << c.Name;
}

class CommentLines : public testing::TestWithParam<CommentCase> {};

TEST_P(CommentLines, AreWritten) {
    SfzTextBuilder file(true), clipboard(false);
    file.CommentLines(GetParam().Comment);
    clipboard.CommentLines(GetParam().Comment);
    EXPECT_EQ(file.Text, GetParam().File);
    EXPECT_EQ(clipboard.Text, GetParam().Clipboard);
}

// Leading blanks give way to exactly two spaces after the slashes, and trailing blanks go. CR LF
// counts as one break, but "\n\r" counts as two and leaves an empty line. Blank lines are written
// without slashes, and a final break adds no extra line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentLines,
    testing::Values(
        CommentCase{"Empty", "", "", ""},
        CommentCase{"ReadComment", " Piano\r\n", "//  Piano\r\n", "//  Piano\n"},
        CommentCase{"EveryLineBreakKind", "a\r\nb\nc\rd", "//  a\r\n//  b\r\n//  c\r\n//  d\r\n",
                    "//  a\n//  b\n//  c\n//  d\n"},
        CommentCase{"EmptyAndBlankLines", "\r\n \t\r\nx  \r\n", "\r\n\r\n//  x\r\n", "\n\n//  x\n"},
        CommentCase{"LineFeedThenCarriageReturn", "a\n\rb", "//  a\r\n\r\n//  b\r\n",
                    "//  a\n\n//  b\n"},
        CommentCase{"SlashesKept", "  see a/b // c", "//  see a/b // c\r\n", "//  see a/b // c\n"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(TextBuilder, EndsLinesAsAsked) {
    SfzTextBuilder file(true), clipboard(false);
    for (SfzTextBuilder* out : {&file, &clipboard}) {
        out->EndLine();
        out->Line("<region>");
        out->Line("sample=a.wav");
    }
    EXPECT_EQ(file.Text, "\r\n<region>\r\nsample=a.wav\r\n");
    EXPECT_EQ(clipboard.Text, "\n<region>\nsample=a.wav\n");
}

} // namespace
