/*
 * Builds small SoundFont banks, converts a preset of each into an SFZ document and checks the WAV
 * files extracted for its sample entries. Bank makes the input, Convert writes and imports it, and
 * ExtractAll or a SampleExtraction then writes the files, which are mostly compared byte by byte
 * with a header and PCM data made here. The WAV names are relative, so the fixture changes the
 * current directory for the length of a test. An entry keeps Pending at 1 when its file was not
 * written.
 */
#include "ConvertSupport.h"
#include "TestFiles.h"
#include "tests/support/PipeWatchdog.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const RealBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The cast keeps the bit pattern of negative samples: -300 becomes 65236 (0xFED4) and takes two
// bytes like the others.
std::string Pcm(const std::vector<int16_t>& samples) {
    std::string bytes;
    for (int16_t v : samples)
        Put16(bytes, static_cast<uint16_t>(v));
    return bytes;
}

// Converts a bank written into a fresh folder, which is the current directory while the test
// runs, as the document's folder is while its samples are saved.
class ExtractTest : public ConvertTest {
protected:
    // The old directory is saved before the change, as TearDown needs it to leave the temporary
    // folder again before the fixture's members are destroyed.
    void SetUp() override {
        ConvertTest::SetUp();
        saved = fs::current_path();
        fs::current_path(folder.Path);
    }
    void TearDown() override {
        fs::current_path(saved);
        ConvertTest::TearDown();
    }

    std::unique_ptr<SfzInstrument> Convert(const BankBuilder& b) {
        b.Write(folder.File("bank.sf2"));
        return ConvertPreset(folder.File("bank.sf2"), "P", log);
    }

    // Extracts every pending entry on a fresh reader each, sharing one cache.
    void ExtractAll(SfzInstrument& doc) {
        SoundfontSampleCache cache;
        for (SfzSample* e : Entries(doc)) {
            SfzSoundfont reader;
            reader.ExtractSample(*e, &log, &cache);
        }
    }

    // Makes one preset P with one instrument I, which has a zone for each sample. A zone is a copy
    // of gens followed by the sample's index, since SoundFont expects the sample ID as the last
    // generator of an instrument zone. Two samples with a loop mode give the zones {mode, 0} and
    // {mode, 1}.
    static BankBuilder Bank(std::vector<SampleSpec> samples, std::vector<GenSpec> gens = {}) {
        BankBuilder b;
        std::vector<ZoneSpec> zones;
        for (size_t i = 0; i < samples.size(); ++i) {
            std::vector<GenSpec> zone = gens;
            zone.push_back(Gen(GenSampleId, static_cast<int>(i)));
            zones.push_back({zone});
        }
        b.Samples = std::move(samples);
        b.Instruments = {{"I", zones}};
        b.Presets = {{"P", 0, 0, {ZoneSpec{{Gen(GenInstrument, 0)}}}}};
        return b;
    }

    TempFolder folder;
    fs::path saved;
    LogPane log;
};

TEST_F(ExtractTest, MonoSampleByteByByte) {
    auto doc = Convert(Bank({MonoSample("Tone", Ramp(1000, -300))}));
    ExtractAll(*doc);
    EXPECT_EQ(log.Count(), 0);
    // 1000 frames of 2 bytes make 2000 data bytes. The RIFF size is 36 more: the 44-byte header
    // without the 8 bytes of the RIFF ID and the size itself.
    EXPECT_EQ(FileBytes("Tone.wav"), WavHeader(36 + 2000, 1, 44100, 2000) + Pcm(Ramp(1000, -300)));
    EXPECT_EQ(Entries(*doc)[0]->Pending, 0);
}

TEST_F(ExtractTest, StereoPairPutsTheLeftHalfFirst) {
    SampleSpec left = MonoSample("Pad_L", Ramp(50, 100)),
               right = MonoSample("Pad_R", Ramp(50, -100));
    left.Type = SampleLeft;
    left.Link = 1;
    right.Type = SampleRight;
    right.Link = 0;
    left.Rate = right.Rate = 22050;
    auto doc = Convert(Bank({left, right}));
    ASSERT_EQ(Entries(*doc).size(), 1u);
    // Both halves lose their side suffix and become Pad; the right one, at index 1, gets that
    // index added, and the shared file carries its name.
    EXPECT_EQ(Entries(*doc)[0]->Name, "Pad1.wav");
    ExtractAll(*doc);
    EXPECT_EQ(log.Count(), 0);
    std::vector<int16_t> frames;
    // The order is 100, -100, 101, -99 and so on; 50 frames of 4 bytes give the 200 data bytes.
    for (int i = 0; i < 50; ++i) {
        frames.push_back(static_cast<int16_t>(100 + i));
        frames.push_back(static_cast<int16_t>(-100 + i));
    }
    EXPECT_EQ(FileBytes("Pad1.wav"), WavHeader(36 + 200, 2, 22050, 200) + Pcm(frames));
}

