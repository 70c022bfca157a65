// Presets of two General MIDI banks, converted by our import and played by our player, against
// the same banks played by fluidsynth: per note, pitch and level must agree.
//
// Both renderings play the same notes with the same velocities and lengths, one note at a time.
// Level is the power of both channels over the note's first 300 ms. The two renderers scale
// their output differently (fluidsynth's master gain, its volume controller and its pan law of
// mono voices), so a constant offset between them over the whole bank is calibration, not an
// error: each bank's median difference is taken off before the notes are compared. Pitch is the
// interpolated spectral peak over 50-450 ms after the onset: fluidsynth's strongest partial, and
// our rendering's peak within 60 cents of it.

#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzSample.h"
#include "model/SfzWriter.h"
#include "platform/core/LogPane.h"
#include "platform/core/StringList.h"
#include "soundfont/SfzSoundfont.h"
#include "tests/player/PlayerFixture.h"
#include "tests/soundfont/ConvertSupport.h"
#include "tests/soundfont_playback/PlaybackFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int HoldBlocks = 12; // 1.11 s held
constexpr int SlotBlocks = 20; // 1.86 s from one note to the next
constexpr double LevelSeconds = 0.3;
constexpr double PitchFrom = 0.05, PitchTo = 0.45;
constexpr double CentsAllowed = 5, DbAllowed = 1;
constexpr int DrumChannel = 9;

struct Note {
    int Key;
    int Velocity;
};

struct PresetNotes {
    int Bank;
    int Program;
    std::vector<Note> Notes;
};

// Several keys and velocities of each preset: 50 notes.
const std::vector<PresetNotes> Presets = {
    {0,
     0,
     {{36, 100},
      {48, 64},
      {60, 30},
      {60, 100},
      {60, 127},
      {67, 50},
      {72, 80},
      {84, 110},
      {96, 90}}},
    {0, 24, {{40, 100}, {47, 70}, {52, 127}, {59, 50}, {64, 90}, {71, 110}, {76, 60}, {83, 100}}},
    {0, 40, {{55, 100}, {62, 60}, {67, 127}, {69, 90}, {74, 80}, {79, 100}, {86, 45}, {91, 110}}},
    {0, 56, {{55, 90}, {60, 127}, {62, 40}, {65, 60}, {70, 100}, {74, 80}, {79, 110}, {84, 70}}},
    {0, 73, {{62, 100}, {64, 70}, {67, 127}, {69, 50}, {74, 90}, {79, 110}, {86, 80}, {93, 100}}},
    {128,
     0,
     {{36, 100},
      {38, 127},
      {41, 80},
      {45, 100},
      {48, 60},
      {56, 110},
      {60, 90},
      {64, 100},
      {75, 120}}},
};

struct BankCase {
    const char* Name;
    const char* Path;
    const char* Package;
};

void PrintTo(const BankCase& c, std::ostream* out) {
    *out << c.Name;
}

struct Measured {
    double Db = -300;
    double Hz = 0;
};

struct Row {
    std::string Preset;
    Note Played;
    Measured Theirs, Ours;
};

Measured Measure(const Stereo& audio, int64_t from, double near = 0) {
    const int64_t onset = Onset(audio, from, from + At(0.3));
    if (onset < 0)
        return {};
    return {LevelDb(audio, onset, onset + At(LevelSeconds)),
            PeakFrequency(audio, onset + At(PitchFrom), onset + At(PitchTo), near)};
}

