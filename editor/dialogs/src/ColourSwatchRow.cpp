/*
 * A row holding a colour swatch button and a drop-down arrow. Clicking either opens a popup frame
 * around a colour picker that otherwise stays hidden as a child of this widget. The picker's track
 * and pick callbacks both reach TrackColour through onTrack, which updates the swatch and calls
 * m_changed if it is set. The swatch therefore follows the picker live. GetColor and SetColor
 * touch only the swatch.
 */
#include <QHBoxLayout>
#include <QToolButton>
#include <dialogs/ColourSwatchRow.h>
#include <uikit/ColorButton.h>
#include <uikit/ColorPickerCtrl.h>
#include <uikit/QxPopupFrame.h>

namespace dialogs {

namespace {
// The data value is the CColourSwatchRow pointer registered in the constructor, cast back here.
void onTrack(COLORREF colour, std::uintptr_t data) {
    reinterpret_cast<CColourSwatchRow*>(data)->TrackColour(colour);
}
} // namespace

CColourSwatchRow::CColourSwatchRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_swatch = new uikit::CColorButton(this);
    m_swatch->setObjectName("swatch");
    m_swatch->setMinimumSize(60, 22);
    m_popupButton = new QToolButton(this);
    m_popupButton->setObjectName("colourPopup");
    m_popupButton->setArrowType(Qt::DownArrow);
    m_popupButton->setFixedSize(18, 22);
    row->addWidget(m_swatch, 1);
    row->addWidget(m_popupButton);
    // The picker lives hidden in the dialog until the popup borrows it.
    m_picker = new uikit::CColorPickerCtrl(this);
    m_picker->setWindowTitle("haha");
    m_picker->setGeometry(0, 0, 200, 150);
    m_picker->hide();
    m_picker->SetTrackCallback(onTrack, reinterpret_cast<std::uintptr_t>(this));
    // A click without a drag picks a colour too; it is taken like a tracked one.
    m_picker->SetPickCallback(onTrack, reinterpret_cast<std::uintptr_t>(this));
    connect(m_popupButton, &QToolButton::clicked, this, [this] { OpenPopup(); });
    connect(m_swatch, &QAbstractButton::clicked, this, [this] { OpenPopup(); });
}

void CColourSwatchRow::SetColor(COLORREF colour) {
    // Setting the colour here does not call m_changed; only changes made in the picker do.
    m_swatch->SetColor(colour);
}

COLORREF CColourSwatchRow::GetColor() const {
    return m_swatch->GetColor();
}

void CColourSwatchRow::OpenPopup() {
    // Each time the popup opens, the picker starts from the swatch's current colour.
    m_picker->SetColor(GetColor());
    m_picker->resize(200, 150);
    // The popup is anchored to the arrow button's rectangle in screen coordinates, even when the
    // swatch was the one clicked.
    const QRect anchor(m_popupButton->mapToGlobal(QPoint(0, 0)), m_popupButton->size());
    auto* frame = new uikit::CQxPopupFrame; // deletes itself when it closes
    frame->CreatePopup(m_picker, m_popupButton, &anchor, nullptr);
}

void CColourSwatchRow::TrackColour(COLORREF colour) {
    m_swatch->SetColor(colour);
    // m_changed may be empty, in which case only the swatch changes.
    if (m_changed)
        m_changed(colour);
}

} // namespace dialogs
