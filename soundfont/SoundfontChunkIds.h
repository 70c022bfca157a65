/*
 * Gives each chunk code an index, so that code can name a chunk by enumerator and map a code read
 * from a file back to one. The enumerators and the table are parallel lists and must change
 * together.
 */
#pragma once

#include "platform/core/RiffFile.h"

#include <array>
#include <cstdint>

// The four-character codes of SoundFont banks and WAV files, indexed by SoundfontChunk.
enum SoundfontChunk {
    ChunkRiff,
    ChunkList,
    ChunkSfbk,
    ChunkInfo,
    ChunkSdta,
    ChunkPdta,
    ChunkEnd,
    ChunkIfil,
    ChunkInam,
    ChunkIrom,
    ChunkIver,
    ChunkIcrd,
    ChunkIeng,
    ChunkIprd,
    ChunkIsng,
    ChunkIsft,
    ChunkIcmt,
    ChunkIcop,
    ChunkSmpl,
    ChunkPhdr,
    ChunkPbag,
    ChunkPmod,
    ChunkPgen,
    ChunkInst,
    ChunkIbag,
    ChunkImod,
    ChunkIgen,
    ChunkShdr,
    ChunkWave,
    ChunkFmt,
    ChunkData,
    ChunkFact,
    // Sizes the table and doubles as the "not found" result, so it must stay last.
    SoundfontChunkCount
};

// Codes are four bytes and case-sensitive, so "END " and "fmt " carry a trailing space. An entry
// left out at the end would silently be zero.
inline constexpr std::array<uint32_t, SoundfontChunkCount> SoundfontChunkIds = {
    RiffCode("RIFF"), RiffCode("LIST"), RiffCode("sfbk"), RiffCode("INFO"), RiffCode("sdta"),
    RiffCode("pdta"), RiffCode("END "), RiffCode("ifil"), RiffCode("INAM"), RiffCode("irom"),
    RiffCode("iver"), RiffCode("ICRD"), RiffCode("IENG"), RiffCode("IPRD"), RiffCode("isng"),
    RiffCode("ISFT"), RiffCode("ICMT"), RiffCode("ICOP"), RiffCode("smpl"), RiffCode("phdr"),
    RiffCode("pbag"), RiffCode("pmod"), RiffCode("pgen"), RiffCode("inst"), RiffCode("ibag"),
    RiffCode("imod"), RiffCode("igen"), RiffCode("shdr"), RiffCode("WAVE"), RiffCode("fmt "),
    RiffCode("data"), RiffCode("fact"),
};

// The table index of a code, or SoundfontChunkCount when the code is not in the table.
inline int SoundfontChunkIndex(uint32_t code) {
    // The result must be compared with SoundfontChunkCount before it is used as an index into the
    // table.
    for (int i = 0; i < SoundfontChunkCount; ++i)
        if (SoundfontChunkIds[i] == code)
            return i;
    return SoundfontChunkCount;
}
