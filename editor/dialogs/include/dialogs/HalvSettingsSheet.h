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
#include <functional>
#include <settings/ViewSettingsResults.h>
#include <uikit/QxMultiDlgServer.h>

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

    // The user guide's section about the settings, which every page's help opens.
    static constexpr const char* kHelpSection = "settings";

    explicit CHalvSettingsSheet(QWidget* pParent);
    ~CHalvSettingsSheet() override;

    void AddPages() override;
    void ExchangeValues(BOOL bLoad) override;
    BOOL IsAnyPageModified();

    bool PageModified(int nPage) override { return IsPageModified(nPage) != FALSE; }
    BYTE ByteResult(const char* lpszMember) override { return GetByteValue(lpszMember); }
    DWORD DWordResult(const char* lpszMember) override { return GetDWordValue(lpszMember); }

    // The settings command: the dialog from the start page over `pParent` (the display page
    // reports `pContext`'s device), every page stored after OK and, when a page changed, the
    // results handed to `applyChanges`. The dialog's result.
    static int Edit(QWidget* pParent, ID3DUDirect3DContext* pContext, int nStartPage,
                    const std::function<void(ViewSettingsResults&)>& applyChanges);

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
