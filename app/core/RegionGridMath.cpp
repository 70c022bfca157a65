/*
 * Pure arithmetic for the region grid: the extent of a cell's value bar, the top row after a
 * rebuild, and whether an input control is shown. It keeps no state and draws nothing; the caller
 * acts on the results.
 */
#include "app/core/RegionGridMath.h"

ValueBar ComputeValueBar(const ValueBarInput& in) {
    ValueBar bar;
    const int64_t w = in.Width;
    int64_t x1 = 0;
    int64_t x2 = 0;
    if (in.HasMin && in.HasMax && in.Min < in.Max && !in.IsSample) {
        const int64_t min = in.Min;
        const int64_t range = int64_t(in.Max) - min;
        x2 = (in.Value - min) * w / range;
        if (in.Min < 0 && (!in.HasDefault || in.Default == 0)) {
            // With Width 100, Min -50 and Max 50, zero lies at pixel 50; a value of -25 gives x2 =
            // 25, so the bar runs from 25 to 50 as BelowZero.
            const int64_t zero = -min * w / range;
            if (x2 < zero) {
                x1 = x2;
                x2 = zero;
                bar.Colour = BarColour::BelowZero;
            } else {
                x1 = zero;
            }
        }
        if (in.Role == "range1") {
            // With Width 100, Min 0 and Max 100, a value of 60 puts x1 at 120; the clamp below
            // makes that 100 and Drawn stays false for this cell.
            x1 = (in.Value - min) * 2 * w / range;
            x2 = (in.ParamMax - min) * 2 * w / range;
            bar.Span = 1;
        } else if (in.Role == "range2") {
            x1 = (in.ParamMin - min) * 2 * w / range - w;
            x2 = (in.Value - min) * 2 * w / range - w;
            bar.Span = -1;
        }
    }
    if (in.IsList)
        bar.Colour = BarColour::List;
    if (x1 < 0)
        x1 = 0;
    if (x1 >= w)
        x1 = w;
    if (x2 >= w)
        x2 = w - 1;
    if (x2 < 0)
        x2 = 0;
    bar.X1 = static_cast<int>(x1);
    bar.X2 = static_cast<int>(x2);
    bar.Drawn = x1 < w && x2 > 0;
    return bar;
}

int RestoredTopRow(int oldRows, int oldTopRow, int rows, int visibleRows) {
    if (visibleRows >= rows)
        return -1;
    int top = rows - oldRows + oldTopRow;
    // The cap uses the row count from before the rebuild.
    if (oldRows - top < visibleRows)
        top = oldRows - visibleRows;
    return top > 0 ? top : -1;
}

bool InputControlShown(int top, int gridTop, int gridHeight, bool ticked) {
    return top > gridTop + 10 && top < gridTop + gridHeight - 25 && ticked;
}
