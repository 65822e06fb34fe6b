/*
 * Shows the Tip of the Day dialog. Its template places hidden controls whose rectangles paintEvent
 * uses to draw the frame, the shaded strip, the light bulb, the heading and the current tip. Tips
 * come from a CTipsFile opened on tipsPath, and Next Tip advances it and repaints. The start-up
 * check box is backed by the kStartUp profile key stored inverted, so 1 in the profile means the
 * box is cleared. The key is written only on accept.
 */
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <dialogs/DialogArt.h>
#include <dialogs/TipOfTheDayDlg.h>
#include <platform/DialogTemplate.h>
#include <platform/Prompts.h>
#include <platform/WindowsFonts.h>

namespace {

platform::ui::DialogTemplate tipTemplate() {
    using platform::ui::ControlKind;
    using platform::ui::ITEM_HIDDEN;
    platform::ui::DialogTemplate t;
    t.caption = "Tip of the Day";
    t.cx = 279;
    t.cy = 156;
    // The first three items are hidden: they are never seen, and only their geometry guides the
    // painting.
    t.items = {
        {ControlKind::Frame, CTipOfTheDayDlg::kFrameId, "", 7, 7, 265, 117, ITEM_HIDDEN},
        {ControlKind::Frame, CTipOfTheDayDlg::kPictureId, "", 7, 7, 39, 117, ITEM_HIDDEN},
        {ControlKind::LeftText, CTipOfTheDayDlg::kTextId, "Some String", 52, 40, 215, 80, ITEM_HIDDEN},
        {ControlKind::CheckBox, CTipOfTheDayDlg::kStartUpId, "&Show Tips on StartUp", 7, 133, 120, 10},
        {ControlKind::PushButton, CTipOfTheDayDlg::kNextTipId, "&Next Tip", 157, 131, 55, 14},
        {ControlKind::DefPushButton, IDOK, "&Close", 217, 131, 55, 14},
    };
    return t;
}

} // namespace

CTipOfTheDayDlg::CTipOfTheDayDlg(const platform::Profile& profile, const std::string& tipsPath,
                                 QWidget* parent)
    : QDialog(parent), m_profile(profile) {
    // A stored 1 clears the box, and any other value, including a missing key read as 0, ticks it.
    m_bStartup = m_profile.GetProfileInt(CTipsFile::kSection, CTipsFile::kStartUp, 0) == 1 ? 0 : 1;
    m_tips =
        std::make_unique<CTipsFile>(m_profile, [](const std::string& text) { AfxMessageBox(text, MB_OK); });
    m_tips->Open(tipsPath);

    platform::ui::buildDialog(this, tipTemplate());
    m_check = qobject_cast<QCheckBox*>(platform::ui::controlById(this, kStartUpId));
    m_next = qobject_cast<QPushButton*>(platform::ui::controlById(this, kNextTipId));
    if (m_check)
        m_check->setChecked(m_bStartup != 0);
    if (m_next) {
        // Next Tip stays disabled when the tips file did not open.
        m_next->setEnabled(m_tips->IsOpen());
        connect(m_next, &QPushButton::clicked, this, [this] { OnNextTip(); });
    }
}

CTipOfTheDayDlg::~CTipOfTheDayDlg() = default; // the tips file stores its position as it closes

bool CTipOfTheDayDlg::NextTipEnabled() const {
    return m_next && m_next->isEnabled();
}

void CTipOfTheDayDlg::OnNextTip() {
    // The string returned is not used here; the repaint asks DisplayTip for the text to draw.
    m_tips->GetNextTipString();
    update();
}

void CTipOfTheDayDlg::accept() {
    m_bStartup = m_check && m_check->isChecked() ? 1 : 0;
    QDialog::accept();
    // The value is written inverted: a ticked box stores 0.
    m_profile.WriteProfileInt(CTipsFile::kSection, CTipsFile::kStartUp, m_bStartup ? 0 : 1);
}

void CTipOfTheDayDlg::paintEvent(QPaintEvent*) {
    QWidget* frame = platform::ui::controlById(this, kFrameId);
    QWidget* picture = platform::ui::controlById(this, kPictureId);
    QWidget* text = platform::ui::controlById(this, kTextId);
    // If any of the three placeholder controls is missing, nothing is drawn over the dialog
    // background.
    if (!frame || !picture || !text)
        return;
    const QColor shadow = palette().color(QPalette::Dark);
    QPainter p(this);
    const QRect rcFrame = frame->geometry();
    const QRect rcPicture = picture->geometry();
    const QRect rcText = text->geometry();
    p.fillRect(rcFrame, Qt::white);
    // The strip runs the full frame height at the picture control's width, from the frame's left
    // edge.
    p.fillRect(QRect(rcFrame.left(), rcFrame.top(), rcPicture.width(), rcFrame.height()), shadow);
    p.setPen(shadow);
    // Shrinking the rectangle by one pixel keeps the outline inside the frame's right and bottom
    // edges.
    p.drawRect(rcFrame.adjusted(0, 0, -1, -1));

    // The bulb's white background takes the strip's colour.
    QImage bulb = dialogs::DialogArt::LightBulb();
    // Only pure white pixels are replaced, and this happens on a fresh copy at every paint.
    for (int y = 0; y < bulb.height(); ++y)
        for (int x = 0; x < bulb.width(); ++x)
            if (bulb.pixel(x, y) == qRgb(255, 255, 255))
                bulb.setPixel(x, y, shadow.rgb());
    // The bulb is centred across the strip and sits 8 pixels below its top.
    p.drawImage(QPoint(rcPicture.center().x() - bulb.width() / 2, rcPicture.top() + 8), bulb);

    // The heading fills the height between the frame's top and 4 pixels above the text.
    const QRect rcHeading(rcText.left(), rcFrame.top(), rcText.width(), rcText.top() - rcFrame.top() - 4);
    p.setFont(platform::ui::windowsFont("Times", -22, 700));
    p.setPen(Qt::black);
    p.drawText(rcHeading, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, "Did you know...");
    // A 2-pixel rule in the shadow colour sits 4 pixels above the tip text.
    p.fillRect(QRect(rcText.left(), rcText.top() - 4, rcText.width(), 2), shadow);
    p.setFont(platform::ui::windowsFont("Arial", -16));
    p.drawText(rcText, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(m_tips->DisplayTip()));
}
