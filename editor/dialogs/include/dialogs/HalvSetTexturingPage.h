#pragma once

// "Texturing": mip maps (on, number of levels, filter), the texture blending operation and
// the minification and magnification filters.

#include <dialogs/HalvSetPage.h>

class CHalvSetTexturingPage : public CHalvSetPage {
public:
    enum : int {
        IDD = 189,
        IDC_USE_MIPMAPS = 1001,
        IDC_LEVEL,
        IDC_MIPFILTER,
        IDC_BLENDING,
        IDC_MAGFILTER,
        IDC_MINFILTER,
    };
    CHalvSetTexturingPage();

    void OnExchange(BOOL bLoad) override;
    void TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) override;

    BOOL m_bUseMipMaps = TRUE;
    int m_nMipMapLevel = 5;
    int m_nMipMapFilter = 2;
    int m_nTextureBlending = 2;
    int m_nTexMagFilter = -1;
    int m_nTexMinFilter = -1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    void EnableMipMapControls();
};
