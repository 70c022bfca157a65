#pragma once

// Reads one sample file into memory. Loading thread only: it opens files and allocates.

#include "player/Instrument.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// Tells one version of a file from another.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at path; nothing for a missing file or a file of any other kind.
std::optional<FileStamp> StampOf(const std::string& path);

// Never fails: a missing or unreadable file gives a sample that is not loaded, and so does reading
// that stops because cancel became true. stamp, when given, receives the stamp of the file read.
SampleData ReadSample(const std::string& path, std::optional<FileStamp>* stamp = nullptr,
                      const std::atomic<bool>* cancel = nullptr);
