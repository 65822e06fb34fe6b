/*
 * Holds the game-mode fullscreen settings: whether fullscreen is used, which monitor, device and
 * resolution, and whether refresh rates and non-HAL devices are listed. The device list is
 * filtered by the chosen monitor and the HAL option. Each entry carries its D3DX device index, and
 * the resolution list is filled from the selected device's video modes. When an option, device or
 * checkbox changes, the controls are read back and the dependent lists are refilled in that order.
 * A profile flag turns on extra message boxes that describe each device during enumeration.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <cstdio>
#include <dialogs/HalvSetFullscreenPage.h>
#include <platform/D3DX.h>
#include <platform/Prompts.h>
#include <scene/SceneProfile.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate fullscreenTemplate() {
    using P = CHalvSetFullscreenPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 175;
    t.items = {
        {ControlKind::CheckBox, P::IDC_USE_FULLSCREEN, "&Use Fullscreen", 10, 8, 100, 10},
        {ControlKind::RadioButton, P::IDC_PRIMARY, "&Primary Display", 20, 24, 90, 10,
         platform::ui::WS_GROUP},
        {ControlKind::RadioButton, P::IDC_SECONDARY, "&Secondary Display", 120, 24, 100, 10},
        {ControlKind::CheckBox, P::IDC_REFRESH, "Show &Refresh-rates", 20, 38, 90, 10,
         platform::ui::WS_GROUP},
        {ControlKind::CheckBox, P::IDC_NONHAL, "Show &Non-HAL Devices", 120, 38, 110, 10},
        {ControlKind::LeftText, -1, "Device :", 10, 56, 60, 8},
        {ControlKind::DropDownList, P::IDC_DEVICES, "", 70, 54, 170, 100},
        {ControlKind::LeftText, -1, "Resolution :", 10, 74, 60, 8},
        {ControlKind::DropDownList, P::IDC_RESOLUTIONS, "", 70, 72, 170, 100},
        {ControlKind::Edit, P::IDC_NOTE, "", 10, 94, 230, 70,
         platform::ui::ES_MULTILINE | platform::ui::ES_READONLY},
    };
    return t;
}

// True only when the profile value is exactly 1.
bool secretHelp() {
    return SceneProfile().GetProfileInt("SecretSettings", "MorvelHelp", 0) == 1;
}

} // namespace

CHalvSetFullscreenPage::CHalvSetFullscreenPage() : CHalvSetPage(IDD) {
    SetTemplate(fullscreenTemplate());
}

// "EnableFullscreen" loads as off when missing, as game mode itself reads it, so the page
// shows what game mode will do.
void CHalvSetFullscreenPage::OnExchange(BOOL bLoad) {
    TransferInt("Game mode", "Device index", &m_nDeviceIndex, 0, bLoad);
    Track("m_nDeviceIndex", &m_nDeviceIndex, 4, bLoad);
    TransferInt("Game mode", "Resolution", &m_nResolution, 0, bLoad);
    Track("m_nResolution", &m_nResolution, 4, bLoad);
    TransferInt("Game mode", "Monitor", &m_nDisplayType, 0, bLoad);
    Track("m_nDisplayType", &m_nDisplayType, 4, bLoad);
    TransferBool("Game mode", "EnableFullscreen", &m_bUseFullscreen, FALSE, bLoad);
    Track("m_bUseFullscreen", &m_bUseFullscreen, 4, bLoad);
    TransferBool("UserSettings", "EnumNonHAL", &m_bEnumNonHALDevices, FALSE, bLoad);
    Track("m_bEnumNonHALDevices", &m_bEnumNonHALDevices, 4, bLoad);
    TransferBool("UserSettings", "EnumRefresh", &m_bEnumRefreshRates, TRUE, bLoad);
    Track("m_bEnumRefreshRates", &m_bEnumRefreshRates, 4, bLoad);
}

BOOL CHalvSetFullscreenPage::OnInitDialog() {
    // This exchange leaves out both combo boxes, because their lists are still empty at this
    // point; they are filled and selected just below.
    platform::ui::UpdateData(this, FALSE, [this](platform::ui::CDataExchange* pDX) {
        platform::ui::DDX_Check(pDX, IDC_USE_FULLSCREEN, m_bUseFullscreen);
        platform::ui::DDX_Radio(pDX, IDC_PRIMARY, m_nDisplayType);
        platform::ui::DDX_Check(pDX, IDC_REFRESH, m_bEnumRefreshRates);
        platform::ui::DDX_Check(pDX, IDC_NONHAL, m_bEnumNonHALDevices);
        platform::ui::DDX_Text(pDX, IDC_NOTE, m_strNote);
    });
    FillDeviceList();
    auto* devices = Item<QComboBox>(IDC_DEVICES);
    // findData gives -1 when the stored device is filtered out, which leaves the list with no
    // selection.
    devices->setCurrentIndex(devices->findData(m_nDeviceIndex));
    FillResolutionList();
    auto* modes = Item<QComboBox>(IDC_RESOLUTIONS);
    // A stored resolution beyond the list also leaves no selection.
    modes->setCurrentIndex(m_nResolution < modes->count() ? m_nResolution : -1);
    EnableFullscreenControls();
    connect(Item<QCheckBox>(IDC_USE_FULLSCREEN), &QCheckBox::clicked, this, [this] {
        UpdateData(TRUE);
        EnableFullscreenControls();
    });
    for (int id : {IDC_PRIMARY, IDC_SECONDARY, IDC_REFRESH, IDC_NONHAL})
        connect(Item<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] { OnOptionChanged(); });
    connect(devices, &QComboBox::activated, this, [this](int position) { OnDeviceChosen(position); });
    connect(modes, &QComboBox::activated, this, [this] { UpdateData(TRUE); });
    return TRUE;
}

void CHalvSetFullscreenPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Check(pDX, IDC_USE_FULLSCREEN, m_bUseFullscreen);
    platform::ui::DDX_Radio(pDX, IDC_PRIMARY, m_nDisplayType);
    platform::ui::DDX_Check(pDX, IDC_REFRESH, m_bEnumRefreshRates);
    platform::ui::DDX_Check(pDX, IDC_NONHAL, m_bEnumNonHALDevices);
    // The device entry is exchanged as a list position; the D3DX index it stands for is kept in
    // m_nDeviceIndex, set by OnDeviceChosen.
    platform::ui::DDX_CBIndex(pDX, IDC_DEVICES, m_nDevicePosition);
    // No mode in the list (no device matches the filters): the stored mode stays as it was
    // rather than becoming -1, which no device has.
    int resolution = m_nResolution;
    platform::ui::DDX_CBIndex(pDX, IDC_RESOLUTIONS, resolution);
    if (!pDX->m_bSaveAndValidate || resolution >= 0)
        m_nResolution = resolution;
    platform::ui::DDX_Text(pDX, IDC_NOTE, m_strNote);
}

void CHalvSetFullscreenPage::FillDeviceList() {
    auto* devices = Item<QComboBox>(IDC_DEVICES);
    devices->clear();
    // The secondary button starts disabled and is enabled below only if some device is not on the
    // primary monitor.
    EnableItems({IDC_SECONDARY}, false);
    const DWORD count = D3DXGetDeviceCount();
    if (secretHelp())
        AfxMessageBox("DirectX Utility detected " + std::to_string(count) + " devices on your computer !");
    for (DWORD i = 0; i < count; ++i) {
        D3DX_DEVICEDESC desc{};
        if (FAILED(D3DXGetDeviceDescription(i, &desc)))
            continue;
        // A device counts as hardware when its GUID is the HAL or the TnL HAL device; other
        // devices are listed only when non-HAL listing is on.
        const bool hal = desc.d3dDeviceGuid == IID_IDirect3DHALDevice;
        const bool tnl = desc.d3dDeviceGuid == IID_IDirect3DTnLHalDevice;
        if (secretHelp()) {
            char text[512];
            std::snprintf(
                text, sizeof text,
                "Device #%u, is on your %s monitor\r\nDevice Description : %s\r\nDX says this device is a %s",
                unsigned(desc.deviceIndex), desc.onPrimary ? "primary" : "secondary", desc.driverDesc,
                hal   ? "HAL device"
                : tnl ? "TnLHAL device"
                      : "Software device");
            AfxMessageBox(text);
        }
        if (!desc.onPrimary)
            EnableItems({IDC_SECONDARY}, m_bUseFullscreen != FALSE);
        // m_nDisplayType 0 selects the primary monitor and 1 the secondary one, matching the order
        // of the two radio buttons.
        const bool onChosenMonitor =
            (m_nDisplayType == 0 && desc.onPrimary) || (m_nDisplayType == 1 && !desc.onPrimary);
        if (onChosenMonitor && (hal || tnl || m_bEnumNonHALDevices))
            devices->addItem(QString::fromLatin1(desc.driverDesc), int(i));
    }
}

void CHalvSetFullscreenPage::FillResolutionList() {
    auto* modes = Item<QComboBox>(IDC_RESOLUTIONS);
    modes->clear();
    auto* devices = Item<QComboBox>(IDC_DEVICES);
    // With no device selected the resolution list stays empty.
    if (devices->currentIndex() < 0)
        return;
    const DWORD device = DWORD(devices->currentData().toInt());
    // When refresh rates are on, D3DX lists each mode per rate and the text shows the rate, for
    // example "800 x 600 x 16 @ 60 Hz".
    const DWORD flags = m_bEnumRefreshRates ? D3DX_GVM_REFRESHRATE : 0;
    const DWORD count = D3DXGetMaxNumVideoModes(device, flags);
    for (DWORD i = 0; i < count; ++i) {
        D3DX_VIDMODEDESC mode{};
        if (FAILED(D3DXGetVideoMode(device, flags, i, &mode)))
            continue;
        char text[80];
        if (m_bEnumRefreshRates)
            std::snprintf(text, sizeof text, "%u x %u x %u @ %u Hz", unsigned(mode.width),
                          unsigned(mode.height), unsigned(mode.bpp), unsigned(mode.refreshRate));
        else
            std::snprintf(text, sizeof text, "%u x %u x %u", unsigned(mode.width), unsigned(mode.height),
                          unsigned(mode.bpp));
        modes->addItem(QString::fromLatin1(text));
    }
}

// Reads the controls first, so the changed radio or checkbox already filters the refill; then it
// selects the first device and the first mode, if any, and reads back their positions.
void CHalvSetFullscreenPage::OnOptionChanged() {
    UpdateData(TRUE);
    FillDeviceList();
    auto* devices = Item<QComboBox>(IDC_DEVICES);
    devices->setCurrentIndex(devices->count() > 0 ? 0 : -1);
    FillResolutionList();
    auto* modes = Item<QComboBox>(IDC_RESOLUTIONS);
    modes->setCurrentIndex(modes->count() > 0 ? 0 : -1);
    UpdateData(TRUE);
}

// Reads the controls first, then records the chosen device's D3DX index, refills its modes and
// selects the first one.
void CHalvSetFullscreenPage::OnDeviceChosen(int position) {
    UpdateData(TRUE);
    auto* devices = Item<QComboBox>(IDC_DEVICES);
    if (position < 0 || position >= devices->count())
        return;
    m_nDeviceIndex = devices->itemData(position).toInt();
    FillResolutionList();
    Item<QComboBox>(IDC_RESOLUTIONS)->setCurrentIndex(0);
    UpdateData(TRUE);
}

void CHalvSetFullscreenPage::EnableFullscreenControls() {
    const bool on = m_bUseFullscreen != FALSE;
    EnableItems({IDC_PRIMARY, IDC_DEVICES, IDC_RESOLUTIONS}, on);
    bool secondary = false;
    // Looks at every device, not only the listed ones, so the secondary button depends only on
    // whether a non-primary device exists.
    for (DWORD i = 0, n = D3DXGetDeviceCount(); i < n; ++i) {
        D3DX_DEVICEDESC desc{};
        if (SUCCEEDED(D3DXGetDeviceDescription(i, &desc)) && !desc.onPrimary)
            secondary = true;
    }
    EnableItems({IDC_SECONDARY}, on && secondary);
}
