/*
 * A window that scrolls credit lines upward over a background image, one pixel per timer tick.
 * CreateFromItem takes the place and control ID of an existing dialog item, parses the scroll data
 * into lines and renders them once into a tall text bitmap. It then composes the first frame.
 * After StartScrolling, each tick composes a frame from the text bitmap at m_nScrollPos: the text
 * is tinted by the gradient and laid over the matching part of the background. The tick then
 * advances the position and asks for a repaint. paintEvent only copies the last composed frame,
 * and the position wraps to zero once it passes the scroll range.
 */
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <platform/DialogTemplate.h>
#include <platform/WindowsFonts.h>
#include <uikit/ScrollTextWnd.h>
#include <uikit/WindowClassRegistry.h>

namespace uikit {

// The class registration is kept in a name table, where a second registration is refused, so each
// instance can make the call. A precise timer keeps the steps even.
CScrollTextWnd::CScrollTextWnd() {
    RegisterWndClass();
    setAttribute(Qt::WA_OpaquePaintEvent); // erasing is answered as done
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTick(); });
}

// Stops the timer so no tick fires while the window is being torn down.
CScrollTextWnd::~CScrollTextWnd() {
    StopScrolling();
}

bool CScrollTextWnd::RegisterWndClass() {
    return WindowClassRegistry::Register("qxscrollwindow", CS_BYTEALIGNCLIENT | CS_NOCLOSE | CS_OWNDC);
}

QFont CScrollTextWnd::CreditsFont() {
    return platform::ui::dialogFont("Verdana", 11);
}

