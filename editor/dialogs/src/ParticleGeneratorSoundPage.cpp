/*
 * Displays the sound attached to a particle generator: whether a sound is attached, its file,
 * inner and outer range, volume, pitch shift and looping. OnInitPage fills every widget, then
 * makes the edits read-only and disables the sliders, the check boxes and the Browse button. The
 * volume and pitch sliders mirror their edits, and OnSliderMoved copies both slider values back
 * into those edits.
 */
#include "LabelledEditRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <dialogs/ParticleGeneratorSoundPage.h>
#include <platform/WinUser.h>
#include <uikit/CustomSliderCtrl.h>

namespace dialogs {

CParticleGeneratorSoundPage::CParticleGeneratorSoundPage() : CItemPage("Attached Sound") {
    auto* grid = new QGridLayout(this);
    m_attachBox = new QCheckBox("&Attach sound", this);
    m_attachBox->setObjectName("pgAttach");
    grid->addWidget(m_attachBox, 0, 0, 1, 2);
    m_fileEdit = addLabelledEditRow(grid, this, 1, "&Sound file :", "pgSoundFile", nullptr);
    auto* browse = new QPushButton("&Browse...", this);
    browse->setEnabled(false);
    grid->addWidget(browse, 1, 2);
    m_innerEdit = addLabelledEditRow(grid, this, 2, "&Inner Range :", "pgInner", "mm");
    m_outerEdit = addLabelledEditRow(grid, this, 3, "&Outer Range:", "pgOuter", "mm");
    m_volumeEdit = addLabelledEditRow(grid, this, 4, "&Volume :", "pgVolume", nullptr);
    // Rows 5 and 7 are left free for the volume and pitch sliders, which sit under their edits.
    m_pitchEdit = addLabelledEditRow(grid, this, 6, "&Pitch shift :", "pgPitch", nullptr);
    m_volumeSlider = new uikit::CCustomSliderCtrl(Qt::Horizontal, this);
    m_volumeSlider->setRange(0, 127);
    m_pitchSlider = new uikit::CCustomSliderCtrl(Qt::Horizontal, this);
    m_pitchSlider->setRange(0, 1536);
    grid->addWidget(m_volumeSlider, 5, 1, 1, 2);
    grid->addWidget(m_pitchSlider, 7, 1, 1, 2);
    m_loopBox = new QCheckBox("&Loop sound", this);
    grid->addWidget(m_loopBox, 8, 0, 1, 2);
    grid->setRowStretch(9, 1);
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    connect(m_pitchSlider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
}

void CParticleGeneratorSoundPage::OnInitPage() {
    m_attachBox->setChecked(m_bAttach);
    m_fileEdit->setText(m_strSoundFile);
    m_innerEdit->setText(QString::number(m_dwInnerRange));
    m_outerEdit->setText(QString::number(m_dwOuterRange));
    m_volumeEdit->setText(QString::number(m_bVolume));
    m_pitchEdit->setText(QString::number(m_dwPitch));
    m_loopBox->setChecked(m_bLoop);
    // Shown for information only: nothing typed here would reach the generator.
    for (QLineEdit* edit : {m_fileEdit, m_innerEdit, m_outerEdit, m_volumeEdit, m_pitchEdit}) {
        edit->setReadOnly(true);
        // The edits are greyed out when no sound is attached.
        edit->setEnabled(m_bAttach);
    }
    // With the sliders disabled, these setValue calls are what trigger OnSliderMoved. Each call
    // that changes a slider rewrites both edits from the sliders' current values.
    m_volumeSlider->setValue(m_bVolume);
    m_pitchSlider->setValue(static_cast<int>(m_dwPitch));
    m_volumeSlider->setEnabled(false);
    m_pitchSlider->setEnabled(false);
    m_attachBox->setEnabled(false);
    m_loopBox->setEnabled(false);
}

void CParticleGeneratorSoundPage::OnSliderMoved() {
    m_volumeEdit->setText(QString::number(m_volumeSlider->value()));
    m_pitchEdit->setText(QString::number(m_pitchSlider->value()));
}

} // namespace dialogs
