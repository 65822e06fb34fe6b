// The gamma dialog: the stored values, the lock, live ramps on the display's gamma control,
// OK and Cancel, the modeless form's clip list and its references.

#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QSlider>
#include <cstring>
#include <dialogs/GammaDlg.h>
#include <platform/DirectDraw.h>
#include <platform/GfxSupport.h>
#include <platform/WindowMessages.h>
#include <settings/SavedGamma.h>

namespace {

// A primary surface of the recording backend with its gamma control.
struct GammaDisplay {
    // Picks the recording backend before DirectDrawCreateEx, so that the DirectDraw object and its
    // primary surface both come from it and their gamma ramps and clippers can be read back. A
    // failed create is reported, but construction goes on.
    GammaDisplay() {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr),
                  DD_OK);
        // dwSize must hold the struct's size. Only the caps are flagged, because a primary surface
        // takes its size from the display.
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    }
    // Releases only the fixture's own references. A test that hands the surface or the object to a
    // dialog or to ApplySavedGamma adds a reference for it first.
    ~GammaDisplay() {
        primary->Release();
        dd->Release();
    }
    // Reads the ramp the gamma control now holds and releases the interface it queried, so looking
    // leaves the surface's count as it was.
    DDGAMMARAMP shown() const {
        IDirectDrawGammaControl* gamma = nullptr;
        primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma));
        DDGAMMARAMP ramp{};
        gamma->GetGammaRamp(0, &ramp);
        gamma->Release();
        return ramp;
    }
    // The surface's count of references, looked at without changing it.
    static ULONG count(IUnknown* object) {
        // Release returns the count left after it, which is the count before the AddRef.
        object->AddRef();
        return object->Release();
    }
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* primary = nullptr;
};

} // namespace

using GammaDialog = SettingsTest;

// First checks the ramps computed from stored values, then applies what the profile holds to a
// surface.
TEST_F(GammaDialog, TheSavedValuesGiveTheirRamps) {
    struct Case {
        int value;
        WORD entry255;
        WORD entry128;
    };
    // Each value is given to all three channels. Every ramp starts at 0, and the entries at 255
    // and 128 differ per value.
    const Case cases[] = {{0, 65216, 27554}, {20, 64961, 13777}, {-20, 65471, 55108}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const DDGAMMARAMP ramp = SavedGamma{c.value, c.value, c.value}.Ramp();
        EXPECT_EQ(ramp.red[0], 0);
        EXPECT_EQ(ramp.red[255], c.entry255);
        EXPECT_EQ(ramp.blue[128], c.entry128);
    }
    GammaDisplay display;
    // GammaBlue is never written, so red, green and blue are checked against ramps whose other
    // channels are 0.
    profile().WriteProfileInt("Settings", "GammaGreen", 10);
    profile().WriteProfileInt("Settings", "GammaRed", 99); // hand-edited: kept to 20
    // The extra reference is for ApplySavedGamma, which takes it over and leaves the count one
    // lower.
    display.primary->AddRef();
    const ULONG before = GammaDisplay::count(display.primary);
    EXPECT_TRUE(ApplySavedGamma(display.primary));
    EXPECT_EQ(GammaDisplay::count(display.primary), before - 1) << "the caller's reference was taken over";
    EXPECT_EQ(display.shown().green[128], (SavedGamma{0, 10, 0}.Ramp().green[128]));
    // The red channel must show the ramp of 20, the value the hand-edited 99 is kept to.
    EXPECT_EQ(display.shown().red[128], (SavedGamma{20, 0, 0}.Ramp().red[128]));
    EXPECT_FALSE(ApplySavedGamma(nullptr));
}

