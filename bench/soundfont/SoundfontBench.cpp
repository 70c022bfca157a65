// SoundFont import speed, as ratios measured in one run:
// - "large_over_small": listing a bank with 100 MB of samples against one with 1 MB; listing reads
//   no sample data, so the goal is about 1.
// - "ms_per_preset": converting a preset of 100 zones (goal: under 20 ms).
// - "extract_over_synced_copy": writing a sample as a WAV file against copying its bytes from
//   file to file and flushing them to disk, as every file the program writes is flushed (goal: at
//   most 2); "extract_over_copy" against a copy left in the page cache, for reference.
// - "whole_bank_over_unflushed": converting every preset of fluid-soundfont-gm and saving its
//   samples into one folder, against the same work with every flush to disk made a no-op (goal:
//   at most 2); "one_by_one_over_unflushed" times extracting each sample alone, flushed in turn,
//   for reference.

#include "tests/soundfont/BankBuilder.h"
#include "tests/soundfont/ConvertedDocument.h"

#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "platform/core/LogPane.h"
#include "platform/core/StringList.h"
#include "soundfont/Sf2Generators.h"
#include "soundfont/SfzSoundfont.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The program's flushes to disk reach these definitions before the C library's, so that one run
// can time the same work without them.
namespace {
bool FlushToDisk = true;
} // namespace

extern "C" int fsync(int fd) {
    return FlushToDisk ? static_cast<int>(syscall(SYS_fsync, fd)) : 0;
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    return FlushToDisk ? static_cast<int>(syscall(SYS_sync_file_range, fd, offset, count, flags))
                       : 0;
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zumar-sf2-bench-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(Path); }
    std::string File(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
};

// A bank of 128 presets over one instrument and one sample, with extra bytes of sample data.
BankBuilder ListingBank(size_t sampleBytes) {
    BankBuilder b;
    b.Samples = {MonoSample("Tone", Ramp(1000, 0))};
    b.Instruments = {{"I", {ZoneSpec{{Gen(GenSampleId, 0)}}}}};
    for (int p = 127; p >= 0; --p)
        b.Presets.push_back({"Preset " + std::to_string(p),
                             static_cast<uint16_t>(p),
                             0,
                             {ZoneSpec{{Gen(GenInstrument, 0)}}}});
    b.ExtraSampleBytes = sampleBytes;
    return b;
}

void BM_ListPresets(benchmark::State& state) {
    Folder folder;
    const std::string small = folder.File("small.sf2"), large = folder.File("large.sf2");
    ListingBank(1 << 20).Write(small);
    ListingBank(100 << 20).Write(large);
    double smallTime = 0, largeTime = 0;
    for (auto _ : state) {
        for (const std::string* path : {&small, &large}) {
            SfzSoundfont bank;
            StringList list;
            LogPane log;
            auto start = Clock::now();
            bank.ReadSoundfont(*path, "", nullptr, &list, &log, nullptr, 0, 0, SfzSoundfont::List);
            (path == &small ? smallTime : largeTime) += Seconds(start);
            benchmark::DoNotOptimize(list.Count());
        }
    }
    state.counters["large_over_small"] = largeTime / smallTime;
}
BENCHMARK(BM_ListPresets)->Unit(benchmark::kMicrosecond);

// One preset over an instrument of 100 zones, each with a key range, a loop and envelopes.
BankBuilder ZoneBank() {
    BankBuilder b;
    std::vector<ZoneSpec> zones = {ZoneSpec{{Gen(GenFineTune, 3), Gen(GenReleaseVolEnv, -1200)}}};
    for (int z = 0; z < 100; ++z) {
        b.Samples.push_back(MonoSample("Note " + std::to_string(z), Ramp(64, 0)));
        zones.push_back(ZoneSpec{{Range(GenKeyRange, z, z + 27), Range(GenVelRange, 0, 127),
                                  Gen(GenAttackVolEnv, -7973), Gen(GenSustainVolEnv, 200),
                                  Gen(GenInitialFilterFc, 9000), Gen(GenPan, z * 10 - 500),
                                  Gen(GenSampleModes, 1), Gen(GenSampleId, z)}});
    }
    b.Instruments = {{"Keys", zones}};
    b.Presets = {{"Keys",
                  0,
                  0,
                  {ZoneSpec{{Gen(GenInitialAttenuation, 20)}},
                   ZoneSpec{{Range(GenKeyRange, 0, 127), Gen(GenInstrument, 0)}}}}};
    return b;
}

void BM_ConvertPreset100Zones(benchmark::State& state) {
    ClearOpcodeCatalogue();
    BuildOpcodeCatalogue();
    Folder folder;
    const std::string path = folder.File("zones.sf2");
    ZoneBank().Write(path);
    double total = 0;
    for (auto _ : state) {
        SfzInstrument document;
        CurrentSampleList = &document.SampleNames;
        SfzSoundfont bank;
        LogPane log;
        auto start = Clock::now();
        bank.ReadSoundfont(path, "Keys", &document, nullptr, &log, nullptr, 0, 0,
                           SfzSoundfont::Convert);
        total += Seconds(start);
        benchmark::DoNotOptimize(document.CountRegions());
        CurrentSampleList = nullptr;
    }
    state.counters["ms_per_preset"] = 1000 * total / static_cast<double>(state.iterations());
    ClearOpcodeCatalogue();
}
BENCHMARK(BM_ConvertPreset100Zones)->Unit(benchmark::kMillisecond);

