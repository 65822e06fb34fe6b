/*
 * Writes fields with ByteWriter and reads them back with ByteReader, then checks in-place patches
 * and their bounds.
 */
#include <gtest/gtest.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteWriterTest, FieldsReadBackThroughTheReader) {
    ByteWriter w;
    w.u32le(0xDEADBEEF);
    w.u16be(0x1234);
    w.f32le(-2.5f);
    w.string("RIF");
    w.align(4);
    // 4 + 2 + 4 + 3 gives 13 bytes, and align(4) adds 3 zeros to reach 16; the second string(3)
    // reads those zeros back.
    EXPECT_EQ(w.size(), 16u);

    ByteReader r(w.bytes().data(), w.size());
    EXPECT_EQ(r.u32le(), 0xDEADBEEFu);
    EXPECT_EQ(r.u16be(), 0x1234);
    EXPECT_FLOAT_EQ(r.f32le(), -2.5f);
    EXPECT_EQ(r.string(3), "RIF");
    EXPECT_EQ(r.string(3), std::string(3, '\0'));
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteWriterTest, PatchesInPlaceAndRefusesOutsideTheData) {
    ByteWriter w;
    w.zeros(8);
    w.patchU32le(0, 0x11223344);
    w.patchU32be(4, 0x11223344);
    const std::vector<std::uint8_t> expected = {0x44, 0x33, 0x22, 0x11, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(w.bytes(), expected);
    EXPECT_THROW(w.patchU32le(5, 1), std::out_of_range);
    // A SIZE_MAX offset is refused by the offset test alone, before the width is considered.
    EXPECT_THROW(w.patchU16be(SIZE_MAX, 1), std::out_of_range);
}
