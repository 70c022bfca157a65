#pragma once

#include <cstdint>
#include <string>

// What the file watch knows of a file: its attributes, times (nanoseconds since the epoch) and
// size. Creation time is the birth time where the file system records one, else the change time.
struct FileData {
    std::uint32_t Attributes = 0;
    std::int64_t CreationTime = 0;
    std::int64_t AccessTime = 0;
    std::int64_t WriteTime = 0;
    std::uint64_t Size = 0;
};

// The record of the file at path; false (and data all zero) when it cannot be taken.
bool GetFileData(const std::string& path, FileData& data);
// True when creation time, last-write time and size agree; attributes and access time are not
// compared.
bool SameFileData(const FileData& a, const FileData& b);
