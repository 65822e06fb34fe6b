#pragma once

#include <QPointer>
#include <atomic>
#include <platform/DirectInput.h>
#include <platform/InputSource.h>

namespace platform::input {

// The system keyboard or mouse. It reads from its source while acquired; a foreground
// device whose window loses activation is unacquired and reports DIERR_INPUTLOST once.
class InputDevice final : public IDirectInputDevice7, private InputListener {
public:
    enum class Kind { Keyboard, Mouse };
    explicit InputDevice(Kind kind) : m_kind(kind) {}

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;
    HRESULT Poll() override;

private:
    ~InputDevice() override;
    void inputLost(bool sourceGone) override;
    void detach();

    Kind m_kind;
    std::atomic<ULONG> m_refs{1};
    DWORD m_dataSize = 0; // 0 until SetDataFormat
    DWORD m_cooperation = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    HWND m_window = nullptr;
    QPointer<InputSource> m_source; // set while acquired
    bool m_acquired = false;
    bool m_lost = false;
    long long m_readX = 0, m_readY = 0, m_readZ = 0; // source totals at the last read
};

} // namespace platform::input
