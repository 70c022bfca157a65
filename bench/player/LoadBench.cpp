// Loading an electric piano of 450 regions over 195 16-bit FLAC samples (65 mono, 130 stereo; 4
// to 12 s long), laid out like a real one: six keyswitched layers of 15 key ranges by 5
// velocities. Both times run from effSetChunk until the audio thread holds the instrument.
// - "new_over_before": the first load against loading as the player did before, on the caller's
//   thread with every sample read as floats (goal: at most 1).
// - "swap_ms": loading it again after a save that changed one value (goal: under 20 ms).

#include "player/InstrumentLoader.h"
#include "player/SfzPlayer.h"
#include "player/SfzText.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Rate = 44100;
// Each sample set holds 13 x 5 = 65 files, so the three sets give the 195 samples, while 6 layers
// x 5 velocities x 15 key ranges give the 450 regions. The status texts checked in the benchmarks
// repeat these totals and must change with them.
constexpr int Zones = 15, Layers = 5, SampledZones = 13;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// A decaying tone with a little noise, so that it compresses as recordings do.
void WriteFlac(const std::string& path, int channels, double seconds, double frequency) {
    SF_INFO info = {};
    info.samplerate = Rate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto frames = static_cast<sf_count_t>(seconds * Rate);
    std::vector<std::int16_t> data(static_cast<std::size_t>(frames * channels));
    // The fixed seed makes every run write the same data for the same arguments.
    std::uint32_t seed = 1;
    for (sf_count_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / Rate;
        const double tone = std::exp(-t / 3.0) * (std::sin(2 * M_PI * frequency * t) +
                                                  0.3 * std::sin(4 * M_PI * frequency * t));
        for (int c = 0; c < channels; ++c) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. Each channel
            // draws its own value, so the two sides of a stereo file differ in their noise.
            seed = seed * 1664525u + 1013904223u;
            // The top six bits give 0 to 63, so the noise runs from -32 to 31. The tone stays
            // below 1.3, and 14000 x 1.3 = 18200 plus the noise still fits 16 bits; a larger
            // factor must keep that true.
            data[static_cast<std::size_t>(f * channels + c)] =
                static_cast<std::int16_t>(14000.0 * tone + static_cast<double>(seed >> 26) - 32.0);
        }
    }
    // The count is in frames, not single values: a stereo frame takes two entries of data.
    sf_writef_short(file, data.data(), frames);
    sf_close(file);
}

// The three sample sets, each with and without velocity crossfades: six layers of 75 regions.
std::string InstrumentText(int release) {
    const char* sets[] = {"mono", "st", "sv"};
    std::string text = "<control>\n<global> volume=6 sw_lokey=G7 sw_hikey=C8 sw_default=G7\n";
    for (int layer = 0; layer < 6; ++layer) {
        // The layers answer to keys 103 to 108, which are the G7 to C8 of the global line, so
        // sw_default=G7 selects layer 0.
        text += "<master> sw_last=" + std::to_string(103 + layer) + "\n";
        for (int v = 0; v < Layers; ++v) {
            // Velocity bands are 25 wide: v=0 gives 1 to 25 and v=4 gives 101 to 125. Even layers
            // add the crossfade opcode and odd ones do not, while layer / 2 picks the set, so
            // layers 0 and 1 both use "mono".
            text += "<group> lovel=" + std::to_string(v * 25 + 1) +
                    " hivel=" + std::to_string(v * 25 + 25);
            text += layer % 2 ? "\n" : " xfin_lovel=" + std::to_string(v * 25) + "\n";
            for (int z = 0; z < Zones; ++z) {
                // Six keys a range: z=0 covers 21 to 26 with its centre at 24, z=14 covers 105 to
                // 110. Ranges 13 and 14 have no files of their own and share those of range 12.
                // The release digit is appended after "0.", so 5 means 0.5 s; a two-digit 10 would
                // read as 0.10.
                const int key = 21 + z * 6;
                text += "<region> sample=" + std::string(sets[layer / 2]) + "/" +
                        std::to_string(std::min(z, SampledZones - 1)) + "_" + std::to_string(v) +
                        ".flac lokey=" + std::to_string(key) + " hikey=" + std::to_string(key + 5) +
                        " pitch_keycenter=" + std::to_string(key + 3) + " ampeg_release=0." +
                        std::to_string(release) + "\n";
            }
        }
    }
    return text;
}

// Sample reading as the player did it before: every value as a float, appended one by one.
void ReadAsBefore(const std::string& path, std::vector<float>& data) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // A file that cannot be opened leaves data empty.
    if (!file)
        return;
    const int channels = std::min(info.channels, 2);
    // The block is sized by the file's own channel count, because libsndfile delivers every
    // channel of a frame even where only the first two are kept below.
    std::vector<float> block(static_cast<std::size_t>(info.channels) * 4096);
    // Four silent frames go before the sound and four after it, hence the 8 extra frames reserved.
    data.assign(static_cast<std::size_t>(4 * channels), 0.0f);
    data.reserve(static_cast<std::size_t>((info.frames + 8) * channels));
    sf_count_t read = 0;
    while ((read = sf_readf_float(file, block.data(), 4096)) > 0)
        for (sf_count_t f = 0; f < read; ++f)
            for (int c = 0; c < channels; ++c)
                data.push_back(block[static_cast<std::size_t>(f * info.channels + c)]);
    // Nothing uses the result; the query counts only as part of the time this way of loading
    // takes.
    SF_INSTRUMENT instrument = {};
    sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument);
    sf_close(file);
    data.resize(data.size() + static_cast<std::size_t>(4 * channels), 0.0f);
}

