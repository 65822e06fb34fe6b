/*
 * Lays out a texturing page with a mipmap switch, a mipmap level and four drop-down lists: mipmap
 * filter, texture blending, magnification and minification. It moves those values between the
 * "RenderSettings" section of the scene profile, the members and the controls. The list members
 * hold row numbers; TransferSpecial matches the member name and calls TransferChoice with that
 * list's table, which converts between rows and stored values. OnInitDialog fills the lists and
 * makes the level a spin box before the base initialisation. It then greys out the level and the
 * mipmap filter while mipmaps are off, refreshing this on each click of the switch.
 */
#include <QCheckBox>
#include <dialogs/HalvSetTexturingPage.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate texturingTemplate() {
    using P = CHalvSetTexturingPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 150;
    t.items = {
        {ControlKind::CheckBox, P::IDC_USE_MIPMAPS, "&Use MipMaps", 10, 10, 100, 10},
        {ControlKind::LeftText, -1, "MipMap Level :", 20, 28, 70, 8},
        {ControlKind::Edit, P::IDC_LEVEL, "", 100, 26, 40, 12},
        {ControlKind::LeftText, -1, "MipMap Filter :", 20, 46, 70, 8},
        {ControlKind::DropDownList, P::IDC_MIPFILTER, "", 100, 44, 110, 100},
        {ControlKind::LeftText, -1, "Texture Blending:", 10, 72, 85, 8},
        {ControlKind::DropDownList, P::IDC_BLENDING, "", 100, 70, 110, 100},
        {ControlKind::LeftText, -1, "Texture Ma&gnification :", 10, 90, 88, 8},
        {ControlKind::DropDownList, P::IDC_MAGFILTER, "", 100, 88, 110, 100},
        {ControlKind::LeftText, -1, "Texture Minification :", 10, 108, 88, 8},
        {ControlKind::DropDownList, P::IDC_MINFILTER, "", 100, 106, 110, 100},
    };
    return t;
}

} // namespace

CHalvSetTexturingPage::CHalvSetTexturingPage() : CHalvSetPage(IDD) {
    SetTemplate(texturingTemplate());
}

// The filters keep the names "TexMinFilter" and "TexMagFilter": the texture list reads them
// first (falling back to its older names), so a choice made here reaches it.
void CHalvSetTexturingPage::OnExchange(BOOL bLoad) {
    TransferBool("RenderSettings", "AutoGenerateMipMaps", &m_bUseMipMaps, TRUE, bLoad);
    Track("m_bUseMipMaps", &m_bUseMipMaps, 4, bLoad);
    // A missing level loads as 5, inside the 1 to 6 range the page checks.
    TransferInt("RenderSettings", "MipMapLevel", &m_nMipMapLevel, 5, bLoad);
    Track("m_nMipMapLevel", &m_nMipMapLevel, 4, bLoad);
    // The four lists go through TransferSpecial, which converts each row to its table's stored
    // value; tracking then covers the row number.
    TransferSpecial("m_nMipMapFilter", &m_nMipMapFilter, bLoad);
    Track("m_nMipMapFilter", &m_nMipMapFilter, 4, bLoad);
    TransferSpecial("m_nTextureBlending", &m_nTextureBlending, bLoad);
    Track("m_nTextureBlending", &m_nTextureBlending, 4, bLoad);
    TransferSpecial("m_nTexMinFilter", &m_nTexMinFilter, bLoad);
    Track("m_nTexMinFilter", &m_nTexMinFilter, 4, bLoad);
    TransferSpecial("m_nTexMagFilter", &m_nTexMagFilter, bLoad);
    Track("m_nTexMagFilter", &m_nTexMagFilter, 4, bLoad);
}

void CHalvSetTexturingPage::TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) {
    int* row = static_cast<int*>(pValue);
    // The defaults are stored values, not rows: 3 for the mipmap filter, 4 for blending, 3 for
    // minification and 2 for magnification. Only magnification passes true for mag, though both
    // filters share g_TexFilterTable.
    if (strMember == "m_nMipMapFilter")
        TransferChoice("RenderSettings", "MipMapFilter", g_MipMapFilterTable, row, 3, false, bLoad);
    else if (strMember == "m_nTextureBlending")
        TransferChoice("RenderSettings", "TextureBlending", g_TextureBlendingTable, row, 4, false, bLoad);
    else if (strMember == "m_nTexMinFilter")
        TransferChoice("RenderSettings", "TexMinFilter", g_TexFilterTable, row, 3, false, bLoad);
    else if (strMember == "m_nTexMagFilter")
        TransferChoice("RenderSettings", "TexMagFilter", g_TexFilterTable, row, 2, true, bLoad);
    else
        CHalvSetPage::TransferSpecial(strMember, pValue, bLoad);
}

BOOL CHalvSetTexturingPage::OnInitDialog() {
    // The spin box covers the same 1 to 6 that DDV_MinMaxInt checks, one level per step.
    ReplaceWithSpin(IDC_LEVEL, 1, 6, 1);
    FillList(IDC_MIPFILTER, g_MipMapFilterListTexts);
    FillList(IDC_BLENDING, g_TextureBlendingListTexts);
    FillList(IDC_MAGFILTER, g_TexFilterListTexts);
    // Both filter lists show the same texts, matching their shared table; every list is filled
    // before the base initialisation, so each already holds its rows when that runs.
    FillList(IDC_MINFILTER, g_TexFilterListTexts);
    CHalvSetPage::OnInitDialog();
    EnableMipMapControls();
    connect(Item<QCheckBox>(IDC_USE_MIPMAPS), &QCheckBox::clicked, this, [this] {
        // EnableMipMapControls reads m_bUseMipMaps, so the click is pulled into the members first.
        UpdateData(TRUE);
        EnableMipMapControls();
    });
    return TRUE;
}

void CHalvSetTexturingPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Check(pDX, IDC_USE_MIPMAPS, m_bUseMipMaps);
    platform::ui::DDX_Text(pDX, IDC_LEVEL, m_nMipMapLevel);
    platform::ui::DDV_MinMaxInt(pDX, m_nMipMapLevel, 1, 6);
    // DDX_CBIndex exchanges the row index, the same number that TransferChoice converts.
    platform::ui::DDX_CBIndex(pDX, IDC_MIPFILTER, m_nMipMapFilter);
    platform::ui::DDX_CBIndex(pDX, IDC_BLENDING, m_nTextureBlending);
    platform::ui::DDX_CBIndex(pDX, IDC_MAGFILTER, m_nTexMagFilter);
    platform::ui::DDX_CBIndex(pDX, IDC_MINFILTER, m_nTexMinFilter);
}

void CHalvSetTexturingPage::EnableMipMapControls() {
    EnableItems({IDC_LEVEL, IDC_MIPFILTER}, m_bUseMipMaps != FALSE);
}
