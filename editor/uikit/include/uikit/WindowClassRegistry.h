#pragma once

// The editor's window classes by name. Qt has no class registry of its own; the editor still
// registers its classes once at start-up (and each control again when it is first made), so
// the names and class styles are kept here and a second registration is a no-op.

#include <platform/WinUser.h>
#include <string>

namespace uikit {

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;

class WindowClassRegistry {
public:
    // True when this call registered the class; false when it was registered already (the
    // first style stays) or the name is empty.
    static bool Register(const std::string& name, UINT classStyle);
    static bool IsRegistered(const std::string& name);
    // The class style given at registration; 0 for an unknown class.
    static UINT ClassStyle(const std::string& name);

    // "qxanimatedbitmapctrl": registered at start-up; no window of it is ever made.
    static bool RegisterAnimatedBitmapClass();
};

} // namespace uikit
