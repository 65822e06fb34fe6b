#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace platform {

// The one rule for numbers that a file or the settings can set and that end up as integers:
// a float is truncated toward zero and limited to the integer type's range, a value that is not
// a number gives 0 (a product of stored integers is worked out in a type wide enough for it and
// then limited). A hostile number then draws something odd or nothing, never arithmetic whose
// result the language leaves undefined.
template <std::integral Int> constexpr Int saturatingCast(double value) {
    constexpr double kLow = double(std::numeric_limits<Int>::min());
    // The first power of two past the type's largest value: exact as a double, unlike the
    // largest value itself for 64-bit types.
    constexpr double kPastHigh = (double(std::numeric_limits<Int>::max() / 2 + 1)) * 2.0;
    if (std::isnan(value))
        return 0;
    if (value >= kPastHigh)
        return std::numeric_limits<Int>::max();
    if (value <= kLow)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

// The magnitude of a stored number whose sign means something else (a font's height), limited
// to the type's range: the most negative value has no positive twin.
template <std::signed_integral Int> constexpr Int saturatingAbs(Int value) {
    return value == std::numeric_limits<Int>::min() ? std::numeric_limits<Int>::max()
                                                    : (value < 0 ? -value : value);
}

} // namespace platform