TEST_F(GammaDialog, LockedSlidersFollowAndOkStoresTheValues) {
    GammaDisplay display;
    // This reference belongs to the dialog, which must release it exactly once when it is
    // destroyed at the end of the block.
    display.primary->AddRef();
    const ULONG before = GammaDisplay::count(display.primary);
    {
        CGammaDlg dialog(nullptr, display.primary);
        ASSERT_TRUE(dialog.HasGammaControl());
        // Still unlocked, so red alone moves to -8.
        dialog.Slider(CGammaDlg::IDC_RED)->setValue(-8);
        EXPECT_EQ(dialog.m_nGreen, 0) << "unlocked: one channel";
        dialog.findChild<QCheckBox*>()->click();
        EXPECT_EQ(dialog.Slider(CGammaDlg::IDC_GREEN)->value(), 0) << "the lock alone moves nothing";
        // Once locked, moving green to 10 moves red (from -8) and blue (from 0) to the same 10,
        // not by the same step.
        dialog.Slider(CGammaDlg::IDC_GREEN)->setValue(10);
        EXPECT_EQ(dialog.Slider(CGammaDlg::IDC_RED)->value(), 10);
        EXPECT_EQ(dialog.Slider(CGammaDlg::IDC_BLUE)->value(), 10);
        EXPECT_EQ(display.shown().red[128], (SavedGamma{10, 10, 10}.Ramp().red[128]))
            << "live on the display";
        // OK writes all three values, 10 each.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(GammaDisplay::count(display.primary), before - 1) << "released once";
    EXPECT_EQ(stored("Settings", "GammaRed"), 10);
    EXPECT_EQ(stored("Settings", "GammaGreen"), 10);
    EXPECT_EQ(stored("Settings", "GammaBlue"), 10);
}

// The sliders show live; Cancel puts back the ramps the display showed before the dialog
// (the plain ramp, or one set since), whatever the sliders tried, and stores nothing.
TEST_F(GammaDialog, CancelBringsBackTheRampsShownBeforeAndStoresNothing) {
    GammaDisplay display;
    const DDGAMMARAMP plain = display.shown();
    // Two starting states: the ramp the display showed on its own, and one set through the gamma
    // control before the dialog opens.
    const DDGAMMARAMP before[] = {plain, SavedGamma{-7, 4, 12}.Ramp()};
    for (const DDGAMMARAMP& ramp : before) {
        IDirectDrawGammaControl* gamma = nullptr;
        display.primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma));
        // The ramp is set straight on the display and is not stored, so the dialog's Cancel has
        // only what the display shows to go back to.
        gamma->SetGammaRamp(0, &ramp);
        gamma->Release();
        display.primary->AddRef();
        {
            CGammaDlg dialog(nullptr, display.primary);
            dialog.Slider(CGammaDlg::IDC_BLUE)->setValue(15);
            // The sliders start at 0, so moving blue alone shows the ramp with red and green at 0.
            EXPECT_EQ(display.shown().blue[128], (SavedGamma{0, 0, 15}.Ramp().blue[128])) << "live";
            dialog.reject();
        }
        const DDGAMMARAMP after = display.shown();
        // Compares the whole ramp, all 256 entries of every channel.
        EXPECT_EQ(std::memcmp(&after, &ramp, sizeof ramp), 0);
        EXPECT_EQ(stored("Settings", "GammaBlue"), -12345);
    }
    // Nothing was stored by either Cancel, so applying the saved values shows the default ramp.
    display.primary->AddRef();
    EXPECT_TRUE(ApplySavedGamma(display.primary));
    EXPECT_EQ(display.shown().blue[128], SavedGamma{}.Ramp().blue[128]);
}

// The menu's form tells nobody it closed: outside game mode the view must not take the
// input devices (and the mouse) for itself.
TEST_F(GammaDialog, TheModalFormLeavesTheInputAlone) {
    QWidget owner;
    int closedNotices = 0;
    platform::ui::setMessageHandler(&owner, [&](UINT message, WPARAM, LPARAM) {
        closedNotices += message == WM_USER_GAMMACLOSED;
        return LRESULT(0);
    });
    for (bool ok : {true, false}) {
        // No surface: only the closing path is tested, once for OK and once for Cancel.
        CGammaDlg dialog(&owner, nullptr);
        ok ? dialog.accept() : dialog.reject();
    }
    // Delivers anything posted during the closes before counting, so a posted notice would be
    // counted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closedNotices, 0);
}

TEST_F(GammaDialog, WithoutASurfaceTheSlidersStillStore) {
    CGammaDlg dialog(nullptr, nullptr);
    EXPECT_FALSE(dialog.HasGammaControl());
    // With no gamma control, the control's widget stays hidden.
    EXPECT_FALSE(dialog.GammaCtrl().isVisible());
    dialog.Slider(CGammaDlg::IDC_RED)->setValue(-20);
    dialog.accept();
    EXPECT_EQ(stored("Settings", "GammaRed"), -20);
}

TEST_F(GammaDialog, TheModelessFormClipsAroundItselfAndClearsTheOpenFlag) {
    GammaDisplay display;
    QWidget owner;
    owner.resize(300, 200);
    int closedNotices = 0;
    platform::ui::setMessageHandler(&owner, [&](UINT message, WPARAM, LPARAM) {
        closedNotices += message == WM_USER_GAMMACLOSED;
        return LRESULT(0);
    });
    display.primary->AddRef();
    display.dd->AddRef();
    const ULONG ddBefore = GammaDisplay::count(display.dd);
    bool open = true;
    // Passing the DirectDraw object gives the modeless form, which is already visible after
    // construction. The QPointer turns null once the dialog deletes itself.
    QPointer<CGammaDlg> dialog = new CGammaDlg(&owner, display.primary, display.dd);
    // The flag is set after construction, and the dialog clears it when it closes.
    dialog->m_pbOpenFlag = &open;
    EXPECT_TRUE(dialog->isVisible());
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(display.primary->GetClipper(&clipper), DD_OK);
    ASSERT_NE(clipper, nullptr);
    // GetClipRects takes the room in count and gives back how many rectangles it wrote.
    RECT rects[8];
    DWORD count = 8;
    clipper->GetClipRects(rects, &count);
    EXPECT_GE(count, 1u);
    const QRect frame = dialog->frameGeometry();
    // A RECT's right and bottom lie just outside it, so 1 is taken off to build QRect's inclusive
    // corners. For example, left 0 and right 300 become columns 0 to 299. No rectangle may touch
    // the dialog's frame.
    for (DWORD i = 0; i < count; ++i)
        EXPECT_FALSE(
            QRect(QPoint(rects[i].left, rects[i].top), QPoint(rects[i].right - 1, rects[i].bottom - 1))
                .intersects(frame));
    clipper->Release();
    dialog->reject();
    // Only the deferred delete is delivered here: it must run for the QPointer to turn null and
    // the open flag to be cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(open);
    // Now the closed notice posted to the owner is delivered, and it must arrive exactly once.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closedNotices, 1) << "the main window takes the input back";
    // The form took over the DirectDraw reference added above and released it when it was deleted.
    EXPECT_EQ(GammaDisplay::count(display.dd), ddBefore - 1);
}
