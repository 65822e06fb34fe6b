/*
 * Checks ByteReader over a fixed twelve-byte table: field order and endianness, failed reads that
 * leave the position where it was, bounded sub-readers and slices, the terminator search of
 * cstring, and a null pointer given with a size.
 */
#include <array>
#include <gtest/gtest.h>
#include <platform/ByteReader.h>

using platform::ByteReader;
using platform::ReadError;

namespace {
const std::array<std::uint8_t, 12> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                             0x07, 0x08, 0x00, 0x00, 0x80, 0x3F};
}

TEST(ByteReaderTest, ReadsLittleAndBigEndianFields) {
    ByteReader le(kBytes.data(), kBytes.size());
    // Bytes 01 02 read little-endian give 0x0201; read big-endian at 604 they give 0x0102.
    EXPECT_EQ(le.u16le(), 0x0201);
    EXPECT_EQ(le.u32le(), 0x06050403u);
    EXPECT_EQ(le.u8(), 0x07);
    EXPECT_EQ(le.u8(), 0x08);
    EXPECT_FLOAT_EQ(le.f32le(), 1.0f);
    EXPECT_TRUE(le.atEnd());

    ByteReader be(kBytes.data(), kBytes.size());
    EXPECT_EQ(be.u16be(), 0x0102);
    EXPECT_EQ(be.u32be(), 0x03040506u);
    EXPECT_EQ(be.i16be(), 0x0708);
}

TEST(ByteReaderTest, ReadPastTheEndThrowsAndDoesNotMove) {
    ByteReader r(kBytes.data(), 3);
    // With only 3 bytes, a 4-byte read throws before it moves, so the 2-byte read after it still
    // starts at 0.
    EXPECT_THROW(r.u32le(), ReadError);
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_THROW(r.u16le(), ReadError);
    EXPECT_THROW(r.skip(2), ReadError);
    // seek(4) is past the size of 3; seek(3) would be accepted as the end position.
    EXPECT_THROW(r.seek(4), ReadError);
    EXPECT_EQ(r.u8(), 0x03);
    EXPECT_THROW(r.u8(), ReadError);
}

TEST(ByteReaderTest, SubReaderIsBoundedByItsLength) {
    ByteReader r(kBytes.data(), kBytes.size());
    r.skip(2);
    ByteReader sub = r.sub(4);
    EXPECT_EQ(r.position(), 6u);
    EXPECT_EQ(sub.size(), 4u);
    EXPECT_EQ(sub.u32le(), 0x06050403u);
    EXPECT_THROW(sub.u8(), ReadError);
    // r is at 6 with 6 bytes left, so 7 is one too many. slice(10, 3) would end at 13, past 12,
    // and a SIZE_MAX offset fails the offset check before any sum is formed.
    EXPECT_THROW(r.sub(7), ReadError);
    EXPECT_THROW(r.slice(10, 3), ReadError);
    EXPECT_THROW(r.slice(SIZE_MAX, 1), ReadError);
    // slice counts from the start of r's range, not from its position, so offset 10 works although
    // r is at 6.
    EXPECT_EQ(r.slice(10, 2).u16le(), 0x3F80);
}

TEST(ByteReaderTest, CStringNeedsATerminatorWithinTheLimit) {
    const char text[] = {'a', 'b', 0, 'c', 'd'};
    ByteReader r(text, sizeof text);
    EXPECT_EQ(r.cstring(), "ab");
    EXPECT_EQ(r.position(), 3u);
    EXPECT_THROW(r.cstring(), ReadError); // "cd" has no terminator in range
    ByteReader limited(text, sizeof text);
    EXPECT_THROW(limited.cstring(2), ReadError);
    EXPECT_EQ(limited.cstring(3), "ab");
}

TEST(ByteReaderTest, NullDataIsAnEmptyRange) {
    ByteReader r(nullptr, 100);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_THROW(r.u8(), ReadError);
}
