/*
 * Times the grid view offscreen in two ways: scrolling with a repaint into an image, and refilling
 * the grid of an existing view. Both use Fill, which starts from a single row whatever the grid
 * held before, and both call Application first because a widget cannot exist without a
 * QApplication.
 */
#include "platform/qt/GridView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "grid_view_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

void Fill(TStringGrid& grid, int rows) {
    grid.SetRowCount(1);
    grid.SetColCount(30);
    for (int row = 1; row <= rows; ++row) {
        // Rows are appended singly, so every one changes the grid while the view is attached. Row
        // 0 is left unwritten, so 2000 rows end as a row count of 2001.
        grid.SetRowCount(grid.RowCount() + 1);
        grid.SetFixedRows(1);
        for (int col = 1; col < 30; ++col)
            grid.SetCell(col, row, std::to_string(row * 31 + col));
    }
    grid.SetFixedCols(1);
}

// One scroll step and the repaint of the whole visible grid: the cost must not grow with the
// number of rows.
void ScrollAndPaint(benchmark::State& state) {
    Application();
    const int rows = static_cast<int>(state.range(0));
    GridView view;
    view.resize(1000, 700);
    view.Grid().SetDefaultRowHeight(19);
    Fill(view.Grid(), rows);
    view.OnDrawCell = [](QPainter& canvas, int, int, const PixelRect& rect, GridDrawState) {
        canvas.fillRect(rect.Left, rect.Top, rect.Width() / 2, rect.Height(), Qt::green);
    };
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    int top = 1;
    for (auto _ : state) {
        // Steps 37 rows and wraps before the end: with 2000 rows the last top row is 1925, since
        // 1962 is not below 1960.
        top = top + 37 < rows - 40 ? top + 37 : 1;
        view.Grid().SetTopRow(top);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

// Filling the grid while a view shows it: the view must not repaint row by row.
void FillWhileShown(benchmark::State& state) {
    Application();
    const int rows = static_cast<int>(state.range(0));
    GridView view;
    view.resize(1000, 700);
    for (auto _ : state) {
        Fill(view.Grid(), rows);
        // Runs inside the timed loop so that work the fill has posted to the event queue is
        // counted too.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.Grid().RowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(ScrollAndPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(FillWhileShown)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