TEST_F(ExtractTest, KeptLoopGoesIntoASamplerChunk) {
    SampleSpec s = MonoSample("Loop", Ramp(1000, 0));
    s.LoopStart = 100;
    s.LoopEnd = 900;
    s.Pitch = 62;
    s.Correction = -50;
    auto doc = Convert(Bank({s}, {Gen(GenSampleModes, 1)}));
    ASSERT_EQ(Entries(*doc)[0]->Soundfont->WriteLoop, 1);
    ExtractAll(*doc);
    EXPECT_EQ(log.Count(), 0);
    // The chunk body is 15 fields of 4 bytes, hence 60, or 68 with its ID and size. The third
    // field is the sample period in nanoseconds, 1000000000 / 44100 cut to 22675, and the fourth
    // the root key. The loop end of 900 is exclusive in the bank, but the chunk names the last
    // frame played, 899.
    std::string sampler = "smpl";
    Put32(sampler, 60);
    // The pitch correction travels in the region's tune, so the pitch fraction is 0.
    for (uint32_t field : {0u, 0u, 22675u, 62u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 100u, 899u, 0u, 0u})
        Put32(sampler, field);
    EXPECT_EQ(FileBytes("Loop.wav"),
              WavHeader(36 + 2000 + 68, 1, 44100, 2000) + Pcm(Ramp(1000, 0)) + sampler);
}

TEST_F(ExtractTest, CorrectionUpwardsAndLoopOutsideTheSample) {
    // Both loops start at 10 in a sample of 100 frames; an end of 90 fits and one of 150 does not.
    // The second loop is dropped without a message and its audio is still written.
    SampleSpec up = MonoSample("Up", Ramp(100, 0)), outside = MonoSample("Out", Ramp(100, 0));
    up.LoopStart = outside.LoopStart = 10;
    up.LoopEnd = 90;
    outside.LoopEnd = 150;
    up.Correction = 20;
    auto doc = Convert(Bank({up, outside}, {Gen(GenSampleModes, 1)}));
    ExtractAll(*doc);
    EXPECT_EQ(log.Count(), 0);
    std::string withLoop = FileBytes("Up.wav");
    ASSERT_EQ(withLoop.size(), 44u + 200 + 68);
    // After the 44-byte header and 200 data bytes come the chunk's ID and size (8) and its first
    // four fields (16), so this reads offset 268.
    EXPECT_EQ(withLoop.substr(44 + 200 + 8 + 16, 4), std::string(4, '\0')); // pitch fraction
    EXPECT_EQ(FileBytes("Out.wav").size(), 44u + 200);                      // no loop chunk
}

TEST_F(ExtractTest, MissingSampleRateIsWrittenAs44100) {
    SampleSpec s = MonoSample("Flat", Ramp(10, 0));
    s.Rate = 0;
    auto doc = Convert(Bank({s}));
    ExtractAll(*doc);
    EXPECT_EQ(log.Lines, Lines{"Flat.wav has no sample rate - written as 44100 Hz"});
    EXPECT_EQ(FileBytes("Flat.wav"), WavHeader(36 + 20, 1, 44100, 20) + Pcm(Ramp(10, 0)));
    EXPECT_EQ(Entries(*doc)[0]->Pending, 0);
}

