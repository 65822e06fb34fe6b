// The one rule for numbers from files and settings that become integers, against the plain
// arithmetic of a wider type over the hostile table.

#include "HostileNumbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <platform/SaturatingCast.h>

namespace {

// What the rule gives, worked out in long double with explicit comparisons.
template <class Int> Int expectedCast(double value) {
    if (std::isnan(value))
        return 0;
    const long double t = std::trunc(static_cast<long double>(value));
    if (t > static_cast<long double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (t < static_cast<long double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(t);
}

template <class Int> void checkCasts() {
    for (double value : hostile::Floats()) {
        SCOPED_TRACE(value);
        EXPECT_EQ(platform::saturatingCast<Int>(value), expectedCast<Int>(value));
        EXPECT_EQ(platform::saturatingCast<Int>(-value), expectedCast<Int>(-value));
    }
}

} // namespace

TEST(SaturatingCast, FloatsBecomeTheNearestIntegerTowardZeroWithinTheRange) {
    checkCasts<std::int8_t>();
    checkCasts<std::uint8_t>();
    checkCasts<std::int32_t>();
    checkCasts<std::uint32_t>();
    checkCasts<std::int64_t>();
    checkCasts<std::uint64_t>();
}

TEST(SaturatingCast, AMagnitudeOfTheMostNegativeValueIsTheLargest) {
    for (std::uint32_t word : hostile::Words()) {
        const auto value = static_cast<std::int32_t>(word);
        SCOPED_TRACE(value);
        const std::int64_t plain = value < 0 ? -std::int64_t(value) : value;
        EXPECT_EQ(platform::saturatingAbs(value),
                  std::min<std::int64_t>(plain, std::numeric_limits<std::int32_t>::max()));
    }
}
