// The view's settings and gamma commands: the settings dialog and the gamma dialog on the
// view's display; what a confirmed settings dialog changed is applied here.

#include <algorithm>
#include <cstdint>
#include <dialogs/GammaDlg.h>
#include <dialogs/HalvSettingsSheet.h>
#include <platform/WindowsFonts.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/level/ZorScene2.h>
#include <settings/ViewSettingsResults.h>
#include <view/SceneView.h>

namespace {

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

void CSceneView::RegisterSettingsCommands() {
    onCommand(ID_EDIT_SETTINGS, [this] { OnEditSettings(); });
    onCommand(ID_ADJUST_GAMMA, [this] { OnAdjustGamma(); });
}

void CSceneView::OnEditSettings() {
    EditSettings(0);
}

void CSceneView::EditSettings(int nStartPage) {
    CHalvSettingsSheet::Edit(this, m_pContext, nStartPage,
                             [this](ViewSettingsResults& results) { ApplySettings(results); });
}

void CSceneView::OnAdjustGamma() {
    OpenGammaDialog(false);
}

void CSceneView::OpenGammaDialog(bool modeless) {
    CGammaDlg::Open(this, m_pContext, modeless, &m_bGammaDialogOpen);
}

void CSceneView::ReadGridFonts() {
    const platform::Profile& profile = SceneProfile();
    const std::string face = profile.GetProfileString("UI", "GridFontName", "Arial");
    const int fontHeight = int(profile.GetProfileInt("UI", "GridFontHeight", 10));
    const int fontWidth = int(profile.GetProfileInt("UI", "GridFontWidth", 0));
    m_hGridFont = platform::ui::windowsFont(QString::fromStdString(face), fontHeight, 0);
    if (fontWidth > 0)
        // Worked out in 64 bits: a stored width past 10,737,418 times 200 leaves the int range.
        m_hGridFont.setStretch(
            int(std::clamp<std::int64_t>(std::int64_t(fontWidth) * 200 / qMax(1, fontHeight), 1, 4000)));
    // The turned font is the same face; the turn itself is applied when its text is drawn.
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
