#include "bench/instrument/GeneratedInstrument.h"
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

void EnsureCatalogue() {
    if (!OpcodeCatalogue)
        BuildOpcodeCatalogue();
}

// A file read as File > Open reads it, journal cleared.
void ReadFile(benchmark::State& state) {
    EnsureCatalogue();
    const GeneratedInstrument instrument = GenerateInstrument(static_cast<int>(state.range(0)));
    const InstrumentFolder folder(instrument, "read");
    const size_t bytes = instrument.Text().size();
    for (auto _ : state) {
        auto document = std::make_unique<SfzInstrument>();
        ReadSfzFile(document.get(), folder.File(), true, nullptr);
        UndoClear(&document->Journal);
        benchmark::DoNotOptimize(document->HeadRegion);
        // Freeing the document is not part of reading; malloc_trim settles the freed memory
        // now rather than in the next read's first large allocation.
        state.PauseTiming();
        document.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Writes over a buffer larger than the caches (one word a cache line), so that what runs next
// finds none of its data there.
void EvictCaches(std::vector<uint64_t>& buffer) {
    for (size_t i = 0; i < buffer.size(); i += 8)
        buffer[i] += i;
    benchmark::DoNotOptimize(buffer.data());
}

// WriteSfzFile in one grouping mode, the file written. Each write starts with cold caches, as a
// save does after a while of editing: much of a document of 10,000 regions would otherwise stay
// in the last-level cache from one write to the next, far less of a larger one, and the ratio
// of the two would measure the cache rather than the writer.
void WriteFile(benchmark::State& state) {
    EnsureCatalogue();
    const GeneratedInstrument instrument = GenerateInstrument(static_cast<int>(state.range(0)));
    const InstrumentFolder folder(instrument, "write");
    SfzInstrument document;
    ReadSfzFile(&document, folder.File(), true, nullptr);
    UndoClear(&document.Journal);
    document.SortRegions();
    const std::string path = folder.Path() + "written.sfz";
    std::vector<uint64_t> evict(size_t(8) << 20); // 64 MB
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches(evict);
        state.ResumeTiming();
        const FileWriteResult written =
            WriteSfzFile(&document, path, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

} // namespace

BENCHMARK(ReadFile)->ArgName("regions")->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(WriteFile)
    ->ArgNames({"regions", "grouping"})
    ->ArgsProduct({{10000, 20000, 40000, 80000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
