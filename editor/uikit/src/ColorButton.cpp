#include <QPainter>
#include <uikit/ColorButton.h>
#include <uikit/DlgItemReplacement.h>
#include <uikit/EdgeDrawing.h>

namespace uikit {

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent) {
    // The ring between frame and swatch is never painted: what lies below shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

BOOL CColorButton::SubclassDlgItem(UINT nID, QWidget* pParent) {
    return ReplaceDlgItem(pParent, nID, this);
}

void CColorButton::SetColor(COLORREF color) {
    m_color = color;
    update();
}

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    Draw3dRect(p, r, QColor(128, 128, 128), QColor(192, 192, 192));
    p.fillRect(r.adjusted(2, 2, -2, -2),
               QColor(colorRefRed(m_color), colorRefGreen(m_color), colorRefBlue(m_color)));
}

} // namespace uikit
