// The text of real instruments, played with generated samples in place of theirs.

#include "player/InstrumentLoader.h"
#include "tests/player/PlayerTestBase.h"

#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

// A copy of a corpus instrument's folder whose samples are sines, of a frequency each sample's
// path chooses.
class CorpusCopy {
public:
    CorpusCopy(const std::string& instrument, std::function<WaveParams(const std::string&)> wave)
        : root_(folder_.Path() + "/" + instrument) {
        fs::copy(std::string(SFZ_CORPUS) + "/" + instrument, root_, fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_))
            if (entry.path().extension() == ".sfz")
                programs_.push_back(entry.path().string());
        std::sort(programs_.begin(), programs_.end());
        std::set<std::string> written;
        for (const std::string& program : programs_) {
            const std::unique_ptr<Instrument> loaded = LoadInstrument(program);
            for (const SampleData& sample : loaded->samples)
                if (written.insert(sample.path).second && !fs::exists(sample.path)) {
                    fs::create_directories(fs::path(sample.path).parent_path());
                    WaveParams params = wave(sample.path);
                    const std::string extension = fs::path(sample.path).extension().string();
                    params.format = extension == ".flac" ? SF_FORMAT_FLAC : 0;
                    WriteWave(sample.path, params);
                }
        }
    }
    std::string Program(const std::string& name) const { return root_ + "/" + name; }
    const std::vector<std::string>& Programs() const { return programs_; }

private:
    ScratchFolder folder_;
    std::string root_;
    std::vector<std::string> programs_;
};

// The electric piano's keyswitches pick its mono, stereo or vibrato samples.
TEST_F(PlayerTest, RealKeyswitchesPickOneLayer) {
    const CorpusCopy copy("jlearman.jRhodes3d", [](const std::string& path) {
        const bool mono = path.find("-mono/") != std::string::npos;
        const bool vibrato = path.find("-sv/") != std::string::npos;
        return WaveParams{.frequency = mono      ? 200.0
                                       : vibrato ? 450.0
                                                 : 300.0,
                          .amplitude = 0.2,
                          .seconds = 0.5,
                          .channels = mono ? 1 : 2};
    });
    player_.Load(copy.Program("jRhodes3d-keyswitch.sfz"));
    struct Switch {
        int key; // -1: none yet
        double frequency;
    };
    // G7 (the default) stereo, B7 mono, A7 vibrato, C8 mono without crossfades.
    for (const Switch& s : {Switch{-1, 300.0}, {107, 200.0}, {105, 450.0}, {108, 200.0}}) {
        SCOPED_TRACE(s.key);
        if (s.key >= 0) {
            player_.NoteOn(s.key, 100);
            player_.NoteOff(s.key);
        }
        for (int velocity : {20, 70, 120}) {
            SCOPED_TRACE(velocity);
            PlayAlone(65, velocity, 2); // F4, a sample's own key
            EXPECT_NEAR(Cents(MeasureFrequency(L(), 2000, 2 * TestBlock), s.frequency), 0.0, 1.0);
        }
    }
}

// Every text of the three instruments loads and plays, with no value out of range.
TEST_F(PlayerTest, EveryRealInstrumentPlays) {
    for (const char* instrument :
         {"jlearman.jRhodes3d", "karoryfer.meatbass", "Karoryfer.HorsePulse"}) {
        const CorpusCopy copy(instrument, [](const std::string& path) {
            return WaveParams{.frequency = 100.0 + static_cast<double>(path.size() % 200),
                              .amplitude = 0.2,
                              .seconds = 0.3};
        });
        int programs = 0;
        for (const std::string& program : copy.Programs()) {
            SCOPED_TRACE(program);
            player_.Load(program);
            player_.Clear();
            for (int key = 24; key <= 96; key += 6)
                player_.NoteOn(key, 100);
            player_.Render(2);
            player_.Send(0xB0, 123, 0);
            player_.Send(0xB0, 120, 0);
            player_.Render(1);
            EXPECT_TRUE(AllFinite(L()));
            EXPECT_LT(Peak(L(), 0, player_.Frames()), 20.0);
            // The numbered programs, and all of the piano's, sound without any controller set;
            // the others are parts, some of them behind controller ranges.
            const std::string name = fs::path(program).filename().string();
            if (std::isdigit(static_cast<unsigned char>(name[0])) ||
                program.find("jRhodes") != std::string::npos) {
                EXPECT_GT(Peak(L(), 0, 2 * TestBlock), 0.01) << "sounds";
                ++programs;
            }
        }
        EXPECT_GT(programs, 3) << instrument;
    }
}

} // namespace
