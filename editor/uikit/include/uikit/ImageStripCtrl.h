#pragma once

#include <QPainter>

// A scrolling row (or column) of square cells, each showing an image scaled into it. A click
// on a cell selects it and sends WM_USER_IMAGESTRIPCLICK to the notification window with the
// item's name (wParam, a const char* valid while the item exists) and data (lParam).
//
// Items are kept in a hash map of 17 buckets keyed by index / 16, each chain with its newest
// entry first, and are drawn in the map's order: 15 ... 0, 31 ... 16, and so on.
//
// An item's picture is made when its cell is drawn, and only the pictures of the cells on screen
// are kept: a strip of tens of thousands of items costs what their names cost. Items may hold
// one picture between them; it is then made once for all their cells.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <platform/WinUser.h>
#include <string>
#include <vector>

class QScrollBar;

namespace uikit {

inline constexpr UINT WM_USER_IMAGESTRIPCLICK = WM_USER + 114;

// Scroll-bar request codes (WM_HSCROLL / WM_VSCROLL).
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0;
inline constexpr UINT SB_LINEDOWN = 1, SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGEUP = 2, SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6, SB_LEFT = 6;
inline constexpr UINT SB_BOTTOM = 7, SB_RIGHT = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

class CImageStripCtrl : public QWidget {
public:
    // What makes an item's picture, asked each time its cell comes on screen. It holds what the
    // picture is made from (the caller's image), which the strip never changes.
    using Picture = std::shared_ptr<const std::function<QImage()>>;
    struct Item {
        Picture picture;
        std::string name;
        DWORD data = 0;
    };

    CImageStripCtrl();
    ~CImageStripCtrl() override;

    static bool RegisterWndClass();

    // A visible child of pParent, 10 x 10 at (0, 0), with the given control id; a row when
    // bHorizontal, else a column.
    BOOL Create(QWidget* pParent, UINT nID, BOOL bHorizontal);

    // strName is the caption: a texture's name as the level holds it (the game's code page).
    int AddItem(const QImage& hBitmap, const std::string& strName, DWORD dwData);
    // The same with a picture made only when the item's cell is drawn.
    int AddItem(Picture picture, const std::string& strName, DWORD dwData);
    void RemoveAll();

    void SetNotifyWnd(QObject* pNotifyWnd) { m_pNotifyWnd = pNotifyWnd; }
    QObject* GetNotifyWnd() const { return m_pNotifyWnd; }

    // The scroll requests of the bar along the strip (SB_* codes).
    void OnHScroll(UINT nSBCode, int nPos);
    void OnVScroll(UINT nSBCode, int nPos);

    bool IsHorizontal() const { return m_bHorizontal; }
    int GetItemCount() const { return m_nItemCounter; }
    int GetFirstItem() const { return m_nFirstItem; }
    // The index of the selected item, -1 for none.
    int GetSelectedIndex() const;
    const Item* GetItem(int index) const;
    // Item indexes in drawing order.
    std::vector<int> VisitOrder() const;
    // The picture of an item as its cell shows it (a null image for none).
    QImage ItemImage(int index) const;
    // The drawing area (without the scroll bar) and the cell size.
    QRect ClientRect() const;
    int CellSize() const;
    QScrollBar* ScrollBar() const { return m_pBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    static void DrawCaption(QPainter& painter, const QRect& inner, const std::string& name);
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kBuckets = 17;
    void UpdateScrollBar();
    void ScrollTo(int nFirst);
    void LayoutBar();
    QRect CellRect(int slot) const;
    // Calls `visit(slot, index)` for the items from the first one drawn on, in drawing order,
    // until it answers false or the items end.
    void ForEachShown(const std::function<bool(int slot, int index)>& visit) const;

    std::vector<std::unique_ptr<Item>> m_items;       // by index
    std::array<std::vector<int>, kBuckets> m_buckets; // each chain, newest first
    bool m_bHorizontal = true;
    int m_nItemCounter = 0;
    QPointer<QObject> m_pNotifyWnd;
    int m_nSelected = -1;
    int m_nFirstItem = 0;
    int m_nLastDrawnFirst = 0;
    QScrollBar* m_pBar = nullptr;
    // The pictures of the cells drawn last, kept while they stay on screen.
    std::vector<std::pair<Picture, QImage>> m_shown;
};

} // namespace uikit
