#pragma once

// Translation between Qt's key events, DirectInput key codes (DIK_*, the keyboard's scan
// codes) and Windows virtual keys (VK_*). One table holds every key the three share.

#include <QtCore/qnamespace.h>
#include <platform/DirectInput.h>
#include <platform/VirtualKeys.h>

namespace platform::input {

// The DIK code of a Qt key event, 0 for a key DirectInput has no code for. Shifted symbols
// count as the key they sit on ('!' is DIK_1); with the keypad modifier the keypad's codes
// are used. The native scan code (X11/evdev key code + 8, 0 when unknown) tells the right
// Shift, Ctrl, Alt and Windows keys from the left ones, which Qt's key code does not.
QM_INPUT_API BYTE dikFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// The virtual key a WM_KEYDOWN would carry for this Qt key (VK_SHIFT for either Shift),
// 0 for none.
QM_INPUT_API UINT vkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The virtual key of a DIK code as WM_KEYDOWN reports it (generic VK_SHIFT, VK_CONTROL,
// VK_MENU for the modifier keys); 0 for none.
QM_INPUT_API UINT vkFromDik(BYTE dik);
// The DIK code of a virtual key; the generic modifiers give the left key. 0 for none.
QM_INPUT_API BYTE dikFromVk(UINT vk);

// The Qt key and modifiers (only Qt::KeypadModifier) that a virtual key stands for, for
// building shortcuts; Qt::Key_unknown for none.
struct QtKey {
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
};
QM_INPUT_API QtKey qtKeyFromVk(UINT vk);

// "DIK_A", "DIK_NUMPADENTER"; empty for a code with no name.
QM_INPUT_API const char* dikName(BYTE dik);

} // namespace platform::input
