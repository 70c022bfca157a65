/*
 * Tests the player's parts from the text up: scanning SFZ text into regions, building an
 * instrument from them, reading samples into memory, and counting voices while notes play. The
 * text tests need no audio files, since includes come from a map and samples may be missing. The
 * synth tests make an SfzPlayer directly and wrap its effect in a PluginDriver, so that they can
 * send MIDI through the plug-in interface and still read the player's status lines. Those lines
 * are compared after a Render, because queued events take effect only there.
 */
#include "player/InstrumentLoader.h"
#include "player/SampleReader.h"
#include "player/SfzPlayer.h"
#include "player/SfzText.h"
#include "tests/player/PlayerFixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>

#include <map>

namespace {

// One line per region: "name=value" pairs as the region sees them, later ones winning.
std::vector<std::string> Dump(std::string_view text) {
    std::vector<std::string> lines;
    for (const SfzRegionText& region : ScanSfzText(text).regions) {
        std::string line = "[" + region.DefaultPath() + "]";
        // The inherited levels come first, outermost to innermost, and the region's own opcodes
        // last, so a repeated name stands further right the closer it is to the region. A level
        // without opcodes may be null.
        for (const SharedOpcodes& level : region.inherited)
            if (level)
                for (const auto& [name, value] : *level)
                    line += " " + name + "=" + value;
        for (const auto& [name, value] : region.opcodes)
            line += " " + name + "=" + value;
        lines.push_back(line);
    }
    return lines;
}

// A text and the lines Dump must give for it, one per region.
struct ScanCase {
    const char* name;
    const char* text;
    std::vector<std::string> regions;
};

TEST(SfzTextTest, ScansHeadersOpcodesAndInheritance) {
    const ScanCase cases[] = {
        {"plain regions",
         "<region> sample=a.wav lokey=60\n<region>sample=b.wav",
         {"[] sample=a.wav lokey=60", "[] sample=b.wav"}},
        {"group values go to its regions",
         "<group> volume=-3 <region> sample=a.wav <region> sample=b.wav volume=2\n<group>"
         "<region> sample=c.wav",
         {"[] volume=-3 sample=a.wav", "[] volume=-3 sample=b.wav volume=2", "[] sample=c.wav"}},
        {"global and master",
         "<global> tune=5 <master> pan=10 <group> lokey=1 <region> sample=a.wav\n"
         "<master> <region> sample=b.wav",
         {"[] tune=5 pan=10 lokey=1 sample=a.wav", "[] tune=5 sample=b.wav"}},
        {"default path", "<control> default_path=x/ <region> sample=a.wav", {"[x/] sample=a.wav"}},
        {"names with blanks and comments",
         "<region> sample=my piano C4.wav lokey=60 // comment\n"
         "// <region> sample=no.wav\n/* <region> sample=no.wav */<region> sample=b.wav",
         {"[] sample=my piano C4.wav lokey=60", "[] sample=b.wav"}},
        {"values end at a header on the line",
         "<region> sample=a.wav<region> sample=b.wav",
         {"[] sample=a.wav", "[] sample=b.wav"}},
        {"opcodes outside regions are dropped",
         "sample=x.wav <curve> v000=0 <region> sample=a.wav <effect> type=x",
         {"[] sample=a.wav"}},
        {"unterminated header", "<region> sample=a.wav <regi", {"[] sample=a.wav"}},
        {"cr lf lines", "<region>\r\nsample=a.wav\r\nlokey=3\r\n", {"[] sample=a.wav lokey=3"}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dump(c.text), c.regions);
    }
}

TEST(SfzTextTest, DefinesIncludesAndCurves) {
    // The first file includes the second, so the test covers nested includes: lokey from b.sfz
    // must land in the region that a.sfz opened.
    const std::map<std::string, std::string> files = {
        {"a.sfz", "<region> sample=$NAME.wav\n#include \"b.sfz\""},
        {"b.sfz", "lokey=$KEY"},
    };
    // An unknown name gives nullopt, and the scan must carry on after it: the region behind the
    // missing include is still expected.
    const IncludeReader read = [&](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional(it->second);
    };
    // $KEY is a prefix of $KEYS, so the longest defined name has to win: hikey must be 70, where
    // replacing $KEY first would leave 60S. $OTHER has no definition and stays as written.
    const SfzText text = ScanSfzText("#define $NAME piano\n#define $KEY 60\n#define $KEYS 70\n"
                                     "<curve> curve_index=3 v000=1\n"
                                     "<group> hikey=$KEYS #include \"a.sfz\"\n"
                                     "#include \"missing.sfz\" <region> sample=$OTHER",
                                     read);
    std::vector<std::string> lines;
    for (const SfzRegionText& region : text.regions) {
        std::string line;
        for (const auto& [name, value] : region.opcodes)
            line += name + "=" + value + " ";
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"sample=piano.wav lokey=60 ", "sample=$OTHER "}));
    // Level 0 holds the global opcodes and level 2 the group's, as the pan and volume checks in
    // the next test also rely on.
    ASSERT_TRUE(text.regions[0].inherited[2]);
    EXPECT_EQ(*text.regions[0].inherited[2], (OpcodeList{{"hikey", "70"}})) << "the longest name";
    EXPECT_EQ(text.curves, (std::vector<OpcodeList>{{{"curve_index", "3"}, {"v000", "1"}}}));
}

