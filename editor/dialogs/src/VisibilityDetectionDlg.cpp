/*
 * Asks for the visibility range used by visual module detection. The edit shows the constructor's
 * float range divided by 1000, rounded down, with " m" after it. The up and down buttons step that
 * number by 1, and OK parses it back and multiplies it by 1000. m_fRange holds the result and is
 * updated on every step as well as on OK.
 */
#include <QLineEdit>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <dialogs/VisibilityDetectionDlg.h>
#include <platform/DialogTemplate.h>

namespace {

constexpr const char* kExplanation =
    "The detection algorithm may take some hours especially when processing large maps and on slower "
    "computers. "
    "To speed up the detection procedure, just restrict the visibility range for the detection algorithm. "
    "Please "
    "note that the result will be less accurate with very small visibility ranges !";

platform::ui::DialogTemplate detectionTemplate() {
    using platform::ui::ControlKind;
    using D = CVisibilityDetectionDlg;
    platform::ui::DialogTemplate t;
    t.caption = "VisualModule Detection";
    t.cx = 220;
    t.cy = 118;
    t.items = {
        {ControlKind::GroupBox, -1, "Visual Module Detection Options :", 7, 7, 206, 84},
        {ControlKind::LeftText, D::kExplanationId, kExplanation, 14, 19, 192, 48},
        {ControlKind::LeftText, -1, "Visibility Range :", 14, 73, 62, 8},
        {ControlKind::Edit, D::kRangeId, "", 80, 71, 60, 12},
        {ControlKind::Frame, D::kSpinId, "", 140, 71, 10, 12},
        {ControlKind::DefPushButton, IDOK, "OK", 109, 97, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 163, 97, 50, 14},
    };
    return t;
}

// The trailing " m" is harmless to MetresOf and OnDeltaposSpin, because strtol stops reading at
// the space.
std::string MetresText(long metres) {
    return std::to_string(metres) + " m";
}

} // namespace

CVisibilityDetectionDlg::CVisibilityDetectionDlg(float range, QWidget* parent)
    : QDialog(parent), m_fRange(range) {
    platform::ui::buildDialog(this, detectionTemplate());
    m_edit = qobject_cast<QLineEdit*>(platform::ui::controlById(this, kRangeId));
    if (QWidget* explanation = platform::ui::controlById(this, kExplanationId))
        explanation->setProperty("wordWrap", true);
    // The up-down control: two arrow buttons stacked in its frame, without a buddy field.
    if (QWidget* spin = platform::ui::controlById(this, kSpinId)) {
        // The frame only marks the place. The two tool buttons split its height, with the lower
        // one taking the odd pixel; for example, a height of 13 gives 6 above and 7 below.
        const QRect r = spin->geometry();
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setGeometry(r.x(), r.y(), r.width(), r.height() / 2);
        down->setGeometry(r.x(), r.y() + r.height() / 2, r.width(), r.height() - r.height() / 2);
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        connect(up, &QToolButton::clicked, this, [this] { OnDeltaposSpin(1); });
        connect(down, &QToolButton::clicked, this, [this] { OnDeltaposSpin(-1); });
    }
    // Example: a range of 25500 shows as "25 m".
    SetRangeText(MetresText(static_cast<long>(std::floor(m_fRange * 0.001f))));
}

std::string CVisibilityDetectionDlg::RangeText() const {
    return m_edit ? m_edit->text().toStdString() : std::string();
}

void CVisibilityDetectionDlg::SetRangeText(const std::string& text) {
    if (m_edit)
        m_edit->setText(QString::fromStdString(text));
}

// strtol reads the leading digits, so "25 m" gives 25. Text with no number gives 0, and any value
// below kLowestMetres is raised to kLowestMetres.
long CVisibilityDetectionDlg::MetresOf(const std::string& text) {
    const long metres = std::strtol(text.c_str(), nullptr, 10);
    return metres < kLowestMetres ? kLowestMetres : metres;
}

void CVisibilityDetectionDlg::OnDeltaposSpin(int delta) {
    long metres = std::strtol(RangeText().c_str(), nullptr, 10);
    // The up-down control's upper bound: it sends no step up beyond it.
    if (!(delta > 0 && metres >= kSpinUpper))
        metres += delta;
    if (metres < kLowestMetres)
        metres = kLowestMetres;
    // Stored straight away, so the range follows the buttons even before OK is pressed.
    m_fRange = static_cast<float>(metres) * 1000.0f;
    SetRangeText(MetresText(metres));
}

void CVisibilityDetectionDlg::accept() {
    // Example: "25 m" becomes 25000, so a range of 25500 loses its 500 when the dialog is
    // accepted.
    m_fRange = static_cast<float>(MetresOf(RangeText())) * 1000.0f;
    QDialog::accept();
}
