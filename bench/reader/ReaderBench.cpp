#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An instrument of the given number of regions, about 100 bytes each, in groups of 16 with a
// comment now and then, as sample libraries are written.
std::string Instrument(int regions) {
    std::string text = "// Generated grand piano\r\n//@author=bench\r\n\r\n";
    for (int i = 0; i < regions; ++i) {
        const int key = 21 + (i / 16) % 88;
        const int layer = i % 16;
        if (layer == 0)
            text += "<group>\r\nvolume=-" + std::to_string(i % 7) + "\r\namp_veltrack=80\r\n";
        text += "<region>\r\nsample=samples/piano_" + std::to_string(i) + ".wav\r\n";
        text += "lokey=" + std::to_string(key) + " hikey=" + std::to_string(key) +
                " pitch_keycenter=" + std::to_string(key) + "\r\n";
        text += "lovel=" + std::to_string(layer * 8) + " hivel=" + std::to_string(layer * 8 + 7) +
                " offset=" + std::to_string(i * 13 % 5000) + "\r\n";
        if (i % 50 == 0)
            text += "// round robin " + std::to_string(i) + "\r\n";
    }
    return text;
}

void EnsureCatalogue() {
    if (!OpcodeCatalogue)
        BuildOpcodeCatalogue();
}

std::string TemporaryFile(const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zumar-bench-" + std::to_string(getpid()) + ".sfz"))
                           .string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A file read as File > Open reads it, journal cleared.
void ReadFile(benchmark::State& state) {
    EnsureCatalogue();
    const std::string text = Instrument(static_cast<int>(state.range(0)));
    const std::string path = TemporaryFile(text);
    for (auto _ : state) {
        auto document = std::make_unique<SfzInstrument>();
        ReadSfzFile(document.get(), path, true, nullptr);
        UndoClear(&document->Journal);
        benchmark::DoNotOptimize(document->HeadRegion);
        // Freeing the document is not part of reading; malloc_trim settles the freed memory
        // now rather than in the next read's first large allocation.
        state.PauseTiming();
        document.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Writes over a buffer larger than the caches (one word a cache line), so that what runs next
// finds none of its data there.
void EvictCaches(std::vector<uint64_t>& buffer) {
    for (size_t i = 0; i < buffer.size(); i += 8)
        buffer[i] += i;
    benchmark::DoNotOptimize(buffer.data());
}

// The text WriteSfzFile writes, in one grouping mode; the file itself is then one write and a
// rename. Each write starts with cold caches, as a save does after a while of editing: much of
// a document of 10,000 regions (about 12 MB of heap) would otherwise stay in the last-level
// cache from one write to the next, far less of one of 20,000, and the ratio of the two would
// measure the cache rather than the writer.
void WriteText(benchmark::State& state) {
    EnsureCatalogue();
    const std::string path = TemporaryFile(Instrument(static_cast<int>(state.range(0))));
    SfzInstrument document;
    ReadSfzFile(&document, path, true, nullptr);
    UndoClear(&document.Journal);
    std::remove(path.c_str());
    document.SortRegions();
    size_t bytes = 0;
    std::vector<uint64_t> evict(size_t(8) << 20); // 64 MB
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches(evict);
        state.ResumeTiming();
        std::string text =
            BuildSfzFileText(&document, "bench.sfz", static_cast<int>(state.range(1)));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

} // namespace

BENCHMARK(ReadFile)->ArgName("regions")->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteText)
    ->ArgNames({"regions", "grouping"})
    ->ArgsProduct({{10000, 20000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