// A file of many regions under a wide <global> holds its opcodes once.
TEST(SfzTextTest, RegionsShareWhatTheyInherit) {
    // The global level gets 6000 opcodes for 3000 regions, so a copy for each region would hold 18
    // million of them.
    std::string text = "<global>";
    for (int i = 0; i < 3000; ++i)
        text += " volume=-" + std::to_string(i % 7) + " tune=" + std::to_string(i % 50);
    text += "\n<group> pan=20\n";
    for (int i = 0; i < 3000; ++i)
        text += "<region> sample=missing.wav key=" + std::to_string(i % 128) + "\n";
    const SfzText scanned = ScanSfzText(text);
    ASSERT_EQ(scanned.regions.size(), 3000u);
    for (const SfzRegionText& region : scanned.regions) {
        // Comparing the pointers, not the contents, proves that the regions share one list.
        EXPECT_EQ(region.inherited[0].get(), scanned.regions[0].inherited[0].get());
        EXPECT_EQ(region.inherited[2].get(), scanned.regions[0].inherited[2].get());
        EXPECT_EQ(region.opcodes.size(), 2u);
    }
    // The folder and its sample do not exist, yet all the regions must be built.
    const std::unique_ptr<Instrument> instrument = BuildInstrument(text, "/nonexistent-zumar/");
    ASSERT_EQ(instrument->regions.size(), 3000u);
    for (const RegionDesc& region : instrument->regions) {
        // The last of the repeated values wins, from i = 2999: volume -3 and tune 49.
        EXPECT_EQ(region.volume, -(2999 % 7));
        EXPECT_EQ(region.tune, 2999 % 50);
        EXPECT_EQ(region.pan, 20.0f);
    }
}

TEST(SfzTextTest, ParsesNotesAndNumbers) {
    // With c4 at 60, c-1 is 0 and g9 is 127, the ends of the MIDI range; g#9 would be 128 and is
    // refused. A fraction is cut off, not rounded, so 60.7 gives 60, but letters after a note name
    // make it invalid.
    const std::pair<const char*, std::optional<int>> notes[] = {
        {"60", 60},           {"c4", 60},         {"C4", 60},
        {"c#4", 61},          {"db4", 61},        {"a4", 69},
        {"c-1", 0},           {"g9", 127},        {"g#9", std::nullopt},
        {"h4", std::nullopt}, {"", std::nullopt}, {"c4x", std::nullopt},
        {"60.7", 60},
    };
    for (const auto& [text, note] : notes)
        EXPECT_EQ(ParseNote(text), note) << text;
    EXPECT_EQ(ParseNumber("-1.5"), -1.5);
    EXPECT_EQ(ParseNumber("+3"), 3.0);
    EXPECT_EQ(ParseNumber("x"), std::nullopt);
}

// A way to make a sample file, and how the reader must store it.
struct StorageCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    int channels;
    bool short16; // kept as 16-bit values, else as floats
};

