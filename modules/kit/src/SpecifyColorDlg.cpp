/*
 * Lets the user edit a colour as red, green and blue components from 0 to 1, each shown as a
 * slider and as a text field, next to a swatch of the result. m_components is the shared state.
 * Typing updates it through OnEditChanged and dragging updates it through OnSliderMoved, and both
 * then call UpdateColour to rebuild m_dwColor and the swatch. m_bUpdating is raised while one kind
 * of widget is written from the other, so their change signals do not feed back. OnInitDialog must
 * run before the dialog is shown, as DoModal does, to load the components from m_dwColor.
 */
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <modulekit/ModuleProfile.h>
#include <modulekit/SpecifyColorDlg.h>
#include <platform/WinUser.h>
#include <uikit/ColorButton.h>
#include <uikit/CustomSliderCtrl.h>

namespace {
// Slider steps per whole component. OnSliderMoved's factor 0.0001 is its inverse, so a slider at
// 5000 reads 0.5.
constexpr int kSliderRange = 10000;
const char* const kLabels[3] = {"&Red", "&Green", "&Blue"};
const char* const kNames[3] = {"red", "green", "blue"};

// A component's byte: values typed outside 0 to 1 count as the nearest end, one component at a
// time, so that one out-of-range number never spills into its neighbours' bytes.
std::uint32_t ByteOfComponent(float value) {
    // std::clamp returns a NaN unchanged, so non-finite values are set to 0 before clamping.
    if (!std::isfinite(value))
        value = 0;
    // Truncates rather than rounds: 0.5 gives 127 and 1 gives 255.
    return std::uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}
} // namespace

CSpecifyColorDlg::CSpecifyColorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Specify Color");
    auto* grid = new QGridLayout(this);
    m_swatch = new uikit::CColorButton(this);
    m_swatch->setObjectName("swatch");
    m_swatch->setMinimumSize(48, 72);
    grid->addWidget(m_swatch, 0, 0, 3, 1);
    for (int c = 0; c < 3; ++c) {
        auto* label = new QLabel(kLabels[c], this);
        m_sliders[c] = new uikit::CCustomSliderCtrl(Qt::Horizontal, this);
        m_sliders[c]->setObjectName(QString(kNames[c]) + "Slider");
        m_sliders[c]->setRange(0, kSliderRange);
        m_sliders[c]->setMinimumWidth(160);
        m_edits[c] = new QLineEdit(this);
        m_edits[c]->setObjectName(QString(kNames[c]) + "Edit");
        m_edits[c]->setMaximumWidth(80);
        label->setBuddy(m_edits[c]);
        grid->addWidget(label, c, 1);
        grid->addWidget(m_sliders[c], c, 2);
        grid->addWidget(m_edits[c], c, 3);
        // Any change recomputes all three components of that kind, not only the one that changed.
        connect(m_edits[c], &QLineEdit::textEdited, this, [this] { OnEditChanged(); });
        connect(m_sliders[c], &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 4);
}

int CSpecifyColorDlg::DoModal() {
    OnInitDialog();
    return modulekit::RunModuleDialog(*this) == IDOK ? QDialog::Accepted : QDialog::Rejected;
}

void CSpecifyColorDlg::OnInitDialog() {
    // Bytes 16, 8 and 0 of m_dwColor give red, green and blue, so 0x80 becomes 128/255, shown as
    // 0.501961.
    m_components = {ByteOf(16) / 255.0f, ByteOf(8) / 255.0f, ByteOf(0) / 255.0f};
    ShowComponents();
    // Re-parses the six-digit text just written, so the components match what the fields show,
    // then sets the sliders and the colour from them.
    OnEditChanged();
}

void CSpecifyColorDlg::ShowComponents() {
    m_bUpdating = true;
    for (int c = 0; c < 3; ++c)
        m_edits[c]->setText(QString::number(double(m_components[c]), 'g', 6));
    m_bUpdating = false;
}

void CSpecifyColorDlg::OnEditChanged() {
    if (m_bUpdating)
        return;
    // A number still being typed that does not parse yet changes nothing.
    for (int c = 0; c < 3; ++c) {
        bool ok = false;
        const float value = m_edits[c]->text().toFloat(&ok);
        if (ok && std::isfinite(value))
            m_components[c] = value;
    }
    // Without the flag, each setValue would emit valueChanged and run OnSliderMoved. That would
    // replace the typed values with clamped slider steps and rewrite the field being typed in.
    m_bUpdating = true;
    for (int c = 0; c < 3; ++c)
        m_sliders[c]->setValue(int(std::clamp(m_components[c], 0.0f, 1.0f) * kSliderRange));
    m_bUpdating = false;
    UpdateColour();
}

void CSpecifyColorDlg::OnSliderMoved() {
    if (m_bUpdating)
        return;
    for (int c = 0; c < 3; ++c)
        m_components[c] = float(m_sliders[c]->value()) * 0.0001f;
    UpdateColour();
    ShowComponents();
}

void CSpecifyColorDlg::UpdateColour() {
    const std::uint32_t r = ByteOfComponent(m_components[0]);
    const std::uint32_t g = ByteOfComponent(m_components[1]);
    const std::uint32_t b = ByteOfComponent(m_components[2]);
    // m_dwColor holds red in bits 16 to 23 with alpha forced to 0xFF, while the swatch's COLORREF
    // holds red in the low byte.
    m_dwColor = 0xFF000000u | r << 16 | g << 8 | b;
    m_swatch->SetColor(COLORREF(r | g << 8 | b << 16));
}
