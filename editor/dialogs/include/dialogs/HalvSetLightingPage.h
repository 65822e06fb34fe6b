#pragma once

// "Lighting": what the camera lights affect and how far they reach.

#include <dialogs/HalvSetPage.h>

class CHalvSetLightingPage : public CHalvSetPage {
public:
    enum : int { IDD = 193, IDC_AMBIENT = 1001, IDC_DIFFUSE, IDC_SPECULAR, IDC_RANGE };
    CHalvSetLightingPage();

    void OnExchange(BOOL bLoad) override;

    BOOL m_bAffectAmbient = TRUE;
    BOOL m_bAffectDiffuse = TRUE;
    BOOL m_bAffectSpecular = TRUE;
    int m_lRange = 10000000;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;
};
