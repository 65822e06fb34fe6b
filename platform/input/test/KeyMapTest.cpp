/*
 * Tests the key conversions between Qt keys, DirectInput DIK codes and Windows virtual keys. A
 * table of Qt cases checks dikFromQtKey and vkFromQtKey, covering shifted symbols, keypad keys,
 * and left and right modifiers told apart by a scan code. A list of assignable keys checks that
 * each one converts both ways and back through Qt. A last test covers side-specific modifiers,
 * numpad keys and unmapped values.
 */
#include <gtest/gtest.h>
#include <platform/KeyMap.h>
#include <string>
#include <vector>

using namespace platform::input;

namespace {

// One Qt key as an event carries it, with the DIK code and virtual key it must give; scan 0 means
// that no scan code is given.
struct QtCase {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint32 scan;
    BYTE dik;
    UINT vk;
};

TEST(KeyMapTest, QtKeysGiveDikAndVirtualKeys) {
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, pad = Qt::KeypadModifier;
    // Shifted symbols give the DIK code and virtual key of the key that produces them. The keypad
    // modifier picks numpad codes, though keypad Enter keeps VK_RETURN. The scan code alone tells
    // left and right modifiers apart for DIK, while the virtual key stays generic. Keys with no
    // mapping give 0 for both.
    const QtCase cases[] = {
        {Qt::Key_A, none, 0, DIK_A, 'A'},
        {Qt::Key_W, shift, 0, DIK_W, 'W'},
        {Qt::Key_0, none, 0, DIK_0, '0'},
        {Qt::Key_1, none, 0, DIK_1, '1'},
        {Qt::Key_Exclam, shift, 0, DIK_1, '1'}, // Shift+1 is still the 1 key
        {Qt::Key_ParenRight, shift, 0, DIK_0, '0'},
        {Qt::Key_Asterisk, shift, 0, DIK_8, '8'},
        {Qt::Key_Plus, shift, 0, DIK_EQUALS, VK_OEM_PLUS},
        {Qt::Key_Question, shift, 0, DIK_SLASH, VK_OEM_2},
        {Qt::Key_F1, none, 0, DIK_F1, VK_F1},
        {Qt::Key_F11, none, 0, DIK_F11, VK_F11},
        {Qt::Key_F12, none, 0, DIK_F12, VK_F12},
        {Qt::Key_Space, none, 0, DIK_SPACE, VK_SPACE},
        {Qt::Key_Escape, none, 0, DIK_ESCAPE, VK_ESCAPE},
        {Qt::Key_Left, none, 0, DIK_LEFT, VK_LEFT},
        {Qt::Key_Up, none, 0, DIK_UP, VK_UP},
        {Qt::Key_PageDown, none, 0, DIK_NEXT, VK_NEXT},
        {Qt::Key_Return, none, 0, DIK_RETURN, VK_RETURN},
        {Qt::Key_Enter, pad, 0, DIK_NUMPADENTER, VK_RETURN},
        {Qt::Key_7, pad, 0, DIK_NUMPAD7, VK_NUMPAD7},
        {Qt::Key_Home, pad, 0, DIK_NUMPAD7, VK_NUMPAD7}, // Num Lock off
        {Qt::Key_Asterisk, pad, 0, DIK_MULTIPLY, VK_MULTIPLY},
        {Qt::Key_Plus, pad, 0, DIK_ADD, VK_ADD},
        {Qt::Key_Minus, pad, 0, DIK_SUBTRACT, VK_SUBTRACT},
        {Qt::Key_Slash, pad, 0, DIK_DIVIDE, VK_DIVIDE},
        {Qt::Key_Period, pad, 0, DIK_DECIMAL, VK_DECIMAL},
        {Qt::Key_Shift, shift, 0, DIK_LSHIFT, VK_SHIFT},
        {Qt::Key_Shift, shift, 50, DIK_LSHIFT, VK_SHIFT},
        {Qt::Key_Shift, shift, 62, DIK_RSHIFT, VK_SHIFT},
        {Qt::Key_Control, Qt::ControlModifier, 37, DIK_LCONTROL, VK_CONTROL},
        {Qt::Key_Control, Qt::ControlModifier, 105, DIK_RCONTROL, VK_CONTROL},
        {Qt::Key_Alt, Qt::AltModifier, 108, DIK_RMENU, VK_MENU},
        {Qt::Key_Meta, none, 0, DIK_LWIN, VK_LWIN},
        {Qt::Key_unknown, none, 0, 0, 0},
        {Qt::Key_VolumeUp, none, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "Qt key 0x" << std::hex << c.qtKey << " scan " << std::dec << c.scan);
        // dikFromQtKey takes the scan code as a third argument here; it is called without one
        // further down.
        EXPECT_EQ(dikFromQtKey(c.qtKey, c.modifiers, c.scan), c.dik);
        EXPECT_EQ(vkFromQtKey(c.qtKey, c.modifiers), c.vk);
    }
}

// The 54 keys the game-mode key table can assign, with their virtual keys: every one must
// go both ways.
TEST(KeyMapTest, AssignableKeysRoundTrip) {
    struct Key {
        UINT vk;
        BYTE dik;
        std::string name;
    };
    std::vector<Key> keys;
    // The letters are listed in order, because their virtual keys are the consecutive characters
    // 'A' to 'Z' and the names are built from the same index.
    const BYTE letters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                              DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                              DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    for (int i = 0; i < 26; ++i) {
        keys.push_back({UINT('A' + i), letters[i], std::string("DIK_") + char('A' + i)});
    }
    const BYTE digits[10] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};
    for (int i = 0; i < 10; ++i) {
        keys.push_back({UINT('0' + i), digits[i], std::string("DIK_") + char('0' + i)});
    }
    // The virtual keys VK_F1 to VK_F12 are consecutive, so VK_F1 + i pairs with the i-th entry.
    const BYTE functions[12] = {DIK_F1, DIK_F2, DIK_F3, DIK_F4,  DIK_F5,  DIK_F6,
                                DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_F11, DIK_F12};
    for (int i = 0; i < 12; ++i) {
        keys.push_back({UINT(VK_F1 + i), functions[i], "DIK_F" + std::to_string(i + 1)});
    }
    // These six entries give their DIK codes as literal numbers, and the checks below pin four
    // more constants the same way, so the header's values are held to fixed numbers.
    keys.push_back({VK_SPACE, 0x39, "DIK_SPACE"});
    keys.push_back({VK_ESCAPE, 0x01, "DIK_ESCAPE"});
    keys.push_back({VK_LEFT, 0xCB, "DIK_LEFT"});
    keys.push_back({VK_RIGHT, 0xCD, "DIK_RIGHT"});
    keys.push_back({VK_UP, 0xC8, "DIK_UP"});
    keys.push_back({VK_DOWN, 0xD0, "DIK_DOWN"});
    // 26 letters, 10 digits, 12 function keys and the 6 keys above make 54.
    ASSERT_EQ(keys.size(), 54u);
    EXPECT_EQ(DIK_A, 0x1E);
    EXPECT_EQ(DIK_0, 0x0B);
    EXPECT_EQ(DIK_F11, 0x57);
    EXPECT_EQ(DIK_LSHIFT, 42);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(dikFromVk(k.vk), k.dik);
        EXPECT_EQ(vkFromDik(k.dik), k.vk);
        EXPECT_EQ(dikName(k.dik), k.name);
        // The Qt key and modifiers made from the virtual key must map back to the same DIK code.
        const QtKey qt = qtKeyFromVk(k.vk);
        EXPECT_EQ(dikFromQtKey(qt.key, qt.modifiers), k.dik);
    }
}

