/*
 * Reads and writes whole files as raw bytes and builds little-endian RIFF fields in a string, so
 * tests can state expected file contents without using the code under test. WavHeader is made from
 * Put32, which is made from Put16.
 */
#pragma once

#include "tests/support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // caller reads on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Little-endian fields as RIFF files hold them.
inline void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first: 0x11223344 becomes 44 33 22 11.
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The 44-byte header of a 16-bit PCM WAV file.
inline std::string WavHeader(uint32_t riffSize, uint16_t channels, uint32_t rate,
                             uint32_t dataSize) {
    std::string h = "RIFF";
    Put32(h, riffSize);
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, 1);
    Put16(h, channels);
    Put32(h, rate);
    Put32(h, rate * channels * 2);
    Put16(h, channels * 2);
    Put16(h, 16);
    h += "data";
    Put32(h, dataSize);
    return h;
}
