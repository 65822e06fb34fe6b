#pragma once

// The particle generator sheet's "Attached Sound" page: the generator's sound, shown for
// information. Nothing of it is written back, so none of its fields can be edited.

#include <cstdint>
#include <dialogs/ItemPage.h>

class QCheckBox;
class QLineEdit;

namespace uikit {
class CCustomSliderCtrl;
}

namespace dialogs {

class CParticleGeneratorSoundPage : public CItemPage {
public:
    CParticleGeneratorSoundPage();
    void OnInitPage() override;
    // The sliders show the volume and the pitch shift; moving one shows its value.
    void OnSliderMoved();
    bool m_bAttach = false;
    QString m_strSoundFile;
    std::uint32_t m_dwInnerRange = 0, m_dwOuterRange = 0, m_dwPitch = 0;
    std::uint8_t m_bVolume = 0;
    bool m_bLoop = false;
    QCheckBox* m_attachBox = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QLineEdit* m_innerEdit = nullptr;
    QLineEdit* m_outerEdit = nullptr;
    QLineEdit* m_volumeEdit = nullptr;
    QLineEdit* m_pitchEdit = nullptr;
    QCheckBox* m_loopBox = nullptr;
    uikit::CCustomSliderCtrl* m_volumeSlider = nullptr;
    uikit::CCustomSliderCtrl* m_pitchSlider = nullptr;
};

} // namespace dialogs
