/*
 * A bar that draws a caption on the left and four 22×20 buttons at its right edge: New, Delete,
 * Move Up and Move Down. The buttons act on the list box held in m_pListBox. Mouse tracking keeps
 * a hot button with a raised frame; pressing sinks the frame; a release over the pressed button
 * runs it through RunButton. All four icons are painted once into an 88×20 image at construction
 * and blitted at the first button's cell.
 */
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <uikit/DlgItemReplacement.h>
#include <uikit/EdgeDrawing.h>
#include <uikit/ListBoxButtonBar.h>
#include <uikit/ListBoxEx.h>

namespace uikit {

namespace {

void drawNew(QPainter& p) {
    // Each icon is drawn in a 22-pixel cell; ButtonStrip shifts the painter 22 pixels before each
    // of the next icons.
    p.setPen(QColor(43, 58, 85));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 3.5, 10, 13));
    p.setPen(QPen(QColor(40, 150, 60), 2));
    p.drawLine(QPointF(15, 2), QPointF(15, 8));
    p.drawLine(QPointF(12, 5), QPointF(18, 5));
}

void drawDelete(QPainter& p) {
    p.setPen(QPen(QColor(200, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 5), QPointF(16, 15));
    p.drawLine(QPointF(16, 5), QPointF(6, 15));
}

void drawArrow(QPainter& p, bool up) {
    QPainterPath path;
    // The same seven-point arrow is mirrored vertically by swapping the tip and tail rows: up
    // points at y 3.5, down at y 16.5.
    const double tip = up ? 3.5 : 16.5, base = up ? 10.5 : 9.5, tail = up ? 16.5 : 3.5;
    path.moveTo(11, tip);
    path.lineTo(17, base);
    path.lineTo(13.5, base);
    path.lineTo(13.5, tail);
    path.lineTo(8.5, tail);
    path.lineTo(8.5, base);
    path.lineTo(5, base);
    path.closeSubpath();
    p.setPen(QColor(43, 58, 85));
    p.setBrush(QColor(70, 120, 200));
    p.drawPath(path);
}

} // namespace

CListBoxButtonBar::CListBoxButtonBar(QWidget* parent) : QWidget(parent), m_bmpStrip(ButtonStrip()) {
    setMouseTracking(true);
    // 88×20 is exactly the four buttons' area, so the strip always fits.
    setMinimumSize(88, 20);
}

BOOL CListBoxButtonBar::SubclassDlgItem(UINT nID, QWidget* pParent) {
    // Takes the place of the dialog control with the given id under pParent.
    return ReplaceDlgItem(pParent, nID, this);
}

QImage CListBoxButtonBar::ButtonStrip() {
    QImage strip(88, 20, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    drawNew(p);
    p.translate(22, 0);
    drawDelete(p);
    p.translate(22, 0);
    drawArrow(p, true);
    p.translate(22, 0);
    drawArrow(p, false);
    return strip;
}

QString CListBoxButtonBar::ToolTipText(int index) {
    static const char* const texts[] = {"New", "Delete", "Move Up", "Move Down"};
    // Any index outside 0..3 gives an empty string, which event() takes as a request to hide the
    // tip.
    return index >= 0 && index < 4 ? QString(texts[index]) : QString();
}

void CListBoxButtonBar::SetWindowText(const QString& text) {
    m_strText = text;
    update();
}

void CListBoxButtonBar::resizeEvent(QResizeEvent*) {
    // The buttons hug the right edge and are centred vertically. For example, with width 200 and
    // height 24, top is 2 and button 0 starts at x 112, with each next button 22 pixels further
    // right.
    const int cx = width(), top = (height() - 20) / 2;
    for (int i = 0; i < 4; ++i)
        m_rcButtons[static_cast<std::size_t>(i)] =
            RectLTRB(cx - 88 + 22 * i, top, cx - 66 + 22 * i, top + 20);
}

void CListBoxButtonBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), SysButtonFace());
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
    // The cells are adjacent, so one draw at button 0 places all four icons in their cells.
    p.drawImage(m_rcButtons[0].topLeft(), m_bmpStrip);
    if (m_nHot != None) {
        const QRect cell = m_rcButtons[static_cast<std::size_t>(m_nHot)];
        // A pressed button is framed sunken (shadow on top-left), a hot one raised.
        if (m_bPressed)
            Draw3dRect(p, cell, SysButtonShadow(), SysButtonHighlight());
        else
            Draw3dRect(p, cell, SysButtonHighlight(), SysButtonShadow());
    }
}

int CListBoxButtonBar::ButtonAt(QPoint point) const {
    for (int i = 0; i < 4; ++i)
        if (m_rcButtons[static_cast<std::size_t>(i)].contains(point))
            return i;
    return None;
}

void CListBoxButtonBar::SetHot(int index) {
    if (index == m_nHot)
        return;
    m_nHot = index;
    update();
}

void CListBoxButtonBar::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held down the hot button stays the pressed one, even if the mouse leaves
    // it.
    if (!m_bPressed)
        SetHot(ButtonAt(event->position().toPoint()));
}

void CListBoxButtonBar::leaveEvent(QEvent*) {
    if (!m_bPressed)
        SetHot(None);
}

void CListBoxButtonBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_nPressedButton = ButtonAt(event->position().toPoint());
    // A press outside every button leaves nothing pressed and clears the hot button.
    m_bPressed = m_nPressedButton != None;
    SetHot(m_nPressedButton);
    update();
}

void CListBoxButtonBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bPressed)
        return;
    const int released = ButtonAt(event->position().toPoint());
    m_bPressed = false;
    // Releasing over another button, or over none, cancels the press without running anything.
    if (released == m_nPressedButton)
        RunButton(released);
    m_nPressedButton = None;
    update();
}

bool CListBoxButtonBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipText(ButtonAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Tooltip events are consumed here, so the base class never shows a tip of its own.
        return true;
    }
    return QWidget::event(event);
}

void CListBoxButtonBar::RunButton(int index) {
    CListBoxEx* list = m_pListBox;
    if (!list)
        return;
    // S is the selected row, or -1 when the current entry is not selected.
    const int S = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    switch (index) {
    case New:
        // An index equal to the count makes BeginEdit append an empty entry and open the editor on
        // it.
        list->BeginEdit(list->GetCount());
        break;
    case Delete:
        if (S != -1) {
            // The parent is told while the entry still exists; the message carries the list's
            // control id and the row.
            if (QWidget* owner = parentWidget())
                SendMessageA(platform::ui::hwndFromObject(owner), WM_USER_ITEMREMOVED,
                             static_cast<WPARAM>(std::max(0, platform::ui::controlId(list))), S);
            list->DeleteString(S);
        }
        break;
    case MoveUp:
        if (S > 0) {
            list->MoveItem(S, S - 1);
            list->SetCurSel(S - 1);
        }
        break;
    case MoveDown:
        // The last row cannot move down. For example, with 5 entries S must be at most 3.
        if (S != -1 && S < list->GetCount() - 1) {
            list->MoveItem(S, S + 1);
            list->SetCurSel(S + 1);
        }
        break;
    default:
        break;
    }
}

} // namespace uikit
