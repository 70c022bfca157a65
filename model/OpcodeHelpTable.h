#pragma once

// The opcode help prose. Each slot is a zero-terminated 8-bit text. Slots form blocks: a run of
// text lines (paragraphs) followed by a run of key lines, each exactly "'" + opcode name + "'",
// naming the opcodes the block describes. The first text line of a block may hold a "|": the text
// before it is the short description. The last slot is "!", a text line that no key follows.
inline constexpr int OpcodeHelpSlotCount = 486;
inline constexpr int OpcodeHelpSlotSize = 486;

extern const char OpcodeHelpTable[OpcodeHelpSlotCount][OpcodeHelpSlotSize];
