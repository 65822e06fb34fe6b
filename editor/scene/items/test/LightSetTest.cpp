// The light set: the LIGHTSET folder, the camera light, numbering, and switching lights on
// the recording device.

#include "LightTestSupport.h"

using namespace itemtest;

// Three lights with x of 1, 2 and 3 are read, and the set is then written back out.
TEST_F(LightTest, LightSetKeepsChainOrderThroughSaveAndLoad) {
    Tree file(Folder("LIGHTSET", {{"LTSETHDR", Writer().text("NORMALLT").zeros(3).bytes},
                                  {"STDLIGHT", stdLight({0, 1, 0, 0})},
                                  {"STDLIGHT", stdLight({1, 2, 0, 0})},
                                  {"STDLIGHT", stdLight({2, 3, 0, 0})},
                                  {"AMBIENCE", Writer().u32(0x8000).bytes}}));
    CLightSet set(rig.device);
    ASSERT_TRUE(set.ReadChunks(file.get()));
    // AMBIENCE is one little-endian word, and it is stored as read.
    EXPECT_EQ(set.m_dwAmbience, 0x8000u);
    EXPECT_EQ(set.m_dwLightCount, 3u);
    // Linked at the head: the last light of the file is first.
    ASSERT_NE(set.m_pLights, nullptr);
    // The light holding x 3 is the last one in the file, so it sits at the head of the chain.
    EXPECT_EQ(set.m_pLights->m_vLightPosition[0], 3.0f);

    Tree written(set.WriteChunks());
    ASSERT_TRUE(written);
    // Writing puts the header first and AMBIENCE last, with one STDLIGHT per light between them.
    EXPECT_EQ(ChildNames(written.get()),
              (std::vector<std::string>{"LTSETHDR", "STDLIGHT", "STDLIGHT", "STDLIGHT", "AMBIENCE"}));
    // The file's order comes back: lights A (x 1), B, C.
    std::vector<std::uint32_t> xs;
    // Walks the written STDLIGHT items in turn. Offset 4 is where stdLight puts x.
    for (RIFITEM* item = scene::FindChild(written.get(), "STDLIGHT"); item; item = g_pfnFindNextRifItem(item))
        xs.push_back(U32At(Payload(item), 4));
    // Although the chain runs 3, 2, 1, writing restores the file's order.
    EXPECT_EQ(xs, (std::vector<std::uint32_t>{1, 2, 3}));
    // The header round-trips as the eight-character name, its terminator and three zero bytes: 12
    // bytes in all.
    EXPECT_EQ(Payload(scene::FindChild(written.get(), "LTSETHDR")), Writer().text("NORMALLT").zeros(3).bytes);
}

TEST_F(LightTest, LightSetWithoutHeaderIsRefusedAndLongNamesAreCut) {
    Tree noHeader(Folder("LIGHTSET", {{"STDLIGHT", stdLight({})}}));
    CLightSet set(rig.device);
    // Without LTSETHDR, reading fails, keeps no lights and leaves the default name in place.
    EXPECT_FALSE(set.ReadChunks(noHeader.get()));
    EXPECT_EQ(set.m_pLights, nullptr);
    EXPECT_STREQ(set.GetName(), "NORMALLT");

    // A ten-character name is cut to its first eight, then written as those eight bytes plus four
    // zeros.
    set.SetName("LONGERNAME");
    Tree written(set.WriteChunks());
    EXPECT_EQ(Payload(scene::FindChild(written.get(), "LTSETHDR")),
              (Bytes{'L', 'O', 'N', 'G', 'E', 'R', 'N', 'A', 0, 0, 0, 0}));

    // A header of nine bytes without a terminator and a short STDLIGHT: read safely.
    Tree odd(Folder("LIGHTSET", {{"LTSETHDR", Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}},
                                 {"STDLIGHT", Bytes(20, 1)},
                                 {"AMBIENCE", Bytes{1, 2}}}));
    CLightSet other(rig.device);
    // Reading still succeeds. Only the first eight header bytes become the name, and the 20-byte
    // STDLIGHT (stdLight builds 84) adds no light.
    EXPECT_TRUE(other.ReadChunks(odd.get()));
    EXPECT_STREQ(other.GetName(), "ABCDEFGH");
    EXPECT_EQ(other.m_pLights, nullptr);
    // A two-byte AMBIENCE is too short for a word, so the ambience stays 0.
    EXPECT_EQ(other.m_dwAmbience, 0u);
}

