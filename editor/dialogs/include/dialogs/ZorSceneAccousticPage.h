#pragma once

#include <string>

// The scene settings' "Acoustics" page: the environment preset, the reverb mix with its slider
// and the level's sound folder.

#include <cstdint>
#include <dialogs/ItemPage.h>

class QComboBox;
class QLineEdit;

namespace uikit {
class CCustomSliderCtrl;
}

namespace dialogs {

class CZorSceneAccousticPage : public CItemPage {
public:
    CZorSceneAccousticPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    void OnSliderMoved(int position);
    void OnReverbEdited();

    int m_nPreset = 1;
    double m_dReverbMix = 1.0;
    std::string m_strSoundFolder; // as the level holds it (the game's code page)
    uikit::CCustomSliderCtrl* m_slider = nullptr;
    QComboBox* m_presetList = nullptr;
    QLineEdit* m_reverbEdit = nullptr;
    QLineEdit* m_folderEdit = nullptr;
};

// The EAX 2.0 environments in their numbering.
inline constexpr const char* kEnvironmentPresets[26] = {
    "Generic",      "Padded Cell", "Room",    "Bathroom",  "Living Room",      "Stone Room", "Auditorium",
    "Concert Hall", "Cave",        "Arena",   "Hangar",    "Carpeted Hallway", "Hallway",    "Stone Corridor",
    "Alley",        "Forest",      "City",    "Mountains", "Quarry",           "Plain",      "Parking Lot",
    "Sewer Pipe",   "Underwater",  "Drugged", "Dizzy",     "Psychotic"};

} // namespace dialogs
