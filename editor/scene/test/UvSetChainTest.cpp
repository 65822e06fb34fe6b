/*
 * Checks that CUvSetChain gives each distinct UV set an index in the order sets are first added,
 * and hands back the earlier index when an added set matches a stored one bit for bit. Add accepts
 * a vector or a pointer and count, Count and Set read the stored sets back, and Payload lays them
 * out as a count followed by one record per set.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <scene/UvSetChain.h>

TEST(UvSetChainTest, EqualSetsAreSharedBitForBit) {
    CUvSetChain chain;
    const std::vector<float> a = {0, 0, 64, 0, 0, 64};
    const std::vector<float> b = {-0.0f, 0, 64, 0, 0, 64}; // -0 is not 0 in the file
    const std::vector<float> quad = {0, 0, 64, 0, 64, 64, 0, 64};
    // NaNs built from different payload strings differ in their bits, so n1 and n2 must become
    // separate sets.
    const float nan1 = std::nanf("1"), nan2 = std::nanf("2");
    const std::vector<float> n1 = {nan1, 0}, n2 = {nan2, 0};
    EXPECT_EQ(chain.Add(a), 0u);
    EXPECT_EQ(chain.Add(b), 1u);
    EXPECT_EQ(chain.Add(quad), 2u);
    EXPECT_EQ(chain.Add(a.data(), a.size()), 0u);
    EXPECT_EQ(chain.Add(b), 1u);
    EXPECT_EQ(chain.Add(n1), 3u);
    EXPECT_EQ(chain.Add(n1), 3u) << "the same NaN bits are the same set";
    EXPECT_EQ(chain.Add(n2), 4u);
    EXPECT_EQ(chain.Add(nullptr, 0), 5u) << "a polygon without vertices has an empty set";
    EXPECT_EQ(chain.Add(std::vector<float>()), 5u);
    // Six sets: a, b, quad, n1, n2 and the empty one.
    ASSERT_EQ(chain.Count(), 6u);
    EXPECT_EQ(chain.Set(2), quad);
}

TEST(UvSetChainTest, ManyDistinctSetsKeepTheirOrderInThePayload) {
    CUvSetChain chain;
    constexpr std::uint32_t kSets = 20000;
    // The second round adds the same 20000 sets again and must get back the indices the first
    // round gave.
    for (int round = 0; round < 2; ++round)
        for (std::uint32_t i = 0; i < kSets; ++i) {
            const float pairs[6] = {float(i), 0, float(i % 7), 1, 2, float(i / 3)};
            ASSERT_EQ(chain.Add(pairs, 6), i) << "round " << round;
        }
    const std::vector<std::uint8_t> payload = chain.Payload();
    // A 4-byte set count, then per set a 4-byte pair count and 3 pairs of two 4-byte floats (24
    // bytes): 4 + 20000 * 28 = 560004.
    ASSERT_EQ(payload.size(), 4 + kSets * (4 + 24));
    std::uint32_t count, pairsOfLast;
    float lastU;
    std::memcpy(&count, payload.data(), 4);
    // The last set's record starts after the count and 19999 earlier 28-byte records.
    std::memcpy(&pairsOfLast, payload.data() + 4 + (kSets - 1) * 28, 4);
    // The first float of that record follows its 4-byte pair count, hence 8 rather than 4.
    std::memcpy(&lastU, payload.data() + 8 + (kSets - 1) * 28, 4);
    EXPECT_EQ(count, kSets);
    EXPECT_EQ(pairsOfLast, 3u);
    EXPECT_EQ(lastU, float(kSets - 1));
}
