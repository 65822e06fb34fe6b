#pragma once

// "Fonts": the default font and the editor (grid) font, each chosen in the font dialog.

#include <dialogs/HalvSetPage.h>
#include <uikit/LogFont.h>

class CHalvSetFontsPage : public CHalvSetPage {
public:
    enum : int { IDD = 198, IDC_GENERAL_TEXT = 1001, IDC_GENERAL_CHANGE, IDC_GRID_TEXT, IDC_GRID_CHANGE };
    CHalvSetFontsPage();

    void OnExchange(BOOL bLoad) override;
    // "&Change" of a group: the font dialog from the group's font; OK replaces it.
    void ChangeFont(bool grid);
    // "%s, %d, %d": face name, height, width.
    static std::string Describe(const std::string& face, int height, int width);

    uikit::LOGFONT m_lfGeneral;
    uikit::LOGFONT m_lfGrid;
    std::string m_strGeneral;
    std::string m_strGrid;

private:
    DWORD m_dwFaceDigest[2] = {0, 0}; // what the face names are tracked by

protected:
    static DWORD Digest(const char* face);
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;
};
