/*
 * Builds a WAV file chunk by chunk: format, samples and, when a loop is set, a sampler record, all
 * nested in one RIFF chunk that stays open until the last Ascend. Each step runs through a small
 * lambda that keeps the RIFF result and, on failure, the step's code, so a chain of || stops at
 * the first failing step and a shared exit abandons the writer. Header fields are put in byte
 * order by shifts, while samples go out as they lie in memory, hence the demand for a
 * little-endian machine.
 */
#include "soundfont/RiffWave.h"

#include "platform/core/RiffFile.h"
#include "soundfont/SoundfontChunkIds.h"

#include <bit>
#include <cerrno>
#include <vector>

static_assert(std::endian::native == std::endian::little, "samples are written as stored");

namespace {

// Low byte first, and the caller's pointer moves on, so a record is laid out by calls in field
// order: 0x1234 becomes 34 12.
void Put16(unsigned char*& p, uint16_t value) {
    *p++ = static_cast<unsigned char>(value);
    *p++ = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char*& p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

int32_t RiffWave::WriteFile(const std::string& path, int32_t& riffResult,
                            AtomicFileBatch* batch) const {
    // A negative size counts as none: -4 gives an empty data chunk.
    const uint32_t dataSize = DataSize > 0 ? static_cast<uint32_t>(DataSize) : 0;
    RiffWriter writer;
    int32_t code = Written;
    auto call = [&](int result, int32_t failCode) {
        riffResult = result;
        if (result != RiffOk)
            code = failCode;
        return result == RiffOk;
    };
    auto write = [&](const void* data, size_t count, int32_t failCode) {
        int64_t result = writer.Write(data, count);
        riffResult = static_cast<int32_t>(result < 0 ? -1 : result);
        if (result < 0)
            code = failCode;
        return result >= 0;
    };
    // The system's reason is read before Abandon and put into errno after it, so that the cleanup
    // cannot replace it.
    auto fail = [&]() {
        int error = writer.LastError();
        writer.Abandon();
        errno = error;
        return code;
    };

    if (writer.Open(path) != RiffOk) {
        errno = writer.LastError();
        return CreateFailed;
    }
    if (!call(writer.CreateChunk(SoundfontChunkIds[ChunkRiff], 0, SoundfontChunkIds[ChunkWave]),
              RiffFailed) ||
        !call(writer.CreateChunk(SoundfontChunkIds[ChunkFmt], 16), FormatChunkFailed))
        return fail();

    unsigned char format[16];
    unsigned char* p = format;
    Put16(p, Format.wFormatTag);
    Put16(p, Format.nChannels);
    Put32(p, Format.nSamplesPerSec);
    Put32(p, Format.nAvgBytesPerSec);
    Put16(p, Format.nBlockAlign);
    Put16(p, Format.wBitsPerSample);
    if (!write(format, sizeof format, FormatWriteFailed) ||
        !call(writer.Ascend(), FormatAscendFailed) ||
        !call(writer.CreateChunk(SoundfontChunkIds[ChunkData], dataSize), DataChunkFailed))
        return fail();

    bool written;
    if (Data2 && Data1) {
        // The size counts both channels: 8 bytes are 4 samples, 2 per channel, stored as Data1[0],
        // Data2[0], Data1[1], Data2[1].
        std::vector<int16_t> frames(dataSize / 2, 0);
        size_t perChannel = dataSize / 4;
        for (size_t i = 0; i < perChannel; ++i) {
            frames[2 * i] = Data1[i];
            frames[2 * i + 1] = Data2[i];
        }
        written = write(frames.data(), dataSize, DataWriteFailed);
    } else if (Data1) {
        written = write(Data1, dataSize, DataWriteFailed);
    } else {
        std::vector<unsigned char> silence(dataSize, 0);
        written = write(silence.data(), dataSize, DataWriteFailed);
    }
    if (!written || !call(writer.Ascend(), DataAscendFailed))
        return fail();

    if (Sampler.cSampleLoops > 0) {
        // Fifteen fields of 4 bytes make the 60: nine of the sampler header, then six of a single
        // loop.
        unsigned char sampler[60];
        p = sampler;
        for (uint32_t field :
             {Sampler.dwManufacturer, Sampler.dwProduct, Sampler.dwSamplePeriod,
              Sampler.dwMIDIUnityNote, Sampler.dwMIDIPitchFraction, Sampler.dwSMPTEFormat,
              Sampler.dwSMPTEOffset, Sampler.cSampleLoops, Sampler.cbSamplerData,
              Sampler.dwIdentifier, Sampler.dwType, Sampler.dwStart, Sampler.dwEnd,
              Sampler.dwFraction, Sampler.dwPlayCount})
            Put32(p, field);
        if (!call(writer.CreateChunk(SoundfontChunkIds[ChunkSmpl], 60), SamplerChunkFailed) ||
            !write(sampler, sizeof sampler, SamplerWriteFailed) ||
            !call(writer.Ascend(), SamplerAscendFailed))
            return fail();
    }
    if (!call(writer.Ascend(), RiffAscendFailed) || !call(writer.Close(batch), CloseFailed))
        return fail();
    return Written;
}
