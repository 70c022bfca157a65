#pragma once

#include <cstdint>

// The unit of every undoable value. Flags bit 0: the value is the opcode's default, or unset.
// Flags bit 1: Value is minus an index into the text pool (a text that is no valid value).
struct ValueCell {
    uint8_t Flags = 0;
    uint8_t Changed = 0; // set by every change, undo and redo; cleared before the grid paints it
    int32_t Value = 0;
};

inline bool CellIsDefault(const ValueCell& cell) {
    return (cell.Flags & 1) != 0;
}
inline bool CellIsText(const ValueCell& cell) {
    return (cell.Flags & 2) != 0;
}

inline void CellSetDefault(ValueCell& cell, bool on) {
    cell.Flags = static_cast<uint8_t>(on ? (cell.Flags | 1) : (cell.Flags & ~1));
}
inline void CellSetText(ValueCell& cell, bool on) {
    cell.Flags = static_cast<uint8_t>(on ? (cell.Flags | 2) : (cell.Flags & ~2));
}
