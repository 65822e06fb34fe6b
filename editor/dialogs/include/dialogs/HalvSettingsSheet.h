#pragma once

// The settings dialog: a tree of eleven pages under "General Settings", "Engine Settings"
// and "Information", every one loaded from the profile when the dialog starts and stored
// when it is confirmed.

#include <dialogs/HalvSetAlphaPage.h>
#include <dialogs/HalvSetDisplayInfoPage.h>
#include <dialogs/HalvSetFontsPage.h>
#include <dialogs/HalvSetFullscreenKeysPage.h>
#include <dialogs/HalvSetFullscreenPage.h>
#include <dialogs/HalvSetGeneralEnginePage.h>
#include <dialogs/HalvSetGridPage.h>
#include <dialogs/HalvSetLightingPage.h>
#include <dialogs/HalvSetMaterialPage.h>
#include <dialogs/HalvSetPathsPage.h>
#include <dialogs/HalvSetTexturingPage.h>
#include <uikit/QxMultiDlgServer.h>
#include <view/ViewSettingsResults.h>

class CSceneView;

class CHalvSettingsSheet : public uikit::CQxMultiDlgServer, public ViewSettingsResults {
public:
    // Page indexes, in the order the pages are added.
    enum : int {
        PAGE_FONTS = 0,
        PAGE_PATHS,
        PAGE_GRID,
        PAGE_GENERAL,
        PAGE_RENDERDEVICE,
        PAGE_KEYS,
        PAGE_TEXTURING,
        PAGE_ALPHA,
        PAGE_MATERIAL,
        PAGE_LIGHTING,
        PAGE_DISPLAYINFO,
        PAGE_COUNT
    };

    explicit CHalvSettingsSheet(QWidget* pParent);
    ~CHalvSettingsSheet() override;

    void AddPages() override;
    void ExchangeValues(BOOL bLoad) override;
    BOOL IsAnyPageModified();

    bool PageModified(int nPage) override { return IsPageModified(nPage) != FALSE; }
    BYTE ByteResult(const char* lpszMember) override { return GetByteValue(lpszMember); }
    DWORD DWordResult(const char* lpszMember) override { return GetDWordValue(lpszMember); }

    // The view's settings command: the dialog from the start page, then what changed applied
    // to the view. The dialog's result.
    static int EditViewSettings(CSceneView& view, int nStartPage);

    CHalvSetGridPage m_gridPage;
    CHalvSetFontsPage m_fontsPage;
    CHalvSetPathsPage m_pathsPage;
    CHalvSetFullscreenPage m_fullscreenPage;
    CHalvSetDisplayInfoPage m_displayInfoPage;
    CHalvSetMaterialPage m_materialPage;
    CHalvSetLightingPage m_lightingPage;
    CHalvSetAlphaPage m_alphaPage;
    CHalvSetTexturingPage m_texturingPage;
    CHalvSetGeneralEnginePage m_generalPage;
    CHalvSetFullscreenKeysPage m_keysPage;

private:
    std::vector<uikit::CQxMultiDlgPage*> SaveOrder();
};
