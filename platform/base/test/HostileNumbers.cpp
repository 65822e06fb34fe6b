/*
 * Keeps both tables as constant arrays local to this file and hands each out as a span over the
 * whole array. Callers therefore read fixed storage that lasts for the whole program and cannot
 * change it.
 */
#include "HostileNumbers.h"

#include <limits>

namespace hostile {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr double kFloats[] = {
    kNaN,          -kNaN,        kInfinity,    -kInfinity,   1e17,         -1e17,
    3.4e38,        -3.4e38,      1e300,        2147483647.5, 2147483648.0, -2147483648.5,
    -2147483649.0, 4294967295.5, 4294967296.0, 9.3e18,       -9.3e18,      1.8446744073709552e19,
    65535.99998,   65536.0,      254.5,        -0.0,         1e-45,        0.5,
    -0.5,
};

constexpr std::uint32_t kWords[] = {
    0u,          1u,          10u,       0x7FFFFFFFu, 0x80000000u, 0x80000001u,
    0xFFFFFFFFu, 0xFFFFFF80u, 10737418u, 10737419u,   0x00FFFFFFu, 0xFFFF0000u,
};

} // namespace

// The array converts to a span of its full length, so a new entry in a table reaches every test
// that loops over it.
std::span<const double> Floats() {
    return kFloats;
}

std::span<const std::uint32_t> Words() {
    return kWords;
}

} // namespace hostile