TEST_F(LightTest, CameraLightTakesProfileDefaultsAndSwitches) {
    CLightSet set(rig.device);
    CZorLight2* cam = set.GetCameraLight();
    EXPECT_EQ(cam->m_Light.dvRange, 10000000.0f);
    EXPECT_EQ(cam->m_Light.dcvAmbient.r, 1.0f);
    EXPECT_EQ(cam->m_Light.dcvDiffuse.g, 1.0f);
    EXPECT_EQ(cam->m_Light.dcvDiffuse.a, 0.5f);
    EXPECT_EQ(cam->m_Light.dcvSpecular.b, 1.0f);

    // The profile values are picked up only by ReadCameraLightSettings, which also sends the light
    // to device slot 0.
    SceneProfile().WriteProfileInt("CameraLights", "Range", 2500);
    SceneProfile().WriteProfileInt("CameraLights", "AffectDiffuse", 0);
    set.ReadCameraLightSettings();
    D3DLIGHT7 sent{};
    rig.device->GetLight(0, &sent);
    EXPECT_EQ(sent.dvRange, 2500.0f);
    // AffectDiffuse 0 zeroes the diffuse colour, as its red channel shows.
    EXPECT_EQ(sent.dcvDiffuse.r, 0.0f);

    // The camera light has no runtime bit, yet it must follow its commands; a forced switch
    // survives the next move (which sends the light with its stored state).
    set.EnableCameraLight(true);
    EXPECT_TRUE(enabled(0));
    cam->Enable(false, true);
    const float p[3] = {1, 2, 3};
    // SetPosition sends the light again. Slot 0 must keep the forced off state, not fall back to
    // its stored one.
    cam->SetPosition(p);
    EXPECT_FALSE(enabled(0));
    cam->Enable(true, true);
    cam->SetPosition(p);
    EXPECT_TRUE(enabled(0));
}

TEST_F(LightTest, LightsSwitchByThreeTimesTheirRange) {
    CLightSet set(rig.device);
    auto add = [&](float x, std::uint32_t range, std::uint32_t local) {
        auto* l = new CZorLight2();
        l->m_dwRange = range;
        l->m_dwLocalFlags = local;
        l->m_vLightPosition[0] = x;
        set.AddLight(l);
        return l;
    };
    // The camera is at the origin. At exactly three ranges (300 for range 100) the light is off,
    // so the test rules at the boundary are strict.
    CZorLight2* exact = add(300.0f, 100, 0x10);     // exactly three ranges away: off
    CZorLight2* inside = add(299.0f, 100, 0x10);    // just inside: on
    CZorLight2* notRuntime = add(0.0f, 100, 0x40);  // never switched
    // The distance squared is 1e18, far below nine times (2^32 - 1) squared. The light must
    // therefore come out on.
    CZorLight2* huge = add(1e9f, 0xFFFFFFFF, 0x10); // 9 x range^2 far beyond 32 bits: on
    set.EnableByRange(0);
    EXPECT_FALSE(exact->m_bEnabled);
    EXPECT_TRUE(inside->m_bEnabled);
    EXPECT_FALSE(notRuntime->m_bEnabled);
    EXPECT_TRUE(huge->m_bEnabled);
    EXPECT_TRUE(enabled(inside->m_dwLightNumber));
    EXPECT_FALSE(enabled(notRuntime->m_dwLightNumber));
    // Only the two range-switched lights that came on are counted as static lights.
    EXPECT_EQ(g_RenderStats.dwStaticLights, 2u);

    // The hide flag switches every range-switched light off, and the count drops to 0.
    set.EnableByRange(RF_HIDESTATICLIGHTS);
    EXPECT_EQ(g_RenderStats.dwStaticLights, 0u);
}

