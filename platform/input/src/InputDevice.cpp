/*
 * Implements a DirectInput keyboard or mouse that reads from an InputSource instead of hardware. A
 * device needs a data format before Acquire, and can be given a cooperative level. Acquire picks
 * the source for the device's window, registers as its listener and records the source's motion
 * totals. GetDeviceState then copies the key array, or the motion since the previous read together
 * with the buttons. When the source reports lost input, inputLost detaches the device and arms a
 * single DIERR_INPUTLOST for the next read.
 */
#include "InputDevice.h"

#include <algorithm>
#include <cstring>

// The third field tags the format's kind: SetDataFormat takes 1 only on a keyboard and 2 only on a
// mouse, each with a matching data size.
const DIDATAFORMAT c_dfDIKeyboard{sizeof(DIDATAFORMAT), 256, 1};
const DIDATAFORMAT c_dfDIMouse{sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE), 2};
const DIDATAFORMAT c_dfDIMouse2{sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE2), 2};

namespace platform::input {

InputDevice::~InputDevice() {
    detach();
}

ULONG InputDevice::Release() {
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format) {
    if (!format || format->dwSize != sizeof(DIDATAFORMAT))
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DIERR_ACQUIRED;
    const bool fits = m_kind == Kind::Keyboard
                          ? format->kind == 1 && format->dwDataSize == 256
                          : format->kind == 2 && (format->dwDataSize == sizeof(DIMOUSESTATE) ||
                                                  format->dwDataSize == sizeof(DIMOUSESTATE2));
    if (!fits)
        return DIERR_INVALIDPARAM;
    m_dataSize = format->dwDataSize;
    return DI_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    const DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    // Exactly one of exclusive and nonexclusive, and exactly one of foreground and background,
    // must be set.
    if (exclusive == 0 || exclusive == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || ground == 0 ||
        ground == (DISCL_FOREGROUND | DISCL_BACKGROUND) || (flags & ~0x1Fu))
        return DIERR_INVALIDPARAM;
    // As DirectInput: an exclusive background keyboard is refused, and a foreground level
    // needs a window.
    if ((m_kind == Kind::Keyboard && exclusive == DISCL_EXCLUSIVE && ground == DISCL_BACKGROUND) ||
        (ground == DISCL_FOREGROUND && !window))
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DIERR_ACQUIRED;
    m_cooperation = flags;
    m_window = window;
    return DI_OK;
}

HRESULT InputDevice::Acquire() {
    if (m_dataSize == 0)
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DI_NOEFFECT;
    // A null window picks the newest source. A foreground device fails while that source is not in
    // the foreground.
    InputSource* source = InputSource::forWindow(m_window);
    if (!source || ((m_cooperation & DISCL_FOREGROUND) && !source->isForeground()))
        return DIERR_OTHERAPPHASPRIO;
    m_source = source;
    source->addListener(this);
    m_acquired = true;
    m_lost = false;
    // Starting from the current totals means motion made before Acquire is never reported.
    m_readX = source->totalX();
    m_readY = source->totalY();
    m_readZ = source->totalZ();
    if (m_kind == Kind::Mouse && (m_cooperation & DISCL_EXCLUSIVE))
        source->setRecentring(true);
    return DI_OK;
}

void InputDevice::detach() {
    if (m_source) {
        // Acquire switched recentring on only for an exclusive mouse, so only such a device
        // switches it off.
        if (m_kind == Kind::Mouse && (m_cooperation & DISCL_EXCLUSIVE))
            m_source->setRecentring(false);
        m_source->removeListener(this);
    }
    m_source = nullptr;
    m_acquired = false;
}

HRESULT InputDevice::Unacquire() {
    if (!m_acquired)
        return DI_NOEFFECT;
    detach();
    return DI_OK;
}

void InputDevice::inputLost(bool sourceGone) {
    // A background device keeps reading while its source lives.
    if ((m_cooperation & DISCL_BACKGROUND) && !sourceGone)
        return;
    // Reached only for a foreground device, or for any device when the source is gone; m_lost
    // makes the next GetDeviceState return DIERR_INPUTLOST once, and DIERR_NOTACQUIRED after that.
    detach();
    m_lost = true;
}

HRESULT InputDevice::Poll() {
    return m_acquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
}

HRESULT InputDevice::GetDeviceState(DWORD size, LPVOID data) {
    if (!data || m_dataSize == 0 || size != m_dataSize)
        return DIERR_INVALIDPARAM;
    if (!m_acquired || !m_source) {
        if (m_acquired) // the source went away under the device
            detach();
        if (m_lost) {
            m_lost = false;
            return DIERR_INPUTLOST;
        }
        return DIERR_NOTACQUIRED;
    }
    if (m_kind == Kind::Keyboard) {
        std::memcpy(data, m_source->keys().data(), 256);
        return DI_OK;
    }
    DIMOUSESTATE2 state{};
    // Each read reports the change in the totals since the last read: with totalX at 120 and
    // m_readX at 100, lX is 20 and m_readX becomes 120, so the next read starts from zero.
    state.lX = static_cast<LONG>(m_source->totalX() - m_readX);
    state.lY = static_cast<LONG>(m_source->totalY() - m_readY);
    state.lZ = static_cast<LONG>(m_source->totalZ() - m_readZ);
    m_readX = m_source->totalX();
    m_readY = m_source->totalY();
    m_readZ = m_source->totalZ();
    std::copy(m_source->buttons().begin(), m_source->buttons().end(), state.rgbButtons);
    std::memcpy(data, &state, size); // DIMOUSESTATE is the first 16 bytes of DIMOUSESTATE2
    return DI_OK;
}

} // namespace platform::input
