/*
 * Loads small instruments through one SampleCache and checks when two loads share the same sample
 * frames. The first test loads an instrument, changes something on disk, loads it again with the
 * same cache and compares the pcmFloat pointers. The second loads three instruments in turn, calls
 * KeepOnly after each load, and watches through a weak pointer when the frames of the first sample
 * are freed.
 */
#include "player/SampleCache.h"
#include "player/InstrumentLoader.h"
#include "tests/player/PlayerFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using namespace std::chrono_literals;

void SetModified(const std::string& path, std::filesystem::file_time_type::duration ago) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - ago);
}

struct ChangeCase {
    const char* name;
    bool settled; // the sample was written long before it was first read
    std::function<void(const std::string& sample, const std::string& sfz)> change;
    // Whether the second load gives the very pointer of the first; loads tells whether it has a
    // sample at all.
    bool reused;
    bool loads;
};

TEST(SampleCacheTest, ReusesASampleWhileItsFileIsUnchanged) {
    auto nothing = [](const std::string&, const std::string&) {};
    const ChangeCase cases[] = {
        {"nothing changed", true, nothing, true, true},
        {"only the instrument changed", true,
         [](const std::string&, const std::string& sfz) {
             WriteFile(sfz, "<region> sample=a.wav volume=-3\n");
         },
         true, true},
        {"a new modification time", true,
         [](const std::string& sample, const std::string&) { SetModified(sample, 30min); }, false,
         true},
        {"a new size at the old time", true,
         [](const std::string& sample, const std::string&) {
             // The time is taken before the write and put back after it, so that the size alone
             // tells the new file from the old.
             const auto time = std::filesystem::last_write_time(sample);
             WriteWave(sample, {.seconds = 2.0});
             std::filesystem::last_write_time(sample, time);
         },
         false, true},
        {"written just before it was read", false, nothing, false, true},
        {"removed", true,
         [](const std::string& sample, const std::string&) { std::filesystem::remove(sample); },
         false, false},
        {"replaced by a pipe", true,
         [](const std::string& sample, const std::string&) {
             // mkfifo fails on a path that exists, so the wave has to go first.
             std::filesystem::remove(sample);
             ASSERT_EQ(mkfifo(sample.c_str(), 0600), 0);
         },
         false, false},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string sample = folder.Path() + "/a.wav";
        WriteWave(sample, {});
        // Without this the file's time is about now, which the case "written just before it was
        // read" relies on.
        if (c.settled)
            SetModified(sample, 1h);
        const std::string sfz = folder.Write("i.sfz", "<region> sample=a.wav\n");
        SampleCache cache;
        const std::unique_ptr<Instrument> first = LoadInstrument(sfz, cache);
        ASSERT_EQ(first->samples.size(), 1u);
        ASSERT_TRUE(first->samples[0].loaded);
        c.change(sample, sfz);
        const std::unique_ptr<Instrument> second = LoadInstrument(sfz, cache);
        ASSERT_EQ(second->samples.size(), 1u);
        // This compares pointers, not frames. The first instrument is still alive here, so its
        // address cannot have been given to a new vector, and equal pointers mean shared frames.
        EXPECT_EQ(second->samples[0].pcmFloat == first->samples[0].pcmFloat, c.reused);
        EXPECT_EQ(second->samples[0].loaded, c.loads);
    }
}

TEST(SampleCacheTest, KeepsOnlyTheSamplesOfTheLastInstrument) {
    ScratchFolder folder;
    for (const char* name : {"a.wav", "b.wav"}) {
        WriteWave(folder.Path() + "/" + name, {});
        SetModified(folder.Path() + "/" + name, 1h);
    }
    const std::string a = folder.Write("a.sfz", "<region> sample=a.wav\n");
    // b.wav comes first, so a.wav is samples[1] here but samples[0] in a.sfz.
    const std::string b = folder.Write("b.sfz", "<region> sample=b.wav\n<region> sample=a.wav\n");
    const std::string c = folder.Write("c.sfz", "<region> sample=b.wav\n");
    SampleCache cache;
    std::unique_ptr<Instrument> first = LoadInstrument(a, cache);
    const std::weak_ptr<const std::vector<float>> framesA = first->samples[0].pcmFloat;
    // KeepOnly runs after the load; the next instrument is loaded while the cache still holds this
    // one's samples.
    cache.KeepOnly(*first);
    std::unique_ptr<Instrument> second = LoadInstrument(b, cache);
    EXPECT_EQ(second->samples[1].pcmFloat, first->samples[0].pcmFloat)
        << "shared with the instrument before";
    cache.KeepOnly(*second);
    std::unique_ptr<Instrument> third = LoadInstrument(c, cache);
    cache.KeepOnly(*third);
    // The instruments own the frames too, so both that play a.wav must go before the weak pointer
    // can expire.
    first.reset();
    second.reset();
    EXPECT_TRUE(framesA.expired()) << "freed with the last instrument that played it";
}

} // namespace
