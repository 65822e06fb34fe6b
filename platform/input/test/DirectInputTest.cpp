/*
 * Tests the DirectInput 7 emulation against InputSource objects fed by injected events, with no
 * real widget. Each test creates the DirectInput object, makes keyboard and mouse devices, sets a
 * data format and a cooperative level, then acquires and reads them. The tests pin the HRESULT
 * returned when that order is broken, how keyboard and mouse state is reported, and how devices
 * are lost when the foreground goes or their window's source is destroyed. A device reads from the
 * source made for the window it was given, even when a newer source exists.
 */
#include <gtest/gtest.h>
#include <memory>
#include <platform/DirectInput.h>
#include <platform/InputSource.h>

using namespace platform::input;

namespace {

// Makes distinct non-null window handles from a small number. They serve only as identities, so
// fakeWindow(1) and fakeWindow(7) count as different windows.
HWND fakeWindow(int n) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000 + n));
}

// Deleter for COM-style objects: it calls Release instead of delete, so a Ref gives up the one
// reference it holds; a null pointer is skipped.
struct Releaser {
    template <class T> void operator()(T* p) const {
        if (p)
            p->Release();
    }
};
template <class T> using Ref = std::unique_ptr<T, Releaser>;

// A DirectInput object with the system keyboard and mouse made as the view makes them.
struct DeviceFixture : ::testing::Test {
    InputSource source; // injected events only; in the foreground
    // Declared after source, so members are destroyed in reverse order: the devices, then di, then
    // source.
    Ref<IDirectInput7> di;
    Ref<IDirectInputDevice7> keyboard, mouse;

    void SetUp() override {
        void* out = nullptr;
        // ASSERT stops SetUp here on failure, so create() never runs on a null di.
        ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7, &out, nullptr), DI_OK);
        di.reset(static_cast<IDirectInput7*>(out));
        keyboard = create(GUID_SysKeyboard, &c_dfDIKeyboard);
        mouse = create(GUID_SysMouse, &c_dfDIMouse2);
    }
    // Returns a value, so it uses EXPECT rather than ASSERT, which gtest allows only in functions
    // returning void; a failure is recorded and the test goes on. Every device made here is bound
    // to fakeWindow(1).
    Ref<IDirectInputDevice7> create(const DirectInputId& id, const DIDATAFORMAT* format,
                                    DWORD level = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
        void* out = nullptr;
        EXPECT_EQ(di->CreateDeviceEx(id, IID_IDirectInputDevice7, &out, nullptr), DI_OK);
        Ref<IDirectInputDevice7> device(static_cast<IDirectInputDevice7*>(out));
        EXPECT_EQ(device->SetCooperativeLevel(fakeWindow(1), level), DI_OK);
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        return device;
    }
    DIMOUSESTATE2 readMouse(IDirectInputDevice7* device, HRESULT expected = DI_OK) {
        // Zeroed first, so a failed read returns zero counts and buttons; `expected` lets a test
        // check an error code through the same helper, as the lost-input test does.
        DIMOUSESTATE2 state{};
        EXPECT_EQ(device->GetDeviceState(sizeof state, &state), expected);
        return state;
    }
};

