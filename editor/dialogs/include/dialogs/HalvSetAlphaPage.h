#pragma once

// "Alpha": whether and how far the scene is drawn translucent, the texture colour key and
// the alpha blending operation.

#include <dialogs/HalvSetPage.h>

class CHalvSetAlphaPage : public CHalvSetPage {
public:
    enum : int { IDD = 191, IDC_SLIDER = 1001, IDC_USE_ALPHA, IDC_ALPHA, IDC_USE_CKEY, IDC_BLENDING };
    CHalvSetAlphaPage();

    void OnExchange(BOOL bLoad) override;
    void TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) override;

    BOOL m_bUseAlpha = TRUE;
    float m_fAlpha = 0.3f;
    BOOL m_bUseTextureCKey = TRUE;
    int m_nAlphaBlending = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    void EnableAlphaControls();
    void OnAlphaTextChanged();
    void OnSliderMoved(int position);
};
