#pragma once

// How a recorded sound ends after it was stopped, for tests that listen for a click.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct SoundEnding {
    float steadyStep = 0.0f; // largest step between neighbouring samples of the steady part
    float peak = 0.0f;       // largest magnitude of the steady part
    std::size_t end = 0;     // one past the last sample that is not 0; `stopAt` when none
    float endingStep = 0.0f; // largest step from `stopAt` into the silence after `end`
    float tail = 0.0f;       // largest magnitude of the 16 samples before `end`
};

// The first `frames` samples of `x` hold a steady sound for half a second before `stopAt`, the
// frame at which it was stopped, and silence at the end.
inline SoundEnding EndingOf(const std::vector<float>& x, std::size_t stopAt, std::size_t frames) {
    auto largestStep = [&](std::size_t from, std::size_t to) {
        float largest = 0.0f;
        for (std::size_t i = from + 1; i < to; ++i)
            largest = std::max(largest, std::abs(x[i] - x[i - 1]));
        return largest;
    };
    auto largest = [&](std::size_t from, std::size_t to) {
        float result = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            result = std::max(result, std::abs(x[i]));
        return result;
    };
    SoundEnding ending;
    const std::size_t steadyFrom = stopAt > 22050 ? stopAt - 22050 : 0;
    ending.steadyStep = largestStep(steadyFrom, stopAt);
    ending.peak = largest(steadyFrom, stopAt);
    ending.end = stopAt;
    for (std::size_t i = frames; i > stopAt; --i)
        if (x[i - 1] != 0.0f) {
            ending.end = i;
            break;
        }
    ending.endingStep = largestStep(stopAt, std::min(ending.end + 1, frames));
    ending.tail = largest(ending.end - std::min<std::size_t>(16, ending.end), ending.end);
    return ending;
}
