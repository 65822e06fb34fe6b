/*
 * Lays out a page with three switches for the reflections the camera lights affect and a range
 * field in millimetres. It moves those values between the "CameraLights" section of the scene
 * profile, the members and the controls. OnExchange loads or saves each member and tracks it.
 * OnInitDialog turns the range edit into a spin box before the base initialisation. DoDataExchange
 * checks the range against 0 to kMaxRange.
 */
#include <dialogs/HalvSetLightingPage.h>

using platform::ui::ControlKind;

namespace {

// Upper bound for the range; it is the spin box limit, the validation limit and the value loaded
// for a missing entry.
constexpr int kMaxRange = 10000000;

platform::ui::DialogTemplate lightingTemplate() {
    using P = CHalvSetLightingPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 110;
    t.items = {
        {ControlKind::GroupBox, -1, "Camera Lights :", 5, 5, 240, 95},
        {ControlKind::CheckBox, P::IDC_AMBIENT, "Cam Lights affect &ambient reflection", 15, 20, 200, 10},
        {ControlKind::CheckBox, P::IDC_DIFFUSE, "Cam Lights affect &diffuse reflection", 15, 36, 200, 10},
        {ControlKind::CheckBox, P::IDC_SPECULAR, "Cam Lights affect &specular reflection", 15, 52, 200, 10},
        {ControlKind::LeftText, -1, "&Range :", 15, 74, 35, 8},
        {ControlKind::Edit, P::IDC_RANGE, "", 55, 72, 80, 12},
        {ControlKind::LeftText, -1, "mm", 140, 74, 20, 8},
    };
    return t;
}

} // namespace

CHalvSetLightingPage::CHalvSetLightingPage() : CHalvSetPage(IDD) {
    SetTemplate(lightingTemplate());
}

// A missing "Range" loads the light set's own default (10000000), so the page shows what
// the camera lights really use.
void CHalvSetLightingPage::OnExchange(BOOL bLoad) {
    TransferBool("CameraLights", "AffectAmbient", &m_bAffectAmbient, TRUE, bLoad);
    Track("m_bAffectAmbient", &m_bAffectAmbient, 4, bLoad);
    TransferBool("CameraLights", "AffectDiffuse", &m_bAffectDiffuse, TRUE, bLoad);
    Track("m_bAffectDiffuse", &m_bAffectDiffuse, 4, bLoad);
    TransferBool("CameraLights", "AffectSpecular", &m_bAffectSpecular, TRUE, bLoad);
    Track("m_bAffectSpecular", &m_bAffectSpecular, 4, bLoad);
    TransferInt("CameraLights", "Range", &m_lRange, kMaxRange, bLoad);
    Track("m_lRange", &m_lRange, 4, bLoad);
}

BOOL CHalvSetLightingPage::OnInitDialog() {
    // With the field in millimetres, each arrow step of 1000 is one metre; the bounds match those
    // DDV_MinMaxInt checks.
    ReplaceWithSpin(IDC_RANGE, 0, kMaxRange, 1000);
    return CHalvSetPage::OnInitDialog();
}

void CHalvSetLightingPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Check(pDX, IDC_AMBIENT, m_bAffectAmbient);
    platform::ui::DDX_Check(pDX, IDC_DIFFUSE, m_bAffectDiffuse);
    platform::ui::DDX_Check(pDX, IDC_SPECULAR, m_bAffectSpecular);
    platform::ui::DDX_Text(pDX, IDC_RANGE, m_lRange);
    // A range outside 0 to kMaxRange is rejected only when the page is saved; on load it is shown
    // as read.
    platform::ui::DDV_MinMaxInt(pDX, m_lRange, 0, kMaxRange);
}
