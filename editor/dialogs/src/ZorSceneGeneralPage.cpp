/*
 * Property page for the scene's start: position, look-at direction, a read-only scaling factor and
 * the ambience level. The ambience level appears three ways that update each other: a number, a
 * slider capped at kSliderTop, and a grey swatch. The edit's and slider's user-only signals keep
 * those updates from echoing. OnInitPage fills the controls and remembers the look-at text it
 * showed. OnKillActive reads position, look-at and ambience in that order and stops at the first
 * refusal.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <dialogs/ItemDialog.h>
#include <dialogs/ZorSceneGeneralPage.h>
#include <platform/WinUser.h>
#include <uikit/ColorButton.h>
#include <uikit/CustomSliderCtrl.h>

namespace dialogs {

namespace {
constexpr int kSliderTop = 65535;

// Fills the caller's three edits and names them with the prefix plus X, Y or Z. Each label and
// edit pair takes two grid columns.
QGroupBox* xyzGroup(QWidget* parent, const char* title, QLineEdit* edits[3], const char* prefix) {
    auto* box = new QGroupBox(title, parent);
    auto* row = new QGridLayout(box);
    const char* labels[3] = {"&X =", "&Y =", "&Z ="};
    for (int i = 0; i < 3; ++i) {
        edits[i] = new QLineEdit(box);
        edits[i]->setObjectName(QString(prefix) + QChar('X' + i));
        row->addWidget(new QLabel(labels[i], box), 0, 2 * i);
        row->addWidget(edits[i], 0, 2 * i + 1);
    }
    return box;
}
} // namespace

// The grey is the level's upper byte, capped at 255 and copied into all three colour bytes. For
// example, 0x8000 gives 0x808080, and any level from 0xFF00 up gives white.
COLORREF CZorSceneGeneralPage::AmbienceGrey(std::uint32_t level) {
    const std::uint32_t grey = std::min<std::uint32_t>(level >> 8, 255);
    return grey | grey << 8 | grey << 16;
}

CZorSceneGeneralPage::CZorSceneGeneralPage() : CItemPage("General") {
    auto* page = new QVBoxLayout(this);
    page->addWidget(xyzGroup(this, "&Position :", m_positionEdits, "position"));
    page->addWidget(xyzGroup(this, "&Look At :", m_lookAtEdits, "lookAt"));
    auto* scaling = new QGroupBox("Scene scaling :", this);
    auto* scalingRow = new QGridLayout(scaling);
    m_scalingEdit = new QLineEdit(scaling);
    m_scalingEdit->setReadOnly(true);
    scalingRow->addWidget(new QLabel("&Scaling Factor :", scaling), 0, 0);
    scalingRow->addWidget(m_scalingEdit, 0, 1);
    page->addWidget(scaling);
    auto* ambience = new QGroupBox("&Ambience Level :", this);
    auto* ambienceRow = new QGridLayout(ambience);
    m_slider = new uikit::CCustomSliderCtrl(Qt::Horizontal, ambience);
    m_slider->setObjectName("ambienceSlider");
    m_slider->setRange(0, kSliderTop);
    m_ambienceEdit = new QLineEdit(ambience);
    m_ambienceEdit->setObjectName("ambience");
    m_ambienceEdit->setMaximumWidth(70);
    m_swatch = new uikit::CColorButton(ambience);
    m_swatch->setEnabled(false);
    ambienceRow->addWidget(m_slider, 0, 0);
    ambienceRow->addWidget(m_ambienceEdit, 0, 1);
    ambienceRow->addWidget(m_swatch, 0, 2);
    page->addWidget(ambience);
    page->addStretch(1);
    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) { OnSliderMoved(position); });
    connect(m_ambienceEdit, &QLineEdit::textEdited, this, [this] { OnAmbienceEdited(); });
}

void CZorSceneGeneralPage::OnInitPage() {
    for (int i = 0; i < 3; ++i) {
        m_positionEdits[i]->setText(QString::number(m_nPosition[i]));
        // A component that is no number (read so from a level) shows as an empty field.
        m_lookAtShown[i] = std::isfinite(m_dLookAt[i]) ? QString::number(m_dLookAt[i], 'g', 9) : QString();
        m_lookAtEdits[i]->setText(m_lookAtShown[i]);
        m_dLookAtFilled[i] = m_dLookAt[i];
    }
    m_scalingEdit->setText(std::isfinite(m_dScaling) ? QString::number(m_dScaling, 'g', 9) : QString());
    m_ambienceEdit->setText(QString::number(m_dwAmbience));
    // The slider cannot go past kSliderTop, so higher levels leave it at its end while the edit
    // keeps the exact number.
    m_slider->setValue(static_cast<int>(std::min<std::uint32_t>(m_dwAmbience, kSliderTop)));
    m_swatch->SetColor(AmbienceGrey(m_dwAmbience));
}

void CZorSceneGeneralPage::OnAmbienceEdited() {
    bool ok = false;
    const qulonglong level = m_ambienceEdit->text().trimmed().toULongLong(&ok);
    if (!ok || level > kMaxAmbience)
        return; // checked when the page is left
    m_dwAmbience = static_cast<std::uint32_t>(level);
    m_slider->setValue(static_cast<int>(std::min<std::uint32_t>(m_dwAmbience, kSliderTop)));
    m_swatch->SetColor(AmbienceGrey(m_dwAmbience));
}

void CZorSceneGeneralPage::OnSliderMoved(int position) {
    // Slider positions run from 0 to kSliderTop, so every position is a level the page accepts.
    m_dwAmbience = static_cast<std::uint32_t>(position);
    m_ambienceEdit->setText(QString::number(m_dwAmbience));
    m_swatch->SetColor(AmbienceGrey(m_dwAmbience));
}

// Compares the edits' text, not their numbers, with what OnInitPage showed. If no edit changed,
// the loaded values are restored, NaN included, and m_bLookAtTyped is cleared. Otherwise all three
// are read, and exactly one component must be non-zero. For example, (0, 0, -2.5) passes, while
// (1, 1, 0) and (0, 0, 0) are refused at the first changed edit.
bool CZorSceneGeneralPage::ReadLookAt() {
    int firstChanged = -1;
    for (int i = 0; i < 3 && firstChanged < 0; ++i)
        if (m_lookAtEdits[i]->text() != m_lookAtShown[i])
            firstChanged = i;
    if (firstChanged < 0) {
        std::copy(m_dLookAtFilled, m_dLookAtFilled + 3, m_dLookAt);
        m_bLookAtTyped = false;
        return true;
    }
    double lookAt[3];
    for (int i = 0; i < 3; ++i)
        if (!ReadFloat(m_pSheet, m_lookAtEdits[i], lookAt[i]))
            return false;
    // The level keeps the orientation in whole numbers, so the start can look only straight
    // along an axis: exactly one component not 0.
    if ((lookAt[0] != 0) + (lookAt[1] != 0) + (lookAt[2] != 0) != 1) {
        if (m_pSheet)
            m_pSheet->RefuseValueFor(m_lookAtEdits[firstChanged], kLookAtRefusal);
        return false;
    }
    std::copy(lookAt, lookAt + 3, m_dLookAt);
    m_bLookAtTyped = true;
    return true;
}

bool CZorSceneGeneralPage::OnKillActive() {
    std::int32_t position[3];
    std::uint32_t ambience = 0;
    for (int i = 0; i < 3; ++i)
        if (!ReadSigned(m_pSheet, m_positionEdits[i], INT32_MIN, INT32_MAX, position[i]))
            return false;
    // ReadLookAt stores the look-at itself when it succeeds, so that part is kept even if the
    // ambience read below refuses the page.
    if (!ReadLookAt())
        return false;
    if (!ReadUnsigned(m_pSheet, m_ambienceEdit, 0, kMaxAmbience, ambience))
        return false;
    // Positions and ambience are written only here, after every read has passed.
    std::copy(position, position + 3, m_nPosition);
    m_dwAmbience = ambience;
    return true;
}

} // namespace dialogs
