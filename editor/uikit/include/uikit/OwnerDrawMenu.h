#pragma once

// The menu bar's popups drawn by the program: an 8-point Verdana font, a 16 x 16 image beside
// each command that has one, the menu and highlight colours, embossed grey text for disabled
// items and a check mark where an item without image is checked.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <platform/WinUser.h>
#include <vector>

class QMenu;
class QMenuBar;
class QPainter;
class QProxyStyle;

namespace uikit {

// What a measure request carries in and gets back.
struct MEASUREITEMSTRUCT {
    UINT itemID = 0;
    QString itemData; // the item's text, accelerator after a tab
    int itemWidth = 0;
    int itemHeight = 0;
};

// What a draw request carries: the item, its rectangle and states, and where to draw.
struct DRAWITEMSTRUCT {
    UINT itemID = 0;
    QString itemData;
    QRect rcItem;
    bool selected = false;
    bool grayed = false;
    bool checked = false;
    QPainter* hDC = nullptr;
};

class COwnerDrawMenu {
public:
    COwnerDrawMenu();
    ~COwnerDrawMenu();
    COwnerDrawMenu(const COwnerDrawMenu&) = delete;
    COwnerDrawMenu& operator=(const COwnerDrawMenu&) = delete;

    // Cells of cx x cy side by side in the strips, cell i for pIDs[i]; a later record for an
    // id replaces the earlier one. FALSE when either strip is missing.
    BOOL LoadImages(const QImage& normal, const QImage& second, int cx, int cy, const UINT* pIDs, int nCount);
    // Every command of every popup of the bar (nested ones too) becomes owner-drawn; popups
    // and separators keep the usual look.
    BOOL ConvertToOwnerDraw(QMenuBar* bar);

    void MeasureItem(MEASUREITEMSTRUCT* lpMeasure) const;
    void DrawItem(DRAWITEMSTRUCT* lpDraw) const;

    bool HasImage(UINT id) const { return m_images.count(id) != 0; }
    const QFont& MenuFont() const { return m_font; }
    // The width the system adds for its check marks (taken off a measured width).
    static int CheckMarkWidth();
    // The system's menu height: the least height of an item.
    static int MenuHeight();

private:
    struct ImageRecord {
        UINT id = 0;
        int cx = 0, cy = 0;
        std::size_t strip = 0; // index into the loaded strips
        QRect cell;
    };
    void ConvertMenu(QMenu* menu);
    void DrawCheckMark(QPainter& p, QPoint at, bool grayed) const;

    QColor m_clrMenuText, m_clrHighlightText, m_clrMenu, m_clrHighlight;
    std::map<UINT, ImageRecord> m_images;
    std::vector<QImage> m_normalStrips, m_secondStrips;
    QFont m_font;
    std::unique_ptr<QProxyStyle> m_style;
    std::vector<QPointer<QMenu>> m_menus;
};

} // namespace uikit
