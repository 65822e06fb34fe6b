/*
 * Checks that CGrowBuffer grows in whole steps, patches by seeking back, hands its memory over
 * with Detach, and keeps its contents when a grow fails.
 */
#include "GrowBuffer.h"

#include "Memory.h"

#include <Treeloom.h>
#include <gtest/gtest.h>
#include <vector>

using treeloom::CGrowBuffer;

TEST(GrowBufferTest, GrowsInWholeStepsAndKeepsItsContents) {
    CGrowBuffer buffer(16);
    // Nothing is allocated until the first write.
    EXPECT_EQ(buffer.Capacity(), 0u);
    ASSERT_TRUE(buffer.Write("0123456789", 10));
    EXPECT_EQ(buffer.Capacity(), 16u);
    const std::vector<char> big(40, 'x');
    ASSERT_TRUE(buffer.Write(big.data(), big.size()));
    // 10 + 40 = 50 bytes, and four steps of 16 give 64.
    EXPECT_EQ(buffer.Capacity(), 64u); // 50 bytes need three more steps of 16
    EXPECT_EQ(buffer.Size(), 50u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 10), "0123456789");
    // A step of 0 falls back to 65536.
    EXPECT_EQ(CGrowBuffer(0).Step(), 65536u);
}

TEST(GrowBufferTest, PatchingGoesBackWithoutMovingTheSize) {
    CGrowBuffer buffer(8);
    ASSERT_TRUE(buffer.Write("abcdefgh", 8));
    buffer.Seek(2);
    ASSERT_TRUE(buffer.Write("XY", 2));
    EXPECT_EQ(buffer.Position(), 4u);
    EXPECT_EQ(buffer.Size(), 8u);
    buffer.Seek(100); // never past the size
    EXPECT_EQ(buffer.Position(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 8), "abXYefgh");
}

TEST(GrowBufferTest, DetachHandsOverAndStartsEmpty) {
    CGrowBuffer buffer;
    // The value is stored little-endian, so its lowest byte, 1, comes first.
    ASSERT_TRUE(buffer.WriteU32(0x04030201));
    void* data = buffer.Detach();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(data)[0], 1);
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Position(), 0u);
    ReleaseBuffer(data);
}

TEST(GrowBufferTest, AFailedGrowKeepsWhatWasWritten) {
    CGrowBuffer buffer(4);
    ASSERT_TRUE(buffer.Write("abcd", 4));
    // Makes the very next allocation fail; -1 lifts the limit again.
    treeloom::testing::failAllocationsAfter(0);
    EXPECT_FALSE(buffer.Write("e", 1));
    treeloom::testing::failAllocationsAfter(-1);
    EXPECT_EQ(buffer.Size(), 4u);
    EXPECT_EQ(buffer.Capacity(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 4), "abcd");
}
