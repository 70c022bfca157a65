#pragma once

#include <cstdint>
#include <string_view>

// Number texts, read without the C locale: an optional "-", digits, an optional "." and digits,
// with at least one digit; blanks and control characters around it are allowed.
bool IsNumber(std::string_view text);

// The whole number at the start of a text: leading blanks skipped, an optional sign, the digits
// up to the first other character (a fraction is dropped); 0 when there are none. Saturates.
int64_t ReadWholeNumber(std::string_view text);

// A number text (IsNumber) scaled by 10^decimals exactly from its digits. False when the text
// has more fraction digits than decimals, or the result does not fit in 32 signed bits.
bool ScaleDigitsExactly(std::string_view text, int decimals, int64_t& scaled);

// Whether a number text (IsNumber) scaled by 10^decimals, rounded half away from zero, fits in
// 32 signed bits; decided on its digits, at both ends of the range.
bool ScaledDigitsFit32(std::string_view text, int decimals);

// A number text (IsNumber) read as a double.
double ReadDouble(std::string_view text);

// Clamps a 64-bit value into the signed 32-bit range.
int32_t Saturate32(int64_t value);
