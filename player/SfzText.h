#pragma once

// The .sfz text scanner of the player: headers and opcode=value pairs, with <control>, <global>,
// <master>, <group> and <region> inheritance, <curve> blocks, #define and #include. A pure
// function of the text and of what the include reader gives.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using OpcodeList = std::vector<std::pair<std::string, std::string>>;
using SharedOpcodes = std::shared_ptr<const OpcodeList>;

struct SfzRegionText {
    // The inherited <global>, <master> and <group> opcodes, in that order; regions under the same
    // headers share the lists. Null where a level holds nothing.
    SharedOpcodes inherited[3];
    OpcodeList opcodes; // the region's own; later pairs win
    std::shared_ptr<const std::string> defaultPath;

    const std::string& DefaultPath() const;
};

struct SfzText {
    std::vector<SfzRegionText> regions;
    OpcodeList control;             // every <control> opcode, in file order
    std::vector<OpcodeList> curves; // each <curve> block's opcodes
};

// The text of an #include'd file, by the name the directive gives; nothing when it cannot be read.
using IncludeReader = std::function<std::optional<std::string>(const std::string& name)>;

// Included files are read while fewer than 16 are open, 1024 in all, and while their texts total
// at most maxBytes.
SfzText ScanSfzText(std::string_view text, const IncludeReader& include = {},
                    std::size_t maxBytes = 64 << 20);

// The last value of an opcode in the list, or nothing.
const std::string* FindOpcode(const OpcodeList& opcodes, std::string_view name);

// A MIDI note from a number or a note name ("c4" = 60, "c#4", "db4"); nothing when invalid.
std::optional<int> ParseNote(std::string_view text);
std::optional<double> ParseNumber(std::string_view text);
