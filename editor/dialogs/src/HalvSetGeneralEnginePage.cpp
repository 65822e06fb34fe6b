/*
 * Holds the general render settings under "RenderSettings": dithering, specular highlights, edge
 * and full-scene anti-aliasing, visibility checks, triple buffering, backface culling, Z- or
 * W-buffering and the Z compare function. Plain flags go through TransferBool. Culling, buffer
 * type and Z function are converted between their stored values and control values in
 * TransferSpecial. Each value is also registered for change tracking.
 */
#include <dialogs/HalvSetGeneralEnginePage.h>
#include <scene/SceneProfile.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate generalTemplate() {
    using P = CHalvSetGeneralEnginePage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 190;
    t.items = {
        {ControlKind::GroupBox, -1, "General settings :", 5, 5, 240, 180},
        {ControlKind::CheckBox, P::IDC_ANTIALIAS_EDGES, "Anti-alias &edges (*)", 15, 18, 110, 10},
        {ControlKind::CheckBox, P::IDC_FULLSCENE, "&Full-scene anti-aliasing (*)", 130, 18, 112, 10},
        {ControlKind::CheckBox, P::IDC_BACKFACE, "Enable &Backface-Culling", 15, 32, 110, 10},
        {ControlKind::CheckBox, P::IDC_DITHERING, "Use &dithering (*)", 130, 32, 110, 10},
        {ControlKind::CheckBox, P::IDC_VISIBILITY, "Enable fast &visibility checks", 15, 46, 112, 10},
        {ControlKind::CheckBox, P::IDC_SPECULAR, "Enable &specular highlights", 130, 46, 112, 10},
        {ControlKind::CheckBox, P::IDC_TRIPLE, "Use &Tripple Buffering (*)", 15, 60, 120, 10},
        {ControlKind::GroupBox, -1, "Z Buffer :", 15, 76, 220, 30},
        {ControlKind::RadioButton, P::IDC_ZBUFFER, "&Z-Buffer", 25, 89, 60, 10, platform::ui::WS_GROUP},
        {ControlKind::RadioButton, P::IDC_WBUFFER, "&W-Buffer (if available)", 100, 89, 120, 10},
        {ControlKind::LeftText, -1, "&Make ZBuffer checks according to this function :", 15, 114, 220, 8,
         platform::ui::WS_GROUP},
        {ControlKind::DropDownList, P::IDC_ZFUNC, "", 15, 126, 120, 100},
        {ControlKind::LeftText, -1, "(*) = if available", 15, 166, 120, 8},
    };
    return t;
}

} // namespace

CHalvSetGeneralEnginePage::CHalvSetGeneralEnginePage() : CHalvSetPage(IDD) {
    SetTemplate(generalTemplate());
}

void CHalvSetGeneralEnginePage::OnExchange(BOOL bLoad) {
    TransferBool("RenderSettings", "Dithering", &m_bUseDithering, TRUE, bLoad);
    Track("m_bUseDithering", &m_bUseDithering, 4, bLoad);
    TransferBool("RenderSettings", "SpecularHighlights", &m_bUseSpecular, TRUE, bLoad);
    Track("m_bUseSpecular", &m_bUseSpecular, 4, bLoad);
    TransferBool("RenderSettings", "AntiAliasEdges", &m_bAntiAliasEdges, FALSE, bLoad);
    Track("m_bAntiAliasEdges", &m_bAntiAliasEdges, 4, bLoad);
    TransferBool("RenderSettings", "AntiAliasFull", &m_bUseFullsceneAntiAlias, FALSE, bLoad);
    Track("m_bUseFullsceneAntiAlias", &m_bUseFullsceneAntiAlias, 4, bLoad);
    TransferBool("RenderSettings", "EnableVisibilityChecks", &m_bUseFastVisibilityChecks, TRUE, bLoad);
    Track("m_bUseFastVisibilityChecks", &m_bUseFastVisibilityChecks, 4, bLoad);
    TransferBool("RenderSettings", "TrippleBuffer", &m_bUseTrippleBuffer, FALSE, bLoad);
    Track("m_bUseTrippleBuffer", &m_bUseTrippleBuffer, 4, bLoad);
    TransferSpecial("m_bUseBackfaceCulling", &m_bUseBackfaceCulling, bLoad);
    Track("m_bUseBackfaceCulling", &m_bUseBackfaceCulling, 4, bLoad);
    TransferSpecial("m_nZBuffer", &m_nZBuffer, bLoad);
    Track("m_nZBuffer", &m_nZBuffer, 4, bLoad);
    TransferSpecial("m_nZFunc", &m_nZFunc, bLoad);
    Track("m_nZFunc", &m_nZFunc, 4, bLoad);
}

void CHalvSetGeneralEnginePage::TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) {
    int* value = static_cast<int*>(pValue);
    const platform::Profile& profile = SceneProfile();
    if (strMember == "m_bUseBackfaceCulling") {
        // Stored as Direct3D's cull modes: 2 clockwise (on), 1 none (off).
        if (bLoad)
            *value = profile.GetProfileInt("RenderSettings", "BackFaceCulling", 2) != 1;
        else
            profile.WriteProfileInt("RenderSettings", "BackFaceCulling", *value ? 2 : 1);
    } else if (strMember == "m_nZBuffer") {
        // A stored 2 selects the second radio button (W-Buffer, control value 1), and any other
        // value selects Z-Buffer (0). A missing entry defaults to 2, so W-Buffer is shown; saving
        // writes 2 for W and 1 for Z.
        if (bLoad)
            *value = profile.GetProfileInt("RenderSettings", "ZBuffer", 2) == 2 ? 1 : 0;
        else
            profile.WriteProfileInt("RenderSettings", "ZBuffer", *value == 1 ? 2 : 1);
    } else if (strMember == "m_nZFunc") {
        // The Z function is mapped through g_ZFuncTable, so the list index and the stored value
        // can differ.
        TransferChoice("RenderSettings", "ZFunc", g_ZFuncTable, value, 4, false, bLoad);
    } else {
        CHalvSetPage::TransferSpecial(strMember, pValue, bLoad);
    }
}

BOOL CHalvSetGeneralEnginePage::OnInitDialog() {
    // The Z-function texts are added first, because DDX_CBIndex on m_nZFunc can only select an
    // entry that already exists.
    FillList(IDC_ZFUNC, g_ZFuncListTexts);
    return CHalvSetPage::OnInitDialog();
}

void CHalvSetGeneralEnginePage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Check(pDX, IDC_ANTIALIAS_EDGES, m_bAntiAliasEdges);
    platform::ui::DDX_Check(pDX, IDC_BACKFACE, m_bUseBackfaceCulling);
    platform::ui::DDX_Check(pDX, IDC_DITHERING, m_bUseDithering);
    platform::ui::DDX_Check(pDX, IDC_VISIBILITY, m_bUseFastVisibilityChecks);
    platform::ui::DDX_Check(pDX, IDC_FULLSCENE, m_bUseFullsceneAntiAlias);
    platform::ui::DDX_Check(pDX, IDC_SPECULAR, m_bUseSpecular);
    platform::ui::DDX_Radio(pDX, IDC_ZBUFFER, m_nZBuffer);
    platform::ui::DDX_CBIndex(pDX, IDC_ZFUNC, m_nZFunc);
    platform::ui::DDX_Check(pDX, IDC_TRIPLE, m_bUseTrippleBuffer);
}