TEST(KeyMapTest, ModifierAndKeypadVirtualKeys) {
    // Going from DIK to virtual key drops a modifier's side. The generic VK_SHIFT maps to the left
    // code, and side-specific virtual keys keep their side.
    EXPECT_EQ(vkFromDik(DIK_LSHIFT), VK_SHIFT);
    EXPECT_EQ(vkFromDik(DIK_RSHIFT), VK_SHIFT);
    EXPECT_EQ(vkFromDik(DIK_RCONTROL), VK_CONTROL);
    EXPECT_EQ(dikFromVk(VK_SHIFT), DIK_LSHIFT);
    EXPECT_EQ(dikFromVk(VK_RSHIFT), DIK_RSHIFT);
    EXPECT_EQ(dikFromVk(VK_LMENU), DIK_LMENU);
    EXPECT_EQ(dikFromVk(VK_RETURN), DIK_RETURN);
    EXPECT_EQ(dikFromVk(VK_NUMPAD5), DIK_NUMPAD5);
    // Values with no mapping give 0, 0u and an empty name, and qtKeyFromVk gives Qt::Key_unknown
    // for one.
    EXPECT_EQ(dikFromVk(0xFF), 0);
    EXPECT_EQ(vkFromDik(0x54), 0u);
    EXPECT_STREQ(dikName(0x54), "");
    // A numpad virtual key becomes the digit key plus the keypad modifier, so both fields are
    // needed to tell it from the main-row key.
    const QtKey pad = qtKeyFromVk(VK_NUMPAD5);
    EXPECT_EQ(pad.key, Qt::Key_5);
    EXPECT_EQ(pad.modifiers, Qt::KeypadModifier);
    EXPECT_EQ(qtKeyFromVk(VK_F9).key, Qt::Key_F9);
    EXPECT_EQ(qtKeyFromVk(VK_DELETE).key, Qt::Key_Delete);
    EXPECT_EQ(qtKeyFromVk(0x07).key, Qt::Key_unknown);
}

} // namespace
