// The C library's generator: its sequence and its range.

#include <gtest/gtest.h>
#include <scene/items/CrtRandom.h>

namespace {

// A seed whose next value is `value` (the inverse of the multiplier modulo 2^32).
std::uint32_t seedFor(std::uint32_t value) {
    std::uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i) // Newton's iteration for the inverse of an odd number
        inverse *= 2 - 214013u * inverse;
    const std::uint32_t next = value << 16;
    return (next - 2531011u) * inverse;
}

} // namespace

TEST(CrtRandom, MatchesTheCLibrarySequence) {
    CCrtRandom r(1);
    EXPECT_EQ(r.Next(), 41u);
    EXPECT_EQ(r.Next(), 18467u);
    EXPECT_EQ(r.Next(), 6334u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(r.Next(), 32767u);
    r.Seed(seedFor(16382));
    EXPECT_EQ(r.Next(), 16382u);
}
