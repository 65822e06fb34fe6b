/*
 * Checks the gamma control's ramp maths, how it holds the gamma interface, how it is placed from a
 * dialog item and how it draws, then the caption banner's stored text and drawing. Ramps come from
 * CGammaCtrl::ComputeChannel, whose exponent is 1.25 plus the offset it is given, and each channel
 * setter writes a whole ramp to the interface the control holds. FakeGamma lets the tests read
 * reference counts and the last written ramp directly.
 */
#include "TestPictures.h"

#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <platform/DialogTemplate.h>
#include <platform/GfxSupport.h>
#include <uikit/CaptionButton.h>
#include <uikit/GammaCtrl.h>
#include <uikit/WindowClassRegistry.h>

using namespace uikit;

namespace {

// A gamma control that counts its references and keeps the last ramp it was given.
struct FakeGamma : IDirectDrawGammaControl {
    // Refuses every interface; AddRef and Release only move refs and never delete, since the
    // object lives on the test's stack.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetGammaRamp(DWORD, DDGAMMARAMP* ramp) override {
        *ramp = current;
        return S_OK;
    }
    HRESULT SetGammaRamp(DWORD, const DDGAMMARAMP* ramp) override {
        current = *ramp;
        ++sets;
        return S_OK;
    }
    // Starts at 1 for the test's own reference, so a control that keeps one more makes it read 2.
    ULONG refs = 1;
    // Counts SetGammaRamp calls, which shows how many writes each setter makes.
    int sets = 0;
    DDGAMMARAMP current{};
};

} // namespace

TEST(GammaCtrl, RampsForATableOfExponents) {
    struct Case {
        float offset;
        WORD at0, at128, at255;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0, 27554, 65216},       // 65536 x (i/256)^1.25
        {-0.25f, 0, 32768, 65280},     // exponent 1: a straight line
        {0.75f, 0, 16384, 65025},      // exponent 2
        {-1.25f, 65535, 65535, 65535}, // exponent 0: flat at full scale, no overflow to 0
        {-3.0f, 65535, 65535, 65535},  // below 0: flat, never an infinity
        {nan, 65535, 65535, 65535},
    };
    // Worked case: offset -0.25 gives exponent 1, so index 128 is 65536 x 128/256 = 32768 and
    // index 255 is 65536 x 255/256 = 65280. At exponent 0 every entry would be 65536, which must
    // be held at 65535 rather than wrapping to 0 in a WORD.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        WORD values[256];
        CGammaCtrl::ComputeChannel(c.offset, values);
        EXPECT_EQ(values[0], c.at0);
        EXPECT_EQ(values[128], c.at128);
        EXPECT_EQ(values[255], c.at255);
        // Every ramp must also never fall from one entry to the next, the flat ones included.
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(values[i], values[i - 1]);
    }
}

TEST(GammaCtrl, EachChannelGoesToTheDisplaysGammaControl) {
    FakeGamma gamma;
    {
        CGammaCtrl ctrl(&gamma);
        // Constructing with an interface adds one reference.
        EXPECT_EQ(gamma.refs, 2u);
        ctrl.SetRedGamma(-0.25f);
        ctrl.SetGreenGamma(0.75f);
        // Two setters made two writes, so the constructor wrote nothing.
        EXPECT_EQ(gamma.sets, 2);
        EXPECT_EQ(gamma.current.red[128], 32768);
        EXPECT_EQ(gamma.current.green[128], 16384);
        // Blue was never set, yet it holds the offset-0 value: each write carries all three
        // channels, with the unset ones at their default curve.
        EXPECT_EQ(gamma.current.blue[128], 27554);
        FakeGamma other;
        other.current.red[5] = 1234;
        // Switching interfaces releases the old one, adds a reference to the new one and reads the
        // new one's ramp back into Ramp().
        ctrl.SetGammaControl(&other);
        EXPECT_EQ(gamma.refs, 1u);
        EXPECT_EQ(other.refs, 2u);
        EXPECT_EQ(ctrl.Ramp().red[5], 1234);
        // nullptr releases the held interface and keeps none.
        ctrl.SetGammaControl(nullptr);
        EXPECT_EQ(other.refs, 1u);
    }
    // Once the control is destroyed, the count is back to the test's own reference.
    EXPECT_EQ(gamma.refs, 1u);
}