// A sample takes the memory of its frames at their own resolution, whatever its header claims.
TEST(SampleReaderTest, KeepsFramesAtTheirOwnResolution) {
    // Returns a function that writes the file later, once the loop below knows the path; it holds
    // format and channels by value because this call is over by then.
    auto wave = [](int format, int channels) {
        return [=](const std::string& path) {
            WriteWave(path, {.channels = channels, .format = format});
        };
    };
    // Files of up to 16 bits stay short; 24-bit, float and Vorbis data become floats. Four
    // channels must come out as two.
    const StorageCase cases[] = {
        {"16-bit WAV", wave(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2), 2, true},
        {"8-bit WAV", wave(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1), 1, true},
        {"16-bit FLAC", wave(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1), 1, true},
        {"24-bit WAV", wave(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1), 1, false},
        {"float WAV, four channels", wave(0, 4), 2, false},
        {"Ogg Vorbis", wave(SF_FORMAT_OGG, 1), 1, false},
        {"FLAC claiming 2^35 frames",
         [](const std::string& path) { WriteLyingFlac(path, std::uint64_t{1} << 35); }, 1, false},
    };
    ScratchFolder folder;
    for (const StorageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension and each case overwrites the last file, so the reader has only
        // the contents to tell the format by.
        const std::string path = folder.Path() + "/sample";
        c.make(path);
        const SampleData sample = ReadSample(path);
        ASSERT_TRUE(sample.loaded);
        EXPECT_EQ(sample.channels, c.channels);
        EXPECT_NEAR(static_cast<double>(sample.frames), TestRate, 1.0);
        // The padding lies at both ends, so PadFrames counts twice, and each frame takes one value
        // per channel.
        const std::size_t values =
            static_cast<std::size_t>((sample.frames + 2 * SampleData::PadFrames) * c.channels);
        ASSERT_EQ(sample.IsShort(), c.short16);
        ASSERT_TRUE(c.short16 ? !sample.pcmFloat : sample.pcmFloat && !sample.pcm16);
        EXPECT_EQ(c.short16 ? sample.pcm16->size() : sample.pcmFloat->size(), values);
        // Capacity must equal size too: room left over from growing the vector, or reserved from a
        // false frame count, would fail here.
        EXPECT_EQ(c.short16 ? sample.pcm16->capacity() : sample.pcmFloat->capacity(), values);
    }
}

// Answers 0 to every request, so the sample rate and block size come only from PluginDriver's own
// calls.
VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

TEST(SynthTest, VoiceLimitStealsTheOldest) {
    ScratchFolder folder;
    WriteWave(folder.Path() + "/sine.wav",
              {.frequency = 441.0, .seconds = 0.5, .loopStart = 0, .loopEnd = 21999});
    // The test keeps this pointer just to read the status lines and does not delete the player;
    // the driver sends effClose when it goes.
    auto* player = new SfzPlayer(QuietHost);
    PluginDriver driver(player->Effect());
    driver.Load(folder.Write("all.sfz", "<region> sample=sine.wav volume=-60\n"));
    // The 44 oldest notes are the only ones on keys 0 to 43.
    for (int n = 0; n < 300; ++n)
        driver.NoteOn(n < 44 ? n : 44 + (n - 44) % 84, 100);
    driver.Render(2);
    EXPECT_EQ(player->StatusLines().back(), "Voices sounding: 256");
    // The oldest notes were stolen: releasing them changes nothing.
    for (int key = 0; key < 44; ++key)
        driver.NoteOff(key);
    driver.Render(1);
    EXPECT_EQ(player->StatusLines().back(), "Voices sounding: 256");
    driver.Send(0xB0, 123, 0);
    driver.Render(1);
    EXPECT_EQ(player->StatusLines().back(), "Voices sounding: 0");
    EXPECT_EQ(player->StatusLines()[1], "Regions: 1");
    EXPECT_EQ(player->StatusLines()[2], "Samples loaded: 1, missing: 0");
}

// Layers faded out by velocity take no voice, and the voice count follows the notes.
TEST(SynthTest, FadedOutLayersTakeNoVoice) {
    ScratchFolder folder;
    WriteWave(folder.Path() + "/sine.wav", {.frequency = 441.0, .seconds = 0.5});
    auto* player = new SfzPlayer(QuietHost);
    PluginDriver driver(player->Effect());
    driver.Load(folder.Write("x.sfz", "<region> sample=sine.wav xfout_lovel=40 xfout_hivel=100\n"
                                      "<region> sample=sine.wav xfin_lovel=40 xfin_hivel=100\n"));
    // At velocity 30 the first layer is full and the second silent, at 70 both are partly faded,
    // and at 110 only the second is left.
    for (auto [velocity, voices] : {std::pair{30, 1}, std::pair{70, 2}, std::pair{110, 1}}) {
        driver.NoteOn(60, velocity);
        driver.Render(1);
        EXPECT_EQ(player->StatusLines().back(), "Voices sounding: " + std::to_string(voices))
            << velocity;
        // Controller 120 is all sound off; the count must be back at 0 before the next velocity,
        // or its voices would add to these.
        driver.Send(0xB0, 120, 0);
        driver.Render(1);
        EXPECT_EQ(player->StatusLines().back(), "Voices sounding: 0");
    }
}

} // namespace
