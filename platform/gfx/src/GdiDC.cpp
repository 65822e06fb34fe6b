/*
 * Gives GDI-style drawing calls over a QImage by wrapping a QPainter that stays begun on the image
 * for the object's life. The HDC handed out is the object's own address, and a process-wide set
 * guarded by a mutex records the live objects, so that fromHandle turns a handle back into an
 * object only while that object exists. Colours, background mode, raster operation, pen and
 * current position are kept in State and applied at each drawing call.
 */
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <mutex>
#include <platform/GameText.h>
#include <platform/GdiDC.h>
#include <set>

namespace platform::gfx {

namespace {

// COLORREF keeps red in the low byte: 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
QColor fromColorRef(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::mutex& liveMutex() {
    static std::mutex m;
    return m;
}
std::set<GdiDC*>& live() {
    static std::set<GdiDC*> s;
    return s;
}

} // namespace

struct GdiDC::State {
    QPainter painter;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop = R2_COPYPEN;
    QPen pen{Qt::black};
    QPoint current{0, 0};
};

// The image must outlive this object, since the painter stays begun on it until end or
// destruction.
GdiDC::GdiDC(QImage& image) : m_state(std::make_unique<State>()) {
    m_state->painter.begin(&image);
    // Fonts need the GUI application; without one (a bare tool) text is not drawn.
    if (qGuiApp)
        m_state->painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    m_state->pen.setWidth(1);
    std::lock_guard lock(liveMutex());
    live().insert(this);
}

// The painter is ended before the object leaves the live set.
GdiDC::~GdiDC() {
    end();
    std::lock_guard lock(liveMutex());
    live().erase(this);
}

HDC GdiDC::handle() {
    return reinterpret_cast<HDC>(this);
}

// An unknown or already destroyed handle gives null instead of a dangling object.
GdiDC* GdiDC::fromHandle(HDC dc) {
    auto* p = reinterpret_cast<GdiDC*>(dc);
    std::lock_guard lock(liveMutex());
    return live().count(p) ? p : nullptr;
}

QPainter& GdiDC::painter() {
    return m_state->painter;
}

COLORREF GdiDC::SetTextColor(COLORREF colour) {
    return std::exchange(m_state->textColour, colour);
}

COLORREF GdiDC::SetBkColor(COLORREF colour) {
    return std::exchange(m_state->bkColour, colour);
}

int GdiDC::SetBkMode(int mode) {
    return std::exchange(m_state->bkMode, mode);
}

// Only XOR and NOT have a raster mapping; every other mode draws with plain source-over, though
// its value is still stored and returned.
int GdiDC::SetROP2(int mode) {
    const int old = std::exchange(m_state->rop, mode);
    QPainter& p = m_state->painter;
    switch (mode) {
    case R2_XORPEN:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    return old;
}

void GdiDC::SelectPen(int style, int width, COLORREF colour) {
    QPen pen(fromColorRef(colour));
    // Widths below 1 become 1. Only the dash and dot styles are mapped and every other style draws
    // solid, while flat caps keep the line ends at their endpoints.
    pen.setWidth(width < 1 ? 1 : width);
    pen.setStyle(style == PS_DASH ? Qt::DashLine : style == PS_DOT ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    m_state->pen = pen;
}

void GdiDC::SelectFont(const QFont& font) {
    if (qGuiApp)
        m_state->painter.setFont(font);
}

bool GdiDC::TextOut(int x, int y, std::string_view text) {
    QPainter& p = m_state->painter;
    if (!p.isActive() || !qGuiApp)
        return false;
    // 8-bit text in the code page the system was made for, Windows-1252, as the names read from
    // a level hold it (0x80 is the euro sign, not a control character as in Latin-1).
    const std::string utf8 = platform::gameTextToUtf8(text);
    const QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const QFontMetrics fm(p.font());
    // The box spans the text's advance and line height from (x, y), and an opaque background fills
    // it first. The baseline sits at y + ascent because y gives the top of the text.
    const QRect box(x, y, fm.horizontalAdvance(s), fm.height());
    if (m_state->bkMode == OPAQUE)
        p.fillRect(box, fromColorRef(m_state->bkColour));
    p.setPen(fromColorRef(m_state->textColour));
    p.drawText(x, y + fm.ascent(), s);
    return true;
}

void GdiDC::MoveTo(int x, int y) {
    m_state->current = QPoint(x, y);
}

void GdiDC::LineTo(int x, int y) {
    QPainter& p = m_state->painter;
    // GDI lines leave out their last pixel; an XOR pen drawn twice then erases itself exactly.
    const QPoint from = m_state->current, to(x, y);
    // The position moves even when nothing is drawn.
    m_state->current = to;
    if (!p.isActive() || from == to)
        return;
    p.setPen(m_state->pen);
    // The line loses one pixel along its longer axis: from (0,0) to (5,2) it is drawn to (4,2). A
    // one-pixel line such as (0,0) to (1,0) shortens to its start and is drawn as a single point.
    QPoint end = to;
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    if (std::abs(dx) >= std::abs(dy))
        end.rx() -= dx > 0 ? 1 : -1;
    else
        end.ry() -= dy > 0 ? 1 : -1;
    if (end == from && (dx != 0 || dy != 0)) {
        p.drawPoint(from);
        return;
    }
    p.drawLine(from, end);
}

void GdiDC::FillSolidRect(const RECT& r, COLORREF colour) {
    // RECT's right and bottom are exclusive and QRect's corner points inclusive, so {0,0,4,3}
    // fills x 0 to 3 and y 0 to 2.
    m_state->painter.fillRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                              fromColorRef(colour));
}

void GdiDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The top and left edges in topLeft stop one pixel short of the far corners. The right and
    // bottom edges in bottomRight run the full length and are drawn afterwards, so they take the
    // bottom-left and top-right corner pixels.
    FillSolidRect({r.left, r.top, r.left + w - 1, r.top + 1}, topLeft);
    FillSolidRect({r.left, r.top, r.left + 1, r.top + h - 1}, topLeft);
    FillSolidRect({r.left + w - 1, r.top, r.left + w, r.top + h}, bottomRight);
    FillSolidRect({r.left, r.top + h - 1, r.left + w, r.top + h}, bottomRight);
}

void GdiDC::Rectangle(const RECT& r) {
    QPainter& p = m_state->painter;
    p.setPen(m_state->pen);
    p.setBrush(Qt::NoBrush);
    // Draws the outline only, in the selected pen, with the same exclusive-corner conversion as
    // FillSolidRect.
    p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

void GdiDC::end() {
    // A second call does nothing, so an explicit end followed by destruction ends the painter only
    // once.
    if (m_state->painter.isActive())
        m_state->painter.end();
}

} // namespace platform::gfx
