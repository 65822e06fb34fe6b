#pragma once

// "Grid & Rulers": the orthographic panes' grid (on, spacing per axis) and rulers (on, which
// sides).

#include <dialogs/HalvSetPage.h>

class CHalvSetGridPage : public CHalvSetPage {
public:
    enum : int {
        IDD = 199,
        IDC_USE_GRID = 1001,
        IDC_X_SPACING,
        IDC_Y_SPACING,
        IDC_Z_SPACING,
        IDC_RULERS,
        IDC_TOP,
        IDC_LEFT,
        IDC_RIGHT,
        IDC_BOTTOM,
        IDC_BACKCOLOR,
    };
    static constexpr int kMinSpacing = 10;
    static constexpr int kMaxSpacing = 1000000;

    CHalvSetGridPage();

    void OnExchange(BOOL bLoad) override;

    BOOL m_bUseGrid = TRUE;
    DWORD m_dwXGridSpacing = 1000;
    DWORD m_dwYGridSpacing = 1000;
    DWORD m_dwZGridSpacing = 1000;
    BOOL m_bEnableRulers = TRUE;
    BOOL m_bRulersTop = TRUE;
    BOOL m_bRulersLeft = TRUE;
    BOOL m_bRulersRight = TRUE;
    BOOL m_bRulersBottom = TRUE;
    // The panes' background, chosen in the colour dialog.
    COLORREF m_crBackColor = 0xC0C0C0;

    // "Back&ground :" clicked: the colour dialog from the current colour.
    void ChooseBackColor();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    void EnableGroups();
};
