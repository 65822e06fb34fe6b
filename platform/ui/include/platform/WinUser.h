/*
 * Gives the UI layer an export marker for its shared library, an opaque window handle, the integer
 * aliases that message parameters travel in, helpers that pack and unpack a COLORREF and a message
 * parameter, and constant tables for mouse key states, messages, message box styles and answers,
 * dialog flags and accelerator keys. Nothing here holds state; every helper is constexpr, so the
 * values can serve as switch labels and in static tables.
 */
#pragma once

// The window-system numbers the system's UI code is written with: message numbers, message
// box flags and answers, common-dialog flags, and the scalar types that carry them.

#include <cstdint>
#include <platform/WinTypes.h>

// Makes a declaration visible outside the shared library even when the build hides symbols by
// default, so the classes and functions tagged QM_UI_API can be reached by the program.
#define QM_UI_API __attribute__((visibility("default")))

#ifndef QM_WIN_HWND_DEFINED
#define QM_WIN_HWND_DEFINED
// The guard lets another header declare the same handle type without a redefinition; HWND__ is
// only declared here, so a handle can be stored, compared and passed around but not dereferenced.
struct HWND__;
using HWND = HWND__*;
#endif

using WPARAM = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD; // 0x00BBGGRR

// Red goes in the low byte and blue in bits 16 to 23: makeColorRef(0x12, 0x34, 0x56) gives
// 0x00563412, with the top byte left zero.
constexpr COLORREF makeColorRef(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// (RGB itself comes with the drawing layer's GdiDC.h.)
constexpr BYTE colorRefRed(COLORREF c) {
    // Keeps the low byte: colorRefRed(0x00563412) is 0x12.
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE colorRefGreen(COLORREF c) {
    // Shifts green down from bits 8 to 15: colorRefGreen(0x00563412) is 0x34.
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE colorRefBlue(COLORREF c) {
    // The mask drops anything in the top byte, so colorRefBlue(0x00563412) is 0x56.
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// ---- Messages -----------------------------------------------------------------------------------
// Key-state bits of mouse messages.
inline constexpr UINT MK_LBUTTON = 0x0001;
// The key-state bits combine by OR: the left button held with Ctrl gives MK_LBUTTON | MK_CONTROL,
// that is 0x0009.
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;
inline constexpr UINT MK_XBUTTON1 = 0x0020;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
// Private messages are numbered as offsets above WM_USER or WM_APP; WM_USER + 5 is 0x0405.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;
// RegisterWindowMessage hands out numbers from here up.
inline constexpr UINT WM_REGISTERED_FIRST = 0xC000;

// LOWORD and HIWORD split a parameter into 16-bit halves and discard everything above bit 31: for
// 0x12345678, LOWORD is 0x5678 and HIWORD is 0x1234.
constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The inverse of LOWORD and HIWORD: MAKELPARAM(0x5678, 0x1234) gives 0x12345678.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// ---- Message boxes --------------------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// The low nibble selects the button set, so type & MB_TYPEMASK recovers it: MB_YESNO |
// MB_ICONQUESTION is 0x24 and masks back to MB_YESNO.
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0xF0;
// Icons take the second nibble and the default button the third, so the fields of a type combine
// with OR and are read back apart with their masks.
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// The answers a box returns are a separate numbering from the MB_* button sets, so an answer is
// never compared with a type directly.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;

// ---- File dialog flags (OPENFILENAME) -----------------------------------------------------------------
inline constexpr DWORD OFN_READONLY = 0x1;
// Each OFN_* value is a single bit to OR together; CFileDialog's default flags, OFN_HIDEREADONLY |
// OFN_OVERWRITEPROMPT, come to 0x6.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x8;
inline constexpr DWORD OFN_ENABLEHOOK = 0x20;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x2000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x8000;
inline constexpr DWORD OFN_EXPLORER = 0x80000;
inline constexpr DWORD OFN_ENABLESIZING = 0x800000;

// ---- Folder browser flags (BROWSEINFO) ------------------------------------------------------------------
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x2;
inline constexpr UINT BIF_STATUSTEXT = 0x4;
inline constexpr UINT BIF_RETURNFSANCESTORS = 0x8;
inline constexpr UINT BIF_EDITBOX = 0x10;
inline constexpr UINT BIF_VALIDATE = 0x20;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x40;
inline constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;

// ---- Accelerators ----------------------------------------------------------------------------------------
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// One keyboard shortcut: the flag byte, the key, and the command id a press runs;
// keySequenceFromAccel and accelFromKeySequence convert it to and from a Qt key sequence.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
