/*
 * Paints a white frame with a grey edge and, when a bitmap is held, stretches that bitmap into the
 * frame inset by two pixels.
 */
#include <QPainter>
#include <modulekit/ImagePreviewCtrl.h>
#include <modulekit/ModuleProfile.h>
#include <modulekit/PlaceholderSwap.h>

CImagePreviewCtrl::CImagePreviewCtrl(QWidget* parent) : QWidget(parent) {}

CImagePreviewCtrl::~CImagePreviewCtrl() = default;

bool CImagePreviewCtrl::CreateFromItem(QWidget* placeholder) {
    if (!replacePlaceholder(*this, placeholder))
        return false;
    show();
    return true;
}

void CImagePreviewCtrl::SetBitmap(CDibBitmap* bitmap, std::uint32_t width, std::uint32_t height) {
    // Deletes the bitmap held before, if any.
    m_pBitmap.reset(bitmap);
    m_nWidth = width;
    m_nHeight = height;
    update();
}

void CImagePreviewCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::gray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_pBitmap)
        return;
    const QImage image = modulekit::ImageOfBitmap(m_pBitmap.get());
    // The source rectangle uses the stored width and height, not the bitmap's own, so they pick
    // how much of the bitmap shows.
    painter.drawImage(rect().adjusted(2, 2, -2, -2), image, QRect(0, 0, int(m_nWidth), int(m_nHeight)));
}
