#pragma once

// Builds an instrument from an .sfz file and its samples. Loading thread only: it reads files and
// allocates. Never fails: an unreadable file gives an instrument without regions, a missing or
// unreadable sample leaves its regions silent.

#include "player/Instrument.h"
#include "player/SampleCache.h"

#include <memory>
#include <string>

// Samples come from the cache, which keeps the ones read; without one, every sample is read.
std::unique_ptr<Instrument> LoadInstrument(const std::string& sfzPath, SampleCache& samples);
std::unique_ptr<Instrument> LoadInstrument(const std::string& sfzPath);

// Builds the instrument from .sfz text whose sample names are resolved against folder.
std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder,
                                            SampleCache& samples);
std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder);
