#pragma once

// The record from which a property list row is made (and into which it is read back), with
// the kinds of property a row can hold.

#include <platform/WinUser.h>
#include <string>
#include <uikit/LogFont.h>
#include <vector>

namespace uikit {

inline constexpr UINT PROPKIND_TEXT = 1;
inline constexpr UINT PROPKIND_INT = 2;
inline constexpr UINT PROPKIND_LONG = 3;
inline constexpr UINT PROPKIND_FONT = 4;
inline constexpr UINT PROPKIND_COLOR = 5;
inline constexpr UINT PROPKIND_FILE = 6;
inline constexpr UINT PROPKIND_CHOICE = 7;
inline constexpr UINT PROPKIND_CHECK = 10;
inline constexpr UINT PROPKIND_FOLDER = 11;

// Posted to the list's parent after every finished edit: wParam the item id, lParam 0.
inline constexpr UINT WM_USER_PROPERTYCHANGED = WM_USER + 1;

struct PROPERTYITEMINFO {
    std::string label;
    UINT kind = 0;
    DWORD data = 0;
    std::string text;
    LONG longValue = 0;
    int intValue = 0;
    std::vector<std::string> choices;
    BOOL editableChoice = FALSE;
    std::string filter;
    BOOL open = TRUE;
    BOOL check = FALSE;
    LOGFONT font;
    COLORREF colour = 0;
};

} // namespace uikit
