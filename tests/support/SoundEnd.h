#pragma once

// How a recording ends, for tests that stop sound and listen for a click.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The largest difference between neighbouring samples of [from, to).
inline float LargestStep(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(x[i] - x[i - 1]));
    return largest;
}

// One past the last sample of [from, to) that is not 0; `from` when there is none.
inline std::size_t SoundEnd(const std::vector<float>& x, std::size_t from, std::size_t to) {
    for (std::size_t i = to; i > from; --i)
        if (x[i - 1] != 0.0f)
            return i;
    return from;
}

// The largest magnitude of [from, to).
inline float LargestSample(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        largest = std::max(largest, std::abs(x[i]));
    return largest;
}
