/*
 * Paints a texture bitmap, zoomed and scrolled, with the outline of one polygon's texture
 * coordinates on top, and lets the left button drag the outline's corners. SetPolygonUV hands in
 * the caller's array of u,v pairs. Corners are kept in content pixels, which are the coordinate
 * times the bitmap size times the zoom. A drag writes the new u,v straight back into that array
 * and then calls onCornerMoved. Mouse positions become content pixels by adding the scroll offset,
 * which matches the translation paintEvent gives the painter.
 */
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <modulekit/ModuleProfile.h>
#include <modulekit/PlaceholderSwap.h>
#include <scene/DibBitmap.h>
#include <skinwright/PolyTexCtrl.h>

// Corners are tried in order and each takes a square of half-side m_nRadius, so where squares
// overlap the lower index wins; -1 means no corner was hit.
int CPolyTexOutline::HitTest(int x, int y) const {
    for (std::size_t i = 0; i < m_Corners.size(); ++i)
        if (std::abs(x - m_Corners[i].x()) <= m_nRadius && std::abs(y - m_Corners[i].y()) <= m_nRadius)
            return int(i);
    return -1;
}

void CPolyTexOutline::Draw(QPainter& painter) const {
    if (m_Corners.empty())
        return;
    // XOR, so that the outline shows on any texture.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(QColor(255, 255, 0), 1, Qt::DashDotDotLine);
    painter.setPen(pen);
    std::vector<QPoint> line = m_Corners;
    const QPoint first = m_Corners.front();
    line.emplace_back((first.x() / m_nGridX) * m_nGridX, (first.y() / m_nGridY) * m_nGridY);
    painter.drawPolyline(line.data(), int(line.size()));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QPoint& corner : m_Corners)
        painter.drawRect(QRect(corner.x() - m_nRadius, corner.y() - m_nRadius, 2 * m_nRadius, 2 * m_nRadius));
    // Normal composition is restored so that later drawing with this painter is not XORed.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

CPolyTexCtrl::CPolyTexCtrl(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setMouseTracking(true);
}

bool CPolyTexCtrl::CreateFromItem(QWidget* placeholder) {
    if (!replacePlaceholder(*this, placeholder))
        return false;
    show();
    return true;
}

void CPolyTexCtrl::SetBitmap(const CDibBitmap* bitmap, std::uint32_t width, std::uint32_t height) {
    m_pBitmap = bitmap;
    m_nWidth = bitmap ? width : 0;
    m_nHeight = bitmap ? height : 0;
    update();
}

// Example: u 0.5 on a 256-wide bitmap at zoom 2 gives x 256. A NaN or infinite product becomes 0,
// and other values are clamped to ±1e9 before truncating, so the int conversion cannot overflow.
QPoint CPolyTexCtrl::CornerOf(float u, float v) const {
    const double x = double(m_nWidth) * double(u) * double(m_fZoomX);
    const double y = double(m_nHeight) * double(v) * double(m_fZoomY);
    auto clampToInt = [](double value) {
        if (!std::isfinite(value))
            return 0;
        return int(std::trunc(std::fmax(-1e9, std::fmin(1e9, value))));
    };
    return QPoint(clampToInt(x), clampToInt(y));
}

double CPolyTexCtrl::UOf(int contentX) const {
    return HasPicture() ? double(contentX) / (double(m_nWidth) * double(m_fZoomX)) : 0.0;
}

double CPolyTexCtrl::VOf(int contentY) const {
    return HasPicture() ? double(contentY) / (double(m_nHeight) * double(m_fZoomY)) : 0.0;
}

// The array is not copied: it is written into during drags, so it must hold 2*count floats for as
// long as it stays set. A drag index past the new count is dropped, so a later move cannot write
// beyond the array.
void CPolyTexCtrl::SetPolygonUV(float* coordinates, std::uint32_t count) {
    m_pCoords = coordinates;
    m_nCount = coordinates ? count : 0;
    m_Outline.m_Corners.clear();
    for (std::uint32_t k = 0; k < m_nCount; ++k)
        m_Outline.m_Corners.push_back(CornerOf(m_pCoords[k * 2], m_pCoords[k * 2 + 1]));
    if (m_nDragged >= int(m_nCount))
        m_nDragged = -1;
    update();
}

void CPolyTexCtrl::Scroll(int dx, int dy) {
    m_nScrollX = std::max(0, m_nScrollX + dx);
    m_nScrollY = std::max(0, m_nScrollY + dy);
    update();
}

void CPolyTexCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.translate(-m_nScrollX, -m_nScrollY);
    // Without a picture the control stays black, outline and all.
    if (!HasPicture())
        return;
    const QImage image = modulekit::ImageOfBitmap(m_pBitmap);
    const int w = int(std::trunc(double(m_nWidth) * m_fZoomX));
    const int h = int(std::trunc(double(m_nHeight) * m_fZoomY));
    painter.drawImage(QRect(0, 0, w, h), image);
    // Tiling adds copies to the right, below and diagonally, a 2x2 block that shows how the
    // texture wraps.
    if (m_bTile) {
        painter.drawImage(QRect(w, 0, w, h), image);
        painter.drawImage(QRect(0, h, w, h), image);
        painter.drawImage(QRect(w, h, w, h), image);
    }
    m_Outline.Draw(painter);
}

void CPolyTexCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Adding the scroll gives content pixels, the space the corners are held in.
    const QPoint at = event->position().toPoint() + QPoint(m_nScrollX, m_nScrollY);
    // Without a picture the outline is not shown and a texel has no size: no corner is taken,
    // so a drag cannot turn its position into coordinates by dividing by zero.
    m_nDragged = HasPicture() ? m_Outline.HitTest(at.x(), at.y()) : -1;
}

void CPolyTexCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_nDragged = -1;
}

void CPolyTexCtrl::mouseMoveEvent(QMouseEvent* event) {
    // The control does not hold the mouse: what happens outside it is not its business, so a
    // dragged corner stops at the control's edge and goes on when the mouse comes back in with
    // the button still down. (The press alone makes the toolkit send the moves here.)
    if (!rect().contains(event->position().toPoint()))
        return;
    const QPoint at = event->position().toPoint() + QPoint(m_nScrollX, m_nScrollY);
    setCursor(HasPicture() && m_Outline.HitTest(at.x(), at.y()) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if ((event->buttons() & Qt::LeftButton) && HasPicture() && m_nDragged >= 0 &&
        m_nDragged < int(m_nCount) && m_pCoords) {
        // The corner follows the mouse unsnapped, and u,v are the pixels over size times zoom: x
        // 300 on a 256-wide bitmap at zoom 1 gives u 1.171875, so a drag can go past 1.
        m_Outline.m_Corners[std::size_t(m_nDragged)] = at;
        m_pCoords[m_nDragged * 2] = float(UOf(at.x()));
        m_pCoords[m_nDragged * 2 + 1] = float(VOf(at.y()));
        update();
        if (onCornerMoved)
            onCornerMoved();
    }
    ShowStatus(at.x(), at.y());
}

void CPolyTexCtrl::ShowStatus(int cx, int cy) {
    if (!m_pStatus)
        return;
    // The offsets are the scroll position as u,v, which is the coordinate at the control's
    // top-left corner.
    m_pStatus->setText(QString::asprintf("U=%.5f  V=%.5f  Uoffs=%.5f  Voffs=%.5f", UOf(cx), VOf(cy),
                                         UOf(m_nScrollX), VOf(m_nScrollY)));
}
