/*
 * Engine page whose members start from the defaults given here. OnExchange loads them from the
 * profile or stores them back, and TransferSpecial takes a member by name. DoDataExchange moves
 * the members to and from the page's controls.
 */
#pragma once

// "General" engine settings: anti-aliasing, culling, dithering, visibility checks, specular
// highlights, the depth buffer kind and compare function, triple buffering.

#include <dialogs/HalvSetPage.h>

class CHalvSetGeneralEnginePage : public CHalvSetPage {
public:
    // Each id after IDC_ANTIALIAS_EDGES is one more than the one before it, so inserting an entry
    // renumbers every id that follows.
    enum : int {
        IDD = 196,
        IDC_ANTIALIAS_EDGES = 1001,
        IDC_BACKFACE,
        IDC_DITHERING,
        IDC_VISIBILITY,
        IDC_FULLSCENE,
        IDC_SPECULAR,
        IDC_ZBUFFER,
        IDC_WBUFFER,
        IDC_ZFUNC,
        IDC_TRIPLE,
    };
    CHalvSetGeneralEnginePage();

    void OnExchange(BOOL bLoad) override;
    void TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) override;

    BOOL m_bAntiAliasEdges = FALSE;
    BOOL m_bUseBackfaceCulling = TRUE;
    BOOL m_bUseDithering = TRUE;
    BOOL m_bUseFastVisibilityChecks = TRUE;
    BOOL m_bUseFullsceneAntiAlias = FALSE;
    BOOL m_bUseSpecular = TRUE;
    int m_nZBuffer = 1;
    int m_nZFunc = 3;
    BOOL m_bUseTrippleBuffer = FALSE;

protected:
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
