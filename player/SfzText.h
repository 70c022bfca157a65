#pragma once

// The .sfz text scanner of the player: headers and opcode=value pairs, with <control>, <global>,
// <master>, <group> and <region> inheritance. A pure function of the text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using OpcodeList = std::vector<std::pair<std::string, std::string>>;

struct SfzRegionText {
    OpcodeList opcodes; // inherited ones first, the region's own last: later pairs win
    std::string defaultPath;
};

std::vector<SfzRegionText> ScanSfzText(std::string_view text);

// The last value of an opcode in the list, or nothing.
const std::string* FindOpcode(const OpcodeList& opcodes, std::string_view name);

// A MIDI note from a number or a note name ("c4" = 60, "c#4", "db4"); nothing when invalid.
std::optional<int> ParseNote(std::string_view text);
std::optional<double> ParseNumber(std::string_view text);
