/*
 * Tests the sfz parser from text to document. The Reading cases parse a text and compare the Dump
 * of its regions; further tests look at what a Dump does not show, such as properties, control
 * lines, kept blocks and the undo journal. SharedScan runs the token scan by itself, through the
 * global state it uses. The FileRead tests write bytes to disk, load them with ReadSfzFile and
 * check the result, the message boxes and what the document is left with when the content is not
 * valid or the file is missing.
 */
#include "tests/reader/ReaderFixture.h"

namespace {

using namespace std::string_literals;

struct ReadCase {
    const char* Name;
    std::string Text;
    std::string Regions; // Dump of the document read
};

// Lets gtest name a case by its short name when it fails, not by its whole text.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.Name;
}

class Reading : public ReaderTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(Reading, GivesRegions) {
    EXPECT_EQ(Dump(*Read(GetParam().Text)), GetParam().Regions);
}

// In TemplateLevels, a.wav gets volume=-2 from master over -1 from global. The next master empties
// master and group, so b.wav falls back to -1 and loses lovel. The new group gives c.wav -3, and a
// new global clears everything for d.wav. Dumps list a region's own values first, then those of
// group, master and global. Opcode names are read in any case, but header names are not: <Region>
// and <Group> count as other headers, whose values reach no region.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    testing::Values(
        ReadCase{"AliasAnyCase", "<region> Key=62\n<region> KEY=61",
                 "<region> lokey=62 hikey=62 pitch_keycenter=62\n"
                 "<region> lokey=61 hikey=61 pitch_keycenter=61\n"},
        // What follows another header reaches no region or template.
        ReadCase{"OtherHeadersKeepTheirValues",
                 "<region> lokey=10 <Region> hikey=20 <control> lovel=5 <curve> v000=1\n"
                 "<region> hikey=30",
                 "<region> lokey=10\n<region> hikey=30\n"},
        ReadCase{"OtherHeadersInAGroup",
                 "<group> lovel=5 <Group> hivel=9 <region> lokey=1 <Group> hikey=3",
                 "<region> lokey=1 lovel=5\n"},
        ReadCase{"TemplateLevels",
                 "<global> volume=-1 pan=10 <master> volume=-2 <group> lovel=5\n"
                 "<region> sample=a.wav <master> <region> sample=b.wav <group> volume=-3\n"
                 "<region> sample=c.wav <global> <region> sample=d.wav",
                 "<region> sample=a.wav lovel=5 volume=-2 pan=10\n"
                 "<region> sample=b.wav volume=-1 pan=10\n"
                 "<region> sample=c.wav volume=-3 pan=10\n<region> sample=d.wav\n"},
        ReadCase{"RegionValuesWin", "<global> pan=10 <master> pan=20 <region> pan=0 <region>",
                 "<region>\n<region> pan=20\n"},
        ReadCase{"DefaultPath",
                 "<control> default_path=Samples\\Piano\n<region> sample=a.wav\n"
                 "<region> sample=/abs/b.wav\n<region> sample=\\x\\c.wav\n"
                 "<control> default_path= other/ \n<global> sample=g.wav <region>\n"
                 "<region> sample=d.wav",
                 "<region> sample=Samples/Piano/a.wav\n<region> sample=/abs/b.wav\n"
                 "<region> sample=\\x\\c.wav\n<region> sample=other/g.wav\n"
                 "<region> sample=other/d.wav\n"},
        ReadCase{"ValuesBeforeFirstHeaderLost", "lokey=10 foo=bar\n<region> hikey=20",
                 "<region> hikey=20\n"},
        ReadCase{"GroupValuesCopied",
                 "<group>\nlovel=64\n<region>\nsample=a.wav\n<region>\nsample=b.wav\n"
                 "<group>\n<region>\nsample=c.wav",
                 "<region> sample=a.wav lovel=64\n<region> sample=b.wav lovel=64\n"
                 "<region> sample=c.wav\n"},
        // Comments after a template or a kept block go to the next region.
        ReadCase{"TemplateCommentsGoToTheNextRegion",
                 "<global>\n// g\n<group>\nlovel=64\n// about the group\n<region>\n"
                 "sample=a.wav\n// own\n<control>\n// c\n<curve>\n// k\n<region> lokey=1\n"
                 "<effect> type=x\n// at the end",
                 "<region> sample=a.wav lovel=64\ncomment[ g\r\n about the group\r\n own\r\n]\n"
                 "<region> lokey=1 lovel=64\ncomment[ c\r\n k\r\n at the end\r\n]\n"},
        ReadCase{"GroupSeparatorsDropped",
                 "<region> lokey=1\n//========================\n<group>\n<region> lokey=2\n"
                 "// ==\n//=x=\n/==",
                 "<region> lokey=1\n<region> lokey=2\ncomment[ ==\r\n=x=\r\n]\n"},
        ReadCase{"RegionComments", "<region> // hi\nlokey=60\n\n  // c\n//second",
                 "<region> lokey=60\ncomment[ hi\r\n c\r\nsecond\r\n]\n"},
        ReadCase{"CommentKeepsInnerSlashes", "<region>\n// see a/b",
                 "<region>\ncomment[ see a/b\r\n]\n"},
        ReadCase{"CommentInsideValueIsText", "<region> volume=-6 // soft",
                 "<region> volume=-6 // soft\n"},
        ReadCase{"ValueWithoutNameDropped", "<region> foo lokey=3", "<region> lokey=3\n"},
        ReadCase{"AbsoluteSamplePath", "<region> sample=/home/me/piano.wav",
                 "<region> sample=/home/me/piano.wav\n"},
        ReadCase{"CrLfAndBlankLines",
                 "<region>\r\nlokey=60\r\n\r\nhikey=62\r\n\r\n<region>\r\nlokey=1",
                 "<region> lokey=60 hikey=62\n<region> lokey=1\n"},
        ReadCase{"LastLineWithoutLineFeed", "<region>\nsample=a b.wav",
                 "<region> sample=a b.wav\n"},
        ReadCase{"ControlValueResets", "<region> volume=-3 volume=\x01", "<region>\n"},
        ReadCase{"RunTimeAndNumberedOpcodes", "<region> my_opcode=Some Text locc64=10 hicc64=90",
                 "<region> my_opcode=Some Text locc64=10 hicc64=90\n"},
        ReadCase{"PastedCtrlZIsText", "<region> my_opcode=a\x1a b", "<region> my_opcode=a\x1a b\n"},
        // Values read are not clamped, neither to their limits nor to their range partner.
        ReadCase{"ValuesBeyondLimitsKept",
                 "<region> eq1_bw=2 cutoff=22000 lokey=70 hikey=60 xfin_locc1=20 xfin_hicc1=40",
                 "<region> lokey=70 hikey=60 cutoff=22000 eq1_bw=2 xfin_locc1=20 xfin_hicc1=40\n"},
        ReadCase{"PartnersReadInEitherOrder",
                 "<region> xfin_hicc1=40 xfin_locc1=20 on_hicc7=30 on_locc7=10\n"
                 "<region> xfout_locc2=100 xfout_hicc2=110",
                 "<region> xfin_hicc1=40 xfin_locc1=20 on_hicc7=30 on_locc7=10\n"
                 "<region> xfout_locc2=100 xfout_hicc2=110\n"},
        // Keyswitches have no default: one on key 0 is a value like any other.
        ReadCase{"KeyswitchesOnKeyZeroKept", "<region> sw_last=0 sw_down=0 sw_up=0 width=0",
                 "<region> sw_last=0 sw_down=0 sw_up=0 width=0\n"},
        ReadCase{"GroupValuesNotClamped", "<group> lokey=70 hikey=60 <region> sample=a.wav",
                 "<region> sample=a.wav lokey=70 hikey=60\n"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(ReaderTest, CommentsBeforeTheFirstHeaderAndPropertiesGoToTheDocument) {
    auto document = Read("// Piano\n//@sample_url=a/b/c.htm\n//@=x\n//@author=me=you\n<region>\n"
                         "//@inside=1\nlokey=1");
    // Each of the four lines leaves a line end in the comment. Those that start with //@ leave
    // nothing else, even //@=x, which has no name and so makes no property.
    EXPECT_EQ(document->HeadRegion->GetComment(), " Piano\r\n\r\n\r\n\r\n");
    ASSERT_EQ(document->Properties.Count(), 3);
    EXPECT_EQ(document->Properties[0], "sample_url=a/b/c.htm");
    // The first equals sign ends the name; later ones belong to the value.
    EXPECT_EQ(document->Properties[1], "author=me=you");
    EXPECT_EQ(document->Properties[2], "inside=1");
    // A property line inside a region goes to the document as well, and leaves an empty line in
    // that region's comment.
    EXPECT_EQ(ActiveRegions(*document).at(0)->GetComment(), "\r\n");
}

TEST_F(ReaderTest, ControlLinesAndOtherBlocksAreKeptInOrder) {
    auto document = Read("// file\n<control> label_cc1=Stereo Width  set_cc1=64\n"
                         "default_path=s/\n<region> sample=a.wav\n"
                         "<curve> curve_index=11  // for note\nv000=0\n<Region> tune=5\n"
                         "<control> note_offset=12\n<region>\n<effect>\n");
    // Lines of both control headers are joined in one list. default_path is not among them: it has
    // become part of the sample name, s/a.wav below.
    EXPECT_EQ(document->ControlLines,
              (std::vector<std::string>{"label_cc1=Stereo Width", "set_cc1=64", "note_offset=12"}));
    ASSERT_EQ(document->KeptBlocks.size(), 3u);
    // A block keeps its header as written and its lines as text, so the comment behind curve_index
    // stays part of that line. An effect header with nothing after it is kept too.
    EXPECT_EQ(document->KeptBlocks[0].Header, "<curve>");
    EXPECT_EQ(document->KeptBlocks[0].Lines,
              (std::vector<std::string>{"curve_index=11  // for note", "v000=0"}));
    EXPECT_EQ(document->KeptBlocks[1].Header, "<Region>");
    EXPECT_EQ(document->KeptBlocks[1].Lines, std::vector<std::string>{"tune=5"});
    EXPECT_EQ(document->KeptBlocks[2].Header, "<effect>");
    EXPECT_TRUE(document->KeptBlocks[2].Lines.empty());
    EXPECT_EQ(Dump(*document), "<region> sample=s/a.wav\n<region>\n");
    EXPECT_EQ(document->HeadRegion->GetComment(), " file\r\n");
}

TEST_F(ReaderTest, PropertyValuesAreCut) {
    auto document = Read("//@long=" + std::string(20000, 'v'));
    ASSERT_EQ(document->Properties.Count(), 1);
    // The limit is on the value alone: 9999 characters of it are kept besides the name.
    EXPECT_EQ(document->Properties[0], "long=" + std::string(9999, 'v'));
}

TEST_F(ReaderTest, ReadsAMegabyteValueWhole) {
    std::string value;
    // Eight characters are added 125000 times. The blanks and slashes inside must neither end the
    // value nor start a comment. The last blank is then removed, so the text to compare ends in a
    // word.
    while (value.size() < 1'000'000)
        value += "word /x ";
    value.pop_back();
    auto document = Read("<region>\nmy_text=" + value + "\nlokey=5");
    SfzRegion* region = ActiveRegions(*document).at(0);
    EXPECT_EQ(Value(region, "my_text"), value);
    EXPECT_EQ(Value(region, "lokey"), "5");
}

// Thousands of distinct names in one text: each is read as itself, names repeated after them
// and aliases too.
TEST_F(ReaderTest, ManyDistinctNamesAreEachRead) {
    std::string text = "<region>";
    constexpr int Count = 6000;
    for (int i = 0; i < Count; ++i)
        text += " my_opcode" + std::to_string(i) + "=" + std::to_string(i);
    // Names from the start and the end of the long list come up again, in the same region and in a
    // new one, so a mix-up between names would show as a wrong value.
    text += " my_opcode17=x key=60 <region> my_opcode5999=y Key=61";
    auto document = Read(text);
    const std::vector<SfzRegion*> regions = ActiveRegions(*document);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(Value(regions[0], "my_opcode0"), "0");
    // The later value of a repeated name wins: x, not 17.
    EXPECT_EQ(Value(regions[0], "my_opcode17"), "x");
    EXPECT_EQ(Value(regions[0], "my_opcode5998"), "5998");
    EXPECT_EQ(Value(regions[0], "hikey"), "60");
    EXPECT_EQ(Value(regions[1], "my_opcode5999"), "y");
    EXPECT_EQ(Value(regions[1], "pitch_keycenter"), "61");
}

TEST_F(ReaderTest, PasteAppendsJournalledRegions) {
    auto document = Read("<region> lokey=1");
    // The journal is emptied after the first read, so the undo steps below can take back the paste
    // but not the region that was there before it.
    UndoClear(&document->Journal);
    ParseStream(document.get(), "<region> lokey=2\n<region> lokey=3");
    EXPECT_EQ(document->CountRegions(), 3);
    // Steps back until the journal has nothing left.
    while (UndoStep(&document->Journal)) {
    }
    EXPECT_EQ(document->CountRegions(), 1);
    EXPECT_EQ(Value(ActiveRegions(*document).at(0), "lokey"), "1");
}

TEST_F(ReaderTest, CommentLinesOfOneRegionCostLinearTime) {
    std::string text = "<region>\n";
    // A value between the comment lines makes each one arrive by itself, so adding to the region's
    // comment happens 100000 times. If each addition cost time for the whole comment so far, the
    // test would become very slow; no time is measured.
    for (int i = 0; i < 100000; ++i)
        text += "x=1\n// line\n";
    auto document = Read(text);
    // Each line is kept as " line" and a line end of two characters, which makes 7.
    EXPECT_EQ(ActiveRegions(*document).at(0)->GetComment().size(), 100000u * 7);
}

// The shared scan hands each token once, whatever the number of input ends it waits for, and
// leaves nothing behind for the next scan.
std::vector<int> SharedScanTypes(std::string_view text, int ends) {
    // The scan works on global state, so the end count, the parser and the input are all set
    // before the first token is asked for. No parser is attached here.
    ScanEndCount = ends;
    CurrentParser = nullptr;
    ScanSetInput(PrepareSfzStreamText(text));
    std::vector<int> types;
    // A token type of 0 means the end of the input.
    while (const int type = ScanNextToken())
        types.push_back(type);
    return types;
}

class SharedScan : public testing::TestWithParam<int> {};

TEST_P(SharedScan, ReturnsEachTokenOnce) {
    EXPECT_EQ(SharedScanTypes("<region> lokey=1\n// c\n", GetParam()),
              (std::vector<int>{SfzTokenHeader, SfzTokenName, SfzTokenValue, SfzTokenComment}));
    // The count has been used up by the end of the scan. The second scan then yields its single
    // header, with nothing before it from the first.
    EXPECT_EQ(ScanEndCount, 0);
    EXPECT_EQ(SharedScanTypes("<group>", GetParam()), std::vector<int>{SfzTokenHeader});
}

INSTANTIATE_TEST_SUITE_P(EndCounts, SharedScan, testing::Values(1, 2, 3));

class FileRead : public ReaderTest {
protected:
    // Reads a file as if it were already the document's own: HasFile and FullPath are set first,
    // so that a test can see whether the reader keeps or clears them. Each call makes a new
    // Document, while Boxes collects messages over all calls of a test.
    SfzReadResult Load(const std::string& path, bool quiet = false) {
        Document = std::make_unique<SfzInstrument>();
        Document->HasFile = 1;
        Document->FullPath = path;
        SfzReadResult result = ReadSfzFile(Document.get(), path, quiet, &Boxes);
        Document->SortRegions();
        return result;
    }
    std::unique_ptr<SfzInstrument> Document;
    RecordingDialogs Boxes;
};

// count is the least number of characters, not of regions. Whole lines are added until it is
// reached: Regions(100) gives four lines of 31 characters, 124 in all. The remainder keeps lokey
// within 0 to 127.
std::string Regions(int count) {
    std::string text;
    for (int i = 0; text.size() < static_cast<size_t>(count); ++i)
        text += "<region> sample=s" + std::to_string(i) + ".wav lokey=" + std::to_string(i % 128) +
                "\n";
    return text;
}

TEST_F(FileRead, ReadsAValidFile) {
    // In a file, the byte 0x1a ends the text, so the region behind it is not read. In pasted text
    // the same byte is part of a value, as the case PastedCtrlZIsText shows.
    SfzReadResult result =
        Load(WriteBytes("a.sfz", "// Piano\r\n<region>\r\nsample=a.wav\r\n\x1a<region>"));
    EXPECT_TRUE(result.Opened);
    EXPECT_TRUE(result.Valid);
    EXPECT_TRUE(Boxes.Messages.empty());
    EXPECT_EQ(Dump(*Document), "<region> sample=a.wav\n");
    EXPECT_EQ(Document->HeadRegion->GetComment(), " Piano\r\n");
    EXPECT_EQ(Document->HasFile, 1);
}

TEST_F(FileRead, ANulInTheFirstBlockLeavesOneEmptyRegionAndNoFile) {
    // The s suffix makes a std::string of the full length; as a C string the text would end at its
    // first NUL.
    SfzReadResult result = Load(WriteBytes("a.wav", "RIFF\0\0\0\0WAVEfmt <region> lokey=1"s));
    EXPECT_FALSE(result.Valid);
    EXPECT_EQ(Boxes.Messages, std::vector<std::string>{"Not a valid sfz file"});
    EXPECT_EQ(Document->HasFile, 0);
    EXPECT_EQ(Document->FullPath, "");
    // The lokey=1 behind the NUL bytes does not arrive; the document is given one region without
    // values.
    EXPECT_EQ(Dump(*Document), "<region>\n");
}

TEST_F(FileRead, AControlByteKeepsTheRegionsOfTheBlocksBeforeIt) {
    // At least 5000 characters put the control byte into the second block of 4096. The first block
    // has been parsed by then and its regions stay, including the last one, which the block's end
    // may cut in two.
    const std::string text = Regions(5000);
    Load(WriteBytes("a.sfz", text + "\x07" + Regions(100)));
    EXPECT_EQ(Boxes.Messages, std::vector<std::string>{"Not a valid sfz file"});
    EXPECT_EQ(Document->HasFile, 0);
    EXPECT_EQ(Document->FullPath, "");
    // The expected regions come from parsing just the first 4096 characters.
    EXPECT_EQ(Dump(*Document), Dump(*Read(text.substr(0, 4096))));
}

TEST_F(FileRead, QuietModeShowsNoMessage) {
    Load(WriteBytes("a.sfz", "\x01"), true);
    EXPECT_TRUE(Boxes.Messages.empty());
    EXPECT_EQ(Document->HasFile, 0);
    // Quiet leaves out the message and nothing else: the file is still let go and the one empty
    // region is still made.
    EXPECT_EQ(Document->CountRegions(), 1);
}

TEST_F(FileRead, AFileThatCannotBeReadLeavesAnEmptyDocument) {
    SfzReadResult result = Load(Path("missing.sfz"));
    EXPECT_FALSE(result.Opened);
    // The reason is handed back to the caller, and no box is shown even though the read was not
    // quiet.
    EXPECT_EQ(result.Reason, "No such file or directory");
    EXPECT_TRUE(Boxes.Messages.empty());
    // No region at all, unlike a file with content that is not valid, which leaves one.
    EXPECT_EQ(Document->CountRegions(), 0);
}

TEST_F(FileRead, SamplesUnderTheDefaultPathAreFound) {
    std::filesystem::create_directories(Folder / "Samples");
    WriteBytes("Samples/a.wav", "RIFF");
    Load(WriteBytes("a.sfz", "<control>\r\ndefault_path=Samples\\\r\n"
                             "<region> sample=a.wav\r\n<region> sample=b.wav\r\n"));
    EXPECT_TRUE(Document->UpdateSampleList()); // b.wav is missing
    // The chain starts with a head entry that is no sample, so the first sample is its Next.
    const SfzSample* a = Document->SampleChain->Next;
    ASSERT_TRUE(a && a->Next);
    EXPECT_EQ(a->Name, "Samples/a.wav");
    EXPECT_EQ(a->Path(), Path("Samples/a.wav"));
    EXPECT_EQ(a->Next->Name, "Samples/b.wav");
    // A sample that was not found keeps its name but has an empty path.
    EXPECT_EQ(a->Next->Path(), "");
}

TEST_F(FileRead, CrLfFileReadsLikeLf) {
    const std::string lf = "// c\n<group>\nlovel=3\n<region>\nsample=a b.wav\n\n<region> lokey=4\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    Load(WriteBytes("lf.sfz", lf));
    // Taken as a string now, because the next Load replaces Document. The comment is added since
    // it stands before the first header and so belongs to the head region, which the Dump does not
    // show.
    const std::string fromLf = Dump(*Document) + Document->HeadRegion->GetComment();
    Load(WriteBytes("crlf.sfz", crlf));
    EXPECT_EQ(Dump(*Document) + Document->HeadRegion->GetComment(), fromLf);
}

} // namespace
