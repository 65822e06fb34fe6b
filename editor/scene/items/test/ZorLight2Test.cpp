// Lights: the STDLIGHT record, its conversions, and moving a light without a device.

#include "LightTestSupport.h"

using namespace itemtest;

TEST_F(LightTest, StdLightRoundTripsByteForByte) {
    const StdLight cases[] = {
        {},
        {0, -1500, 200, 7, 0x10000, 5000, 0x00FFFFFF, 7, 0x10},
        {41, 2147483000, -2147483000, 0, 0x20000, 16777217, 0x00102030, 0x807, 0x51},
        {3, 0, 0, 0, 0x8000, 0xFFFFFFFF, 0x000000FF, 0xFFFFFFFF, 0xFFFFFFFF},
        {9, 1, 2, 3, 0, 100, 0x00ABCDEF, 7, 1}, // brightness 0: the colour is kept as read
    };
    for (const StdLight& c : cases) {
        SCOPED_TRACE(c.number);
        const Bytes in = stdLight(c);
        CZorLight2 light;
        ASSERT_TRUE(light.ReadChunk(rig.device, in.data(), in.size()));
        EXPECT_EQ(light.m_dwLightNumber, c.number + 1);
        std::uint8_t out[kStdLightBytes];
        light.EncodeChunk(out);
        if (c.x == 2147483000) {
            // Positions pass through single-precision floats: exact up to 2^24 only.
            EXPECT_EQ(U32At(Bytes(out, out + 84), 60), c.range);
            continue;
        }
        EXPECT_EQ(Bytes(out, out + kStdLightBytes), in);
    }
}

TEST_F(LightTest, ReadingConvertsColourBrightnessAndSpecular) {
    StdLight l;
    l.colour = 0x00FF0000;
    l.brightness = 0x20000;
    l.engine = 7;
    const Bytes in = stdLight(l);
    CZorLight2 light;
    ASSERT_TRUE(light.ReadChunk(rig.device, in.data(), in.size()));
    EXPECT_FLOAT_EQ(light.m_Light.dcvDiffuse.r, 2.0f);
    EXPECT_FLOAT_EQ(light.m_Light.dcvSpecular.r, 2.0f);
    EXPECT_EQ(light.m_Light.dcvAmbient.r, 0.0f);
    EXPECT_EQ(light.ColourForWriting(), 0x00FF0000u);
    EXPECT_EQ(light.m_pszTypeName, std::string("LightSource"));
    EXPECT_EQ(light.m_dwMipLevels, 5u);
    EXPECT_EQ(light.m_fRadius, 1000.0f);

    l.engine = 0x800; // non-specular
    const Bytes dark = stdLight(l);
    CZorLight2 other;
    ASSERT_TRUE(other.ReadChunk(rig.device, dark.data(), dark.size()));
    EXPECT_EQ(other.m_Light.dcvSpecular.r, 0.0f);
}

TEST_F(LightTest, EveryColourByteSurvivesReadAndWriteAtAnyBrightness) {
    // Reading and writing again must give the stored bytes back, or a level's lights grow
    // darker with every save.
    const std::uint32_t brightnesses[] = {1, 0x100, 0x8000, 0xC000, 0x10000, 0x12345, 0x20000, 0x7FFFFFFF};
    for (std::uint32_t brightness : brightnesses) {
        SCOPED_TRACE(brightness);
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            StdLight l;
            l.colour = byte << 16 | (255 - byte) << 8 | (byte * 7 & 0xFF);
            l.brightness = brightness;
            const Bytes in = stdLight(l);
            CZorLight2 light;
            ASSERT_TRUE(light.ReadChunk(rig.device, in.data(), in.size()));
            ASSERT_EQ(light.ColourForWriting(), l.colour) << "byte " << byte;
        }
    }
}

TEST_F(LightTest, WrittenColourIsLimitedAndHasNoUndefinedConversions) {
    CZorLight2 light;
    light.m_dwBrightness = 0x10000;
    light.m_Light.dcvDiffuse = {3.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0};
    EXPECT_EQ(light.ColourForWriting(), 0x00FF0000u);
    light.m_dwBrightness = 0; // nothing to divide by: the colour read is kept
    light.m_dwColour = 0x00123456;
    EXPECT_EQ(light.ColourForWriting(), 0x00123456u);

    // The constructor's range (the square root of the largest float) and any huge or
    // negative range give a defined whole number.
    CZorLight2 fresh;
    EXPECT_EQ(fresh.RangeForWriting(), 0xFFFFFFFFu);
    fresh.m_Light.dvRange = -5.0f;
    EXPECT_EQ(fresh.RangeForWriting(), 0u);
    fresh.m_Light.dvRange = 1234.9f;
    EXPECT_EQ(fresh.RangeForWriting(), 1234u);
    fresh.m_Light.dvRange = std::numeric_limits<float>::infinity();
    EXPECT_EQ(fresh.RangeForWriting(), 0xFFFFFFFFu);
}

TEST_F(LightTest, ShortStdLightIsRefusedWithoutReadingPastIt) {
    Bytes in = stdLight({});
    in.resize(83);
    CZorLight2 light;
    EXPECT_FALSE(light.ReadChunk(rig.device, in.data(), in.size()));
    EXPECT_EQ(light.m_dwLightNumber, 0u);
    EXPECT_FALSE(light.ReadChunk(rig.device, nullptr, 84));
}

TEST_F(LightTest, LightMovedWithoutDeviceKeepsItsNewPositionOnSave) {
    CZorLight2 light;
    const Bytes in = stdLight({0, 10, 20, 30});
    ASSERT_TRUE(light.ReadChunk(nullptr, in.data(), in.size()));
    light.MoveBy(5, 0, -40);
    std::uint8_t out[kStdLightBytes];
    light.EncodeChunk(out);
    const Bytes bytes(out, out + kStdLightBytes);
    EXPECT_EQ(U32At(bytes, 4), 15u);
    EXPECT_EQ(static_cast<std::int32_t>(U32At(bytes, 12)), -10);
    EXPECT_EQ(light.m_vPosition[0], 15.0f); // the icon moved too
}