// One bank that must be refused: Change alters a good bank before it is written, and Line is the
// whole log expected. Name ends up in the test's name, so it needs to be unique and free of
// spaces.
struct RefusedCase {
    const char* Name;
    std::function<void(BankBuilder&)> Change;
    std::string Line;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.Name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one of ExtractTest.
class ExtractRefused : public ExtractTest, public ::testing::WithParamInterface<RefusedCase> {};

// Samples that cannot be written as they are get one line each, no file, and stay pending, so
// every later save reports them again.
TEST_P(ExtractRefused, WritesNoFileAndKeepsTheEntryPending) {
    BankBuilder b = Bank({MonoSample("Bad", Ramp(100, 0))});
    GetParam().Change(b);
    auto doc = Convert(b);
    ASSERT_EQ(Entries(*doc).size(), 1u);
    // The second round uses the same document, so it shows that the first refusal left the entry
    // as it was.
    for (int save = 0; save < 2; ++save) {
        log.Clear();
        ExtractAll(*doc);
        EXPECT_EQ(log.Lines, Lines{GetParam().Line});
        EXPECT_EQ(Entries(*doc)[0]->Pending, 1);
    }
    EXPECT_FALSE(fs::exists("Bad.wav"));
}

// Each case changes one property of a 100-frame sample or its bank. 0x8001 is the mono type with
// the ROM bit set, and an end of 1 << 20 is frame 1048576, far past the bank's sample data.
INSTANTIATE_TEST_SUITE_P(
    Samples, ExtractRefused,
    ::testing::Values(RefusedCase{"RomSample", [](BankBuilder& b) { b.Samples[0].Type = 0x8001; },
                                  "Bad.wav is ROM sample - not created"},
                      RefusedCase{"LinkedSample",
                                  [](BankBuilder& b) { b.Samples[0].Type = SampleLinked; },
                                  "Bad.wav linked sample type not supported"},
                      RefusedCase{"CompressedBank", [](BankBuilder& b) { b.Major = 3; },
                                  "Bad.wav is compressed (SoundFont 3) - not created"},
                      RefusedCase{"EndBeyondTheSampleData",
                                  [](BankBuilder& b) { b.Samples[0].End = 1 << 20; },
                                  "Bad.wav invalid sample data - not created"},
                      RefusedCase{"NegativeStart",
                                  [](BankBuilder& b) {
                                      b.Samples[0].Start = -4;
                                      b.Samples[0].End = 10;
                                  },
                                  "Bad.wav invalid sample data - not created"},
                      RefusedCase{"EmptySample",
                                  [](BankBuilder& b) {
                                      b.Samples[0].Start = 10;
                                      b.Samples[0].End = 10;
                                  },
                                  "Bad.wav invalid sample data - not created"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(ExtractTest, FileThatCannotBeCreatedIsReportedAndTriedAgain) {
    auto doc = Convert(Bank({MonoSample("Tone", Ramp(10, 0))}));
    // A directory under the file's name makes the creation fail with EISDIR even when the tests
    // run as root, which a write-protected folder would not.
    fs::create_directory("Tone.wav");
    ExtractAll(*doc);
    EXPECT_EQ(log.Lines, Lines{"Fail in creating sampleTone.wav error 1 mmio return 0 win error " +
                               std::to_string(EISDIR)});
    EXPECT_EQ(Entries(*doc)[0]->Pending, 1);
    EXPECT_TRUE(fs::is_directory("Tone.wav"));

    fs::remove("Tone.wav");
    log.Clear();
    ExtractAll(*doc);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(Entries(*doc)[0]->Pending, 0);
    EXPECT_TRUE(fs::is_regular_file("Tone.wav"));
}

// A save's samples are written together: no name is replaced before Finish; then each entry
// has its file or, with its own messages, stays pending.
TEST_F(ExtractTest, SamplesOfOneSaveArePutInPlaceTogether) {
    BankBuilder b = Bank({MonoSample("One", Ramp(10, 0)), MonoSample("Two", Ramp(20, 7)),
                          MonoSample("Rom", Ramp(5, 0)), MonoSample("Dir", Ramp(5, 0))});
    b.Samples[2].Type = 0x8001;
    auto doc = Convert(b);
    const std::vector<SfzSample*> entries = Entries(*doc);
    ASSERT_EQ(entries.size(), 4u);
    WriteBytes("One.wav", "older file");

    SampleExtraction extraction;
    // Sized once and never grown, since Finish still adds messages to the logs given to Extract
    // and a reallocation would move them.
    std::vector<LogPane> logs(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        extraction.Extract(*entries[i], logs[i]);
    EXPECT_EQ(FileBytes("One.wav"), "older file");
    EXPECT_FALSE(fs::exists("Two.wav"));
    // The name is taken only after Extract has run, so the failure arises in Finish and its text
    // differs from that of a name taken from the start.
    fs::create_directory("Dir.wav");
    extraction.Finish();

    EXPECT_EQ(FileBytes("One.wav"), WavHeader(36 + 20, 1, 44100, 20) + Pcm(Ramp(10, 0)));
    EXPECT_EQ(FileBytes("Two.wav"), WavHeader(36 + 40, 1, 44100, 40) + Pcm(Ramp(20, 7)));
    const std::vector<Lines> expected = {
        {},
        {},
        {"Rom.wav is ROM sample - not created"},
        {"Fail in creating sampleDir.wav error 990 mmio return 6 win error " +
         std::to_string(EISDIR)}};
    const std::vector<int> pending = {0, 0, 1, 1};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(logs[i].Lines, expected[i]) << entries[i]->Name;
        EXPECT_EQ(entries[i]->Pending, pending[i]) << entries[i]->Name;
    }
    // Nothing but the bank, the files and the folder: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

// More samples than the files held open at once are all written.
TEST_F(ExtractTest, ManySamplesOfOneSave) {
    std::vector<SampleSpec> samples;
    // Ramp starts at the sample's index, so each file has its own contents and two files mixed up
    // would fail the comparison.
    for (int i = 0; i < 300; ++i)
        samples.push_back(MonoSample("S" + std::to_string(i), Ramp(4, i)));
    auto doc = Convert(Bank(samples));
    const std::vector<SfzSample*> entries = Entries(*doc);
    ASSERT_EQ(entries.size(), 300u);
    SampleExtraction extraction;
    std::vector<LogPane> logs(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        extraction.Extract(*entries[i], logs[i]);
    extraction.Finish();
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->Pending, 0);
        EXPECT_EQ(logs[i].Count(), 0);
        EXPECT_EQ(FileBytes(entries[i]->Name),
                  WavHeader(36 + 8, 1, 44100, 8) + Pcm(Ramp(4, static_cast<int>(i))));
    }
}

// The bank is gone or was replaced since the import.
TEST_F(ExtractTest, UnreadableBankIsReported) {
    const std::string bank = folder.File("bank.sf2");
    const struct {
        std::function<void()> Replace;
        std::string Reason;
    } cases[] = {
        {[] {}, "No such file or directory"},
        {[&] { fs::create_directory(bank); }, "Is a directory"},
        {[&] { ::mkfifo(bank.c_str(), 0600); }, "Not a regular file"},
    };
    for (const auto& c : cases) {
        auto doc = Convert(Bank({MonoSample("Tone", Ramp(10, 0))}));
        fs::remove(bank);
        c.Replace();
        log.Clear();
        bool blocked = false;
        {
            // Opening a pipe for reading can wait for a writer forever, so the watchdog guards the
            // call. The flag lives outside this block because it is read after the watchdog is
            // gone.
            PipeWatchdog watchdog(bank, blocked);
            ExtractAll(*doc);
        }
        EXPECT_FALSE(blocked) << c.Reason;
        EXPECT_EQ(log.Lines, Lines{"Tone.wav not created - cannot open " + bank + ": " + c.Reason});
        EXPECT_EQ(Entries(*doc)[0]->Pending, 1) << c.Reason;
        // Frees the path, whatever stood there, so that the next round's Convert can write a
        // regular file again.
        fs::remove(bank);
    }
}

// What libsndfile should report for one extracted file. With a LoopStart of -1 the end and the
// root key are not compared.
struct RealSample {
    const char* Wav;
    int Rate;
    sf_count_t Frames;
    int LoopStart; // -1: no loop in the file
    int LoopEnd;   // exclusive
    int RootKey;
};

TEST_F(ExtractTest, RealBankSamplesReadBackWithLibsndfile) {
    std::map<std::string, RealSample> expected = {
        {"PianoD1.wav", {"PianoD1.wav", 22050, 9339, 7647, 9336, 60}},
        {"FluteA#5.wav", {"FluteA#5.wav", 22500, 15927, 11745, 15894, 69}},
        {"FilterSnap.wav", {"FilterSnap.wav", 44100, 601, -1, 0, 0}},
    };
    // Counts the files that have a row in the table, so a listed name that never turned up shows
    // at the end.
    size_t extracted = 0;
    for (const char* preset : {"Piano 1", "Flute TB", "Standard"}) {
        auto doc = ConvertPreset(RealBank, preset, log);
        ExtractAll(*doc);
        for (const SfzSample* e : Entries(*doc)) {
            SCOPED_TRACE(e->Name);
            EXPECT_EQ(e->Pending, 0);
            SF_INFO info{};
            SNDFILE* file = sf_open(e->Name.c_str(), SFM_READ, &info);
            ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
            SF_INSTRUMENT instrument{};
            bool hasLoop =
                sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE &&
                instrument.loop_count > 0;
            sf_close(file);
            EXPECT_EQ(info.channels, 1);
            EXPECT_EQ(info.samplerate, e->Soundfont->SampleRate);
            EXPECT_EQ(info.frames, e->Soundfont->Length);
            EXPECT_EQ(hasLoop, e->Soundfont->WriteLoop == 1);
            auto known = expected.find(e->Name);
            if (known == expected.end())
                continue;
            const RealSample& r = known->second;
            EXPECT_EQ(info.samplerate, r.Rate);
            EXPECT_EQ(info.frames, r.Frames);
            EXPECT_EQ(hasLoop, r.LoopStart >= 0);
            if (hasLoop) {
                EXPECT_EQ(instrument.basenote, r.RootKey);
                EXPECT_EQ(instrument.loops[0].start, static_cast<unsigned>(r.LoopStart));
                EXPECT_EQ(instrument.loops[0].end, static_cast<unsigned>(r.LoopEnd));
            }
            ++extracted;
        }
    }
    EXPECT_EQ(extracted, expected.size());
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

} // namespace
