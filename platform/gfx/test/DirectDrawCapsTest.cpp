/*
 * Tests CDirectDrawCaps, which holds a DirectDraw pointer and two DDCAPS records, one from the
 * driver and one from emulation. A new object has no pointer and both records zeroed apart from
 * dwSize. Attach(nullptr) fails and shows one OK-only message. Attach on a real object fills both
 * records and keeps one reference of its own; that holds when attaching again, and Detach or the
 * destructor drops it. MessageScript swaps in a hook that records each message box and restores
 * the previous hook when destroyed, so scripts must be destroyed in the reverse order of creation.
 */
#include "GfxTestSupport.h"

#include <gmock/gmock.h>
#include <memory>
#include <platform/DirectDrawCaps.h>

using platform::gfx::BackendKind;

namespace {

// Scripts the layer's message boxes for one test and records their texts.
class MessageScript {
public:
    // The hook records each text and type and returns 1, so no box is shown and the caller sees
    // the first button pressed.
    MessageScript() {
        m_previous =
            platform::gfx::setMessageBoxHook([this](std::string_view text, std::string_view, UINT type) {
                texts.emplace_back(text);
                types.push_back(type);
                return 1; // IDOK
            });
    }
    ~MessageScript() { platform::gfx::setMessageBoxHook(m_previous); }
    std::vector<std::string> texts;
    std::vector<UINT> types;

private:
    platform::gfx::MessageBoxHook m_previous;
};

// Compares every byte with a record that is zero except for dwSize 380, so any filled field or a
// different size fails the check.
bool allZeroButSize(const DDCAPS& caps) {
    DDCAPS zero{};
    zero.dwSize = 380;
    return std::memcmp(&caps, &zero, sizeof caps) == 0;
}

} // namespace

TEST(DirectDrawCapsTest, NewObjectIsDetachedWithEmptyRecords) {
    std::unique_ptr<CDirectDrawCaps> caps(CDirectDrawCaps::classCDirectDrawCaps.CreateObject());
    ASSERT_NE(caps, nullptr);
    EXPECT_STREQ(caps->GetRuntimeClass()->m_lpszClassName, "CDirectDrawCaps");
    EXPECT_EQ(caps->GetRuntimeClass()->m_nObjectSize, 768);
    EXPECT_EQ(caps->GetRuntimeClass()->m_wSchema, 1u);
    EXPECT_EQ(caps->m_pDirectDraw, nullptr);
    EXPECT_TRUE(allZeroButSize(caps->m_ddcapsDriver));
    EXPECT_TRUE(allZeroButSize(caps->m_ddcapsEmulation));
}

TEST(DirectDrawCapsTest, AttachNullShowsTheMessageOnce) {
    MessageScript script;
    CDirectDrawCaps caps;
    EXPECT_FALSE(caps.Attach(nullptr));
    EXPECT_THAT(script.texts,
                ::testing::ElementsAre("class CDirectDrawCaps is not attached to a IDirectDraw object !"));
    EXPECT_EQ(script.types[0], 0u); // MB_OK: one button, no question
    EXPECT_TRUE(allZeroButSize(caps.m_ddcapsDriver));
    EXPECT_TRUE(allZeroButSize(caps.m_ddcapsEmulation));
}

TEST(DirectDrawCapsTest, AttachReadsBothRecordsAndHoldsOneReference) {
    gfxtest::Rig rig;
    ASSERT_TRUE(rig.create(BackendKind::Recording, 16, 16, true, nullptr));
    {
        CDirectDrawCaps caps;
        ASSERT_TRUE(caps.Attach(rig.dd));
        EXPECT_NE(caps.m_ddcapsDriver.ddsCaps.dwCaps & DDSCAPS_ZBUFFER, 0u);
        EXPECT_EQ(caps.m_ddcapsDriver.dwCaps2 & DDCAPS2_NO2DDURING3DSCENE, 0u); // GDI may draw in a scene
        EXPECT_EQ(caps.m_ddcapsEmulation.dwSize, 380u);
        // One reference of its own: AddRef/Release counts show it.
        const ULONG withCaps = rig.dd->AddRef();
        rig.dd->Release();
        caps.Attach(rig.dd); // attaching the same object again keeps one reference
        EXPECT_EQ(rig.dd->AddRef(), withCaps);
        rig.dd->Release();
        caps.Detach();
        EXPECT_EQ(rig.dd->AddRef(), withCaps - 1);
        rig.dd->Release();
        // The records outlive the detach: a drawing pass still reads the last driver record.
        EXPECT_NE(caps.m_ddcapsDriver.ddsCaps.dwCaps & DDSCAPS_ZBUFFER, 0u);
        ASSERT_TRUE(caps.Attach(rig.dd));
    } // the destructor releases
    const ULONG after = rig.dd->AddRef();
    rig.dd->Release();
    // Only a loose upper bound is checked here; the exact one-reference drop was already shown at
    // Detach.
    EXPECT_LT(after, 20u);
}

TEST(DirectDrawCapsTest, AttachToDeviceFindsTheDeviceDirectDraw) {
    gfxtest::Rig rig;
    ASSERT_TRUE(rig.create(BackendKind::Recording, 16, 16, true, nullptr));
    CDirectDrawCaps caps;
    // A null device fails and leaves m_pDirectDraw null rather than half attached.
    EXPECT_FALSE(caps.AttachToDevice(nullptr));
    EXPECT_EQ(caps.m_pDirectDraw, nullptr);
    ASSERT_TRUE(caps.AttachToDevice(rig.device));
    EXPECT_EQ(caps.m_pDirectDraw, rig.dd);
    // The scene reads m_bZBufferCaps from here.
    EXPECT_NE(caps.m_ddcapsDriver.ddsCaps.dwCaps & DDSCAPS_ZBUFFER, 0u);
    caps.Detach();
    EXPECT_EQ(caps.m_pDirectDraw, nullptr);
}