// Copies count bytes at offset of one file into a new file, flushed to disk when synced.
void CopyBytes(const std::string& from, uint64_t offset, size_t count, const std::string& to,
               bool synced) {
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(count);
    benchmark::DoNotOptimize(pread(in, buffer.data(), count, static_cast<off_t>(offset)));
    benchmark::DoNotOptimize(write(out, buffer.data(), count));
    if (synced)
        fsync(out);
    close(out);
    close(in);
}

void BM_ExtractVersusCopy(benchmark::State& state) {
    ClearOpcodeCatalogue();
    BuildOpcodeCatalogue();
    Folder folder;
    const std::string path = folder.File("big.sf2");
    constexpr int Frames = 8 << 20; // 16 MB of samples
    BankBuilder b;
    b.Samples = {MonoSample("Big", Ramp(Frames, 0))};
    b.Instruments = {{"I", {ZoneSpec{{Gen(GenSampleId, 0)}}}}};
    b.Presets = {{"P", 0, 0, {ZoneSpec{{Gen(GenInstrument, 0)}}}}};
    b.Write(path);
    {
        LogPane log;
        const std::unique_ptr<SfzInstrument> document = ConvertPreset(path, "P", log);
        SfzSample* entry = document->SampleChain->Next;
        const fs::path saved = fs::current_path();
        fs::current_path(folder.Path);

        double extractTime = 0, copyTime = 0, syncedTime = 0;
        for (auto _ : state) {
            entry->Pending = 1;
            auto start = Clock::now();
            SfzSoundfont reader;
            reader.ExtractSample(*entry, &log);
            extractTime += Seconds(start);
            start = Clock::now();
            CopyBytes(path, 64, static_cast<size_t>(Frames) * 2, folder.File("copy.raw"), false);
            copyTime += Seconds(start);
            start = Clock::now();
            CopyBytes(path, 64, static_cast<size_t>(Frames) * 2, folder.File("synced.raw"), true);
            syncedTime += Seconds(start);
        }
        fs::current_path(saved);
        state.counters["extract_over_synced_copy"] = extractTime / syncedTime;
        state.counters["extract_over_copy"] = extractTime / copyTime;
        CurrentSampleList = nullptr;
    }
    ClearOpcodeCatalogue();
}
BENCHMARK(BM_ExtractVersusCopy)->Unit(benchmark::kMillisecond);

const char* const GeneralMidiBank = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

enum class Saving { Together, OneByOne };

// Converts every preset of the bank and saves its samples into folder, as the editor does for
// each imported preset; returns the seconds taken.
double ConvertAndSaveEveryPreset(const std::vector<std::string>& presets, const std::string& folder,
                                 Saving saving) {
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    auto start = Clock::now();
    for (const std::string& preset : presets) {
        LogPane log;
        const std::unique_ptr<SfzInstrument> document = ConvertPreset(GeneralMidiBank, preset, log);
        const std::vector<SfzSample*> pending = PendingEntries(*document);
        if (saving == Saving::Together) {
            ExtractTogether(pending);
        } else {
            std::vector<LogPane> logs(pending.size());
            SoundfontSampleCache cache;
            for (size_t i = 0; i < pending.size(); ++i) {
                SfzSoundfont reader;
                reader.ExtractSample(*pending[i], &logs[i], &cache);
            }
        }
        CurrentSampleList = nullptr;
    }
    const double seconds = Seconds(start);
    fs::current_path(saved);
    sync(); // what one run left unwritten does not slow the next
    return seconds;
}

void BM_SaveWholeBank(benchmark::State& state) {
    if (!fs::exists(GeneralMidiBank)) {
        state.SkipWithError("fluid-soundfont-gm is not installed");
        return;
    }
    ClearOpcodeCatalogue();
    BuildOpcodeCatalogue();
    std::vector<std::string> presets;
    {
        SfzSoundfont bank;
        StringList list;
        LogPane log;
        bank.ReadSoundfont(GeneralMidiBank, "", nullptr, &list, &log, nullptr, 0, 0,
                           SfzSoundfont::List);
        for (int i = 0; i < list.Count(); ++i)
            presets.push_back(list[i]);
    }
    Folder folder;
    double together = 0, unflushed = 0, oneByOne = 0;
    for (auto _ : state) {
        FlushToDisk = false;
        unflushed += ConvertAndSaveEveryPreset(presets, folder.Path, Saving::Together);
        FlushToDisk = true;
        together += ConvertAndSaveEveryPreset(presets, folder.Path, Saving::Together);
        oneByOne += ConvertAndSaveEveryPreset(presets, folder.Path, Saving::OneByOne);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["presets"] = static_cast<double>(presets.size());
    state.counters["s_whole_bank"] = together / runs;
    state.counters["s_unflushed"] = unflushed / runs;
    state.counters["s_one_by_one"] = oneByOne / runs;
    state.counters["whole_bank_over_unflushed"] = together / unflushed;
    state.counters["one_by_one_over_unflushed"] = oneByOne / unflushed;
    ClearOpcodeCatalogue();
}
BENCHMARK(BM_SaveWholeBank)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
