#include <cstring>
#include <gtest/gtest.h>
#include <scene/DataBuffer.h>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes(const CDataBuffer& b) {
    return {b.m_pData, b.m_pData + b.m_nUsed};
}

} // namespace

TEST(DataBufferTest, OneByteIsPaddedToTheAlignmentWithZeros) {
    CDataBuffer b(100, 100, 4);
    const std::uint8_t x = 0xAB;
    b.Append(&x, 1);
    EXPECT_EQ(b.m_nUsed, 4u);
    EXPECT_EQ(bytes(b), (std::vector<std::uint8_t>{0xAB, 0, 0, 0}));
}

TEST(DataBufferTest, AlignmentIsMeasuredFromTheStartOfTheBuffer) {
    CDataBuffer b(100, 100, 1);
    b.Append("abcde", 5);
    EXPECT_EQ(b.m_nUsed, 5u);
    b.m_nAlign = 4;
    const std::uint32_t word = 0x04030201;
    b.Append(&word, 4);
    EXPECT_EQ(b.m_nUsed, 12u);
    EXPECT_EQ(bytes(b), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 1, 2, 3, 4, 0, 0, 0}));
}

TEST(DataBufferTest, GrowsByWholeStepsAndNotWhenExactlyFull) {
    std::vector<std::uint8_t> data(150, 0x5A);
    CDataBuffer b(100, 100, 4);
    b.Append(data.data(), 150);
    EXPECT_EQ(b.m_nCapacity, 200u);
    EXPECT_EQ(b.m_nUsed, 152u);
    EXPECT_EQ(b.m_pData[149], 0x5A);
    EXPECT_EQ(b.m_pData[150], 0);
    EXPECT_EQ(b.m_pData[151], 0);

    CDataBuffer exact(100, 100, 4);
    exact.Append(data.data(), 96);
    exact.Append(data.data(), 4);
    EXPECT_EQ(exact.m_nUsed, 100u);
    EXPECT_EQ(exact.m_nCapacity, 100u);
    exact.Append(data.data(), 1);
    EXPECT_EQ(exact.m_nCapacity, 200u);
    EXPECT_EQ(exact.m_nUsed, 104u);
}

TEST(DataBufferTest, TextPaddedToTwentyAsTheShapeHeaderDoes) {
    CDataBuffer b(100, 100, 4);
    const std::uint32_t word = 7;
    b.Append(&word, 4);
    b.m_nAlign = 20;
    b.Append("Player", 7);
    EXPECT_EQ(b.m_nUsed, 20u);
    EXPECT_EQ(std::memcmp(b.m_pData + 4, "Player\0\0\0\0\0\0\0\0\0\0", 16), 0);
}

// A payload of many fields (the texture animations of a large shape) is gathered with few
// growths, each by whole steps and to no more than about twice what is used: every byte lands
// where it would, with zeros in the padding. (It once grew by one step at a time, copying the
// whole payload each time.)
TEST(DataBufferTest, ManyFieldsGrowInFewWholeSteps) {
    CDataBuffer b(100, 100, 4);
    std::vector<std::uint8_t> expected;
    std::uint8_t field[181];
    int growths = 0;
    for (std::uint32_t i = 0; i < 40000; ++i) {
        const std::uint32_t length = 1 + (i * 37) % 181; // 1 to 181 bytes, padded to 4
        for (std::uint32_t k = 0; k < length; ++k)
            field[k] = static_cast<std::uint8_t>(i + k + 1);
        const std::uint32_t capacity = b.m_nCapacity;
        b.Append(field, length);
        expected.insert(expected.end(), field, field + length);
        expected.resize((expected.size() + 3) / 4 * 4, 0);
        if (b.m_nCapacity != capacity) {
            ++growths;
            ASSERT_EQ((b.m_nCapacity - 100) % 100, 0u) << "after field " << i;
            ASSERT_LE(b.m_nCapacity, 2 * b.m_nUsed + 200) << "after field " << i;
        }
    }
    EXPECT_EQ(b.m_nUsed, expected.size());
    EXPECT_TRUE(bytes(b) == expected);
    EXPECT_LE(growths, 20);
}
