#pragma once

// "Material": the ambient, diffuse and specular reflection colours the scene's default
// material uses, each as three sliders with number fields, a swatch and a colour picker.

#include <dialogs/HalvSetPage.h>
#include <memory>

namespace uikit {
class CColorPickerCtrl;
}

class CHalvSetMaterialPage : public CHalvSetPage {
public:
    enum : int {
        IDD = 194,
        IDC_SLIDER_FIRST = 1001, // nine, in the order of kChannels
        IDC_EDIT_FIRST = 1011,
        IDC_SWATCH_FIRST = 1021, // ambient, diffuse, specular
        IDC_POPUP_FIRST = 1031,
    };
    static constexpr int kChannels = 9; // AR AG AB DR DG DB SR SG SB
    static constexpr int kSliderRange = 10000;

    CHalvSetMaterialPage();
    ~CHalvSetMaterialPage() override;

    void OnExchange(BOOL bLoad) override;

    // Channel i (group i / 3, colour i % 3) as a member.
    float& Channel(int i);
    // A group's colour: each channel x 255, truncated, low 8 bits.
    COLORREF GroupColor(int group);
    // What the picker's drag does to a group: its three channels from the colour.
    void SetGroupColor(int group, COLORREF color);
    // Opens the picker for a group below its popup button.
    void OpenPicker(int group);
    uikit::CColorPickerCtrl* Picker() const { return m_pPicker; }

    float m_fAB = 0, m_fAG = 0, m_fAR = 0;
    float m_fDB = 1, m_fDG = 1, m_fDR = 1;
    float m_fSB = 0, m_fSG = 0, m_fSR = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    class PickerCallback;
    void OnSliderMoved(int channel, int position);
    void OnEditChanged(int channel);
    void ShowChannel(int channel, bool edit, bool slider);
    void PaintSwatches();

    uikit::CColorPickerCtrl* m_pPicker = nullptr;
    std::unique_ptr<PickerCallback> m_callback;
    int m_nPickerGroup = -1;
};
