/*
 * Turns two float channels into interleaved 16-bit samples; one flag, passed by reference to
 * Clamp, gathers the clamping of the whole block.
 */
#include "audition/PcmBlock.h"

#include <cmath>

namespace {

constexpr float Limit = 32766.0f;

// The clamped sample, and whether it differs from x.
inline std::int16_t Clamp(float x, bool& clamped) {
    // Comes first because NaN fails both range tests below and would reach the integer cast, which
    // is undefined for it.
    if (std::isnan(x)) {
        clamped = true;
        return 0;
    }
    float y = x <= -Limit ? -Limit : x >= Limit ? Limit : x;
    if (y != x)
        clamped = true;
    return static_cast<std::int16_t>(y);
}

} // namespace

bool ConvertBlock(const float* left, const float* right, int frames, float gain,
                  std::int16_t* pcm) noexcept {
    bool clamped = false;
    for (int i = 0; i < frames; ++i) {
        pcm[2 * i] = Clamp(left[i] * gain, clamped);
        pcm[2 * i + 1] = Clamp(right[i] * gain, clamped);
    }
    return clamped;
}