TEST(GammaCtrl, TheRampsReachThePrimarySurfacesGammaControl) {
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), S_OK);
    {
        // A default-constructed control holds no interface until SetGammaControl is called.
        CGammaCtrl ctrl;
        ctrl.SetGammaControl(gamma);
        EXPECT_EQ(ctrl.Ramp().red[255], 0xFFFF); // the surface's identity ramp, read back
        // Setting blue writes the full ramp, so red comes back as the offset-0 curve (65216 at
        // 255) rather than the identity ramp just read.
        ctrl.SetBlueGamma(-0.25f);
        DDGAMMARAMP shown{};
        gamma->GetGammaRamp(0, &shown);
        EXPECT_EQ(shown.blue[128], 32768);
        EXPECT_EQ(shown.red[255], 65216);
    }
    // Released after the control's scope has let go of its own reference, in reverse order of
    // creation.
    gamma->Release();
    primary->Release();
    dd->Release();
}

TEST(GammaCtrl, CreateFromItemNeedsAParentAGammaControlAndTheItem) {
    FakeGamma gamma; // outlives the dialog, whose child holds a reference
    QWidget dialog;
    platform::ui::DialogTemplate t;
    t.cx = 200;
    t.cy = 120;
    t.items = {{platform::ui::ControlKind::Frame, 1200, "", 10, 10, 150, 90}};
    platform::ui::buildDialog(&dialog, t);
    CGammaCtrl without;
    // Without a gamma interface creation fails, and the control is not reparented.
    EXPECT_FALSE(without.CreateFromItem(1200, &dialog));
    EXPECT_EQ(without.parentWidget(), nullptr);
    // Allocated with new because on success the dialog becomes its parent, and Qt deletes it with
    // the dialog.
    auto* ctrl = new CGammaCtrl(&gamma);
    // A null parent and an unknown item id (999) both fail.
    EXPECT_FALSE(ctrl->CreateFromItem(1200, nullptr));
    EXPECT_FALSE(ctrl->CreateFromItem(999, &dialog));
    ASSERT_TRUE(ctrl->CreateFromItem(1200, &dialog));
    EXPECT_EQ(ctrl->parentWidget(), &dialog);
    // On success the control takes the frame's geometry and is found under id 1201.
    EXPECT_EQ(ctrl->geometry(), platform::ui::controlById(&dialog, 1200)->geometry());
    EXPECT_EQ(platform::ui::controlById(&dialog, 1201), ctrl);
    EXPECT_EQ(WindowClassRegistry::ClassStyle("qxgammactrl"), 0x1223u);
}

TEST(GammaCtrl, DrawsThreeCurvesOnWhite) {
    FakeGamma gamma;
    CGammaCtrl ctrl(&gamma);
    ctrl.resize(256, 128);
    ctrl.SetRedGamma(0.75f);
    ctrl.SetGreenGamma(-0.25f);
    ctrl.SetBlueGamma(-0.6f);
    ctrl.show();
    const QImage image = ctrl.grab().toImage();
    KeepTestPicture(image, "GammaCtrl");
    EXPECT_EQ(QColor(image.pixel(250, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(128, 64)), QColor(0, 255, 0)); // the straight green line crosses the middle
    EXPECT_EQ(QColor(image.pixel(128, 96)), QColor(255, 0, 0)); // red: 128 x (1/2)^2 below the top
}

TEST(CaptionButton, SetTextBeforeTheWindowExistsOnlyStoresAndTheBannerDrawsIt) {
    CCaptionButton banner;
    // The banner starts out with "Settings"; calling SetText before show only replaces the stored
    // string, and that string is what gets painted.
    EXPECT_EQ(banner.GetText(), "Settings");
    banner.SetText("Rendering");
    EXPECT_EQ(banner.GetText(), "Rendering");
    banner.resize(280, 26);
    banner.show();
    const QImage image = banner.grab().toImage();
    KeepTestPicture(image, "CaptionButton");
    EXPECT_EQ(QColor(image.pixel(4, 20)), QColor(128, 128, 128));
    // Counts pixels that are exactly dark blue (0,0,192) over the whole banner.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += QColor(image.pixel(x, y)) == QColor(0, 0, 192);
    EXPECT_GT(blue, 40); // the text, in dark blue
}
