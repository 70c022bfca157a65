#include "bench/instrument/GeneratedInstrument.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzParamDef.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The sample names of generated instruments, every one distinct, as a file's free texts are.
const std::vector<std::string>& Texts(size_t n) {
    static std::vector<std::string> texts;
    if (texts.size() < n) {
        texts = GenerateInstrument(static_cast<int>(n)).Samples;
        // Mixed letter case, as names typed by people come: the look-ups are case-blind.
        for (size_t i = 0; i < texts.size(); i += 3)
            texts[i][0] = static_cast<char>(texts[i][0] ^ 0x20);
    }
    return texts;
}

// The texts parsed into cells, as a reading does: what is timed, and what callgrind counts.
[[gnu::noinline]] void ParseAll(const SfzParamDef& def, const std::vector<std::string>& texts) {
    ValueCell cell;
    for (const std::string& text : texts) {
        def.ParseValue(text, cell);
        benchmark::DoNotOptimize(cell.Value);
    }
}

// Parses n distinct free texts into cells, each new to the text pool, or (held) each of them
// once more, as a second reading of the same texts does. Sizes are those instruments reach. The
// cost per text must stay flat as n doubles; the "/once" runs take one iteration, for
// instruction counts under callgrind, where wall time is noisy:
//   valgrind --tool=callgrind --toggle-collect='*ParseAll*' model_bench
//       --benchmark_filter='ParseTexts/once/100000/0'
void ParseTexts(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const bool held = state.range(1) != 0;
    const std::vector<std::string>& all = Texts(n);
    const std::vector<std::string> texts(all.begin(), all.begin() + static_cast<long>(n));
    for (auto _ : state) {
        state.PauseTiming();
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
        const SfzParamDef* volume = FindParamDef("volume");
        ValueCell cell;
        if (held)
            for (const std::string& text : texts)
                volume->ParseValue(text, cell);
        state.ResumeTiming();
        ParseAll(*volume, texts);
        state.PauseTiming();
        ClearOpcodeCatalogue();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

BENCHMARK(ParseTexts)
    ->ArgNames({"texts", "held"})
    ->ArgsProduct({{50000, 100000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ParseTexts)
    ->Name("ParseTexts/once")
    ->ArgsProduct({{100000, 200000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
