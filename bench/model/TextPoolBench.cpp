#include "model/OpcodeCatalogue.h"
#include "model/SfzParamDef.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Parses n distinct free texts into cells: every one is new to the text pool. The cost per text
// must stay flat as n doubles (items_per_second about equal for both sizes).
void ParseDistinctTexts(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<std::string> texts;
    texts.reserve(n);
    for (size_t i = 0; i < n; ++i)
        texts.push_back("Text" + std::to_string(i * 7919 % n) + "_x");
    for (auto _ : state) {
        state.PauseTiming();
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
        const SfzParamDef* volume = FindParamDef("volume");
        ValueCell cell;
        state.ResumeTiming();
        for (const std::string& text : texts) {
            volume->ParseValue(text, cell);
            benchmark::DoNotOptimize(cell.Value);
        }
        state.PauseTiming();
        ClearOpcodeCatalogue();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

BENCHMARK(ParseDistinctTexts)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace
