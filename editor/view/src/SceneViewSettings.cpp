// The view's settings and gamma commands: the dialogs live above the view and are reached
// through hooks the program installs; what a confirmed settings dialog changed is applied
// here.

#include <platform/WindowsFonts.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>
#include <view/ViewSettingsResults.h>

namespace {

CSceneView::SettingsDialogHook& settingsHook() {
    static CSceneView::SettingsDialogHook hook;
    return hook;
}

CSceneView::GammaDialogHook& gammaHook() {
    static CSceneView::GammaDialogHook hook;
    return hook;
}

enum : int {
    kFontsPage = 0,
    kGridPage = 2,
    kGeneralPage = 3,
    kTexturingPage = 6,
    kAlphaPage = 7,
    kMaterialPage = 8,
    kLightingPage = 9
};

} // namespace

void CSceneView::SetSettingsDialogHook(SettingsDialogHook hook) {
    settingsHook() = std::move(hook);
}

void CSceneView::SetGammaDialogHook(GammaDialogHook hook) {
    gammaHook() = std::move(hook);
}

void CSceneView::RegisterSettingsCommands() {
    onCommand(kIdEditSettings, [this] { OnEditSettings(); });
    onCommand(kIdAdjustGamma, [this] { OnAdjustGamma(); });
}

void CSceneView::OnEditSettings() {
    EditSettings(0);
}

void CSceneView::EditSettings(int nStartPage) {
    if (settingsHook())
        settingsHook()(*this, nStartPage);
}

void CSceneView::OnAdjustGamma() {
    OpenGammaDialog(false);
}

void CSceneView::OpenGammaDialog(bool modeless) {
    if (gammaHook())
        gammaHook()(*this, modeless);
}

void CSceneView::ReadGridFonts() {
    const platform::Profile& profile = SceneProfile();
    const std::string face = profile.GetProfileString("UI", "GridFontName", "Arial");
    const int fontHeight = int(profile.GetProfileInt("UI", "GridFontHeight", 10));
    const int fontWidth = int(profile.GetProfileInt("UI", "GridFontWidth", 0));
    m_hGridFont = platform::ui::windowsFont(QString::fromStdString(face), fontHeight, 0);
    if (fontWidth > 0)
        m_hGridFont.setStretch(qBound(1, fontWidth * 200 / qMax(1, fontHeight), 4000));
    m_hVertFont = m_hGridFont;
}

void CSceneView::ApplySettings(ViewSettingsResults& results) {
    if (results.PageModified(kFontsPage))
        ReadGridFonts();
    if (results.PageModified(kGridPage)) {
        m_bGrid = results.ByteResult("m_bUseGrid") != 0;
        // A spacing of zero or below (a hand-edited profile) keeps the step the grid had: the
        // grid is drawn by stepping it.
        auto spacing = [&](const char* member, float& value) {
            const auto stored = std::int32_t(results.DWordResult(member));
            if (stored > 0)
                value = float(stored);
        };
        spacing("m_dwXGridSpacing", m_fGridSpacingX);
        spacing("m_dwYGridSpacing", m_fGridSpacingY);
        spacing("m_dwZGridSpacing", m_fGridSpacingZ);
        m_rulers[0].bEnabled = results.ByteResult("m_bRulersLeft") != 0;
        m_rulers[2].bEnabled = results.ByteResult("m_bRulersRight") != 0;
        m_rulers[1].bEnabled = results.ByteResult("m_bRulersTop") != 0;
        m_rulers[3].bEnabled = results.ByteResult("m_bRulersBottom") != 0;
        m_bRulers = results.ByteResult("m_bEnableRulers") != 0;
        m_hBackBrush = COLORREF(results.DWordResult("m_crBackColor")) & 0xFFFFFF;
    }
    if (results.PageModified(kGeneralPage)) {
        if (m_pContext) {
            m_pContext->SetFullSceneAntiAliasing(results.ByteResult("m_bUseFullsceneAntiAlias") != 0);
            m_pContext->SetEdgeAntiAliasing(results.ByteResult("m_bAntiAliasEdges") != 0);
            // The dialog has stored the compare function itself; the tracked value is its row.
            m_pContext->SetDepthFunc(SceneProfile().GetProfileInt("RenderSettings", "ZFunc", 4));
            m_pContext->SetDithering(results.ByteResult("m_bUseDithering") != 0);
            m_pContext->SetSpecularHighlights(results.ByteResult("m_bUseSpecular") != 0);
            m_pContext->SetCullMode(results.ByteResult("m_bUseBackfaceCulling") != 0 ? 2 : 1);
            m_pContext->SetWBuffer(SceneProfile().GetProfileInt("RenderSettings", "ZBuffer", 2) == 2);
        }
        m_bVisibilityChecks = results.ByteResult("m_bUseFastVisibilityChecks") != 0;
        if (m_pScene)
            m_pScene->m_bZBuffer = 1;
    }
    if (m_pScene && (results.PageModified(kTexturingPage) || results.PageModified(kAlphaPage)))
        m_pScene->ApplyMipMapLevel();
    if (m_pScene && results.PageModified(kMaterialPage))
        m_pScene->ReloadMaterial();
    if (m_pScene && m_pScene->m_pLightSet && results.PageModified(kLightingPage))
        m_pScene->m_pLightSet->ReadCameraLightSettings();
    RenderAll(true, 0, true);
}
