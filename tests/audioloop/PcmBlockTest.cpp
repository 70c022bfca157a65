/*
 * Checks how ConvertBlock turns two float channels into interleaved 16-bit frames: each sample is
 * multiplied by the gain, limited to plus or minus 32766 and truncated toward zero. The return
 * value reports whether a sample in the block had to be limited or was not a number.
 */
#include "audition/PcmBlock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PcmBlock, ScalesClampsAndFlags) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The limit is tested on the scaled value before truncation, so 32766.5 is an overload
    // although it would truncate to 32766. With gain 32767 * 0.8, a sample of 0.5 scales to about
    // 13106.8 and is stored as 13106.
    struct Case {
        const char* name;
        float sample, gain;
        std::int16_t stored;
        bool overload;
    } cases[] = {
        {"silence", 0.0f, 32767.0f * 0.8f, 0, false},
        {"full scale at gain 1.0 is 32767 and clamped", 1.0f, 32767.0f, 32766, true},
        {"exactly 32766", 32766.0f, 1.0f, 32766, false},
        {"exactly -32766", -32766.0f, 1.0f, -32766, false},
        {"32766.5 is clamped", 32766.5f, 1.0f, 32766, true},
        {"-32766.25 is clamped", -32766.25f, 1.0f, -32766, true},
        {"truncated toward zero", 100.9f, 1.0f, 100, false},
        {"negative truncated toward zero", -100.9f, 1.0f, -100, false},
        {"gain applied", 0.5f, 32767.0f * 0.8f, 13106, false},
        {"infinity", inf, 1.0f, 32766, true},
        {"not a number", nan, 1.0f, 0, true},
    };
    for (const Case& c : cases) {
        // One channel gets the sample and the other silence, so an overload in either channel
        // alone must set the result.
        for (int channel = 0; channel < 2; ++channel) {
            float samples[2][1] = {{0.0f}, {0.0f}};
            samples[channel][0] = c.sample;
            // Starts at 1 so that a stored 0 proves the converter wrote the slot.
            std::int16_t pcm[2] = {1, 1};
            EXPECT_EQ(ConvertBlock(samples[0], samples[1], 1, c.gain, pcm), c.overload)
                << c.name << ", channel " << channel;
            EXPECT_EQ(pcm[channel], c.stored) << c.name << ", channel " << channel;
            EXPECT_EQ(pcm[1 - channel], 0) << c.name << ", channel " << channel;
        }
    }
}

TEST(PcmBlock, FramesInterleaveLeftThenRight) {
    // Opposite signs and rising values make a swapped channel or a shifted frame visible.
    float left[3] = {1.0f, 2.0f, 3.0f};
    float right[3] = {-1.0f, -2.0f, -3.0f};
    std::int16_t pcm[6] = {};
    EXPECT_FALSE(ConvertBlock(left, right, 3, 1000.0f, pcm));
    const std::int16_t expected[6] = {1000, -1000, 2000, -2000, 3000, -3000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pcm[i], expected[i]) << i;
}

} // namespace
