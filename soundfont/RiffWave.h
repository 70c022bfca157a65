#pragma once

#include <cstdint>
#include <string>

class AtomicFileBatch;

// The image of one 16-bit PCM WAV file: its format, an optional sampler loop and the samples of
// one or two channels (not owned).
class RiffWave {
public:
    struct PcmFormat {
        uint16_t wFormatTag = 1; // PCM
        uint16_t nChannels = 0;
        uint32_t nSamplesPerSec = 0;
        uint32_t nAvgBytesPerSec = 0;
        uint16_t nBlockAlign = 0;
        uint16_t wBitsPerSample = 0;
    };
    struct SamplerRecord {
        uint32_t dwManufacturer = 0;
        uint32_t dwProduct = 0;
        uint32_t dwSamplePeriod = 0; // nanoseconds per sample
        uint32_t dwMIDIUnityNote = 0;
        uint32_t dwMIDIPitchFraction = 0;
        uint32_t dwSMPTEFormat = 0;
        uint32_t dwSMPTEOffset = 0;
        uint32_t cSampleLoops = 0; // the "smpl" chunk is written when above 0
        uint32_t cbSamplerData = 0;
        uint32_t dwIdentifier = 0;
        uint32_t dwType = 0; // 0 forward
        uint32_t dwStart = 0;
        uint32_t dwEnd = 0; // the last sample played
        uint32_t dwFraction = 0;
        uint32_t dwPlayCount = 0; // 0 endless
    };

    // Step codes of WriteFile.
    enum Step {
        Written = 0,
        CreateFailed = 1,
        RiffFailed = 10,
        FormatChunkFailed = 20,
        FormatWriteFailed = 30,
        FormatAscendFailed = 40,
        DataChunkFailed = 50,
        DataWriteFailed = 60,
        DataAscendFailed = 70,
        SamplerChunkFailed = 80,
        SamplerWriteFailed = 90,
        SamplerAscendFailed = 100,
        RiffAscendFailed = 980,
        CloseFailed = 990,
    };

    // Writes the file through a temporary file renamed over path; returns 0 or the failing step's
    // code, with the result of the last RIFF call in riffResult and errno set to the system's
    // reason. A failure leaves any file at path untouched. With a batch, the temporary file is
    // written and the batch's commit renames it.
    int32_t WriteFile(const std::string& path, int32_t& riffResult,
                      AtomicFileBatch* batch = nullptr) const;

    PcmFormat Format;
    SamplerRecord Sampler;
    const int16_t* Data1 = nullptr; // first channel, the only one of a mono file
    const int16_t* Data2 = nullptr; // second channel of a stereo file
    int32_t DataSize = 0;           // bytes of the "data" chunk, both channels together
};
