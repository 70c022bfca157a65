#pragma once

// Reads one sample file into memory. Loading thread only: it opens files and allocates.

#include "player/Instrument.h"

#include <string>

// Never fails: a missing or unreadable file gives a sample that is not loaded.
SampleData ReadSample(const std::string& path);
