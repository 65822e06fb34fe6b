#pragma once

// A font as the system describes it in its records and profile: height (tenths of a point in
// the point-font records), weight, style bits and face name.

#include <cstring>
#include <platform/WinUser.h>
#include <string>

namespace uikit {

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};

    // Copies at most 31 characters, always terminated.
    void SetFaceName(const std::string& face) {
        std::memset(lfFaceName, 0, sizeof lfFaceName);
        std::strncpy(lfFaceName, face.c_str(), sizeof lfFaceName - 1);
    }
    // A point font: height in tenths of a point, weight 400, proof quality.
    static LOGFONT PointFont(const char* face, LONG tenths) {
        LOGFONT lf;
        lf.lfHeight = tenths;
        lf.lfWeight = 400;
        lf.lfQuality = 2;
        lf.SetFaceName(face);
        return lf;
    }
};

} // namespace uikit
