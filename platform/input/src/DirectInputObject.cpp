/*
 * Provides the DirectInput entry point and the object it returns, which can make an InputDevice
 * for the system keyboard or the system mouse and for nothing else. DirectInputCreateEx checks the
 * version, the interface and aggregation, then hands out a new object holding one reference;
 * CreateDeviceEx only limits CreateDevice to the version 7 device interface.
 */
#include "InputDevice.h"

#include <atomic>
#include <platform/DirectInput.h>

namespace platform::input {

namespace {

// The DirectInput object: a factory for the system keyboard and mouse.
class DirectInputObject final : public IDirectInput7 {
public:
    ULONG AddRef() override { return ++m_refs; }
    // The count starts at 1 for the creator's reference, so the object deletes itself on the
    // Release that balances its creation and every AddRef.
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateDeviceEx(REFDIID device, REFDIID iid, LPVOID* out, void* outer) override {
        if (!out)
            return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (iid != IID_IDirectInputDevice7)
            return DIERR_NOINTERFACE;
        IDirectInputDevice7* created = nullptr;
        // A failing CreateDevice leaves created null, so *out is null whenever hr is an error.
        const HRESULT hr = CreateDevice(device, &created, outer);
        *out = created;
        return hr;
    }
    HRESULT CreateDevice(REFDIID device, IDirectInputDevice7** out, void* outer) override {
        if (!out)
            return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (outer)
            return DIERR_NOINTERFACE; // no aggregation
        if (device == GUID_SysKeyboard)
            *out = new InputDevice(InputDevice::Kind::Keyboard);
        else if (device == GUID_SysMouse)
            *out = new InputDevice(InputDevice::Kind::Mouse);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

private:
    ~DirectInputObject() override = default;
    std::atomic<ULONG> m_refs{1};
};

} // namespace

} // namespace platform::input

HRESULT DirectInputCreateEx(HINSTANCE, DWORD version, REFDIID iid, LPVOID* out, void* outer) {
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (iid != IID_IDirectInput7)
        return DIERR_NOINTERFACE;
    if (outer)
        return DIERR_NOINTERFACE;
    *out = static_cast<IDirectInput7*>(new platform::input::DirectInputObject);
    return DI_OK;
}
