#pragma once

// The item strip of one bitmap popup menu level: one row per item, drawn like a menu (menu
// font and colours, check square, embossed grey text for disabled items, accelerator text,
// sub-menu arrow), with hover and keyboard highlighting.

#include <QFont>
#include <QWidget>
#include <uikit/QxBitmapMenu2.h>

namespace uikit {

class CBitmapMenuStrip : public QWidget {
public:
    CBitmapMenuStrip(CQxBitmapMenu2* level, const BitmapMenu& items);

    // Row geometry: every row as wide as the widest item plus the check square.
    QSize ContentSize() const;
    QRect ItemRect(int index) const;
    int ItemAt(QPoint point) const;
    int HotItem() const { return m_nHot; }
    void SetHotItem(int index);
    // Up and Down: the next enabled item, wrapping.
    void MoveHot(int step);
    // A typed character: the items whose mnemonic it is (enabled or not). Returns false
    // when none matches.
    bool OnCharacter(QChar c);
    void SetOpenItem(int index) { m_nOpenItem = index; }
    int OpenItem() const { return m_nOpenItem; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int RowHeight(int index) const;
    bool Selectable(int index) const;

    CQxBitmapMenu2* m_pLevel;
    const BitmapMenu& m_items;
    QFont m_font;
    int m_nHot = -1;
    int m_nLastHot = -1;
    int m_nOpenItem = -1;
    int m_nCheckSize = 16;
    int m_nWidth = 0;
};

} // namespace uikit
