/*
 * Translates keys between Qt key events, DIK codes and virtual keys through one table of rows,
 * each pairing a DIK code, a virtual key and an unshifted Qt key with its keypad flag and name.
 * Lookups scan the table in order and take the first match, so row order settles values that rows
 * share. Qt keys first pass through alias tables that fold shifted symbols, keypad navigation keys
 * and other names onto a row's Qt key. Left and right modifier keys are told apart before the
 * table is consulted, by native scan code or by the specific virtual key.
 */
#include <array>
#include <platform/KeyMap.h>

namespace platform::input {

namespace {

struct KeyRow {
    BYTE dik;
    UINT vk;
    int qt;      // Qt::Key of the unshifted key
    bool keypad; // the Qt key comes with Qt::KeypadModifier
    const char* name;
};

// Builds a row from the DIK suffix and spells the row's name from it: ROW(A, ...) gets DIK_A and
// the name "DIK_A".
#define ROW(d, v, q, k)                                                                                      \
    KeyRow {                                                                                                 \
        DIK_##d, v, q, k, "DIK_" #d                                                                          \
    }

// One row per key. Where several rows share a DIK code, VK or Qt key, the first row is the
// answer for that direction of lookup.
constexpr KeyRow kRows[] = {
    ROW(ESCAPE, VK_ESCAPE, Qt::Key_Escape, false),
    ROW(1, '1', Qt::Key_1, false),
    ROW(2, '2', Qt::Key_2, false),
    ROW(3, '3', Qt::Key_3, false),
    ROW(4, '4', Qt::Key_4, false),
    ROW(5, '5', Qt::Key_5, false),
    ROW(6, '6', Qt::Key_6, false),
    ROW(7, '7', Qt::Key_7, false),
    ROW(8, '8', Qt::Key_8, false),
    ROW(9, '9', Qt::Key_9, false),
    ROW(0, '0', Qt::Key_0, false),
    ROW(MINUS, VK_OEM_MINUS, Qt::Key_Minus, false),
    ROW(EQUALS, VK_OEM_PLUS, Qt::Key_Equal, false),
    ROW(BACK, VK_BACK, Qt::Key_Backspace, false),
    ROW(TAB, VK_TAB, Qt::Key_Tab, false),
    ROW(Q, 'Q', Qt::Key_Q, false),
    ROW(W, 'W', Qt::Key_W, false),
    ROW(E, 'E', Qt::Key_E, false),
    ROW(R, 'R', Qt::Key_R, false),
    ROW(T, 'T', Qt::Key_T, false),
    ROW(Y, 'Y', Qt::Key_Y, false),
    ROW(U, 'U', Qt::Key_U, false),
    ROW(I, 'I', Qt::Key_I, false),
    ROW(O, 'O', Qt::Key_O, false),
    ROW(P, 'P', Qt::Key_P, false),
    ROW(LBRACKET, VK_OEM_4, Qt::Key_BracketLeft, false),
    ROW(RBRACKET, VK_OEM_6, Qt::Key_BracketRight, false),
    ROW(RETURN, VK_RETURN, Qt::Key_Return, false),
    ROW(LCONTROL, VK_CONTROL, Qt::Key_Control, false),
    ROW(A, 'A', Qt::Key_A, false),
    ROW(S, 'S', Qt::Key_S, false),
    ROW(D, 'D', Qt::Key_D, false),
    ROW(F, 'F', Qt::Key_F, false),
    ROW(G, 'G', Qt::Key_G, false),
    ROW(H, 'H', Qt::Key_H, false),
    ROW(J, 'J', Qt::Key_J, false),
    ROW(K, 'K', Qt::Key_K, false),
    ROW(L, 'L', Qt::Key_L, false),
    ROW(SEMICOLON, VK_OEM_1, Qt::Key_Semicolon, false),
    ROW(APOSTROPHE, VK_OEM_7, Qt::Key_Apostrophe, false),
    ROW(GRAVE, VK_OEM_3, Qt::Key_QuoteLeft, false),
    ROW(LSHIFT, VK_SHIFT, Qt::Key_Shift, false),
    ROW(BACKSLASH, VK_OEM_5, Qt::Key_Backslash, false),
    ROW(Z, 'Z', Qt::Key_Z, false),
    ROW(X, 'X', Qt::Key_X, false),
    ROW(C, 'C', Qt::Key_C, false),
    ROW(V, 'V', Qt::Key_V, false),
    ROW(B, 'B', Qt::Key_B, false),
    ROW(N, 'N', Qt::Key_N, false),
    ROW(M, 'M', Qt::Key_M, false),
    ROW(COMMA, VK_OEM_COMMA, Qt::Key_Comma, false),
    ROW(PERIOD, VK_OEM_PERIOD, Qt::Key_Period, false),
    ROW(SLASH, VK_OEM_2, Qt::Key_Slash, false),
    ROW(RSHIFT, VK_RSHIFT, Qt::Key_Shift, false),
    ROW(MULTIPLY, VK_MULTIPLY, Qt::Key_Asterisk, true),
    ROW(LMENU, VK_MENU, Qt::Key_Alt, false),
    ROW(SPACE, VK_SPACE, Qt::Key_Space, false),
    ROW(CAPITAL, VK_CAPITAL, Qt::Key_CapsLock, false),
    ROW(F1, VK_F1, Qt::Key_F1, false),
    ROW(F2, VK_F2, Qt::Key_F2, false),
    ROW(F3, VK_F3, Qt::Key_F3, false),
    ROW(F4, VK_F4, Qt::Key_F4, false),
    ROW(F5, VK_F5, Qt::Key_F5, false),
    ROW(F6, VK_F6, Qt::Key_F6, false),
    ROW(F7, VK_F7, Qt::Key_F7, false),
    ROW(F8, VK_F8, Qt::Key_F8, false),
    ROW(F9, VK_F9, Qt::Key_F9, false),
    ROW(F10, VK_F10, Qt::Key_F10, false),
    ROW(NUMLOCK, VK_NUMLOCK, Qt::Key_NumLock, false),
    ROW(SCROLL, VK_SCROLL, Qt::Key_ScrollLock, false),
    ROW(NUMPAD7, VK_NUMPAD7, Qt::Key_7, true),
    ROW(NUMPAD8, VK_NUMPAD8, Qt::Key_8, true),
    ROW(NUMPAD9, VK_NUMPAD9, Qt::Key_9, true),
    ROW(SUBTRACT, VK_SUBTRACT, Qt::Key_Minus, true),
    ROW(NUMPAD4, VK_NUMPAD4, Qt::Key_4, true),
    ROW(NUMPAD5, VK_NUMPAD5, Qt::Key_5, true),
    ROW(NUMPAD6, VK_NUMPAD6, Qt::Key_6, true),
    ROW(ADD, VK_ADD, Qt::Key_Plus, true),
    ROW(NUMPAD1, VK_NUMPAD1, Qt::Key_1, true),
    ROW(NUMPAD2, VK_NUMPAD2, Qt::Key_2, true),
    ROW(NUMPAD3, VK_NUMPAD3, Qt::Key_3, true),
    ROW(NUMPAD0, VK_NUMPAD0, Qt::Key_0, true),
    ROW(DECIMAL, VK_DECIMAL, Qt::Key_Period, true),
    ROW(F11, VK_F11, Qt::Key_F11, false),
    ROW(F12, VK_F12, Qt::Key_F12, false),
    ROW(NUMPADENTER, VK_RETURN, Qt::Key_Enter, true),
    ROW(RCONTROL, VK_RCONTROL, Qt::Key_Control, false),
    ROW(DIVIDE, VK_DIVIDE, Qt::Key_Slash, true),
    ROW(SYSRQ, VK_SNAPSHOT, Qt::Key_Print, false),
    ROW(RMENU, VK_RMENU, Qt::Key_AltGr, false),
    ROW(PAUSE, VK_PAUSE, Qt::Key_Pause, false),
    ROW(HOME, VK_HOME, Qt::Key_Home, false),
    ROW(UP, VK_UP, Qt::Key_Up, false),
    ROW(PRIOR, VK_PRIOR, Qt::Key_PageUp, false),
    ROW(LEFT, VK_LEFT, Qt::Key_Left, false),
    ROW(RIGHT, VK_RIGHT, Qt::Key_Right, false),
    ROW(END, VK_END, Qt::Key_End, false),
    ROW(DOWN, VK_DOWN, Qt::Key_Down, false),
    ROW(NEXT, VK_NEXT, Qt::Key_PageDown, false),
    ROW(INSERT, VK_INSERT, Qt::Key_Insert, false),
    ROW(DELETE, VK_DELETE, Qt::Key_Delete, false),
    ROW(LWIN, VK_LWIN, Qt::Key_Meta, false),
    ROW(RWIN, VK_RWIN, Qt::Key_Super_R, false),
    ROW(APPS, VK_APPS, Qt::Key_Menu, false),
};
#undef ROW

// Qt keys that are another key's shifted symbol, or another name for one.
struct Alias {
    // The key as the event carries it.
    int qt;
    // The key looked up in its place.
    int base;
};
// rowOfQtKey swaps a key found here for its base before the non-keypad lookup: '!' becomes
// Qt::Key_1 and so DIK_1.
constexpr Alias kAliases[] = {
    {Qt::Key_Exclam, Qt::Key_1},
    {Qt::Key_At, Qt::Key_2},
    {Qt::Key_NumberSign, Qt::Key_3},
    {Qt::Key_Dollar, Qt::Key_4},
    {Qt::Key_Percent, Qt::Key_5},
    {Qt::Key_AsciiCircum, Qt::Key_6},
    {Qt::Key_Ampersand, Qt::Key_7},
    {Qt::Key_ParenLeft, Qt::Key_9},
    {Qt::Key_ParenRight, Qt::Key_0},
    {Qt::Key_Underscore, Qt::Key_Minus},
    {Qt::Key_Colon, Qt::Key_Semicolon},
    {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
    {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
    {Qt::Key_Bar, Qt::Key_Backslash},
    {Qt::Key_Less, Qt::Key_Comma},
    {Qt::Key_Greater, Qt::Key_Period},
    {Qt::Key_Question, Qt::Key_Slash},
    {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
    {Qt::Key_BraceRight, Qt::Key_BracketRight},
    {Qt::Key_Backtab, Qt::Key_Tab},
    {Qt::Key_Super_L, Qt::Key_Meta},
    {Qt::Key_SysReq, Qt::Key_Print},
};

// Keys that arrive without the keypad modifier but with the keypad's meaning only with it:
// '*' and '+' off the keypad are Shift+8 and Shift+=.
constexpr Alias kMainBlockSymbols[] = {{Qt::Key_Asterisk, Qt::Key_8}, {Qt::Key_Plus, Qt::Key_Equal}};

// Keypad keys with Num Lock off arrive as the navigation keys, with the keypad modifier.
constexpr Alias kKeypadNavigation[] = {
    {Qt::Key_Home, Qt::Key_7},       {Qt::Key_Up, Qt::Key_8},          {Qt::Key_PageUp, Qt::Key_9},
    {Qt::Key_Left, Qt::Key_4},       {Qt::Key_Clear, Qt::Key_5},       {Qt::Key_Right, Qt::Key_6},
    {Qt::Key_End, Qt::Key_1},        {Qt::Key_Down, Qt::Key_2},        {Qt::Key_PageDown, Qt::Key_3},
    {Qt::Key_Insert, Qt::Key_0},     {Qt::Key_Delete, Qt::Key_Period}, {Qt::Key_Comma, Qt::Key_Period},
    {Qt::Key_Return, Qt::Key_Enter},
};

// X11/evdev key codes (+ 8) of the right-hand modifier keys.
constexpr quint32 kRightShiftScan = 54 + 8, kRightCtrlScan = 97 + 8, kRightAltScan = 100 + 8,
                  kRightMetaScan = 126 + 8;

// First row with this Qt key and keypad flag; Qt::Key_Shift alone finds the LSHIFT row, which is
// why dikFromQtKey settles Shift by scan code first.
const KeyRow* findQt(int qt, bool keypad) {
    for (const auto& row : kRows)
        if (row.qt == qt && row.keypad == keypad)
            return &row;
    return nullptr;
}

// First row with this DIK code; a code outside the table, such as 0, finds nothing.
const KeyRow* findDik(BYTE dik) {
    for (const auto& row : kRows)
        if (row.dik == dik)
            return &row;
    return nullptr;
}

// The table row of a Qt key event.
const KeyRow* rowOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        // With Num Lock off the keypad sends navigation keys; each is mapped to the key it sits
        // on, so keypad Home finds NUMPAD7 and keypad Return finds NUMPADENTER.
        for (const auto& a : kKeypadNavigation)
            if (a.qt == qtKey)
                qtKey = a.base;
        // A keypad event with no keypad row, such as a letter carrying the keypad modifier, falls
        // through to the ordinary lookup.
        if (const KeyRow* row = findQt(qtKey, true))
            return row;
    }
    for (const auto& a : kAliases)
        if (a.qt == qtKey)
            qtKey = a.base;
    // Qt::Key_Enter has only a keypad row, so Enter arriving without the keypad modifier still
    // gives NUMPADENTER.
    if (qtKey == Qt::Key_Enter && !keypad)
        return findQt(Qt::Key_Enter, true);
    if (const KeyRow* row = findQt(qtKey, false))
        return row;
    // Tried only after the ordinary lookup fails: '*' without the keypad modifier has no
    // non-keypad row and becomes DIK_8, and '+' becomes DIK_EQUALS.
    for (const auto& a : kMainBlockSymbols)
        if (a.qt == qtKey)
            return findQt(a.base, false);
    return nullptr;
}

} // namespace

BYTE dikFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    // Qt gives one key code for both sides of a modifier; only the right key's scan code picks the
    // right DIK, so an unknown scan code of 0 gives the left key. Qt::Key_AltGr is not handled
    // here and goes through the table to DIK_RMENU.
    switch (qtKey) {
    case Qt::Key_Shift:
        return nativeScanCode == kRightShiftScan ? DIK_RSHIFT : DIK_LSHIFT;
    case Qt::Key_Control:
        return nativeScanCode == kRightCtrlScan ? DIK_RCONTROL : DIK_LCONTROL;
    case Qt::Key_Alt:
        return nativeScanCode == kRightAltScan ? DIK_RMENU : DIK_LMENU;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return nativeScanCode == kRightMetaScan ? DIK_RWIN : DIK_LWIN;
    default:
        break;
    }
    const KeyRow* row = rowOfQtKey(qtKey, modifiers);
    return row ? row->dik : 0;
}

UINT vkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Both sides of a modifier, and AltGr, report the generic virtual key, as WM_KEYDOWN does.
    if (qtKey == Qt::Key_Shift)
        return VK_SHIFT;
    if (qtKey == Qt::Key_Control)
        return VK_CONTROL;
    if (qtKey == Qt::Key_Alt || qtKey == Qt::Key_AltGr)
        return VK_MENU;
    const KeyRow* row = rowOfQtKey(qtKey, modifiers);
    return row ? row->vk : 0;
}

