#pragma once

// "Render Device": whether game mode runs full screen, on which monitor, with which device
// and in which video mode, as the 3D layer enumerates them.

#include <dialogs/HalvSetPage.h>

class CHalvSetFullscreenPage : public CHalvSetPage {
public:
    enum : int {
        IDD = 195,
        IDC_USE_FULLSCREEN = 1001,
        IDC_PRIMARY,
        IDC_SECONDARY,
        IDC_REFRESH,
        IDC_NONHAL,
        IDC_DEVICES,
        IDC_RESOLUTIONS,
        IDC_NOTE,
    };
    CHalvSetFullscreenPage();

    void OnExchange(BOOL bLoad) override;

    // The device list by the monitor and device-kind filters; the resolution list of the
    // device list's selected entry.
    void FillDeviceList();
    void FillResolutionList();
    // The option clicks: refill, select the first device and its first mode.
    void OnOptionChanged();
    // A device picked in the list.
    void OnDeviceChosen(int position);

    BOOL m_bUseFullscreen = FALSE;
    int m_nDisplayType = 0;
    BOOL m_bEnumRefreshRates = TRUE;
    BOOL m_bEnumNonHALDevices = FALSE;
    int m_nDevicePosition = -1;
    int m_nResolution = 0;
    // What the choices mean, where a note still to be written once stood.
    std::string m_strNote = "Please note :\r\n           The device and the resolution are used by game mode "
                            "when it runs full screen; in the view it keeps the view's own.";
    int m_nDeviceIndex = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    void EnableFullscreenControls();
};
