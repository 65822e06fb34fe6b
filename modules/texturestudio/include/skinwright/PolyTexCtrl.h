#pragma once

// CPolyTexCtrl: the texture of the current polygon, magnified, with the polygon's texture
// coordinates drawn over it as a closed outline (CPolyTexOutline) whose corners the user drags.
// A drag writes the coordinates straight into the polygon record.

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class CDibBitmap;
class QLabel;

class CPolyTexOutline {
public:
    int m_nRadius = 4;
    int m_nGridX = 1, m_nGridY = 1;
    std::vector<QPoint> m_Corners; // one per polygon corner, content pixels

    // The first corner within the handle radius of (x, y), or -1.
    int HitTest(int x, int y) const;
    void SetGrid(int gx, int gy) {
        m_nGridX = gx > 0 ? gx : 1;
        m_nGridY = gy > 0 ? gy : 1;
    }
    void Draw(class QPainter& painter) const;
};

class CPolyTexCtrl : public QWidget {
public:
    explicit CPolyTexCtrl(QWidget* parent = nullptr);
    bool CreateFromItem(QWidget* placeholder);
    // Borrows the bitmap (NULL allowed).
    void SetBitmap(const CDibBitmap* bitmap, std::uint32_t width, std::uint32_t height);
    void SetPolygonUV(float* coordinates, std::uint32_t count);
    void Scroll(int dx, int dy);
    void SetStatusText(QLabel* status) { m_pStatus = status; }

    // Content pixel of a coordinate pair, and the coordinate pair of a content pixel (0 without
    // a picture: there is nothing to measure against).
    QPoint CornerOf(float u, float v) const;
    double UOf(int contentX) const;
    double VOf(int contentY) const;

    bool m_bTile = false;
    float m_fZoomX = 2.0f, m_fZoomY = 2.0f;
    int m_nScrollX = 0, m_nScrollY = 0;
    int m_nDragged = -1;
    CPolyTexOutline m_Outline;
    std::function<void()> onCornerMoved;

    std::uint32_t TextureWidth() const { return m_nWidth; }
    std::uint32_t TextureHeight() const { return m_nHeight; }
    const float* Coordinates() const { return m_pCoords; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // A picture to draw, and to turn content pixels into coordinates with.
    bool HasPicture() const { return m_pBitmap && m_nWidth > 0 && m_nHeight > 0; }
    void ShowStatus(int cx, int cy);

    const CDibBitmap* m_pBitmap = nullptr;
    std::uint32_t m_nWidth = 0, m_nHeight = 0;
    float* m_pCoords = nullptr;
    std::uint32_t m_nCount = 0;
    QLabel* m_pStatus = nullptr;
};
