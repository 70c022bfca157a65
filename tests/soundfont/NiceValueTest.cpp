/*
 * Checks SfzSoundfont::NiceValue, which scales a base by two to the power amount / divisor and
 * shortens the result when a round value is close enough.
 */
#include "soundfont/SfzSoundfont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct NiceCase {
    float Base;
    float Amount;
    float Expected;
};

TEST(NiceValue, RoundsPowersOfTwoToShortDecimals) {
    // With divisor 1200 the amounts are cents: 6000 is five octaves, so 8.176 * 32 = 261.63 is
    // shortened to 261.6.
    const NiceCase cases[] = {
        {8.176f, 13500, 19910.0f}, {8.176f, 6000, 261.6f},
        {8.176f, 0, 8.18f},        {1, 0, 1.0f},
        {1, -12000, 0.000976f},    {1, -7973, 0.01f},
        {1, 3000, 5.66f},          {8.176f, -12000, 0.00798f},
        {1, 1200, 2.0f},
    };
    for (const NiceCase& c : cases)
        EXPECT_FLOAT_EQ(SfzSoundfont::NiceValue(c.Base, 1200, c.Amount), c.Expected)
            << c.Base << " " << c.Amount;
}

TEST(NiceValue, KeepsTheExactValueWhenNoRoundValueIsWithinOnePercent) {
    // With divisor 1 the neighbours are a factor 2 away, so the candidate of the loose scale is
    // rejected.
    float v = SfzSoundfont::NiceValue(3, 1, 0);
    EXPECT_FLOAT_EQ(v, 3.0f);
    float w = SfzSoundfont::NiceValue(1.37f, 1, 0);
    EXPECT_FLOAT_EQ(w, 1.37f);
}

TEST(NiceValue, OutOfRangeAmountsEndWithoutHanging) {
    EXPECT_TRUE(std::isinf(SfzSoundfont::NiceValue(8.176f, 1200, 1e9f)));
    EXPECT_EQ(SfzSoundfont::NiceValue(1, 1200, -1e9f), 0.0f);
    // NaN never equals itself, so isnan is needed here instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(SfzSoundfont::NiceValue(1, 1200, NAN)));
}

} // namespace
