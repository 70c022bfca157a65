#include "player/SampleReader.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

SampleData ReadSample(const std::string& path) {
    SampleData sample;
    sample.path = path;
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return sample;
    if (info.channels < 1 || info.frames < 1 || info.samplerate < 1) {
        sf_close(file);
        return sample;
    }
    const int channels = std::min(info.channels, 2);
    std::vector<float> block(static_cast<std::size_t>(info.channels) * 4096);
    sample.data.assign(static_cast<std::size_t>(SampleData::PadFrames * channels), 0.0f);
    sample.data.reserve(
        static_cast<std::size_t>((info.frames + 2 * SampleData::PadFrames) * channels));
    sf_count_t read = 0;
    while ((read = sf_readf_float(file, block.data(), 4096)) > 0) {
        for (sf_count_t f = 0; f < read; ++f)
            for (int c = 0; c < channels; ++c)
                sample.data.push_back(block[static_cast<std::size_t>(f * info.channels + c)]);
        sample.frames += read;
    }
    SF_INSTRUMENT instrument = {};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE &&
        instrument.loop_count > 0 && instrument.loops[0].mode != SF_LOOP_NONE) {
        // libsndfile gives the end one past the loop's last frame.
        sample.loopStart = instrument.loops[0].start;
        sample.loopEnd = static_cast<std::int64_t>(instrument.loops[0].end) - 1;
        sample.hasLoop = sample.loopStart >= 0 && sample.loopEnd > sample.loopStart &&
                         sample.loopEnd < sample.frames;
    }
    sf_close(file);
    sample.data.resize(
        sample.data.size() + static_cast<std::size_t>(SampleData::PadFrames * channels), 0.0f);
    sample.channels = channels;
    sample.rate = info.samplerate;
    sample.loaded = sample.frames > 0;
    return sample;
}
