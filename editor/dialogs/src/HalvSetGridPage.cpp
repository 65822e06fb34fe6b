/*
 * Lays out a settings page for the grid (an on/off switch and X, Y and Z spacings) and for rulers
 * (an on/off switch and one switch per edge). It moves those values between the "UI" section of
 * the scene profile, the page's members and its controls. OnExchange loads or saves each member
 * and registers it with Track. DoDataExchange moves members to and from the controls and checks
 * each spacing against kMinSpacing to kMaxSpacing. OnInitDialog swaps the spacing edits for spin
 * boxes before the base initialisation, then greys out a group's fields while that group's switch
 * is off, and refreshes this on each click of either switch.
 */
#include <QCheckBox>
#include <dialogs/HalvSetGridPage.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate gridTemplate() {
    using P = CHalvSetGridPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 145;
    t.items = {
        {ControlKind::GroupBox, -1, "Grid :", 5, 5, 240, 75},
        {ControlKind::CheckBox, P::IDC_USE_GRID, "&Enable Grid", 15, 18, 100, 10},
        {ControlKind::LeftText, -1, "&X Grid Spacing :", 15, 34, 70, 8},
        {ControlKind::Edit, P::IDC_X_SPACING, "", 90, 32, 70, 12},
        {ControlKind::LeftText, -1, "&Y Grid Spacing :", 15, 49, 70, 8},
        {ControlKind::Edit, P::IDC_Y_SPACING, "", 90, 47, 70, 12},
        {ControlKind::LeftText, -1, "&Z Grid Spacing :", 15, 64, 70, 8},
        {ControlKind::Edit, P::IDC_Z_SPACING, "", 90, 62, 70, 12},
        {ControlKind::GroupBox, -1, "Rulers :", 5, 85, 240, 55},
        {ControlKind::CheckBox, P::IDC_RULERS, "Enable &Rulers", 15, 98, 100, 10},
        {ControlKind::CheckBox, P::IDC_TOP, "&Top", 25, 114, 45, 10},
        {ControlKind::CheckBox, P::IDC_LEFT, "&Left", 75, 114, 45, 10},
        {ControlKind::CheckBox, P::IDC_RIGHT, "R&ight", 125, 114, 45, 10},
        {ControlKind::CheckBox, P::IDC_BOTTOM, "&Bottom", 175, 114, 50, 10},
    };
    return t;
}

} // namespace

CHalvSetGridPage::CHalvSetGridPage() : CHalvSetPage(IDD) {
    SetTemplate(gridTemplate());
}

// The ruler switches keep the names "RulersTop" and so on: the view reads them at start-up
// (its older "RulerTop" names serving as their defaults), so a choice made here is kept.
void CHalvSetGridPage::OnExchange(BOOL bLoad) {
    // Each value is transferred first and tracked after, so on load Track is given the value just
    // read from the profile; each registration covers 4 bytes of the member.
    TransferBool("UI", "EnableGrid", &m_bUseGrid, TRUE, bLoad);
    Track("m_bUseGrid", &m_bUseGrid, 4, bLoad);
    struct Spacing {
        const char* entry;
        const char* member;
        DWORD* value;
    };
    for (const Spacing& s : {Spacing{"GridSpacingX", "m_dwXGridSpacing", &m_dwXGridSpacing},
                             Spacing{"GridSpacingY", "m_dwYGridSpacing", &m_dwYGridSpacing},
                             Spacing{"GridSpacingZ", "m_dwZGridSpacing", &m_dwZGridSpacing}}) {
        // TransferInt works on an int, so the DWORD passes through a local copy in both
        // directions; a missing entry loads 1000.
        int value = int(*s.value);
        TransferInt("UI", s.entry, &value, 1000, bLoad);
        *s.value = DWORD(value);
        Track(s.member, s.value, 4, bLoad);
    }
    TransferBool("UI", "EnableRulers", &m_bEnableRulers, TRUE, bLoad);
    Track("m_bEnableRulers", &m_bEnableRulers, 4, bLoad);
    TransferBool("UI", "RulersTop", &m_bRulersTop, TRUE, bLoad);
    Track("m_bRulersTop", &m_bRulersTop, 4, bLoad);
    TransferBool("UI", "RulersLeft", &m_bRulersLeft, TRUE, bLoad);
    Track("m_bRulersLeft", &m_bRulersLeft, 4, bLoad);
    TransferBool("UI", "RulersRight", &m_bRulersRight, TRUE, bLoad);
    Track("m_bRulersRight", &m_bRulersRight, 4, bLoad);
    TransferBool("UI", "RulersBottom", &m_bRulersBottom, TRUE, bLoad);
    Track("m_bRulersBottom", &m_bRulersBottom, 4, bLoad);
}

BOOL CHalvSetGridPage::OnInitDialog() {
    for (int id : {IDC_X_SPACING, IDC_Y_SPACING, IDC_Z_SPACING})
        ReplaceWithSpin(id, kMinSpacing, kMaxSpacing, 100);
    // The edits are replaced before the base initialisation, so anything it does with these ids
    // reaches the spin boxes.
    CHalvSetPage::OnInitDialog();
    EnableGroups();
    for (int id : {IDC_USE_GRID, IDC_RULERS})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this] {
            // EnableGroups reads the members, not the controls, so the click is pulled into them
            // first: unchecking Enable Grid sets m_bUseGrid to FALSE and the three spacing fields
            // go grey.
            UpdateData(TRUE);
            EnableGroups();
        });
    return TRUE;
}

void CHalvSetGridPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Check(pDX, IDC_USE_GRID, m_bUseGrid);
    for (auto [id, value] :
         {std::pair{int(IDC_X_SPACING), &m_dwXGridSpacing}, std::pair{int(IDC_Y_SPACING), &m_dwYGridSpacing},
          std::pair{int(IDC_Z_SPACING), &m_dwZGridSpacing}}) {
        // DDX_Text and the range check work on a UINT, so the member is copied out and written
        // back after both; a value outside the bounds is caught by DDV_MinMaxUInt.
        UINT spacing = *value;
        platform::ui::DDX_Text(pDX, id, spacing);
        platform::ui::DDV_MinMaxUInt(pDX, spacing, kMinSpacing, kMaxSpacing);
        *value = spacing;
    }
    platform::ui::DDX_Check(pDX, IDC_RULERS, m_bEnableRulers);
    platform::ui::DDX_Check(pDX, IDC_TOP, m_bRulersTop);
    platform::ui::DDX_Check(pDX, IDC_LEFT, m_bRulersLeft);
    platform::ui::DDX_Check(pDX, IDC_RIGHT, m_bRulersRight);
    platform::ui::DDX_Check(pDX, IDC_BOTTOM, m_bRulersBottom);
}

void CHalvSetGridPage::EnableGroups() {
    // Comparing with FALSE lets any non-zero BOOL count as on.
    EnableItems({IDC_X_SPACING, IDC_Y_SPACING, IDC_Z_SPACING}, m_bUseGrid != FALSE);
    EnableItems({IDC_TOP, IDC_LEFT, IDC_RIGHT, IDC_BOTTOM}, m_bEnableRulers != FALSE);
}
