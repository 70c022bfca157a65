#pragma once

// The opcodes the player reads, applied one by one to a region's description. Loading thread only.

#include "player/Instrument.h"

#include <optional>
#include <string_view>
#include <utility>

// A region as the opcodes so far make it; what depends on the sample is resolved later.
struct RegionDraft {
    RegionDesc desc;
    bool cutoffGiven = false;
    FilterType filterType = FilterType::Lpf2p;
    bool endGiven = false, loopStartGiven = false, loopEndGiven = false;
    std::optional<LoopMode> loopMode;
    // amp_velcurve_N points: velocity, gain.
    SharedList<std::pair<std::uint8_t, float>> velPoints;
};

// Applies one opcode; unknown opcodes and values that do not parse change nothing. Values are
// held to the ranges the player handles.
void ApplyOpcode(RegionDraft& draft, std::string_view name, std::string_view value);

// A 128-point curve from "vNNN=value" pairs, linear between the points given; an end that is
// not given is 0 at the start and 1 at the end.
Instrument::Curve CurveFromPoints(std::span<const std::pair<std::uint8_t, float>> points);

// The curve index of a <curve> block and its points; nothing without a valid curve_index.
struct CurveText {
    int index = -1;
    std::vector<std::pair<std::uint8_t, float>> points;
};
CurveText ReadCurve(const std::vector<std::pair<std::string, std::string>>& opcodes);

// The built-in curves 0..6 followed by room for those a file defines, up to this index.
constexpr int MaxCurveIndex = 255;
std::vector<Instrument::Curve> BuiltInCurves();
