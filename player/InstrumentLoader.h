#pragma once

// Builds an instrument from an .sfz file and its samples. Loading thread only: it reads files and
// allocates. Never fails: an unreadable file gives an instrument without regions, a missing or
// unreadable sample leaves its regions silent.

#include "player/Instrument.h"

#include <memory>
#include <string>

std::unique_ptr<Instrument> LoadInstrument(const std::string& sfzPath);

// Builds the instrument from .sfz text whose sample names are resolved against folder.
std::unique_ptr<Instrument> BuildInstrument(std::string_view text, const std::string& folder);