double Cents(const Row& r) {
    return r.Ours.Hz > 0 && r.Theirs.Hz > 0 ? 1200.0 * std::log2(r.Ours.Hz / r.Theirs.Hz) : 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class SoundfontPlayback : public ConvertTest, public ::testing::WithParamInterface<BankCase> {
protected:
    std::string PresetName(const std::string& bank, int bankNumber, int program) {
        SfzSoundfont reader;
        StringList names;
        LogPane log;
        reader.ReadSoundfont(bank, "", nullptr, &names, &log, nullptr, 0, 0, SfzSoundfont::List);
        for (int32_t i = 0; i < reader.PresetCount; ++i)
            if (reader.PresetHeaders[i].Bank == bankNumber &&
                reader.PresetHeaders[i].Preset == program)
                return reader.PresetHeaders[i].Name;
        return {};
    }

    // Imports the preset and saves it with its samples into a folder of its own, as the editor
    // does; returns the .sfz file's path.
    std::string ImportAndSave(const std::string& bank, const std::string& preset,
                              const std::string& folder) {
        fs::create_directories(folder);
        LogPane log;
        const std::unique_ptr<SfzInstrument> converted = ConvertPreset(bank, preset, log);
        SfzInstrument& document = *converted;
        EXPECT_EQ(log.Count(), 0) << log.Text();
        const std::string path = folder + "/preset.sfz";
        // What the editor's refresh before a save does.
        document.MakeSamplePathsRelative();
        document.MarkUsedOpcodes();
        document.SortRegions();
        EXPECT_TRUE(WriteSfzFile(&document, path, SfzOneGroup)) << path;
        const fs::path saved = fs::current_path();
        fs::current_path(folder);
        const std::vector<SfzSample*> pending = PendingEntries(document);
        for (const LogPane& l : ExtractTogether(pending))
            EXPECT_EQ(l.Count(), 0) << l.Text();
        fs::current_path(saved);
        CurrentSampleList = nullptr;
        return path;
    }

    TempFolder Scratch;
};

TEST_P(SoundfontPlayback, ConvertedPresetsSoundAsTheBankDoes) {
    const BankCase& bank = GetParam();
    if (!fs::exists(bank.Path))
        GTEST_SKIP() << bank.Path << " is missing: install the Debian package " << bank.Package;

    constexpr double SlotSeconds = double{SlotBlocks} * TestBlock / TestRate;
    constexpr double HoldSeconds = double{HoldBlocks} * TestBlock / TestRate;
    MidiFile midi;
    std::vector<Row> rows;
    for (const PresetNotes& p : Presets) {
        const std::string name = PresetName(bank.Path, p.Bank, p.Program);
        ASSERT_FALSE(name.empty()) << p.Bank << ":" << p.Program;
        const int channel = p.Bank == 128 ? DrumChannel : 0;
        for (const Note& n : p.Notes) {
            const double at = static_cast<double>(rows.size()) * SlotSeconds;
            if (channel != DrumChannel) {
                midi.Add(at, 0xB0 | channel, 0, p.Bank);
                midi.Add(at, 0xC0 | channel, p.Program);
            }
            midi.Add(at, 0x90 | channel, n.Key, n.Velocity);
            midi.Add(at + HoldSeconds, 0x80 | channel, n.Key, 0);
            midi.Add(at + SlotSeconds - 0.01, 0xB0 | channel, 120, 0); // all sound off
            rows.push_back({name, n, {}, {}});
        }
    }
    midi.Add(static_cast<double>(rows.size()) * SlotSeconds + 0.5, 0xB0, 121, 0);
    const std::string midiPath = Scratch.File("notes.mid");
    WriteFile(midiPath, midi.Bytes());

    std::string error;
    const Stereo theirs =
        RenderWithFluidsynth(bank.Path, midiPath, Scratch.File("fluidsynth.wav"), error);
    ASSERT_TRUE(error.empty()) << error;

    PluginDriver player = PluginDriver::FromLibrary(SFZ_DLL);
    size_t row = 0;
    for (size_t p = 0; p < Presets.size(); ++p) {
        player.Load(
            ImportAndSave(bank.Path, rows[row].Preset, Scratch.File("preset" + std::to_string(p))));
        for (const Note& n : Presets[p].Notes) {
            player.Clear();
            player.NoteOn(n.Key, n.Velocity);
            player.Render(HoldBlocks);
            player.NoteOff(n.Key);
            player.Render(SlotBlocks - HoldBlocks - 1);
            const Stereo ours{player.Left(), player.Right()};
            player.Send(0xB0, 120, 0);
            player.Render(1);

            Row& r = rows[row];
            const int64_t slot = At(static_cast<double>(row) * SlotSeconds);
            r.Theirs = Measure(theirs, slot);
            r.Ours = Measure(ours, 0, r.Theirs.Hz);
            ++row;
        }
    }

    std::vector<double> offsets;
    for (const Row& r : rows)
        if (r.Theirs.Db > -200 && r.Ours.Db > -200)
            offsets.push_back(r.Ours.Db - r.Theirs.Db);
    const double calibration = Median(offsets);
    int agreeing = 0;
    std::printf("%s: levels calibrated by %+.2f dB (ours - fluidsynth, median)\n", bank.Name,
                calibration);
    std::printf("%-20s %4s %4s %9s %9s %7s %9s %8s\n", "preset", "key", "vel", "fluid dB",
                "ours dB", "diff dB", "fluid Hz", "cents");
    for (const Row& r : rows) {
        const double db = r.Ours.Db - calibration - r.Theirs.Db;
        const double cents = Cents(r);
        const bool agrees = std::fabs(db) <= DbAllowed && std::fabs(cents) <= CentsAllowed;
        agreeing += agrees;
        std::printf("%-20s %4d %4d %9.2f %9.2f %+7.2f %9.2f %+8.1f%s\n", r.Preset.c_str(),
                    r.Played.Key, r.Played.Velocity, r.Theirs.Db, r.Ours.Db - calibration, db,
                    r.Theirs.Hz, std::fabs(cents) < 1e8 ? cents : 0.0, agrees ? "" : "  <--");
    }
    std::printf("%s: %d of %zu notes within %.0f cents and %.0f dB\n", bank.Name, agreeing,
                rows.size(), CentsAllowed, DbAllowed);
    EXPECT_GE(agreeing * 50, 45 * static_cast<int>(rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    GeneralMidi, SoundfontPlayback,
    ::testing::Values(
        BankCase{"FluidR3_GM", "/usr/share/sounds/sf2/FluidR3_GM.sf2", "fluid-soundfont-gm"},
        BankCase{"TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2", "timgm6mb-soundfont"}),
    [](const auto& row) { return std::string(row.param.Name); });

} // namespace
