#pragma once

// CPictureListCtrl: a horizontally scrolled row of captioned pictures, each shown unscaled with
// its caption under it; a picture too tall for the list to show it with its caption is scaled
// down to fit, whole. The list keeps its own copies of the pictures and captions. A click on
// another picture makes it current and tells the owner; a click on the current one does
// nothing. The texture studio and the editor's texture replacement both use it.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QFontMetrics;
class QScrollBar;

namespace uikit {

class CPictureListCtrl : public QWidget {
public:
    explicit CPictureListCtrl(QWidget* parent = nullptr);

    // Appends a picture of width x height pixels (the part of `picture` shown); its index.
    int AddPicture(const QImage& picture, std::uint32_t width, std::uint32_t height, const QString& caption);
    void SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    int GetCount() const { return int(m_items.size()); }
    void SetScrollPosition(int index);
    // Empties the list and starts it again at its first picture.
    void RemoveAll();
    int GetCurrent() const { return m_nCurrent; }
    int GetFirst() const { return m_nFirst; }
    QString GetCaption(int index) const;

    // An item's measure: its picture plus a 2-pixel frame wide, plus 30 pixels of caption high.
    static QSize MeasureItem(std::uint32_t width, std::uint32_t height);
    // The size a picture is shown at in a list of this client height: its own, or scaled down
    // (aspect kept) so that it and its caption fit.
    static QSize ShownPictureSize(std::uint32_t width, std::uint32_t height, int clientHeight);
    // Where item `index` draws its picture, in client pixels; empty when it is not shown.
    QRect PictureRect(int index) const;
    // A caption as it is written under a picture `width` pixels wide in at most `lines` lines:
    // broken after the path's separators, and with the middle of the path left out ("...")
    // when the whole does not fit, so that the file name shows.
    static QStringList CaptionLines(const QString& caption, const QFontMetrics& metrics, int width,
                                    int lines);
    // The picture under client x (clicks and painting use the same step), or -1.
    int HitTest(int x) const;
    // Left edges of the shown pictures from `first` on, in client pixels, as painting places them.
    std::vector<int> ItemLefts() const;
    // Scroll requests: line and page left and right, top, bottom and a thumb position.
    enum class Scroll { LineLeft, LineRight, PageLeft, PageRight, Top, Bottom, Thumb };
    void OnHScroll(Scroll request, int thumb = 0);

    // Called when a click made another picture current (its index).
    std::function<void(int index)> onPictureClicked;
    // When set, a double click on another picture makes it current and calls this instead
    // (the editor's variant); a double click on the current picture does nothing.
    std::function<void(int index)> onPictureDoubleClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QImage picture;
        QString caption;
        std::uintptr_t data = 0;
        std::uint32_t width = 0, height = 0;
    };
    void UpdateScrollInfo();
    int ClientHeight() const;
    QSize ShownMeasure(const Item& item) const;

    std::vector<Item> m_items;
    int m_nCurrent = 0;
    int m_nFirst = 0;
    QScrollBar* m_scroll = nullptr;
};

} // namespace uikit