// The data is split on CR LF. "${...}" tags are cut out of the text and collected in removed.
// Example: "${c}Hello" gives text "Hello" and removed "${c}" (4 characters), whose third character
// 'c' makes the line centred. "Art|Sound" becomes a split line with "Art" on the left and "Sound"
// on the right.
std::vector<CScrollTextWnd::Line> CScrollTextWnd::ParseLines(const QByteArray& scrlData) {
    std::vector<Line> lines;
    const std::string data(scrlData.constData(), static_cast<std::size_t>(scrlData.size()));
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = data.find("\r\n", start);
        if (end == std::string::npos)
            break; // no CR LF after it: not a line
        const std::string raw = data.substr(start, end - start);
        start = end + 2;

        Line line;
        std::string removed;
        std::size_t at = 0;
        while (at < raw.size()) {
            const std::size_t tag = raw.find("${", at);
            if (tag == std::string::npos) {
                line.text += raw.substr(at);
                break;
            }
            line.text += raw.substr(at, tag - at);
            const std::size_t close = raw.find('}', tag + 2);
            // An unclosed tag swallows the rest of the line.
            const std::size_t tagEnd = close == std::string::npos ? raw.size() : close + 1;
            removed += raw.substr(tag, tagEnd - tag);
            at = tagEnd;
        }
        // Tags decide the alignment only when there is more than "${}" of them; the first
        // tag's letter counts.
        if (removed.size() > 3) {
            if (removed[2] == 'c')
                line.align = Align::Centre;
            else if (removed[2] == 'r')
                line.align = Align::Right;
        }
        const std::size_t bar = line.text.find('|');
        if (bar != std::string::npos) {
            line.split = true;
            line.rightText = line.text.substr(bar + 1);
            line.text.resize(bar);
            // A split line ignores any tag alignment, because its columns are aligned in
            // MeasureAndRender.
            line.align = Align::Left;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

BOOL CScrollTextWnd::CreateFromItem(UINT nID, const QByteArray& scrlData, const QImage& background,
                                    const QImage& gradient, QWidget* pParent) {
    // This fails when there is no parent, no control with that ID, or when the control found is
    // this window itself.
    QWidget* item = pParent ? platform::ui::controlById(pParent, static_cast<int>(nID)) : nullptr;
    if (!item || item == this)
        return FALSE;
    setParent(pParent);
    // The replaced item gives up its ID, so lookups by nID find this window instead.
    platform::ui::setControlId(item, -1);
    platform::ui::setControlId(this, static_cast<int>(nID));
    setGeometry(item->geometry());
    item->hide();

    // Both images are converted to RGB32 so that ComposeFrame can read their scanlines as QRgb.
    m_bmpBackground = background.convertToFormat(QImage::Format_RGB32);
    m_bmpGradient = gradient.convertToFormat(QImage::Format_RGB32);
    m_rcWindow = geometry();
    m_rcClient = rect();
    m_lines = ParseLines(scrlData);
    MeasureAndRender();
    // The text starts one window height down: the credits scroll in from the bottom edge, at
    // the start as after each run through.
    m_nScrollPos = 0;
    ComposeFrame();
    show();
    return TRUE;
}

// The bitmap has h black rows above the text and h + 3 below it. This lets the text enter from the
// bottom edge and leave by the top. Example: h 100 and 10 lines of 14 give a bitmap of 343 rows
// and a scroll range of 243.
void CScrollTextWnd::MeasureAndRender() {
    const int w = m_rcClient.width();
    const int h = m_rcClient.height();
    const QFont font = CreditsFont();
    const QFontMetrics metrics(font);
    // Every line is drawn on one line, so each is as high as a line of capitals.
    const int lineHeight =
        metrics.boundingRect(QRect(0, 0, 10000, 1000), Qt::TextSingleLine, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")
            .height();
    m_nLineHeight = lineHeight;
    const int textHeight = lineHeight * static_cast<int>(m_lines.size());
    const int bitmapHeight = 2 * h + 3 + textHeight;
    m_nScrollRange = bitmapHeight - h;

    m_bmpText = QImage(std::max(1, w), std::max(1, bitmapHeight), QImage::Format_RGB32);
    m_bmpText.fill(Qt::black);
    QPainter painter(&m_bmpText);
    painter.setFont(font);
    const int flags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::AlignBottom;
    auto drawShadowed = [&](const QRect& rect, int align, const std::string& text) {
        // Each byte of the text is taken as one Latin-1 character.
        const QString qtext = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        // A grey copy is drawn one pixel right and down, then the white text goes over it, giving
        // a shadow.
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(rect.translated(1, 1), flags | align, qtext);
        painter.setPen(Qt::white);
        painter.drawText(rect, flags | align, qtext);
    };
    int y = h;
    const int mid = w / 2;
    for (const Line& line : m_lines) {
        const QRect rect(0, y, w, lineHeight);
        if (line.split) {
            // A little space either side of the middle, so the two columns do not run together.
            drawShadowed(QRect(0, y, mid - 1 - kColumnGap, lineHeight), Qt::AlignRight, line.text);
            drawShadowed(QRect(mid + kColumnGap, y, w - mid - kColumnGap, lineHeight), Qt::AlignLeft,
                         line.rightText);
        } else if (!line.text.empty()) {
            const int align = line.align == Align::Centre  ? Qt::AlignHCenter
                              : line.align == Align::Right ? Qt::AlignRight
                                                           : Qt::AlignLeft;
            drawShadowed(rect, align, line.text);
        }
        y += lineHeight;
    }
    painter.end();

    // A black frame of the client size, so paintEvent has something to show before the first
    // composition.
    m_frame = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    m_frame.fill(Qt::black);
}

void CScrollTextWnd::StartScrolling() {
    // Stopping first makes a restart count the full interval from now.
    m_timer.stop();
    m_timer.start();
}

void CScrollTextWnd::StopScrolling() {
    m_timer.stop();
}

void CScrollTextWnd::OnTick() {
    bool idle = true;
    // compare_exchange_strong succeeds only while m_bIdle is true and sets it to false in the same
    // step, so only one tick composes at a time.
    if (!m_bIdle.compare_exchange_strong(idle, false))
        return; // the previous tick is still drawing
    // The position advances only when a frame was composed, which needs a non-empty client area
    // and a text bitmap.
    if (ComposeFrame()) {
        ++m_nScrollPos;
        update();
    }
    // Once the position passes the range, it goes back to zero and the text scrolls in again from
    // the bottom.
    if (m_nScrollPos > m_nScrollRange)
        m_nScrollPos = 0;
    ++m_nTicks;
    m_bIdle.store(true);
}

// The text bitmap is white and grey on black. ANDing it with the gradient keeps the gradient's
// colour under white text, darkens it under the grey shadow and gives black elsewhere. Rows beyond
// the bitmap are filled black.
bool CScrollTextWnd::ComposeFrame() {
    const int w = m_rcClient.width();
    const int h = m_rcClient.height();
    if (w > 0 && h > 0 && !m_bmpText.isNull()) {
        // The text takes the gradient's colours; black stays black.
        QImage tinted = m_bmpGradient.isNull()
                            ? QImage(w, h, QImage::Format_RGB32)
                            : m_bmpGradient.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        if (m_bmpGradient.isNull())
            tinted.fill(Qt::white);
        for (int row = 0; row < h; ++row) {
            const int src = m_nScrollPos + row;
            auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(row));
            if (src < 0 || src >= m_bmpText.height()) {
                std::fill(out, out + w, qRgb(0, 0, 0));
                continue;
            }
            const auto* in = reinterpret_cast<const QRgb*>(m_bmpText.constScanLine(src));
            for (int x = 0; x < w; ++x)
                out[x] = (out[x] & in[x]) | 0xFF000000u;
        }

        // The background behind the window, then the tinted text with black left out.
        QImage frame(w, h, QImage::Format_RGB32);
        frame.fill(Qt::black);
        {
            QPainter painter(&frame);
            if (!m_bmpBackground.isNull())
                painter.drawImage(QPoint(0, 0), m_bmpBackground, QRect(m_rcWindow.topLeft(), QSize(w, h)));
        }
        for (int row = 0; row < h; ++row) {
            auto* out = reinterpret_cast<QRgb*>(frame.scanLine(row));
            const auto* in = reinterpret_cast<const QRgb*>(tinted.constScanLine(row));
            for (int x = 0; x < w; ++x)
                if ((in[x] & 0x00FFFFFFu) != 0)
                    out[x] = in[x];
        }
        m_frame = std::move(frame);
        return true;
    }
    return false;
}

void CScrollTextWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black is painted until a frame exists.
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(QPoint(0, 0), m_frame);
}

} // namespace uikit
