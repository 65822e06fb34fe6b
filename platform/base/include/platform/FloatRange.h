#pragma once

#include <cmath>

namespace platform {

// Whether `value`, stored as a float (rounded to nearest), is a finite number: below the
// midpoint between the largest float and 2^128 in size. Files hold floats that the program
// works out in wider arithmetic (texture coordinates times a texture's size): one past this
// line would be written as infinity.
inline bool roundsToFiniteFloat(double value) {
    constexpr double kFirstInfinite = 0x1.ffffffp127;
    return std::fabs(value) < kFirstInfinite;
}

} // namespace platform
