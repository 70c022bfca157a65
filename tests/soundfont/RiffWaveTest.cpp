/*
 * Builds small 16-bit waves in memory, has RiffWave write them to a temporary folder and compares
 * the files byte for byte with headers and fields put together by hand. Mono and Ramp prepare the
 * input, and the Put16, Put32 and WavHeader helpers build the expected bytes independently of the
 * writer. The loop test also opens its file with libsndfile, so the sampler chunk is checked by a
 * second reader. The last two tests cover a path that cannot be created and a file that already
 * exists.
 */
#include "TestFiles.h"

#include "soundfont/RiffWave.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <vector>

namespace {

// Keeps only a pointer to the samples, so the vector must outlive the returned wave; passing a
// temporary would leave Data1 dangling.
RiffWave Mono(const std::vector<int16_t>& data, uint32_t rate) {
    RiffWave wave;
    wave.Format.nChannels = 1;
    wave.Format.nSamplesPerSec = rate;
    wave.Format.nAvgBytesPerSec = rate * 2;
    wave.Format.nBlockAlign = 2;
    wave.Format.wBitsPerSample = 16;
    wave.Data1 = data.data();
    wave.DataSize = static_cast<int32_t>(data.size() * 2);
    return wave;
}

std::vector<int16_t> Ramp(int count, int first) {
    std::vector<int16_t> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        data[static_cast<size_t>(i)] = static_cast<int16_t>(first + i);
    return data;
}

TEST(RiffWave, WritesAMonoFileByteByByte) {
    TempFolder folder;
    std::vector<int16_t> data = Ramp(1000, -500);
    RiffWave wave = Mono(data, 44100);
    // Starts at a value other than 0, so the check below proves that WriteFile itself stores 0 on
    // success.
    int32_t result = -7;
    ASSERT_EQ(wave.WriteFile(folder.File("mono.wav"), result), 0);
    EXPECT_EQ(result, 0);

    // The RIFF size leaves out the 8 bytes of its own id and size: 44 - 8 = 36, plus 1000 samples
    // of 2 bytes.
    std::string expected = WavHeader(36 + 2000, 1, 44100, 2000);
    for (int16_t v : data)
        Put16(expected, static_cast<uint16_t>(v));
    EXPECT_EQ(FileBytes(folder.File("mono.wav")), expected);
}

TEST(RiffWave, InterleavesStereoWithTheFirstChannelFirst) {
    TempFolder folder;
    std::vector<int16_t> left = Ramp(3, 10), right = Ramp(3, -20);
    RiffWave wave;
    wave.Format = {1, 2, 22050, 88200, 4, 16};
    wave.Data1 = left.data();
    wave.Data2 = right.data();
    // Counts the bytes of both channels together: 3 frames * 2 channels * 2 bytes.
    wave.DataSize = 12;
    int32_t result = 0;
    ASSERT_EQ(wave.WriteFile(folder.File("stereo.wav"), result), 0);

    std::string expected = WavHeader(36 + 12, 2, 22050, 12);
    for (int i = 0; i < 3; ++i) {
        Put16(expected, static_cast<uint16_t>(left[i]));
        Put16(expected, static_cast<uint16_t>(right[i]));
    }
    EXPECT_EQ(FileBytes(folder.File("stereo.wav")), expected);
}

TEST(RiffWave, AppendsTheSamplerChunkOfALoop) {
    TempFolder folder;
    std::vector<int16_t> data = Ramp(1000, 0);
    RiffWave wave = Mono(data, 44100);
    // Nanoseconds per sample, cut to a whole number: 1000000000 / 44100 = 22675.7.
    wave.Sampler.dwSamplePeriod = 22675;
    wave.Sampler.dwMIDIUnityNote = 62;
    wave.Sampler.dwMIDIPitchFraction = 0x80000000u;
    wave.Sampler.cSampleLoops = 1;
    wave.Sampler.dwStart = 100;
    wave.Sampler.dwEnd = 899;
    int32_t result = 0;
    std::string path = folder.File("loop.wav");
    ASSERT_EQ(wave.WriteFile(path, result), 0);

    std::string bytes = FileBytes(path);
    // The sampler chunk has an 8-byte header and 15 fields of 4 bytes, so the RIFF size below
    // grows by 68.
    ASSERT_EQ(bytes.size(), 44u + 2000 + 8 + 60);
    std::string sampler = "smpl";
    Put32(sampler, 60);
    for (uint32_t field :
         {0u, 0u, 22675u, 62u, 0x80000000u, 0u, 0u, 1u, 0u, 0u, 0u, 100u, 899u, 0u, 0u})
        Put32(sampler, field);
    EXPECT_EQ(bytes.substr(0, 44), WavHeader(36 + 2000 + 68, 1, 44100, 2000));
    EXPECT_EQ(bytes.substr(44 + 2000), sampler);

    // A reader of the field sees the same loop.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    SF_INSTRUMENT instrument{};
    ASSERT_EQ(sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
    sf_close(file);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.frames, 1000);
    EXPECT_EQ(instrument.basenote, 62);
    ASSERT_EQ(instrument.loop_count, 1);
    EXPECT_EQ(instrument.loops[0].mode, SF_LOOP_FORWARD);
    EXPECT_EQ(instrument.loops[0].start, 100u);
}

TEST(RiffWave, FileThatCannotBeCreatedGivesStepOne) {
    TempFolder folder;
    std::vector<int16_t> data = Ramp(10, 0);
    RiffWave wave = Mono(data, 44100);
    int32_t result = 0;
    errno = 0;
    // The parent folder does not exist, so the open fails with ENOENT.
    EXPECT_EQ(wave.WriteFile(folder.File("missing/sample.wav"), result), RiffWave::CreateFailed);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST(RiffWave, ReplacesAnExistingFileWhole) {
    TempFolder folder;
    std::string path = folder.File("again.wav");
    // Longer than the 52 bytes written next, so a tail left from the old file would show in the
    // size.
    WriteBytes(path, std::string(5000, 'x'));
    std::vector<int16_t> data = Ramp(4, 1);
    RiffWave wave = Mono(data, 8000);
    int32_t result = 0;
    ASSERT_EQ(wave.WriteFile(path, result), 0);
    EXPECT_EQ(FileBytes(path).size(), 44u + 8);
    // A single entry in the folder shows that no helper file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path), {}), 1);
}

} // namespace
