#pragma once

// CFlatButtonBarCtrl: a row of flat image buttons that raise when the mouse is over them and
// sink while pressed; releasing the mouse over a button tells the owner its index.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class CFlatButtonBarCtrl : public QWidget {
public:
    enum : std::uint32_t { kHot = 0x10, kPressed = 0x08 };

    explicit CFlatButtonBarCtrl(QWidget* parent = nullptr);
    // Takes the placeholder's place; one image per button, each `buttonSize` square.
    bool CreateFromItem(QWidget* placeholder, std::vector<QImage> images, int buttonSize);

    // The frame rectangle of button i (its square grown by 2); hit tests use it.
    QRect FrameRect(int index) const;
    int ButtonAt(QPoint point) const;
    std::uint32_t State(int index) const { return m_states[std::size_t(index)]; }
    int GetButtonCount() const { return int(m_states.size()); }

    std::function<void(int index)> onButtonReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::vector<std::uint32_t> m_states;
    std::vector<QImage> m_images;
    int m_nButtonSize = 16;
};
