/*
 * Writes documents through WriteSfzFile under the different grouping modes and compares the bytes
 * on disk with texts built by hand. The Writing fixture does this in Write, which saves to a file,
 * expects success and hands back the bytes, so a test is mostly a document and its expected text.
 * Several tests then read the file into a second document and compare dumps, to show that grouping
 * moves opcodes without changing a value. The file name is reused unless a test passes its own, so
 * a read-back sees the latest write under that name.
 */
#include "model/SfzWriter.h"
#include "tests/reader/ReaderFixture.h"

namespace {

// Each entry gets its own line end, the last one too, and an empty entry stands for a blank line.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The piano document as written with one group, its two regions' keys spelled as given.
std::string OneGroupPiano(const std::string& first, const std::string& second) {
    // volume=-6 appears once, under the group, because both regions share it; the keys differ
    // between the regions and stay with them.
    return Lines({"//  Piano", "//@author_url=x/y", "", "<group>", "volume=-6", "", "<region>",
                  "sample=a.wav", "lokey=" + first, "hikey=" + first, "", "<region>",
                  "sample=b.wav", "lokey=" + second, "hikey=" + second});
}

// Puts a carriage return before every line feed. The text passed in must have bare line feeds,
// since an existing "\r\n" would become "\r\r\n".
std::string WithCrLf(const std::string& text) {
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

class Writing : public ReaderTest {
protected:
    // A file comment as read from "// Piano", a property and two regions.
    std::unique_ptr<SfzInstrument> PianoDocument() {
        auto document = Read("<region> sample=a.wav lokey=60 hikey=60 volume=-6\n"
                             "<region> sample=b.wav lokey=61 hikey=61 volume=-6\n");
        // The head region's comment is what the file opens with. Its closing line break does not
        // become a blank line: the property follows directly below.
        document->HeadRegion->SetComment(" Piano\r\n");
        document->Properties.Add("author_url=x/y");
        return document;
    }
    // Mode 0 writes no groups, 1 a single group for what all regions share, 2 a new group whenever
    // the shared values change. A failed write is recorded but does not stop the test, so the
    // comparison after it can fail as well.
    std::string Write(SfzInstrument& document, int mode, const std::string& name = "out.sfz") {
        FileWriteResult result = WriteSfzFile(&document, Path(name), mode);
        EXPECT_TRUE(result) << result.Reason;
        return ReadBytes(Path(name));
    }
};

TEST_F(Writing, OneGroupHoldsTheSharedOpcodes) {
    auto document = PianoDocument();
    EXPECT_EQ(Write(*document, 1), OneGroupPiano("60", "61"));
}

TEST_F(Writing, NoGroupsListsEveryValueInItsRegion) {
    auto document = PianoDocument();
    EXPECT_EQ(Write(*document, 0),
              Lines({"//  Piano", "//@author_url=x/y", "", "<region>", "sample=a.wav", "lokey=60",
                     "hikey=60", "volume=-6", "", "<region>", "sample=b.wav", "lokey=61",
                     "hikey=61", "volume=-6"}));
}

TEST_F(Writing, NotesInTheDisplayStyle) {
    auto document = PianoDocument();
    // The style takes effect when the file is written: the same document gives key 61 as 61, c#4
    // or db4, so the document need not be read again after a change of style.
    NoteDisplayMode = 1;
    EXPECT_EQ(Write(*document, 1), OneGroupPiano("c4", "c#4"));
    NoteDisplayMode = 2;
    EXPECT_EQ(Write(*document, 1), OneGroupPiano("c4", "db4"));
}

TEST_F(Writing, TheTemplatesFileGetsNoGroups) {
    auto document = PianoDocument();
    const std::string plain = Write(*document, 0);
    // This file name overrides the mode, so asking for one group or several still gives the
    // ungrouped text.
    for (int mode : {1, 2})
        EXPECT_EQ(Write(*document, mode, "voriduzurarovo.rur"), plain) << mode;
    // The name is matched with its case: a capital first letter makes it an ordinary file, which
    // gets its group.
    EXPECT_NE(Write(*document, 1, "Voriduzurarovo.rur"), plain);
}

TEST_F(Writing, DeletedRegionsAndDefaultsAreLeftOutRegionCommentsWritten) {
    auto document = Read("<region> // first\nsample=a.wav volume=0 pan=0\n"
                         "<region> sample=gone.wav\n<region> sample=c.wav cutoff=\n");
    // Index 1 is the region with gone.wav. It is only switched off, and the writer has to pass
    // over it.
    ActiveRegions(*document).at(1)->SetActive(false);
    document->SortRegions();
    // volume=0 and pan=0 equal their defaults and cutoff= has no value, so none of the three is
    // written. The comment that stood behind the region header moves to a line of its own below
    // it.
    EXPECT_EQ(Write(*document, 1),
              Lines({"", "<region>", "//  first", "sample=a.wav", "", "<region>", "sample=c.wav"}));
}

TEST_F(Writing, ControlLinesAndKeptBlocksFollowTheProperties) {
    auto document = Read("//@author=me\n<control> default_path=s\\ set_cc1=64 label_cc1=Width\n"
                         "<curve> curve_index=1  // soft\nv000=0\n<global> // soft\nvolume=-6\n"
                         "<region> sample=a.wav\n// two\n\n//  lines\n<effect> type=reverb\n");
    const std::string file = Write(*document, 0);
    EXPECT_EQ(file, Lines({"",
                           "//@author=me",
                           "",
                           "<control>",
                           "set_cc1=64",
                           "label_cc1=Width",
                           "",
                           "<curve>",
                           "curve_index=1  // soft",
                           "v000=0",
                           "",
                           "<effect>",
                           "type=reverb",
                           "",
                           "<region>",
                           "//  soft",
                           "//  two",
                           "//  lines",
                           "sample=s/a.wav",
                           "volume=-6"}));
    // Under this name the control lines and the curve and effect blocks are left out; properties,
    // comments and regions stay.
    EXPECT_EQ(Write(*document, 2, "voriduzurarovo.rur"),
              Lines({"", "//@author=me", "", "<region>", "//  soft", "//  two", "//  lines",
                     "sample=s/a.wav", "volume=-6"}));

    SfzInstrument readBack;
    // out.sfz still holds the ungrouped text, because the write before this one went to another
    // name.
    ReadSfzFile(&readBack, Path("out.sfz"), true, nullptr);
    EXPECT_EQ(readBack.ControlLines, document->ControlLines);
    ASSERT_EQ(readBack.KeptBlocks.size(), 2u);
    EXPECT_EQ(readBack.KeptBlocks[0].Lines, document->KeptBlocks[0].Lines);
    EXPECT_EQ(readBack.KeptBlocks[1].Header, "<effect>");
    readBack.SortRegions();
    // A second round gives the same bytes, so neither the folder in the sample name nor the blanks
    // in comments pile up with each save.
    EXPECT_EQ(Write(readBack, 0, "again.sfz"), file);
}

TEST_F(Writing, PropertyLinesStayOneLine) {
    auto document = Read("<region> lokey=1");
    // A line break inside a property would end the comment and leave the rest as sfz text. Here
    // "\r\n" turns into two blanks, and the blanks and breaks at both ends are cut, giving
    // "note=two  lines".
    document->Properties.Add("  note=two\r\nlines\r ");
    // A property of blanks alone writes no line.
    document->Properties.Add(" ");
    EXPECT_EQ(Write(*document, 0), Lines({"//@note=two  lines", "", "<region>", "lokey=1"}));
}

TEST_F(Writing, TheWrittenPropertiesAreTheDocumentsOwn) {
    // A second document with another author exists while the first is written; its property must
    // not show up in the file.
    auto shown = Read("//@author=shown\n<region> lokey=1");
    auto templates = Read("//@author=templates\n<region> keyword=soft");
    EXPECT_EQ(Write(*templates, 0, "voriduzurarovo.rur"),
              Lines({"", "//@author=templates", "", "<region>", "keyword=soft"}));
}

TEST_F(Writing, AFailedWriteIsReported) {
    auto document = PianoDocument();
    // The folder "missing" does not exist, so the file cannot be made and the reason is the
    // system's own text for that error.
    FileWriteResult result = WriteSfzFile(document.get(), Path("missing/out.sfz"), 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Reason, "No such file or directory");
}

// One region per entry, with samples s0.wav, s1.wav and so on. An empty entry leaves the opcode
// out, while "0" writes the default explicitly, so both ways of having the default can be tested.
std::string Rows(std::initializer_list<const char*> volumes) {
    std::string text;
    int row = 0;
    for (const char* volume : volumes) {
        text += "<region> sample=s" + std::to_string(row++) + ".wav";
        if (*volume)
            text += std::string(" volume=") + volume;
        text += "\n";
    }
    return text;
}

// A region as the writer puts it out, led by its blank line, so that expected files can be made by
// joining these pieces.
std::string Region(int row) {
    return "\n<region>\nsample=s" + std::to_string(row) + ".wav\n";
}
std::string Region(int row, const char* volume) {
    return Region(row) + "volume=" + volume + "\n";
}
// Stands before the second and later blocks. The first block opens with a plain group header,
// without the ruled line.
const std::string Separator = "\n//========================\n<group>\n";

struct GroupCase {
    const char* Name;
    int Mode;
    std::string Text;
    std::string File; // with bare line feeds
};

// Lets googletest name the case in its messages instead of printing the struct's raw bytes.
void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.Name;
}

// The fixture comes from Writing, so the parameter is added through WithParamInterface rather than
// TestWithParam, which would bring in a second test base class.
class Grouping : public Writing, public testing::WithParamInterface<GroupCase> {};

TEST_P(Grouping, WritesBlocksThatReadBack) {
    auto document = Read(GetParam().Text);
    const std::string file = Write(*document, GetParam().Mode);
    EXPECT_EQ(file, WithCrLf(GetParam().File));

    SfzInstrument readBack;
    ReadSfzFile(&readBack, Path("out.sfz"), true, nullptr);
    // The dumps compare the values each region ends up with, so it makes no difference whether a
    // value came from a group or from the region.
    EXPECT_EQ(Dump(readBack, false), Dump(*document, false));
    readBack.SortRegions();
    EXPECT_EQ(Write(readBack, GetParam().Mode, "again.sfz"), file);
}

// In mode 2, -6 three times and then -3 three times gives two blocks, but -6, -5, -4, -4, -4 gives
// none, even though the last three agree. Four times -6 and then a single -3 is still grouped,
// with one region in the second block. Mode 1 needs the same value in every region, so one
// differing or missing volume keeps them all ungrouped. The case names become test names and so
// must be unique, with letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    testing::Values(
        GroupCase{"MultipleGroupsFollowChanges", 2, Rows({"-6", "-6", "-6", "-3", "-3", "-3"}),
                  "\n<group>\nvolume=-6\n" + Region(0) + Region(1) + Region(2) + Separator +
                      "volume=-3\n" + Region(3) + Region(4) + Region(5)},
        GroupCase{"QuickChangesUngroup", 2, Rows({"-6", "-5", "-4", "-4", "-4"}),
                  Region(0, "-6") + Region(1, "-5") + Region(2, "-4") + Region(3, "-4") +
                      Region(4, "-4")},
        GroupCase{"ChangeAtTheFourthRowStaysGrouped", 2, Rows({"-6", "-6", "-6", "-6", "-3"}),
                  "\n<group>\nvolume=-6\n" + Region(0) + Region(1) + Region(2) + Region(3) +
                      Separator + "volume=-3\n" + Region(4)},
        GroupCase{"OneGroupOnlyForConstantOpcodes", 1, Rows({"-6", "-6", "-6", "-6", "-3"}),
                  Region(0, "-6") + Region(1, "-6") + Region(2, "-6") + Region(3, "-6") +
                      Region(4, "-3")},
        GroupCase{"OneGroupNeedsTheFirstRow", 1, Rows({"", "-6", "-6"}),
                  Region(0) + Region(1, "-6") + Region(2, "-6")},
        GroupCase{"NeverChangedIsNeverGrouped", 2, Rows({"0", "0", "0"}),
                  Region(0) + Region(1) + Region(2)},
        // A region whose grouped values are back at their default gets an empty block, so it
        // does not take on the values of the block before it.
        GroupCase{"BackToDefaultGetsAnEmptyBlock", 2, Rows({"-6", "-6", "-6", "0", "0", "0"}),
                  "\n<group>\nvolume=-6\n" + Region(0) + Region(1) + Region(2) + Separator +
                      Region(3) + Region(4) + Region(5)},
        GroupCase{"MissingValuesCountAsDefault", 2, Rows({"-6", "-6", "-6", "", "", ""}),
                  "\n<group>\nvolume=-6\n" + Region(0) + Region(1) + Region(2) + Separator +
                      Region(3) + Region(4) + Region(5)},
        GroupCase{"OneGroupWithAMissingValue", 1, Rows({"-6", "", "-6"}),
                  Region(0, "-6") + Region(1) + Region(2, "-6")},
        GroupCase{"DefaultBeforeTheFirstBlock", 2, Rows({"0", "0", "0", "-6", "-6", "-6"}),
                  Region(0) + Region(1) + Region(2) + "\n<group>\nvolume=-6\n" + Region(3) +
                      Region(4) + Region(5)}),
    [](const auto& row) { return std::string(row.param.Name); });

