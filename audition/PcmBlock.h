#pragma once

#include <cstdint>

// Scales `frames` samples of each channel by `gain`, clamps them to -32766..32766, truncates them
// toward zero and stores them interleaved, left before right. Returns true when some sample had
// to be clamped; a sample that is not a number is stored as 0 and counts as clamped.
// Audio thread: no allocation, no lock.
bool ConvertBlock(const float* left, const float* right, int frames, float gain,
                  std::int16_t* pcm) noexcept;
