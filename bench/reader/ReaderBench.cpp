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

// The heap in use, in bytes.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// A file read as File > Open reads it, journal cleared; also the heap the document takes a
// region.
void ReadFile(benchmark::State& state) {
    EnsureCatalogue();
    const GeneratedInstrument instrument = GenerateInstrument(static_cast<int>(state.range(0)));
    const InstrumentFolder folder(instrument, "read");
    const size_t bytes = instrument.Text().size();
    size_t documentBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        auto document = std::make_unique<SfzInstrument>();
        ReadSfzFile(document.get(), folder.File(), true, nullptr);
        UndoClear(&document->Journal);
        benchmark::DoNotOptimize(document->HeadRegion);
        // Freeing the document is not part of reading; malloc_trim settles the freed memory
        // now rather than in the next read's first large allocation.
        state.PauseTiming();
        documentBytes = HeapInUse() - before;
        document.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["heap_per_region"] =
        static_cast<double>(documentBytes) / static_cast<double>(state.range(0));
}

// The sample table of a document just read: every region's sample found from the document's
// folder, each sample its own file in sub-folders.
void SampleTable(benchmark::State& state) {
    EnsureCatalogue();
    const GeneratedInstrument instrument = GenerateInstrument(static_cast<int>(state.range(0)));
    const InstrumentFolder folder(instrument, "samples");
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<SfzInstrument>();
        document->FullPath = folder.File();
        document->HasFile = 1;
        ReadSfzFile(document.get(), folder.File(), true, nullptr);
        UndoClear(&document->Journal);
        state.ResumeTiming();
        benchmark::DoNotOptimize(document->UpdateSampleList());
        state.PauseTiming();
        document.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Text of many distinct opcodes, as fuzzing makes them: numbered controller opcodes, each number
// its own, so that every one is a new run-time def and a range member with its partner.
std::string ManyOpcodes(size_t bytes) {
    std::string text;
    for (int n = 1; text.size() < bytes; ++n) {
        const std::string cc = std::to_string(n);
        text += "amplitude_oncc" + cc + "=50 locc" + cc + "=0 hicc" + cc + "=127\n";
    }
    return text;
}

// Reads text with a fresh catalogue each time, so that every opcode is met for the first time.
void ReadFreshly(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        state.PauseTiming();
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
        auto document = std::make_unique<SfzInstrument>();
        state.ResumeTiming();
        ReadPreparedSfzText(document.get(), PrepareSfzFileText(text), true, nullptr);
        benchmark::DoNotOptimize(document->HeadRegion);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// One region of the size in kilobytes. Reading must stay linear in the opcodes of one region:
// twice the size, twice the time (and twice the instructions, as callgrind counts them).
void ReadLargeRegion(benchmark::State& state) {
    ReadFreshly(state, "<region> sample=a.wav\n" + ManyOpcodes(size_t(state.range(0)) << 10));
}

// A <group> of 64 KB that the regions after it copy.
void ReadLargeGroup(benchmark::State& state) {
    std::string text = "<group>\n" + ManyOpcodes(size_t(64) << 10);
    for (int n = 0; n < state.range(0); ++n)
        text += "<region> sample=" + std::to_string(n) + ".wav\n";
    ReadFreshly(state, text);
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
BENCHMARK(SampleTable)
    ->ArgName("regions")
    ->ArgsProduct({{10000, 20000, 40000, 80000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLargeRegion)
    ->ArgName("kilobytes")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLargeGroup)->ArgName("regions")->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFile)
    ->ArgNames({"regions", "grouping"})
    ->ArgsProduct({{10000, 20000, 40000, 80000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
