#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "platform/core/DataGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// 30 opcodes of different kinds, range pairs among them.
const char* const Opcodes[30] = {
    "sample",          "lokey",         "hikey",         "lovel",          "hivel",
    "pitch_keycenter", "transpose",     "tune",          "volume",         "pan",
    "width",           "position",      "cutoff",        "resonance",      "fil_type",
    "ampeg_attack",    "ampeg_decay",   "ampeg_sustain", "ampeg_release",  "fileg_attack",
    "fileg_decay",     "fileg_sustain", "fileg_release", "pitcheg_attack", "amplfo_freq",
    "amplfo_depth",    "offset",        "end",           "loop_mode",      "trigger"};

std::unique_ptr<SfzInstrument> MakeDocument(int regions) {
    auto doc = std::make_unique<SfzInstrument>();
    CurrentSampleList = &doc->SampleNames;
    for (int i = 0; i < regions; ++i) {
        SfzRegion* region = doc->AddRegion();
        for (int k = 0; k < 30; ++k) {
            std::string value = std::to_string(k == 0 ? i % 500 : (i * 31 + k) % 100);
            if (k == 0)
                value.append(".wav");
            region->SetOpcode(Opcodes[k], value);
        }
    }
    return doc;
}

// The refresh of the region grid as the main window does it on its one grid: empty it, add the
// columns, sort by the second column, fill every row.
void Refresh(SfzInstrument& doc, TStringGrid& grid) {
    grid.SetRowCount(1);
    grid.SetColCount(0);
    doc.MarkUsedOpcodes();
    OpcodeCatalogue->AddGridColumns(grid, false);
    doc.SortRegions();
    doc.FillGrid(grid);
}

// Every refresh after the document's first: the first one also gives each region the params
// of every shown column, once.
void SortAndFill(benchmark::State& state) {
    ClearOpcodeCatalogue();
    BuildOpcodeCatalogue();
    const auto doc = MakeDocument(static_cast<int>(state.range(0)));
    doc->SortColumn = 2;
    TStringGrid grid;
    Refresh(*doc, grid);
    for (auto _ : state) {
        Refresh(*doc, grid);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ClearOpcodeCatalogue();
}

BENCHMARK(SortAndFill)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
