/*
 * Tests how #define and #include lines are worked into plain text before parsing. The Defines
 * cases hand text straight to RunSfzDirectives and compare the result. The Includes tests write
 * small files into the fixture's folder, expand the main one with Run and check text, flags and
 * log; later ones go through ReadSfzFile and ExpandPastedText to see what reaches a document. In
 * the expected texts a directive leaves its line empty, and each file read adds three line feeds
 * at its end.
 */
#include "model/SfzDirectives.h"
#include "model/SfzPasteText.h"
#include "platform/core/LogPane.h"
#include "tests/reader/ReaderFixture.h"

namespace {

struct DefineCase {
    const char* Name;
    std::string Text;
    std::string Expanded;
};

// gtest calls this to print a parameter, so a failure shows the short name instead of the struct.
void PrintTo(const DefineCase& c, std::ostream* out) {
    *out << c.Name;
}

class Defines : public testing::TestWithParam<DefineCase> {};

TEST_P(Defines, ReplaceNamesFromTheirLineOn) {
    // No case has an include, so the file and folder stay empty and there is no log.
    const SfzExpandedText expanded = RunSfzDirectives(GetParam().Text, "", "", nullptr);
    EXPECT_EQ(expanded.Text, GetParam().Expanded);
    EXPECT_TRUE(expanded.Valid);
    EXPECT_FALSE(expanded.Included);
}

// With $A as 1 and $AB as 2, $ABC becomes 2C: the longest defined name that fits is replaced and
// the C stays. In x=$A$B, $A gives the text $B, which is not looked at again, while the $B after
// it becomes 3, hence $B3. A define's value is kept as written, so $B defined as $A gives $A. The
// value runs to the end of its line without the blanks around it, and may be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Defines,
    testing::Values(
        DefineCase{"Replaced", "#define $VEL 100\n<region> hivel=$VEL", "\n<region> hivel=100"},
        DefineCase{"OnlyLaterLines", "x=$A\n#define $A 1\ny=$A", "x=$A\n\ny=1"},
        DefineCase{"LongestNameFirst", "#define $A 1\n#define $AB 2\nx=$AB $A $ABC $B",
                   "\n\nx=2 1 2C $B"},
        DefineCase{"LaterDefineReplaces", "#define $A 1\n#define $A 22\nx=$A", "\n\nx=22"},
        DefineCase{"ValueNotReplacedAgain", "#define $A $B\n#define $B 3\nx=$A$B", "\n\nx=$B3"},
        DefineCase{"DefineLinesKeepTheirText", "#define $A 1\n#define $B $A\nx=$B", "\n\nx=$A"},
        DefineCase{"ValueIsTheRestOfTheLine", " \t#define  $P  my samples/ \nsample=$Pa.wav",
                   "\nsample=my samples/a.wav"},
        DefineCase{"NameNeedsADollar", "#define A 1\nx=A", "\nx=A"},
        DefineCase{"OnlyTheFirstWord", "#defined $A 1\nx=1 #define $A 2\n//#define $A 3\nx=$A",
                   "#defined $A 1\nx=1 #define $A 2\n//#define $A 3\nx=$A"},
        DefineCase{"EmptyValue", "#define $E\nx=a$Eb", "\nx=ab"}),
    [](const auto& row) { return std::string(row.param.Name); });

class Includes : public ReaderTest {
protected:
    // Expands a file as a document of its own: includes are looked up from its folder, and the
    // limit can be lowered to reach it with little text.
    SfzExpandedText Run(const std::string& file, size_t limit = SfzExpandedTextLimit) {
        SfzFileText text;
        std::string reason;
        EXPECT_TRUE(ReadSfzFileText(file, text, reason)) << reason;
        return RunSfzDirectives(std::move(text.Text), file, SfzFolderOf(file), &Log, limit);
    }
    LogPane Log;
};

TEST_F(Includes, PathsResolveAgainstTheDocumentsFolder) {
    std::filesystem::create_directories(Folder / "sub");
    WriteBytes("sub/a.sfz", "<region> sample=a.wav\r\n#include \"b.sfz\"\r\n");
    WriteBytes("b.sfz", "<region> sample=$S.wav");
    // b.sfz is named inside sub but lies beside main.sfz, and $S from main.sfz holds two files
    // down. Of the eight line feeds after b.wav, three end b.sfz, one ends its include line, three
    // end sub/a.sfz and one ends the include line in main.sfz.
    const std::string main = WriteBytes("main.sfz", "#define $S b\n#include \"sub\\a.sfz\"\nx=1");
    const SfzExpandedText expanded = Run(main);
    EXPECT_EQ(expanded.Text, "\n<region> sample=a.wav\n<region> sample=b.wav\n\n\n\n\n\n\n\n"
                             "x=1\n\n\n");
    EXPECT_TRUE(expanded.Included);
    EXPECT_TRUE(expanded.Valid);
    EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(Includes, AFileBeingReadIsSkippedOneReadBeforeIsReadAgain) {
    WriteBytes("a.sfz", "a\n#include \"b.sfz\"\n#include \"main.sfz\"");
    WriteBytes("b.sfz", "b\n#include \"a.sfz\"");
    const std::string main = WriteBytes("main.sfz", "m\n#include \"a.sfz\"\n#include \"b.sfz\"\n");
    std::string text = Run(main).Text;
    // Line feeds are taken out so that just the order of the files counts. main gives m, a gives a
    // and b gives b; there a is still open and skipped, as is main inside a. The second include of
    // main reads b and then a once more: m, a, b, b, a.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    EXPECT_EQ(text, "mabba");
    EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(Includes, SixteenLevelsAreRead) {
    // The first line of each file has #include behind a number, so it is plain text and marks that
    // the file was read. The second line really includes the next file. main.sfz brings in 1.sfz
    // as level one, so 17.sfz is the first one refused.
    for (int level = 1; level <= 17; ++level)
        WriteBytes(std::to_string(level) + ".sfz",
                   std::to_string(level) + " #include \"" + std::to_string(level + 1) + ".sfz\"\n" +
                       "#include \"" + std::to_string(level + 1) + ".sfz\"\n");
    const std::string main = WriteBytes("main.sfz", "#include \"1.sfz\"");
    const SfzExpandedText expanded = Run(main);
    EXPECT_NE(expanded.Text.find("16 #include"), std::string::npos);
    EXPECT_EQ(expanded.Text.find("17 #include"), std::string::npos);
    EXPECT_EQ(Log.Lines, std::vector<std::string>{"Could not read included file " + Path("17.sfz") +
                                                  ": included more than 16 levels deep"});
    EXPECT_TRUE(expanded.Valid);
}

TEST_F(Includes, WhatCannotBeReadIsLoggedAndReadingGoesOn) {
    // The length is given because a C string would end at the NUL: 17 characters up to the line
    // feed, and the NUL itself.
    WriteBytes("bad.sfz", std::string("<region> lokey=1\n\0", 18));
    const std::string main =
        WriteBytes("main.sfz", "#include \"missing.sfz\"\n#include \"bad.sfz\"\n"
                               "#include \"" +
                                   Folder.string() + "\"\nx=1");
    const SfzExpandedText expanded = Run(main);
    EXPECT_EQ(
        Log.Lines,
        (std::vector<std::string>{
            "Could not read included file " + Path("missing.sfz") + ": No such file or directory",
            "Could not read included file " + Path("bad.sfz") + ": Not a valid sfz file",
            "Could not read included file " + Folder.string() + ": Is a directory"}));
    EXPECT_FALSE(expanded.Valid);
    // The line after three failed includes is still there.
    EXPECT_TRUE(expanded.Text.ends_with("\nx=1\n\n\n"));
}

TEST_F(Includes, TheTextStopsAtTheLimit) {
    WriteBytes("big.sfz", std::string(3000, 'x') + "\n");
    const std::string main = WriteBytes("main.sfz", "#include \"big.sfz\"\n#include \"big.sfz\"");
    // The first include takes 3000 characters and five line feeds. A second one would pass 5000,
    // so nothing of it is added and one line is logged.
    SfzExpandedText expanded = Run(main, 5000);
    EXPECT_FALSE(expanded.Valid);
    EXPECT_EQ(expanded.Text, std::string(3000, 'x') + "\n\n\n\n\n");
    EXPECT_EQ(Log.Lines.size(), 1u);

    std::string repeated;
    // Here the replacing goes over the limit: 100 times $X is 200 characters but grows to 10000.
    // The whole line is left out, and what remains is the empty line of the define.
    for (int i = 0; i < 100; ++i)
        repeated += "$X";
    expanded = RunSfzDirectives("#define $X " + std::string(100, 'x') + "\n" + repeated + "\n", "",
                                "", &Log, 5000);
    EXPECT_FALSE(expanded.Valid);
    EXPECT_EQ(expanded.Text, "\n");
}

TEST_F(Includes, AnIncludeOnlyFileOpensWithItsRegions) {
    WriteBytes("map.sfz", "<region> sample=a.wav\n<region> sample=b.wav\n");
    // The group is opened in main.sfz and the regions come from map.sfz, so lovel=64 shows that
    // the levels carry over into an included file.
    const std::string main = WriteBytes("main.sfz", "<group> lovel=64\r\n#include \"map.sfz\"\r\n");
    SfzInstrument document;
    RecordingDialogs boxes;
    const SfzReadResult result = ReadSfzFile(&document, main, false, &boxes);
    EXPECT_TRUE(result.Valid);
    EXPECT_TRUE(boxes.Messages.empty());
    EXPECT_TRUE(document.ReadFromSeveralFiles);
    EXPECT_EQ(Dump(document), "<region> sample=a.wav lovel=64\n<region> sample=b.wav lovel=64\n");

    // The same regions read from their own file, with no include, leave the flag unset.
    SfzInstrument plain;
    ReadSfzFile(&plain, Path("map.sfz"), false, &boxes);
    EXPECT_FALSE(plain.ReadFromSeveralFiles);
}

TEST_F(Includes, AnInvalidIncludedFileMakesTheDocumentInvalid) {
    WriteBytes("map.sfz", std::string("<region> sample=a.wav\n\x01", 23));
    const std::string main = WriteBytes("main.sfz", "#include \"map.sfz\"\n<region> sample=b.wav");
    SfzInstrument document;
    // Set before the read, so that the check below sees the reader clear it.
    document.HasFile = 1;
    document.FullPath = main;
    RecordingDialogs boxes;
    EXPECT_FALSE(ReadSfzFile(&document, main, false, &boxes).Valid);
    EXPECT_EQ(boxes.Messages, std::vector<std::string>{"Not a valid sfz file"});
    EXPECT_EQ(document.HasFile, 0);
    // Nothing of the bad file is used, not even the region ahead of its control byte, but the main
    // file's own region is kept.
    EXPECT_EQ(Dump(document), "<region> sample=b.wav\n");
}

TEST_F(Includes, PastedTextResolvesAgainstTheDocumentsFolder) {
    WriteBytes("map.sfz", "<region> sample=A.wav\n");
    const std::string pasted = "#define $K 60\r\n#include \"map.sfz\"\r\n<region> key=$K";
    SfzInstrument document;
    // Without a file there is no folder to start from: the include leaves an empty line and is
    // logged by the name as written, while the define still works.
    EXPECT_EQ(ExpandPastedText(pasted, document, &Log), "\n\n<region> key=60");
    EXPECT_EQ(Log.Lines, std::vector<std::string>{
                             "Could not read included file map.sfz: the document has no file"});
    document.HasFile = 1;
    // doc.sfz is never written; its path serves to give the folder.
    document.FullPath = Path("doc.sfz");
    EXPECT_EQ(ExpandPastedText(pasted, document, &Log),
              "\n<region> sample=A.wav\n\n\n\n\n<region> key=60");
}

} // namespace
