/*
 * Lets the user pick the default and editor (grid) fonts, which are stored under the profile's
 * "UI" section. OnInitDialog reads the stored fonts into summary strings and links each Change
 * button to ChangeFont. ChangeFont runs the platform font prompt and refreshes the summary label.
 * OnExchange loads and saves the height, width and face name of both fonts, and it registers each
 * of them for change tracking.
 */
#include <QAbstractButton>
#include <cstdio>
#include <dialogs/HalvSetFontsPage.h>
#include <platform/Prompts.h>
#include <scene/SceneProfile.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate fontsTemplate() {
    using P = CHalvSetFontsPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 120;
    t.items = {
        {ControlKind::GroupBox, -1, "Default Font :", 5, 5, 240, 50},
        {ControlKind::LeftText, -1, "Select Default Font :", 15, 18, 100, 8},
        {ControlKind::LeftText, P::IDC_GENERAL_TEXT, "", 15, 32, 160, 10},
        {ControlKind::PushButton, P::IDC_GENERAL_CHANGE, "&Change", 185, 28, 50, 14},
        {ControlKind::GroupBox, -1, "Editor Font :", 5, 60, 240, 50},
        {ControlKind::LeftText, -1, "Select Editor Font :", 15, 73, 100, 8},
        {ControlKind::LeftText, P::IDC_GRID_TEXT, "", 15, 87, 160, 10},
        {ControlKind::PushButton, P::IDC_GRID_CHANGE, "&Change", 185, 83, 50, 14},
    };
    return t;
}

// Builds the label summary straight from the profile, using Arial, height 10 and width 0 when an
// entry is missing.
std::string describeStored(const char* nameEntry, const char* heightEntry, const char* widthEntry) {
    const platform::Profile& profile = SceneProfile();
    return CHalvSetFontsPage::Describe(profile.GetProfileString("UI", nameEntry, "Arial"),
                                       int(profile.GetProfileInt("UI", heightEntry, 10)),
                                       int(profile.GetProfileInt("UI", widthEntry, 0)));
}

} // namespace

CHalvSetFontsPage::CHalvSetFontsPage() : CHalvSetPage(IDD) {
    SetTemplate(fontsTemplate());
}

// Formats "face, height, width", for example "Arial, 10, 0"; snprintf cuts output longer than 95
// characters.
std::string CHalvSetFontsPage::Describe(const std::string& face, int height, int width) {
    char text[96];
    std::snprintf(text, sizeof text, "%s, %d, %d", face.c_str(), height, width);
    return text;
}

void CHalvSetFontsPage::OnExchange(BOOL bLoad) {
    TransferInt("UI", "DefaultFontHeight", &m_lfGeneral.lfHeight, 10, bLoad);
    Track("m_lfGeneral.lfHeight", &m_lfGeneral.lfHeight, 4, bLoad);
    TransferInt("UI", "DefaultFontWidth", &m_lfGeneral.lfWidth, 0, bLoad);
    Track("m_lfGeneral.lfWidth", &m_lfGeneral.lfWidth, 4, bLoad);
    TransferInt("UI", "GridFontHeight", &m_lfGrid.lfHeight, 10, bLoad);
    Track("m_lfGrid.lfHeight", &m_lfGrid.lfHeight, 4, bLoad);
    TransferInt("UI", "GridFontWidth", &m_lfGrid.lfWidth, 0, bLoad);
    Track("m_lfGrid.lfWidth", &m_lfGrid.lfWidth, 4, bLoad);
    // A face name takes part in the change tracking as a digest of the whole name: its first
    // four characters alone would miss "Arial" becoming "Arial Black", and the view would keep
    // the old grid font.
    TransferBuffer("UI", "DefaultFontName", m_lfGeneral.lfFaceName, sizeof m_lfGeneral.lfFaceName, "Arial",
                   bLoad);
    // The digest is taken after the transfer, so on load it reflects the stored name and on save
    // it reflects the name being written.
    m_dwFaceDigest[0] = Digest(m_lfGeneral.lfFaceName);
    Track("m_lfGeneral.lfFaceName", &m_dwFaceDigest[0], 4, bLoad);
    TransferBuffer("UI", "GridFontName", m_lfGrid.lfFaceName, sizeof m_lfGrid.lfFaceName, "Arial", bLoad);
    m_dwFaceDigest[1] = Digest(m_lfGrid.lfFaceName);
    Track("m_lfGrid.lfFaceName", &m_dwFaceDigest[1], 4, bLoad);
}

// Hashes each byte of the name as unsigned until the terminating zero, so two names give the same
// digest only on a hash collision.
DWORD CHalvSetFontsPage::Digest(const char* face) {
    DWORD hash = 2166136261u; // FNV-1a
    for (; *face; ++face)
        hash = (hash ^ BYTE(*face)) * 16777619u;
    return hash;
}

BOOL CHalvSetFontsPage::OnInitDialog() {
    m_strGeneral = describeStored("DefaultFontName", "DefaultFontHeight", "DefaultFontWidth");
    m_strGrid = describeStored("GridFontName", "GridFontHeight", "GridFontWidth");
    // The summary strings are set before the base initialisation, so any data exchange it runs
    // already has them.
    CHalvSetPage::OnInitDialog();
    connect(Item<QAbstractButton>(IDC_GENERAL_CHANGE), &QAbstractButton::clicked, this,
            [this] { ChangeFont(false); });
    connect(Item<QAbstractButton>(IDC_GRID_CHANGE), &QAbstractButton::clicked, this,
            [this] { ChangeFont(true); });
    return TRUE;
}

void CHalvSetFontsPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Text(pDX, IDC_GENERAL_TEXT, m_strGeneral);
    platform::ui::DDX_Text(pDX, IDC_GRID_TEXT, m_strGrid);
}

// Edits the grid font when grid is true and the default font otherwise. It changes nothing if the
// prompt is cancelled.
void CHalvSetFontsPage::ChangeFont(bool grid) {
    uikit::LOGFONT& font = grid ? m_lfGrid : m_lfGeneral;
    platform::ui::FontChoice choice;
    choice.face = font.lfFaceName;
    choice.height = font.lfHeight;
    if (!platform::ui::promptBackend().chooseFont(this, choice))
        return;
    // The font is rebuilt from the prompt's answer alone, so any field the prompt does not return,
    // such as the width, goes back to its default.
    font = uikit::LOGFONT{};
    font.lfHeight = choice.height;
    font.lfWeight = choice.weight;
    font.lfItalic = choice.italic;
    font.lfUnderline = choice.underline;
    font.lfStrikeOut = choice.strikeOut;
    font.SetFaceName(choice.face);
    (grid ? m_strGrid : m_strGeneral) = Describe(font.lfFaceName, font.lfHeight, font.lfWidth);
    // Copies the new summary strings into the two labels.
    UpdateData(FALSE);
}