// A stored grouping setting may hold any number: a negative one writes no groups, a large one
// groups like "multiple" without its limits; either reads back with every value.
TEST_F(Writing, OtherModesReadBack) {
    // Mixes a run of equal values, a change, an explicit default and a missing value, so a group
    // that leaks into the wrong region shows in the dump.
    auto document = Read(Rows({"-6", "-6", "-6", "-3", "0", "", "-3"}));
    const std::string plain = Write(*document, 0);
    for (int mode : {-2, -1, 3, 7}) {
        const std::string file = Write(*document, mode);
        // Only negative modes must match the ungrouped text; for 3 and 7 just the values read back
        // are checked.
        if (mode < 0) {
            EXPECT_EQ(file, plain) << mode;
        }
        SfzInstrument readBack;
        ReadSfzFile(&readBack, Path("out.sfz"), true, nullptr);
        EXPECT_EQ(Dump(readBack, false), Dump(*document, false)) << mode;
    }
}

TEST_F(Writing, CopyGivesSelectedActiveRegions) {
    auto document = Read("<region>\n// note\nsample=a.wav\n<region> sample=b.wav lokey=3\n"
                         "<region> sample=c.wav");
    // Text for the clipboard has bare line feeds, unlike the written file.
    EXPECT_EQ(ActiveRegions(*document).at(0)->GetSfzText(), "\n<region>\n//  note\nsample=a.wav\n");
    document->SelectRegions(nullptr, 0, true);
    // The region is switched off after it was selected, so the copy has to check both conditions
    // and not the selection alone.
    ActiveRegions(*document).at(1)->SetActive(false);
    EXPECT_EQ(document->SelectedRegionsText(),
              "\n<region>\n//  note\nsample=a.wav\n\n<region>\nsample=c.wav\n");
    // With b.wav switched off, the active regions are a.wav and c.wav, so indexes 0 and 1 clear
    // the whole remaining selection.
    ActiveRegions(*document).at(0)->Selected = 0;
    ActiveRegions(*document).at(1)->Selected = 0;
    EXPECT_EQ(document->SelectedRegionsText(), "");
}

TEST_F(Writing, ClipboardTextPastesBack) {
    // The low key lies above the high key on purpose: copying and pasting must keep the two as
    // they are, neither swapped nor dropped.
    auto source = Read("<region>\n// note\n//  second line\nsample=a.wav lokey=70 hikey=60\n");
    const std::string text = source->SelectedRegionsText();
    EXPECT_EQ(text, "\n<region>\n//  note\n//  second line\nsample=a.wav\nlokey=70\nhikey=60\n");
    auto pasted = Read(text);
    EXPECT_EQ(Dump(*pasted, false), Dump(*source, false));
    EXPECT_EQ(Trim(ActiveRegions(*pasted).at(0)->GetComment()), "note\r\n  second line");
}

} // namespace
