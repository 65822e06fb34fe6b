/*
 * Helpers for the light tests. StdLight holds the fields of a light record with defaults, and
 * stdLight serialises them into an 84-byte little-endian payload. LightTest binds Treeloom, needs
 * a recording device, and points the render context's camera at its own zeroed array. TearDown
 * clears that pointer again.
 */
#pragma once

// Shared pieces of the light tests.

#include "ItemsTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <meshport/ImportRecords.h>
#include <platform/Direct3D.h>
#include <platform/RegistryStore.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorPlacedObjectLight2.h>

namespace itemtest {

struct StdLight {
    std::uint32_t number = 0;
    std::int32_t x = 0, y = 0, z = 0;
    std::uint32_t brightness = 0x10000;
    std::uint32_t range = 5000;
    std::uint32_t colour = 0x00FF8040;
    std::uint32_t engine = 7;
    std::uint32_t local = 0x51;
};

// x, y and z sit at offsets 4, 8 and 12. Brightness is at 52, range at 60 and colour at 64.
inline Bytes stdLight(const StdLight& l) {
    Writer w;
    w.u32(l.number)
        .i32(l.x)
        .i32(l.y)
        .i32(l.z)
        .zeros(36)
        .u32(l.brightness)
        .zeros(4)
        .u32(l.range)
        .u32(l.colour);
    // The engine and local flag words end at offset 76, followed by eight zero bytes.
    w.u32(l.engine).u32(l.local).zeros(8);
    return w.bytes;
}

// A recording device, an empty profile, and the camera at the origin.
class LightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindTreeloom());
        ASSERT_NE(rig.device, nullptr);
        camera[0] = camera[1] = camera[2] = 0.0f;
        // Range switching measures from here, so every light distance in these tests is measured
        // from the origin.
        g_RenderContext.pCameraPosition = camera;
    }
    // The pointer targets this fixture's array, so it must be cleared before the fixture is
    // destroyed.
    void TearDown() override { g_RenderContext.pCameraPosition = nullptr; }

    // Reports the device's own enable state for a slot, separate from a light's m_bEnabled.
    BOOL enabled(DWORD index) {
        BOOL on = FALSE;
        rig.device->GetLightEnable(index, &on);
        return on;
    }

    platform::ScopedMemoryRegistry registry;
    DeviceRig rig;
    float camera[3];
};

} // namespace itemtest