UINT vkFromDik(BYTE dik) {
    // The right-hand rows hold specific virtual keys, so those are mapped to the generic ones
    // here; the left-hand rows already hold VK_SHIFT, VK_CONTROL and VK_MENU. The Windows keys
    // keep VK_LWIN and VK_RWIN.
    switch (dik) {
    case DIK_RSHIFT:
        return VK_SHIFT;
    case DIK_RCONTROL:
        return VK_CONTROL;
    case DIK_RMENU:
        return VK_MENU;
    default:
        break;
    }
    const KeyRow* row = findDik(dik);
    return row ? row->vk : 0;
}

BYTE dikFromVk(UINT vk) {
    // Left-specific virtual keys have no row of their own, while right-specific ones do. Generic
    // modifiers find the left rows first, and VK_RETURN finds the RETURN row before NUMPADENTER.
    switch (vk) {
    case VK_LSHIFT:
        return DIK_LSHIFT;
    case VK_LCONTROL:
        return DIK_LCONTROL;
    case VK_LMENU:
        return DIK_LMENU;
    default:
        break;
    }
    for (const auto& row : kRows)
        if (row.vk == vk)
            return row.dik;
    return 0;
}

QtKey qtKeyFromVk(UINT vk) {
    // Specific modifier keys give the plain Qt modifier key, so VK_RMENU gives Qt::Key_Alt rather
    // than the RMENU row's Qt::Key_AltGr.
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return {Qt::Key_Shift, {}};
    case VK_LCONTROL:
    case VK_RCONTROL:
        return {Qt::Key_Control, {}};
    case VK_LMENU:
    case VK_RMENU:
        return {Qt::Key_Alt, {}};
    default:
        break;
    }
    for (const auto& row : kRows)
        if (row.vk == vk)
            return {row.qt, row.keypad ? Qt::KeypadModifier : Qt::NoModifier};
    return {};
}

const char* dikName(BYTE dik) {
    const KeyRow* row = findDik(dik);
    // The name comes from the ROW macro; an unknown code gets an empty string, never null.
    return row ? row->name : "";
}

} // namespace platform::input
