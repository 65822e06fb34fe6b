#pragma once

// A small bar with four image buttons (New, Delete, Move Up, Move Down) that act on the
// attached list box, right-aligned, with the bar's own text on the left.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

namespace uikit {

class CListBoxEx;

class CListBoxButtonBar : public QWidget {
public:
    enum Button { New = 0, Delete = 1, MoveUp = 2, MoveDown = 3, None = 4 };

    explicit CListBoxButtonBar(QWidget* parent = nullptr);

    // Takes the place of dialog item nID (a frame of the template).
    BOOL SubclassDlgItem(UINT nID, QWidget* pParent);

    void SetListBox(CListBoxEx* list) { m_pListBox = list; }
    CListBoxEx* GetListBox() const { return m_pListBox; }
    void SetWindowText(const QString& text);

    // Runs a button's action on the attached list.
    void RunButton(int index);
    QRect ButtonRect(int index) const { return m_rcButtons.at(static_cast<std::size_t>(index)); }
    int HotButton() const { return m_nHot; }
    // "New", "Delete", "Move Up", "Move Down".
    static QString ToolTipText(int index);
    // The 88 x 20 strip of the four button images, drawn by the program.
    static QImage ButtonStrip();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int ButtonAt(QPoint point) const;
    void SetHot(int index);

    CListBoxEx* m_pListBox = nullptr;
    QImage m_bmpStrip;
    int m_nHot = None;
    bool m_bPressed = false;
    int m_nPressedButton = None;
    std::array<QRect, 4> m_rcButtons;
    QString m_strText;
};

} // namespace uikit
