#include "bench/instrument/GeneratedInstrument.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzSample.h"
#include "model/UndoJournal.h"
#include "platform/core/DataGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The refresh of the region grid as the main window does it on its one grid: empty it, add the
// columns, sort by the second column, fill every row. The grid has no view here, so texts are
// measured as 6 pixels a byte: this is the model's share of a refresh (the window benchmark
// measures the whole, in the view's font).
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
    const GeneratedInstrument instrument = GenerateInstrument(static_cast<int>(state.range(0)));
    const InstrumentFolder folder(instrument, "grid");
    SfzInstrument doc;
    doc.FullPath = folder.File();
    doc.HasFile = 1;
    CurrentSampleList = &doc.SampleNames;
    ReadSfzFile(&doc, folder.File(), true, nullptr);
    UndoClear(&doc.Journal);
    doc.UpdateSampleList();
    doc.SampleChain->AddToStringList(doc.SampleNames); // as the window lists them
    doc.SortColumn = 2;
    TStringGrid grid;
    Refresh(doc, grid);
    for (auto _ : state) {
        Refresh(doc, grid);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CurrentSampleList = nullptr;
    ClearOpcodeCatalogue();
}

BENCHMARK(SortAndFill)
    ->ArgName("regions")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

} // namespace