struct Piano {
    Piano() {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "zumar-load-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        const char* sets[] = {"mono", "st", "sv"};
        for (int s = 0; s < 3; ++s) {
            fs::create_directory(folder + "/" + sets[s]);
            for (int z = 0; z < SampledZones; ++z)
                for (int v = 0; v < Layers; ++v) {
                    const std::string path = folder + "/" + sets[s] + "/" + std::to_string(z) +
                                             "_" + std::to_string(v) + ".flac";
                    // Lengths fall from 12 s at z=0 to 4.8 s at z=12. The pitch matches the
                    // region's pitch_keycenter: 27.5 Hz is key 21, so z=0 sounds three semitones
                    // above it, at key 24, about 32.7 Hz.
                    WriteFlac(path, s == 0 ? 1 : 2, 12.0 - 0.6 * z,
                              27.5 * std::exp2((z * 6 + 3) / 12.0));
                    // A library's samples were written long before they are played.
                    fs::last_write_time(path,
                                        fs::file_time_type::clock::now() - std::chrono::hours(24));
                }
        }
        sfz = folder + "/piano.sfz";
        // Needs sfz to be set already, since Save writes to that path.
        Save(5);
    }
    ~Piano() { fs::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the whole text is written out
    // when Save returns.
    void Save(int release) const { std::ofstream(sfz) << InstrumentText(release); }

    std::string folder, sfz;
};

const Piano& ThePiano() {
    // Built on first use and shared by both benchmarks, so the samples are encoded once a process;
    // the folder is removed when the program exits.
    static const Piano piano;
    return piano;
}

class Player {
public:
    Player() : player_(new SfzPlayer(QuietHost)), effect_(player_->Effect()) {
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(Rate));
    }
    // Teardown goes through effClose alone; nothing is deleted here.
    ~Player() { Dispatch(effClose); }
    // Sends the path as the host does and returns once the audio thread holds the instrument.
    void Load(const std::string& path) {
        Dispatch(effIdle);
        // The path starts at byte 1056 of a zeroed chunk, and the one extra byte ends it with a
        // null.
        std::vector<char> chunk(1056 + path.size() + 1, 0);
        std::memcpy(chunk.data() + 1056, path.c_str(), path.size());
        Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        while (player_->Loading())
            std::this_thread::yield();
        // This thread plays the audio thread's part. A block of zero frames lets the player take
        // over the loaded instrument without rendering sound, which is why null buffers will do.
        effect_->process(effect_, nullptr, nullptr, 0);
    }
    const SfzPlayer& Engine() const { return *player_; }

private:
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }

    // Must stay declared ahead of effect_, whose initialiser reads it.
    SfzPlayer* player_;
    AEffect* effect_;
};

// Returns the samples, to be freed outside the time measured.
std::vector<std::vector<float>> LoadAsBefore(const std::string& sfz, const std::string& folder) {
    std::ifstream file(sfz);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // Regions share samples, so the names already read are kept: 450 regions lead to 195 reads.
    std::unordered_set<std::string> read;
    std::vector<std::vector<float>> samples;
    // The scan result lives as long as the loop because regions is a data member of it; reached
    // through a function returning a reference, it could be gone before the first pass.
    for (const SfzRegionText& region : ScanSfzText(text).regions)
        if (const std::string* name = FindOpcode(region.opcodes, "sample"))
            if (read.insert(*name).second)
                ReadAsBefore(folder + "/" + *name, samples.emplace_back());
    // The region descriptions, built as now.
    benchmark::DoNotOptimize(BuildInstrument(text, "/nonexistent-zumar-bench/"));
    return samples;
}

void BM_FirstLoad450Regions(benchmark::State& state) {
    const Piano& piano = ThePiano();
    double before = 0, now = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<std::vector<float>> samples = LoadAsBefore(piano.sfz, piano.folder);
        before += Seconds(start);
        samples.clear();
        // A new player each time, so no load here is a reload, and built before the clock
        // restarts, so opening it is not counted.
        Player player;
        start = Clock::now();
        player.Load(piano.sfz);
        now += Seconds(start);
        // The text must match exactly: a load that missed samples would be quicker and make the
        // ratio meaningless.
        if (player.Engine().StatusLines()[2] != "Samples loaded: 195, missing: 0")
            state.SkipWithError("not every sample loaded");
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["before_ms"] = 1000 * before / runs;
    state.counters["new_ms"] = 1000 * now / runs;
    // A ratio of the two totals, so the number of runs cancels out. Below 1 the player's load is
    // the faster; the benchmark's own time covers both loads together.
    state.counters["new_over_before"] = now / before;
}
BENCHMARK(BM_FirstLoad450Regions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReloadAfterOneValueChanged(benchmark::State& state) {
    const Piano& piano = ThePiano();
    Player player;
    // The full load happens here, untimed, so that the loop measures reloads only.
    player.Load(piano.sfz);
    double total = 0;
    int release = 5;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates 6, 5, 6 and so on, so that no two saves in a row within the loop write the
        // same text.
        release = release == 5 ? 6 : 5;
        piano.Save(release);
        state.ResumeTiming();
        const auto start = Clock::now();
        player.Load(piano.sfz);
        total += Seconds(start);
    }
    // Checked once, after the loop, so it speaks for the last load.
    if (player.Engine().StatusLines()[1] != "Regions: 450")
        state.SkipWithError("the instrument did not load");
    state.counters["swap_ms"] = 1000 * total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReloadAfterOneValueChanged)->Unit(benchmark::kMillisecond);

} // namespace
