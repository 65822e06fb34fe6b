// The C library's generator: its sequence and its range.

#include "ItemsTestSupport.h"

#include <gtest/gtest.h>
#include <scene/items/CrtRandom.h>

TEST(CrtRandom, MatchesTheCLibrarySequence) {
    CCrtRandom r(1);
    EXPECT_EQ(r.Next(), 41u);
    EXPECT_EQ(r.Next(), 18467u);
    EXPECT_EQ(r.Next(), 6334u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(r.Next(), 32767u);
    r.Seed(itemtest::CrtSeedFor(16382));
    EXPECT_EQ(r.Next(), 16382u);
}
