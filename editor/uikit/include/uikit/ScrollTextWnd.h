#pragma once

// The about box's credits: lines of a "ScrlData" text with a small mark-up ("${c}" centres,
// "${r}" right-aligns, "a|b" makes two columns), rendered once into an image and scrolled up
// one pixel every 70 ms over a background picture, tinted by a gradient.
//
// The ticks run on the GUI thread from a timer the window owns, so no tick can draw after the
// window is gone; the busy flag still keeps a tick from running inside another.

#include <QByteArray>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <platform/WinUser.h>
#include <string>
#include <vector>

namespace uikit {

class CScrollTextWnd : public QWidget {
public:
    enum class Align { Left, Centre, Right };
    struct Line {
        std::string text;      // the text shown (tags removed); the left column of a split line
        std::string rightText; // the right column of a split line
        bool split = false;
        Align align = Align::Left;
    };

    static constexpr int kTickMs = 70;

    // Pixels between the middle and each column of a two-column line.

    static constexpr int kColumnGap = 6;

    CScrollTextWnd();
    ~CScrollTextWnd() override;

    static bool RegisterWndClass();

    // Takes the place of the parent's control nID (which is hidden), with the "ScrlData" text
    // and the two pictures; FALSE when the parent has no such control.
    BOOL CreateFromItem(UINT nID, const QByteArray& scrlData, const QImage& background,
                        const QImage& gradient, QWidget* pParent);

    void StartScrolling();
    void StopScrolling();
    bool IsScrolling() const { return m_timer.isActive(); }

    // One step of the scroll (what the timer runs).
    void OnTick();

    // The "ScrlData" mark-up: lines end with CR LF; text after the last CR LF is dropped.
    static std::vector<Line> ParseLines(const QByteArray& scrlData);
    // The credits font: Verdana 11 points.
    static QFont CreditsFont();

    int ScrollPos() const { return m_nScrollPos; }
    int ScrollRange() const { return m_nScrollRange; }
    // The height of one line of the credits (an empty line is as high).
    int LineHeight() const { return m_nLineHeight; }
    int TickCount() const { return m_nTicks; }
    const QImage& TextBitmap() const { return m_bmpText; }
    const QImage& Frame() const { return m_frame; }
    const std::vector<Line>& Lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void MeasureAndRender();
    // The frame at the current scroll position over the background; false with nothing to draw.
    bool ComposeFrame();

    std::atomic<bool> m_bIdle{true}; // the busy flag: set = idle
    QRect m_rcWindow;                // in the parent's client coordinates
    QRect m_rcClient;
    QTimer m_timer;
    int m_nScrollRange = 0;
    int m_nScrollPos = 0;
    int m_nLineHeight = 0;
    int m_nTicks = 0;
    QImage m_bmpText;
    QImage m_bmpGradient;
    std::vector<Line> m_lines;
    QImage m_bmpBackground;
    QImage m_frame; // the last frame drawn, shown by paintEvent
};

} // namespace uikit
