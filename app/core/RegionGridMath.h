#pragma once

#include <cstdint>
#include <string>

// The value bar of a region grid cell: the part of the cell's width that the value covers.
struct ValueBarInput {
    int Width = 0;       // the cell's width in pixels
    int32_t Value = 0;   // the stored value
    bool HasMin = false; // the def's limits and default
    bool HasMax = false;
    int32_t Min = 0;
    int32_t Max = 0;
    bool HasDefault = false;
    int32_t Default = 0;
    bool IsSample = false;
    bool IsList = false;
    std::string Role;     // "range1", "range2" or empty
    int32_t ParamMin = 0; // the param's own limits: its range partner's value
    int32_t ParamMax = 0;
};

enum class BarColour { Value, List, BelowZero };

struct ValueBar {
    int X1 = 0; // from X1 to X2, both included, when Drawn
    int X2 = 0;
    bool Drawn = false;
    int Span = 0; // +1: the bar goes on in the next column, -1: in the previous one
    BarColour Colour = BarColour::Value;
};

// A range pair's two members share one scale twice the cell width across both cells; a value
// below zero of a def whose default is 0 (or that has none) runs from the zero point.
ValueBar ComputeValueBar(const ValueBarInput& in);

// The top row that keeps the grid at the same distance from its last row after a rebuild that
// changed the row count from oldRows to rows, or -1 to leave the top row alone. visibleRows is
// the number of fully visible rows.
int RestoredTopRow(int oldRows, int oldTopRow, int rows, int visibleRows);

// Whether an input control placed at top (in the grid's parent) is shown: only well inside the
// grid and while "Input Controls" is ticked.
bool InputControlShown(int top, int gridTop, int gridHeight, bool ticked);
