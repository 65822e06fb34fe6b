#pragma once

// What the view reads back from a confirmed settings dialog: which pages changed and the
// pages' values by member name. The dialog lives above the view, so the view sees it only
// through this.

#include <platform/WinTypes.h>

class ViewSettingsResults {
public:
    virtual ~ViewSettingsResults() = default;
    // Page indexes of the settings dialog: 0 Fonts, 2 Grid & Rulers, 3 General, 6 Texturing,
    // 7 Alpha, 8 Material, 9 Lighting are the ones the view applies.
    virtual bool PageModified(int nPage) = 0;
    virtual BYTE ByteResult(const char* lpszMember) = 0;
    virtual DWORD DWordResult(const char* lpszMember) = 0;
};