TEST_F(LightTest, RemovingALightRenumbersAndResendsTheOthers) {
    CLightSet set(rig.device);
    CZorLight2* lights[3];
    for (int i = 0; i < 3; ++i) {
        lights[i] = new CZorLight2();
        lights[i]->m_vLightPosition[0] = float(100 * (i + 1));
        lights[i]->m_Light.dvPosition.x = float(100 * (i + 1));
        // Each added light takes the next number and is linked at the head.
        set.AddLight(lights[i]); // numbers 1, 2, 3; the chain is 3, 2, 1
    }
    CZorPlacedObjectLight2 placed(nullptr);
    set.RegisterObjectLight(&placed, nullptr);
    // An object light is numbered after the three lights already in the set.
    EXPECT_EQ(placed.m_dwLightNumber, 4u);

    // Removing number 3 renumbers from the head of the chain. lights[1] becomes 1, lights[0]
    // becomes 2, and the object light becomes 3.
    set.RemoveLight(lights[2]); // the head of the chain
    EXPECT_EQ(set.m_pLights, lights[1]);
    EXPECT_EQ(lights[1]->m_dwLightNumber, 1u);
    EXPECT_EQ(lights[0]->m_dwLightNumber, 2u);
    EXPECT_EQ(placed.m_dwLightNumber, 3u);
    EXPECT_EQ(set.m_dwLightCount, 3u);
    // Each slot now holds the light that carries its number.
    D3DLIGHT7 slot{};
    // After renumbering, each light is resent to its new slot. Slot 1 carries lights[1] at x 200,
    // and slot 2 carries lights[0] at x 100.
    rig.device->GetLight(1, &slot);
    EXPECT_EQ(slot.dvPosition.x, 200.0f);
    rig.device->GetLight(2, &slot);
    EXPECT_EQ(slot.dvPosition.x, 100.0f);
    set.UnregisterObjectLight(&placed);
    EXPECT_EQ(set.GetFirstObjectLightPosition(), nullptr);
}

TEST_F(LightTest, HidingShowingAndHidingDynamicLightsLeavesThemOff) {
    CLightSet set(rig.device);
    CZorPlacedObjectLight2 placed(nullptr);
    const Bytes record =
        Writer().u32(0x10000).u32(0).u32(1000).u32(0xFF).u32(0).u32(7).u32(0x10).zeros(36).bytes;
    ASSERT_TRUE(placed.ReadPayload(record.data(), record.size(), 0, 0, 0));
    set.RegisterObjectLight(&placed, nullptr);
    set.SetDevice(rig.device);
    const float upper[3] = {1, 1, 1}, lower[3] = {-1, -1, -1};

    set.UpdateForCamera(RF_HIDEDYNAMICLIGHTS, 0, upper, lower);
    EXPECT_FALSE(placed.m_bEnabled);
    set.UpdateForCamera(0, 0, upper, lower);
    // Showing dynamic lights switches the light on again and counts it once.
    EXPECT_TRUE(placed.m_bEnabled);
    EXPECT_EQ(g_RenderStats.dwDynamicLights, 1u);
    set.UpdateForCamera(RF_HIDEDYNAMICLIGHTS, 0, upper, lower);
    EXPECT_FALSE(placed.m_bEnabled);
    // A second hide must reach the device as well as the light's own flag.
    EXPECT_FALSE(enabled(placed.m_dwLightNumber));
    set.UnregisterObjectLight(&placed);
}

TEST_F(LightTest, ImportedLightTakesItsRecord) {
    CLightSet set(rig.device);
    IMPORTLIGHT record{};
    record.position[0] = 1;
    record.position[1] = 2;
    record.position[2] = 3;
    record.range = 2500.7f;
    record.colour = 0x00FF8000; // 0x00BBGGRR: blue 255, green 128, red 0
    set.AddImportedLight(&record);
    CZorLight2* l = set.m_pLights;
    ASSERT_NE(l, nullptr);
    // A range of 2500.7 is truncated to 2500, both in the stored integer and in the device light.
    EXPECT_EQ(l->m_dwRange, 2500u);
    EXPECT_EQ(l->m_Light.dvRange, 2500.0f);
    EXPECT_EQ(l->m_Light.dcvDiffuse.r, 0.0f);
    // Blue 255 becomes 1.0 in the float colour, and red 0 becomes 0.0.
    EXPECT_FLOAT_EQ(l->m_Light.dcvDiffuse.b, 1.0f);
    EXPECT_EQ(l->m_dwEngineFlags, 0x807u);
    EXPECT_EQ(l->m_dwLocalFlags, 0x51u);
    EXPECT_EQ(l->m_dwLightNumber, 1u);
    EXPECT_EQ(l->m_dwMipLevels, 0u);
    set.AddImportedLight(nullptr);
    // A null record adds nothing, and the count stays at 1.
    EXPECT_EQ(set.m_dwLightCount, 1u);
}
