#pragma once

// "Grid & Rulers": the orthographic panes' grid (on, spacing per axis) and rulers (on, which
// sides). The panes' background ("UI" "BackColor") is no value of this page: the view reads it
// when it is made, and no setting page edits it.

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

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    void EnableGroups();
};
