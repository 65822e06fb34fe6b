// Strategies: ZORSTRAT with inline and heap data, and short chunks.

#include "ItemsTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <scene/items/ZorStrategy.h>

using namespace itemtest;

// Each case pairs a strategy type with a data length and says whether ReadPayload accepts it. A
// rejected read must leave m_dwType at 0.
TEST(Strategy, KeepsInlineAndHeapData) {
    struct Case {
        std::uint32_t type;
        std::size_t dataSize;
        bool accepted;
    } cases[] = {{62, 32, true},  {64, 36, true},  {77, 36, true}, {63, 8, true}, {5, 0, true},
                 {62, 31, false}, {77, 35, false}, {64, 0, false}, {62, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.dataSize);
        const Bytes in = StrategyRecord(7, c.type, c.dataSize);
        CZorStrategy s;
        EXPECT_EQ(s.ReadPayload(in.data(), in.size()), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(s.m_dwType, 0u);
            continue;
        }
        Bytes expected = in;
        // Data longer than the type's inline part is expected back with zeros after the 20-byte
        // header plus the inline bytes. Types whose inline size is 0 are expected back unchanged.
        if (c.dataSize > CZorStrategy::InlineSize(c.type) && CZorStrategy::InlineSize(c.type))
            std::fill(expected.begin() + 20 + CZorStrategy::InlineSize(c.type), expected.end(), 0);
        EXPECT_EQ(s.EncodeChunk(), expected);
    }
    const Bytes header = StrategyRecord(1, 63, 0);
    CZorStrategy s;
    // 19 bytes is one short of the 20-byte header.
    EXPECT_FALSE(s.ReadPayload(header.data(), 19));
    EXPECT_FALSE(s.ReadChunk(nullptr));
    // A record is the 20-byte header plus its data, so 20 + 8 = 28.
    EXPECT_EQ(StrategyRecord(1, 63, 8).size(), 28u);
}
