#include "player/SampleReader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr sf_count_t BlockFrames = 4096;
// Compressed files give their length only in a header that may lie; real ones hold far fewer
// frames per byte than this, so memory is reserved for no more than the file can decode to.
constexpr std::int64_t CompressedFramesPerByte = 8;

struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, FileCloser>;

FileStamp Stamp(const struct stat& status) {
    return {static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                status.st_mtim.tv_nsec};
}

// Opens a regular file for reading, never waiting on a pipe or a device; -1 for anything else.
int OpenRegularFile(const std::string& path, struct stat& status) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::int64_t BytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0; // compressed
    }
}

// The most frames that a file of this size can hold.
std::int64_t FrameBound(const SF_INFO& info, std::int64_t fileSize) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const std::int64_t bytes = BytesPerSample(info.format);
    if (bytes > 0 && major != SF_FORMAT_FLAC)
        return fileSize / (bytes * info.channels);
    return fileSize * CompressedFramesPerByte;
}

// Files that decode to at most 16 bits are kept as 16-bit values: half the memory, and the same
// floats as libsndfile's own conversion gives.
bool IsShort(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
        return true;
    default:
        return false;
    }
}

sf_count_t ReadBlock(SNDFILE* file, float* data, sf_count_t frames) {
    return sf_readf_float(file, data, frames);
}

sf_count_t ReadBlock(SNDFILE* file, std::int16_t* data, sf_count_t frames) {
    return sf_readf_short(file, data, frames);
}

// Reads the first channels of every frame into data, padded at both ends; returns the frames.
template <typename T>
std::int64_t ReadFrames(SNDFILE* file, const SF_INFO& info, int channels, std::int64_t expected,
                        const std::atomic<bool>* cancel, std::vector<T>& data) {
    const auto pad = static_cast<std::size_t>(SampleData::PadFrames * channels);
    data.reserve(static_cast<std::size_t>(expected * channels) + 2 * pad);
    data.assign(pad, T{});
    std::vector<T> block(static_cast<std::size_t>(BlockFrames * info.channels));
    std::int64_t frames = 0;
    sf_count_t read = 0;
    while ((read = ReadBlock(file, block.data(), BlockFrames)) > 0) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return 0;
        if (info.channels == channels) {
            data.insert(data.end(), block.begin(), block.begin() + read * channels);
        } else {
            for (sf_count_t f = 0; f < read; ++f)
                for (int c = 0; c < channels; ++c)
                    data.push_back(block[static_cast<std::size_t>(f * info.channels + c)]);
        }
        frames += read;
    }
    data.insert(data.end(), pad, T{});
    // Only a header that claimed too few frames leaves room over.
    if (data.capacity() > data.size())
        data.shrink_to_fit();
    return frames;
}

void ReadLoop(SNDFILE* file, SampleData& sample) {
    SF_INSTRUMENT instrument = {};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE ||
        instrument.loop_count < 1 || instrument.loops[0].mode == SF_LOOP_NONE)
        return;
    // libsndfile gives the end one past the loop's last frame.
    sample.loopStart = instrument.loops[0].start;
    sample.loopEnd = static_cast<std::int64_t>(instrument.loops[0].end) - 1;
    sample.hasLoop = sample.loopStart >= 0 && sample.loopEnd > sample.loopStart &&
                     sample.loopEnd < sample.frames;
}

void Read(const std::string& path, std::optional<FileStamp>* stamp, const std::atomic<bool>* cancel,
          SampleData& sample) {
    struct stat status = {};
    const int fd = OpenRegularFile(path, status);
    if (fd < 0)
        return;
    if (stamp)
        *stamp = Stamp(status);
    SF_INFO info = {};
    SoundFile file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    if (!file || info.channels < 1 || info.frames < 1 || info.samplerate < 1)
        return;
    const int channels = std::min(info.channels, 2);
    const std::int64_t expected =
        std::min<std::int64_t>(info.frames, FrameBound(info, status.st_size));
    if (IsShort(info.format)) {
        std::vector<std::int16_t> data;
        sample.frames = ReadFrames(file.get(), info, channels, expected, cancel, data);
        sample.pcm16 = std::make_shared<const std::vector<std::int16_t>>(std::move(data));
    } else {
        std::vector<float> data;
        sample.frames = ReadFrames(file.get(), info, channels, expected, cancel, data);
        sample.pcmFloat = std::make_shared<const std::vector<float>>(std::move(data));
    }
    if (sample.frames < 1)
        return;
    ReadLoop(file.get(), sample);
    sample.channels = channels;
    sample.rate = info.samplerate;
    sample.loaded = true;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return Stamp(status);
}

SampleData ReadSample(const std::string& path, std::optional<FileStamp>* stamp,
                      const std::atomic<bool>* cancel) {
    SampleData sample;
    sample.path = path;
    if (stamp)
        stamp->reset();
    try {
        Read(path, stamp, cancel, sample);
    } catch (const std::exception&) {
        sample.loaded = false;
    }
    if (!sample.loaded) {
        sample.pcm16.reset();
        sample.pcmFloat.reset();
        sample.frames = 0;
        sample.hasLoop = false;
    }
    return sample;
}
