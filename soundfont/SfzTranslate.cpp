#include "soundfont/SfzSoundfont.h"

#include <cmath>

namespace {

// base × 2^(amount / divisor): the exponent divided in extended precision, the power in double,
// the product rounded to single precision.
float PowerOfTwo(float base, float divisor, float amount) {
    double exponent = static_cast<double>(static_cast<long double>(amount) / divisor);
    return static_cast<float>(static_cast<double>(base) * std::pow(2.0, exponent));
}

// Multiplies scale by 10 until floor(a × scale) and floor(b × scale) differ.
float SeparatingScale(float scale, float a, float b) {
    for (int step = 0; step < 64 && std::isfinite(scale); ++step) {
        if (std::floor(static_cast<double>(a) * scale) !=
            std::floor(static_cast<double>(b) * scale))
            return scale;
        scale = scale * 10.0f;
    }
    return scale;
}

} // namespace

float SfzSoundfont::NiceValue(float base, float divisor, float amount) {
    float v = PowerOfTwo(base, divisor, amount);
    float lo = PowerOfTwo(base, divisor, amount - 1);
    float hi = PowerOfTwo(base, divisor, amount + 1);
    if (!std::isfinite(v) || v <= 0 || !std::isfinite(hi) || !std::isfinite(lo))
        return v;

    float scale = 1;
    float m = v;
    while (m > 10) {
        m = static_cast<float>(m * 0.1);
        scale = static_cast<float>(scale * 0.1);
    }
    while (m < 1) {
        m = m * 10.0f;
        scale = scale * 10.0f;
    }

    float s1 = SeparatingScale(scale, hi, v);
    float s2 = SeparatingScale(scale, v, lo);
    if (!std::isfinite(s1) || !std::isfinite(s2))
        return v;
    long double numerator = s1 < s2 ? std::floor(static_cast<double>(hi) * s1)
                                    : std::floor(static_cast<double>(v) * s2);
    float c = static_cast<float>(numerator / (s1 < s2 ? s1 : s2));
    double dv = v;
    return std::fabs(dv) >= 100 * std::fabs(dv - static_cast<double>(c)) ? c : v;
}
