#include "bench/instrument/GeneratedInstrument.h"
#include "bench/support/OffscreenApplication.h"
#include "platform/qt/GridView.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// A generated instrument's regions as grid rows, one column per opcode.
struct Table {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;
};

const Table& Instrument(int rows) {
    static Table table;
    if (static_cast<int>(table.Rows.size()) != rows) {
        const GeneratedInstrument instrument = GenerateInstrument(rows);
        table = {instrument.Columns(), instrument.Rows()};
    }
    return table;
}

// Fills the grid row by row as a document's fill does, every text measured in the view's font
// for its column's width.
void Fill(TStringGrid& grid, const Table& table) {
    const int cols = static_cast<int>(table.Columns.size()) + 1;
    grid.SetRowCount(1);
    grid.SetColCount(cols);
    for (int col = 1; col < cols; ++col) {
        grid.SetCell(col, 0, table.Columns[col - 1]);
        grid.SetColWidth(col, grid.TextWidth(table.Columns[col - 1]) + 6);
    }
    int row = 0;
    for (const std::vector<std::string>& cells : table.Rows) {
        grid.SetRowCount(++row + 1);
        grid.SetFixedRows(1);
        for (int col = 1; col < cols; ++col) {
            const std::string& text = cells[col - 1];
            if (text.empty())
                continue;
            grid.SetCell(col, row, text);
            const int width = std::max(grid.TextWidth(text) + 6, 45);
            if (grid.ColWidths(col) < width)
                grid.SetColWidth(col, width);
        }
    }
    grid.SetFixedCols(1);
}

// One scroll step and the repaint of the whole visible grid: the cost must not grow with the
// number of rows.
void ScrollAndPaint(benchmark::State& state) {
    OffscreenApplication("grid_view_bench");
    const int rows = static_cast<int>(state.range(0));
    GridView view;
    view.resize(1000, 700);
    view.Grid().SetDefaultRowHeight(19);
    Fill(view.Grid(), Instrument(rows));
    view.OnDrawCell = [](QPainter& canvas, int, int, const PixelRect& rect, GridDrawState) {
        canvas.fillRect(rect.Left, rect.Top, rect.Width() / 2, rect.Height(), Qt::green);
    };
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    int top = 1;
    for (auto _ : state) {
        top = top + 37 < rows - 40 ? top + 37 : 1;
        view.Grid().SetTopRow(top);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

// Filling the grid while a view shows it: the view must not repaint row by row, nor measure a
// text it has measured before.
void FillWhileShown(benchmark::State& state) {
    OffscreenApplication("grid_view_bench");
    const int rows = static_cast<int>(state.range(0));
    const Table& table = Instrument(rows);
    GridView view;
    view.resize(1000, 700);
    for (auto _ : state) {
        Fill(view.Grid(), table);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.Grid().RowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(ScrollAndPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(FillWhileShown)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

} // namespace
