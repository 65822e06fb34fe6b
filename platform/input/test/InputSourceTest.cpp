/*
 * Tests InputSource attached to a real Qt widget: key, mouse, wheel, leave and activation events
 * sent to the widget become the state that DirectInput devices read. The fixture shows and
 * activates the widget and waits until it is active. It then makes a keyboard and a mouse, binds
 * both as nonexclusive and foreground to the handle given to the source, and acquires them. Each
 * test sends events synchronously and reads the devices back.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <platform/DirectInput.h>
#include <platform/InputSource.h>

using namespace platform::input;

namespace {

// A shown, active view widget with a source on it, and acquired devices.
struct ViewFixture : ::testing::Test {
    QWidget view;
    std::unique_ptr<InputSource> source;
    IDirectInput7* di = nullptr;
    IDirectInputDevice7* keyboard = nullptr;
    IDirectInputDevice7* mouse = nullptr;
    // An arbitrary handle that ties the devices to this source; it must be the one given to both
    // InputSource and SetCooperativeLevel.
    HWND handle = reinterpret_cast<HWND>(std::uintptr_t{0x77});

    void SetUp() override {
        view.resize(200, 100);
        source = std::make_unique<InputSource>(&view, handle);
        view.show();
        view.activateWindow();
        // Foreground devices can be acquired only while the view is the active window, so SetUp
        // waits for activation before it acquires them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        void* out = nullptr;
        ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7, &out, nullptr), DI_OK);
        di = static_cast<IDirectInput7*>(out);
        ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
        ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
        for (auto* d : {keyboard, mouse})
            ASSERT_EQ(d->SetCooperativeLevel(handle, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
        ASSERT_EQ(keyboard->Acquire(), DI_OK);
        ASSERT_EQ(mouse->Acquire(), DI_OK);
    }
    void TearDown() override {
        // The null checks cover a SetUp stopped by an ASSERT before every device was made. The
        // devices are released before the DirectInput object.
        for (auto* p : {keyboard, mouse})
            if (p)
                p->Release();
        if (di)
            di->Release();
    }
    // Reads the whole 256-byte keyboard state and returns one key's byte, 0x80 when the key is
    // down.
    BYTE key(BYTE dik) {
        BYTE keys[256];
        EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
        return keys[dik];
    }
    // Sends a move synchronously, with `buttons` as the buttons held and none changing; the global
    // position comes from the widget's own mapping.
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
};

TEST_F(ViewFixture, KeyEventsBecomeDikState) {
    QTest::keyPress(&view, Qt::Key_W);
    EXPECT_EQ(key(DIK_W), 0x80);
    // With Shift held, Shift maps to the left shift key, and F9 pressed with Shift still sets its
    // own code.
    QTest::keyPress(&view, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(&view, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(key(DIK_LSHIFT), 0x80);
    EXPECT_EQ(key(DIK_F9), 0x80);
    QTest::keyRelease(&view, Qt::Key_W);
    EXPECT_EQ(key(DIK_W), 0);
    EXPECT_EQ(key(DIK_LSHIFT), 0x80);
    // The keypad modifier picks the numpad code and leaves the main-row 8 up.
    QTest::keyPress(&view, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(key(DIK_NUMPAD8), 0x80);
    EXPECT_EQ(key(DIK_8), 0);
}

TEST_F(ViewFixture, AutoRepeatKeepsAKeyDown) {
    QTest::keyPress(&view, Qt::Key_Up);
    // The last argument marks this release as auto-repeat. Such a release is ignored, so the key
    // stays down until the real release.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view, &repeatRelease);
    EXPECT_EQ(key(DIK_UP), 0x80);
    QTest::keyRelease(&view, Qt::Key_Up);
    EXPECT_EQ(key(DIK_UP), 0);
}

TEST_F(ViewFixture, MouseEventsBecomeRelativeCounts) {
    // The first move only sets the starting point. After that, x counts 10 and then -6, giving 4,
    // and y counts -5 and then 2, giving -3.
    move({100, 50});
    move({110, 45});
    move({104, 47});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(104, 47), view.mapToGlobal(QPointF(104, 47)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    // A wheel angle delta of -240 is reported as lZ -240. The right button is index 1 in
    // rgbButtons.
    QWheelEvent wheel(QPointF(104, 47), view.mapToGlobal(QPointF(104, 47)), QPoint(), QPoint(0, -240),
                      Qt::RightButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);

    DIMOUSESTATE2 s{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 4); // the first event only fixes the starting point
    EXPECT_EQ(s.lY, -3);
    EXPECT_EQ(s.lZ, -240);
    EXPECT_EQ(s.rgbButtons[0], 0);
    EXPECT_EQ(s.rgbButtons[1], 0x80);

    // Leaving the widget forgets the position, so re-entering elsewhere is no jump.
    QEvent leave(QEvent::Leave);
    // After Leave, the next move starts afresh, so only 12 - 10 = 2 is counted; the earlier read
    // had already reset the counts.
    QApplication::sendEvent(&view, &leave);
    move({10, 10});
    move({12, 10});
    ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 2);
    EXPECT_EQ(s.lY, 0);
}

TEST_F(ViewFixture, DeactivationLosesTheDevicesAndReleasesKeys) {
    // When another window becomes active, the held key is released and both devices are lost. They
    // cannot be reacquired until the view is active again.
    QTest::keyPress(&view, Qt::Key_A);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
    DIMOUSESTATE2 s{};
    EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);

    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_A], 0);
}

TEST_F(ViewFixture, ExclusiveMouseRecentresWhileAcquired) {
    // The level cannot change while the device is acquired, so the mouse is unacquired first.
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(handle, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_TRUE(source->recentring());
    const QPoint centre = view.rect().center();
    // Every move counts from the centre, where the cursor is put back each time.
    move(centre + QPoint(5, 0));
    move(centre + QPoint(5, 0));
    move(centre + QPoint(0, -3));
    DIMOUSESTATE2 s{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 5 + 5);
    EXPECT_EQ(s.lY, -3);
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    // Unacquiring the exclusive mouse ends the recentring.
    EXPECT_FALSE(source->recentring());
}

TEST(InputSourceWidgetTest, ADestroyedViewTakesItsInputAlong) {
    auto view = std::make_unique<QWidget>();
    // A source made from the widget alone, with no handle. The keyboard gets no cooperative level
    // and still acquires.
    InputSource source(view.get());
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    IDirectInput7* di = nullptr;
    ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7,
                                  reinterpret_cast<void**>(&di), nullptr),
              DI_OK);
    IDirectInputDevice7* keyboard = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // Destroying the widget loses the device and takes the source out of the foreground, while the
    // source itself lives on.
    view.reset();
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_FALSE(source.isForeground());
    keyboard->Release();
    di->Release();
}

} // namespace
