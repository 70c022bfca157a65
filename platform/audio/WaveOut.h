#pragma once

// An audio output device that plays queued PCM buffers in order, over RtAudio.
//
// Threads: one owning thread opens the device, prepares, writes and unprepares headers and closes
// it. The library's callback thread plays the buffers; when one has been played it sets the
// header's done flag and then calls the done callback, which must not block.

#include "platform/audio/DeviceResult.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WaveFormat {
    static constexpr std::uint16_t Pcm = 1;
    std::uint16_t FormatTag = Pcm;
    std::uint16_t Channels = 2;
    std::uint32_t SamplesPerSec = 44100;
    std::uint32_t AvgBytesPerSec = 176400;
    std::uint16_t BlockAlign = 4;
    std::uint16_t BitsPerSample = 16;
};

// Header flags.
enum : std::uint32_t {
    WaveHeaderDone = 0x01,
    WaveHeaderPrepared = 0x02,
    WaveHeaderInQueue = 0x10,
};

// One buffer as the device sees it. The flags are shared with the callback thread; everything
// else belongs to the owning thread while the header is not in the queue.
struct WaveHeader {
    char* Data = nullptr;
    std::uint32_t BufferLength = 0;
    std::uint32_t BytesRecorded = 0;
    std::uintptr_t User = 0;
    std::atomic<std::uint32_t> Flags{0};
    std::uint32_t Loops = 0;

    void Clear() {
        Data = nullptr;
        BufferLength = BytesRecorded = Loops = 0;
        User = 0;
        Flags.store(0);
    }
};

class WaveOut {
public:
    // Called on the callback thread after a buffer's done flag is set.
    using DoneCallback = void (*)(void* instance);

    // Names of the output devices, in the library's order; an index into this list opens one.
    static std::vector<std::string> DeviceNames();

    // Opens output device `index` in a 16-bit PCM format and starts it playing silence until
    // buffers are written. Returns DeviceOk and sets `device`, or an error: DeviceBadId,
    // DeviceBadFormat (also when the device cannot run at the format's rate), DeviceNoDriver,
    // DeviceError.
    static int Open(std::unique_ptr<WaveOut>& device, int index, const WaveFormat& format,
                    DoneCallback done, void* instance);

    // Stops the device; buffers still queued are marked done without being played, and no
    // callback comes afterwards.
    ~WaveOut();
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    int Prepare(WaveHeader& header);
    // DeviceStillPlaying while the header is queued.
    int Unprepare(WaveHeader& header);
    // Queues a prepared header (DeviceUnprepared otherwise); its done flag clears until played.
    int Write(WaveHeader& header);

    static constexpr int QueueCapacity = 32;

    struct Impl;

private:
    explicit WaveOut(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
