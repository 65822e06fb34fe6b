/*
 * Property page for the scene's acoustics: an environment preset list, a reverb mix shown both as
 * a slider and as a number, and a sound folder. The slider runs from 0 to 10000 for a mix from 0
 * to 1. Slider and edit follow each other only through user-driven signals, so setValue and
 * setText do not echo back. OnInitPage loads the controls from the members, and OnKillActive
 * writes the members back only when both edits read successfully.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <dialogs/GameTextField.h>
#include <dialogs/ItemDialog.h>
#include <dialogs/ZorSceneAccousticPage.h>
#include <platform/WinUser.h>
#include <uikit/CustomSliderCtrl.h>

namespace dialogs {

CZorSceneAccousticPage::CZorSceneAccousticPage() : CItemPage("Acoustics") {
    auto* grid = new QGridLayout(this);
    m_presetList = new QComboBox(this);
    m_presetList->setObjectName("environmentPreset");
    for (const char* name : kEnvironmentPresets)
        m_presetList->addItem(name);
    grid->addWidget(new QLabel("&Environment Preset :", this), 0, 0);
    grid->addWidget(m_presetList, 0, 1, 1, 3);
    m_slider = new uikit::CCustomSliderCtrl(Qt::Horizontal, this);
    // One slider step is 0.0001 of mix, so position 2500 means 0.25.
    m_slider->setRange(0, 10000);
    grid->addWidget(new QLabel("dry", this), 1, 0);
    grid->addWidget(m_slider, 1, 1, 1, 2);
    grid->addWidget(new QLabel("full reverb", this), 1, 3);
    m_reverbEdit = new QLineEdit(this);
    m_reverbEdit->setObjectName("reverbMix");
    grid->addWidget(m_reverbEdit, 2, 1);
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName("soundFolder");
    grid->addWidget(new QLabel("Sound Folder :", this), 3, 0);
    grid->addWidget(m_folderEdit, 3, 1, 1, 3);
    // Kept for its place; the folder is typed.
    auto* browse = new QPushButton("Browse...", this);
    grid->addWidget(browse, 4, 3);
    grid->setRowStretch(5, 1);
    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) { OnSliderMoved(position); });
    connect(m_reverbEdit, &QLineEdit::textEdited, this, [this] { OnReverbEdited(); });
}

void CZorSceneAccousticPage::OnInitPage() {
    // An index outside 0..25 leaves the list with no selection. currentIndex then gives -1, which
    // OnKillActive stores back.
    m_presetList->setCurrentIndex(m_nPreset >= 0 && m_nPreset < 26 ? m_nPreset : -1);
    // A mix that is no number (read so from a level) shows as an empty edit with the slider at
    // its start, and is kept unless the designer gives one.
    const bool finite = std::isfinite(m_dReverbMix);
    // The clamp keeps the product within int range before the cast. A mix above 1 shows the slider
    // at its end, because the slider holds its value within its range.
    m_slider->setValue(finite ? static_cast<int>(std::clamp(m_dReverbMix * 10000.0, -2e9, 2e9)) : 0);
    m_reverbEdit->setText(finite ? QString::number(m_dReverbMix, 'g', 9) : QString());
    // Cleared so that OnKillActive can tell whether the designer left the mix alone.
    m_reverbEdit->setModified(false);
    ShowGameText(m_folderEdit, m_strSoundFolder);
}

void CZorSceneAccousticPage::OnSliderMoved(int position) {
    m_dReverbMix = position * 0.0001;
    m_reverbEdit->setText(QString::number(m_dReverbMix, 'g', 9));
}

void CZorSceneAccousticPage::OnReverbEdited() {
    bool ok = false;
    const double mix = m_reverbEdit->text().trimmed().toDouble(&ok);
    // Text that does not parse leaves the slider where it is; the edit itself is checked when the
    // page is left.
    if (ok && std::isfinite(mix))
        m_slider->setValue(static_cast<int>(std::clamp(mix * 10000.0, -2e9, 2e9)));
}

bool CZorSceneAccousticPage::OnKillActive() {
    const bool untouched = !std::isfinite(m_dReverbMix) && !m_reverbEdit->isModified() &&
                           m_reverbEdit->text().trimmed().isEmpty();
    double mix = m_dReverbMix;
    if (!untouched && !ReadFloat(m_pSheet, m_reverbEdit, mix))
        return false;
    std::string folder;
    if (!ReadGameText(m_pSheet, m_folderEdit, folder))
        return false;
    m_dReverbMix = mix;
    m_nPreset = m_presetList->currentIndex();
    m_strSoundFolder = std::move(folder);
    return true;
}

} // namespace dialogs