TEST(DirectInputCreateTest, CreationChecksVersionInterfaceAndDevice) {
    // Preset to a non-null value so the check below shows that a refused creation clears the out
    // pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInputCreateEx(nullptr, 0x0800, IID_IDirectInput7, &out, nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInputDevice7, &out, nullptr),
              DIERR_NOINTERFACE);
    // A null out pointer is refused.
    EXPECT_EQ(DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInput7, nullptr, nullptr), DIERR_INVALIDPARAM);
    ASSERT_EQ(DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInput7, &out, nullptr), DI_OK);
    Ref<IDirectInput7> di(static_cast<IDirectInput7*>(out));
    // A GUID that names no device, here an interface id, is refused and clears out again. Asking a
    // real device for a non-device interface gives DIERR_NOINTERFACE instead.
    EXPECT_EQ(di->CreateDeviceEx(IID_IDirectInput7, IID_IDirectInputDevice7, &out, nullptr),
              DIERR_DEVICENOTREG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(di->CreateDeviceEx(GUID_SysMouse, IID_IDirectInput7, &out, nullptr), DIERR_NOINTERFACE);
    IDirectInputDevice7* device = nullptr;
    // A raw pointer instead of Ref, so the reference count can be followed by hand: CreateDevice
    // hands over one reference, AddRef makes it 2, and the two Releases bring it back to 0.
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    EXPECT_EQ(device->AddRef(), 2u);
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(DeviceFixture, FormatsAndCooperativeLevelsAreChecked) {
    IDirectInputDevice7* dev = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &dev, nullptr), DI_OK);
    Ref<IDirectInputDevice7> fresh(dev);
    // A device needs a data format before it can be acquired, and the keyboard refuses both the
    // mouse's format and null.
    EXPECT_EQ(fresh->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    EXPECT_EQ(fresh->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(fresh->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    struct {
        DWORD flags;
        HWND window;
        HRESULT expected;
    } levels[] = {
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, fakeWindow(1), DI_OK},
        {DISCL_EXCLUSIVE | DISCL_FOREGROUND, fakeWindow(1), DI_OK},
        {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, nullptr, DI_OK},
        {DISCL_EXCLUSIVE | DISCL_BACKGROUND, fakeWindow(1), DIERR_INVALIDPARAM}, // not for a keyboard
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, nullptr, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, fakeWindow(1), DIERR_INVALIDPARAM},
        {DISCL_FOREGROUND, fakeWindow(1), DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE, fakeWindow(1), DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100, fakeWindow(1), DIERR_INVALIDPARAM},
    };
    // Each row is tried in turn on the same unacquired device. The rows require exactly one of
    // exclusive and nonexclusive, exactly one of foreground and background, and a window for
    // foreground but none for background. They also refuse an exclusive background keyboard and
    // any unknown bit.
    for (const auto& l : levels) {
        SCOPED_TRACE(l.flags);
        EXPECT_EQ(fresh->SetCooperativeLevel(l.window, l.flags), l.expected);
    }
    // The mouse takes either mouse format but not the keyboard's. Once it is acquired, neither the
    // format nor the level can change until Unacquire.
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DIERR_ACQUIRED);
    EXPECT_EQ(mouse->SetCooperativeLevel(fakeWindow(1), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
}

TEST_F(DeviceFixture, AcquireAndUnacquireResultCodes) {
    BYTE keys[256];
    // Reads and polls need an acquired device. Acquire and Unacquire return DI_NOEFFECT when the
    // device is already in that state, and Poll on an acquired keyboard does too.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    // The keyboard format takes exactly 256 bytes; a buffer one byte short, or a null buffer, is
    // refused.
    EXPECT_EQ(keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
}

TEST_F(DeviceFixture, KeyboardStateByDikCode) {
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    source.injectKey(DIK_W, true);
    source.injectKey(DIK_LSHIFT, true);
    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    // All 256 codes are checked so that no stray key reads as down. A down key has bit 0x80 set,
    // at the index of its DIK code.
    for (int i = 0; i < 256; ++i) {
        const bool down = i == DIK_W || i == DIK_LSHIFT;
        EXPECT_EQ((keys[i] & 0x80) != 0, down) << "code " << i;
    }
    source.injectKey(DIK_W, false);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    // Releasing one key leaves the other held; the bytes are exactly 0 and 0x80.
    EXPECT_EQ(keys[DIK_W], 0);
    EXPECT_EQ(keys[DIK_LSHIFT], 0x80);
}

TEST_F(DeviceFixture, MouseCountsAreRelativeToTheLastRead) {
    source.injectMouseMove(50, 50); // before the acquire: not reported
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    source.injectMouseMove(3, -4);
    source.injectMouseMove(2, 1);
    source.injectWheel(120);
    source.injectButton(0, true);
    // Counts add up from the acquire on: x is 3 + 2 = 5, y is -4 + 1 = -3, and the wheel gives
    // 120.
    DIMOUSESTATE2 s = readMouse(mouse.get());
    EXPECT_EQ(s.lX, 5);
    EXPECT_EQ(s.lY, -3);
    EXPECT_EQ(s.lZ, 120);
    EXPECT_EQ(s.rgbButtons[0], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0);
    // The read reset the counts, so a second read with no new events gives zeros while the button
    // stays down.
    s = readMouse(mouse.get());
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.lY, 0);
    EXPECT_EQ(s.lZ, 0);
    EXPECT_EQ(s.rgbButtons[0], 0x80) << "buttons are a state, not a count";

    // A second mouse device gets its own counts; the short state format gets 16 bytes.
    auto other = create(GUID_SysMouse, &c_dfDIMouse);
    // Acquired after the earlier moves, this device starts from zero. The move below reaches both
    // devices, and the first one, already read, reports only -7.
    ASSERT_EQ(other->Acquire(), DI_OK);
    source.injectMouseMove(-7, 9);
    EXPECT_EQ(readMouse(mouse.get()).lX, -7);
    DIMOUSESTATE small{};
    // The buffer size must match the device's own format: the 16-byte DIMOUSESTATE of c_dfDIMouse,
    // not the larger DIMOUSESTATE2.
    EXPECT_EQ(other->GetDeviceState(sizeof(DIMOUSESTATE2), &small), DIERR_INVALIDPARAM);
    ASSERT_EQ(other->GetDeviceState(sizeof small, &small), DI_OK);
    EXPECT_EQ(small.lX, -7);
    EXPECT_EQ(small.lY, 9);
    // A button pressed before this device existed still shows as down, because buttons are read as
    // the source's state rather than counted per device.
    EXPECT_EQ(small.rgbButtons[0], 0x80);
}

TEST_F(DeviceFixture, LosingTheForegroundLosesForegroundDevices) {
    // A background device made alongside the fixture's foreground ones, to tell the two kinds
    // apart when the foreground goes.
    auto background = create(GUID_SysKeyboard, &c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    ASSERT_EQ(background->Acquire(), DI_OK);
    source.injectKey(DIK_A, true);
    source.setForeground(false);

    BYTE keys[256];
    // Foreground devices are unacquired when the source leaves the foreground. The first read
    // reports DIERR_INPUTLOST and later reads DIERR_NOTACQUIRED.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED) << "lost is reported once";
    readMouse(mouse.get(), DIERR_INPUTLOST);
    // The background device stays acquired, but the key held at the change reads as up, because
    // leaving the foreground releases held keys.
    ASSERT_EQ(background->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_A], 0) << "keys held when the window went are released";

    // Reacquiring a foreground device is refused until the source is in the foreground again.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO) << "not in the foreground";
    source.setForeground(true);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
}

TEST(DirectInputSourceTest, DevicesFollowTheirWindowsSourceAndSurviveItsEnd) {
    void* out = nullptr;
    ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7, &out, nullptr), DI_OK);
    Ref<IDirectInput7> di(static_cast<IDirectInput7*>(out));
    IDirectInputDevice7* dev = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &dev, nullptr), DI_OK);
    Ref<IDirectInputDevice7> keyboard(dev);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(fakeWindow(7), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // The device is bound to fakeWindow(7) and no InputSource exists yet, so the acquire is
    // refused.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO) << "no source at all";

    // A source with no widget, made for fakeWindow(7); once it exists the keyboard can be
    // acquired.
    auto view = std::make_unique<InputSource>(nullptr, fakeWindow(7));
    InputSource newer; // the newest source, but not the view's
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    view->injectKey(DIK_F9, true);
    // The device reads the source of its own window, not the newest source: F9 from view is down
    // and Q from newer is not.
    newer.injectKey(DIK_Q, true);
    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_F9], 0x80);
    EXPECT_EQ(keys[DIK_Q], 0);

    // Destroying the window's source loses the device. The read reports DIERR_INPUTLOST and leaves
    // the device unacquired, so Unacquire has no effect.
    view.reset();
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

} // namespace
