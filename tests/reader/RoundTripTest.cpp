/*
 * Writes a parsed document, reads that file back, writes it again and expects identical bytes,
 * region values and properties. Table rows pair one of three source texts with a write mode and a
 * note display mode. The first output is also searched for <group> lines and compared with the
 * row's count, because a writer that groups wrongly but repeatably would pass the byte comparison.
 */
#include "model/SfzWriter.h"
#include "tests/reader/ReaderFixture.h"

namespace {

struct RoundTrip {
    const char* Name;
    std::string Text;
    // Passed to WriteSfzFile. The rows use 0 for no groups, 1 for one group and 2 for multiple
    // groups.
    int Mode;
    int NoteStyle;
    int Blocks; // "<group>" lines written
};

void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.Name;
}

// The two groups differ in volume and share amp_veltrack, so the modes give different results: 0,
// 1 and 2 group lines.
const char* const Layers = "// Layered piano\n//@author=someone\n//@author_url=x/y\n"
                           "<group> volume=-6 amp_veltrack=80\n"
                           "<region> sample=p1.wav key=60 lovel=0 hivel=63\n"
                           "<region> sample=p2.wav key=60 lovel=64 hivel=127\n"
                           "<region> sample=p3.wav key=61 lovel=0 hivel=63\n"
                           "<group> volume=-3 amp_veltrack=80\n"
                           "<region> sample=p4.wav key=61 lovel=64 hivel=127\n"
                           "<region> sample=p5.wav key=62 lovel=0 hivel=63\n"
                           "<region> sample=p6.wav key=62 lovel=64 hivel=127\n"
                           "<region> sample=p7.wav key=63 lovel=0 hivel=63\n";

// Gathers values that are easy to change by accident: unknown opcodes with free text, a path with
// a blank, notes spelled in three ways, and offset=16777217, which is 2^24 + 1 and would be
// rounded by a 32-bit float.
const char* const Mixed =
    "// A comment\n//  with slashes a/b\n\n"
    "<control> default_path=x\n"
    "<region> // region comment\n"
    "sample=/home/me/a b.wav volume=-6 // soft\n"
    "my_opcode=Some Free Text lokey=c4 hikey=db5 pitch_keycenter=C#4\n"
    "<region> sample=samples\\b.wav my_opcode=Other sf2InitialAttenuation=25\n"
    "locc64=10 hicc64=90 on_locc7=1 on_hicc7=2 xfin_locc1=20 xfin_hicc1=40\n"
    "<region> sample=c.wav eq1_bw=2 cutoff=22000 lokey=70 hikey=60\n"
    "offset=16777217 loop_end=20000001 fil_type=LPF_2P loop_mode=one_shot\n"
    "<Region> tune=5\n";

const char* const Layered =
    "// Piano\n<control> default_path=samples\\ label_cc1=Width set_cc1=64\n"
    "<global> // global\nampeg_release=0.5\n<master> // layer one\nsw_last=36 amp_veltrack=0\n"
    "<group> lovel=0 hivel=63\n<region> sample=p1.wav key=60\n// two lines\n//  of comment\n"
    "<region> sample=p2.wav key=61\n<curve> curve_index=1 v000=0 v127=1\n"
    "<master> sw_last=35\n<group> lovel=64\n<region> sample=p3.wav key=60\n"
    "//========================\n<group>\n<region> sample=p4.wav key=61\n";

class RoundTrips : public ReaderTest, public testing::WithParamInterface<RoundTrip> {
protected:
    std::string Write(SfzInstrument& document, const std::string& name) {
        // ASSERT_TRUE needs a function returning void, so a failed write is recorded here and the
        // test carries on.
        EXPECT_TRUE(WriteSfzFile(&document, Path(name), GetParam().Mode));
        return ReadBytes(Path(name));
    }
};

TEST_P(RoundTrips, WriteReadWriteGivesTheSameBytesAndValues) {
    // Set once before the first read, so that both passes run under the same mode. SetUp puts it
    // back to 0 for the next row.
    NoteDisplayMode = GetParam().NoteStyle;
    auto first = Read(GetParam().Text);
    const std::string written = Write(*first, "first.sfz");

    SfzInstrument second;
    SfzReadResult result = ReadSfzFile(&second, Path("first.sfz"), false, nullptr);
    ASSERT_TRUE(result.Opened && result.Valid);
    // Read() sorted the first document too, so both are in the same state when written and dumped.
    second.SortRegions();
    EXPECT_EQ(Write(second, "second.sfz"), written);
    EXPECT_EQ(Dump(second, false), Dump(*first, false));
    EXPECT_EQ(second.Properties.CommaText(), first->Properties.CommaText());

    int blocks = 0;
    // Stepping by one character lets the CR LF that ends one match also begin the next, so
    // adjacent group lines are both counted.
    for (size_t at = written.find("\r\n<group>\r\n"); at != std::string::npos;
         at = written.find("\r\n<group>\r\n", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, GetParam().Blocks) << written;
}

INSTANTIATE_TEST_SUITE_P(Documents, RoundTrips,
                         testing::Values(RoundTrip{"LayersNoGroups", Layers, 0, 0, 0},
                                         RoundTrip{"LayersOneGroup", Layers, 1, 0, 1},
                                         RoundTrip{"LayersMultipleGroups", Layers, 2, 1, 2},
                                         RoundTrip{"MixedNumbers", Mixed, 0, 0, 0},
                                         RoundTrip{"MixedSharps", Mixed, 1, 1, 0},
                                         RoundTrip{"MixedFlats", Mixed, 2, 2, 1},
                                         RoundTrip{"LayeredNoGroups", Layered, 0, 0, 0},
                                         RoundTrip{"LayeredOneGroup", Layered, 1, 1, 1},
                                         RoundTrip{"LayeredMultipleGroups", Layered, 2, 2, 1}),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
