// The memory an instrument takes: 1 GiB of 16-bit stereo WAV files (256 samples of 24 s) are
// loaded, and the resident size of the whole process is read afterwards. "resident_gib" is the
// number to hold under 1.15; "peak_gib" is the most the process held on the way.

#include "player/InstrumentLoader.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes 256 distinct WAV files and an SFZ text naming them, loads the lot once through
// LoadInstrument and reports the process's memory while the instrument is still alive. The figures
// cover the whole process, so the files are written in small blocks to keep the setup from
// weighing on them.
constexpr int Rate = 44100;
constexpr int Samples = 256;
// A stereo 16-bit frame takes 4 bytes: 2^30 / 256 / 4 is 1,048,576 frames, or 23.8 s.
constexpr sf_count_t FramesEach = (std::int64_t{1} << 30) / Samples / 4;

double Gib(double bytes) {
    return bytes / static_cast<double>(1 << 30);
}

// The fields of statm count pages; the total is read only to reach the resident size after it.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark since the process began and does not
// fall when memory is freed.
double PeakBytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void WriteWav(const std::string& path, int number) {
    SF_INFO info = {};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<std::int16_t> block(2 * 65536);
    // 48 files to the octave: number 0 is 55 Hz, 48 is 110 Hz and 255 about 2186 Hz, so no two
    // files hold the same data.
    const double frequency = 55.0 * std::exp2(number / 48.0);
    for (sf_count_t done = 0; done < FramesEach;) {
        const sf_count_t frames = std::min<sf_count_t>(65536, FramesEach - done);
        for (sf_count_t f = 0; f < frames; ++f) {
            const double t = static_cast<double>(done + f) / Rate;
            // The peak of 20000 falls to about 7358 after 8 s. It stays within 16 bits, and so
            // does its negation, which makes the right channel differ from the left.
            const auto value = static_cast<std::int16_t>(20000.0 * std::exp(-t / 8.0) *
                                                         std::sin(2.0 * M_PI * frequency * t));
            block[static_cast<std::size_t>(2 * f)] = value;
            block[static_cast<std::size_t>(2 * f + 1)] = static_cast<std::int16_t>(-value);
        }
        sf_writef_short(file, block.data(), frames);
        done += frames;
    }
    sf_close(file);
}

void BM_ResidentAfterLoading1GibOf16BitWavs(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zumar-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    std::string text;
    for (int i = 0; i < Samples; ++i) {
        const std::string name = std::to_string(i) + ".wav";
        WriteWav(folder + "/" + name, i);
        text += "<region> sample=" + name + " key=" + std::to_string(i % 128) + "\n";
    }
    std::ofstream(folder + "/big.sfz") << text;
    // Summed from the files on disk, headers included, so that it can be set against the resident
    // size.
    double wavBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".wav")
            wavBytes += static_cast<double>(entry.file_size());

    for (auto _ : state) {
        std::unique_ptr<Instrument> instrument = LoadInstrument(folder + "/big.sfz");
        if (instrument->samplesLoaded != Samples)
            state.SkipWithError("not every sample loaded");
        state.counters["wav_gib"] = Gib(wavBytes);
        state.counters["resident_gib"] = Gib(ResidentBytes());
        state.counters["peak_gib"] = Gib(PeakBytes());
    }
    std::filesystem::remove_all(folder);
}
// One iteration only: a second load would start from a heap and a peak that the first had already
// raised.
BENCHMARK(BM_ResidentAfterLoading1GibOf16BitWavs)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
