/*
 * Draws one level of a bitmap menu as a column of rows and turns mouse and key input into
 * highlight changes and item runs. The constructor measures every label and accelerator once to
 * fix the strip's width. RowHeight gives each row's height, and ContentSize, ItemRect and ItemAt
 * all add those heights from the top, so they agree on where each row lies. Highlighting always
 * goes through SetHotItem, which repaints and reports a newly highlighted item to the owner's
 * menuSelect callback. Running items and opening or closing sub-menus are left to the level
 * (m_pLevel), and m_nOpenItem keeps the row whose sub-menu is open drawn highlighted.
 */
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <platform/WindowsFonts.h>
#include <uikit/BitmapMenuStrip.h>

namespace uikit {

namespace {

// Separator rows are this many pixels high; every other row is m_nCheckSize + 4.
constexpr int kSeparatorHeight = 8;

// The label is the text before the first tab, so "Open\tCtrl+O" gives "Open"; a text without a tab
// is all label.
QString labelOf(const std::string& text) {
    const QString all = QString::fromStdString(text);
    return all.section('\t', 0, 0);
}

// Everything after the first tab ("Ctrl+O" in the example above); the contains check returns empty
// for a tab-less text.
QString acceleratorOf(const std::string& text) {
    const QString all = QString::fromStdString(text);
    return all.contains('\t') ? all.section('\t', 1) : QString();
}

// The mnemonic character after "&" (lower case), or 0.
QChar mnemonicOf(const std::string& text) {
    // The loop stops one short of the end, so a trailing "&" gives no mnemonic, and "&&" is
    // stepped over as a literal ampersand: "Save && &Quit" gives 'q'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return QChar(text[i + 1]).toLower();
        }
    return QChar();
}

// The label as drawn: "&&" stays one "&", a single "&" underlines the next character.
void drawLabel(QPainter& p, const QRect& r, const QString& label) {
    // TextShowMnemonic makes Qt hide the marks, underline the marked character and draw "&&" as
    // one "&".
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, label);
}

} // namespace

CBitmapMenuStrip::CBitmapMenuStrip(CQxBitmapMenu2* level, const BitmapMenu& items)
    : QWidget(level), m_pLevel(level), m_items(items) {
    m_font = platform::ui::windowsFont("MS Sans Serif", -11);
    setFont(m_font);
    setMouseTracking(true);
    const QFontMetrics metrics(m_font);
    // At least 13 pixels, otherwise the font height plus 3; it sets the row height (plus 4), the
    // check square and the room kept for the arrow.
    m_nCheckSize = std::max(13, metrics.height() + 3);
    int widest = 0;
    for (const BitmapMenuItem& item : m_items) {
        if (item.IsSeparator())
            continue;
        QString label = labelOf(item.text);
        // Removes each "&" not followed by another, so "&File" measures as "File" and "a&&b" as
        // "a&b", matching what drawLabel shows.
        label.remove(QRegularExpression("&(?!&)"));
        const QString accel = acceleratorOf(item.text);
        // An accelerator adds its own width plus 24 pixels of gap after the label.
        const int width =
            metrics.horizontalAdvance(label) + (accel.isEmpty() ? 0 : metrics.horizontalAdvance(accel) + 24);
        widest = std::max(widest, width);
    }
    // Room for the check square left of the text and the arrow right of it.
    m_nWidth = widest + 2 * m_nCheckSize + 8;
    // Example: a widest row of 100 pixels with a check size of 17 makes the strip 142 wide; the
    // height is the sum of all row heights, at least 1.
    resize(ContentSize());
}

int CBitmapMenuStrip::RowHeight(int index) const {
    // The index is not checked here; callers pass one inside m_items.
    return m_items[std::size_t(index)].IsSeparator() ? kSeparatorHeight : m_nCheckSize + 4;
}

QSize CBitmapMenuStrip::ContentSize() const {
    int height = 0;
    for (int i = 0; i < int(m_items.size()); ++i)
        height += RowHeight(i);
    return {m_nWidth, std::max(height, 1)};
}

QRect CBitmapMenuStrip::ItemRect(int index) const {
    // Adds the heights of the rows above; an index outside the items gives an empty rectangle,
    // which contains no point.
    int top = 0;
    for (int i = 0; i < index && i < int(m_items.size()); ++i)
        top += RowHeight(i);
    if (index < 0 || index >= int(m_items.size()))
        return {};
    return {0, top, m_nWidth, RowHeight(index)};
}

int CBitmapMenuStrip::ItemAt(QPoint point) const {
    for (int i = 0; i < int(m_items.size()); ++i)
        if (ItemRect(i).contains(point))
            return i;
    // -1 when the point is on no row, for instance below the last one.
    return -1;
}

// Separators and disabled items can be neither highlighted by the mouse nor run.
bool CBitmapMenuStrip::Selectable(int index) const {
    return index >= 0 && index < int(m_items.size()) && !m_items[std::size_t(index)].IsSeparator() &&
           m_items[std::size_t(index)].enabled;
}

void CBitmapMenuStrip::SetHotItem(int index) {
    // Setting the same item again neither repaints nor reports.
    if (index == m_nHot)
        return;
    m_nHot = index;
    update();
    // m_nLastHot is not reset by clearing the highlight, so leaving a row and coming back to it
    // reports nothing; only a move to a different item is reported.
    if (m_nHot >= 0 && m_nHot != m_nLastHot) {
        m_nLastHot = m_nHot;
        // The owner hears of every new highlighted item (a sub-menu by its position).
        const BitmapMenuItem& item = m_items[std::size_t(m_nHot)];
        if (m_pLevel->Owner().menuSelect)
            m_pLevel->Owner().menuSelect(item.IsPopup() ? UINT(m_nHot) : item.id, item.IsPopup());
    }
}

// Steps by step and wraps: with 5 items and item 4 highlighted, step 1 gives (4+1+5)%5 = 0. At
// most n tries, so a menu with nothing selectable leaves the highlight unchanged.
void CBitmapMenuStrip::MoveHot(int step) {
    const int n = int(m_items.size());
    if (n == 0)
        return;
    // From no highlighted item, Down starts at the first item and Up at the last.
    int i = m_nHot >= 0 ? m_nHot : (step > 0 ? -1 : n);
    for (int tries = 0; tries < n; ++tries) {
        i = (i + step + n) % n;
        if (Selectable(i)) {
            SetHotItem(i);
            return;
        }
    }
}

// False when no non-separator item has this mnemonic, so the caller can handle the key; disabled
// items still count as matches. A unique match is highlighted and run when selectable.
bool CBitmapMenuStrip::OnCharacter(QChar c) {
    const QChar wanted = c.toLower();
    std::vector<int> matches;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (!m_items[std::size_t(i)].IsSeparator() && mnemonicOf(m_items[std::size_t(i)].text) == wanted)
            matches.push_back(i);
    if (matches.empty())
        return false;
    if (matches.size() == 1) {
        // A disabled item's mnemonic does nothing.
        if (Selectable(matches[0])) {
            SetHotItem(matches[0]);
            m_pLevel->RunItem(matches[0], true);
        }
        return true;
    }
    // With several items sharing the mnemonic none is run; the highlight moves to the first match
    // below the current one and wraps, so matches 1 and 4 with item 4 highlighted go back to 1.
    auto next = std::find_if(matches.begin(), matches.end(), [this](int i) { return i > m_nHot; });
    SetHotItem(next != matches.end() ? *next : matches.front());
    return true;
}

void CBitmapMenuStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(m_font);
    const QPalette pal = palette();
    const QColor menu = pal.color(QPalette::Window), menuText = pal.color(QPalette::WindowText);
    const QColor highlight = pal.color(QPalette::Highlight),
                 highlightText = pal.color(QPalette::HighlightedText);
    const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText),
                 light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Mid);
    for (int i = 0; i < int(m_items.size()); ++i) {
        const BitmapMenuItem& item = m_items[std::size_t(i)];
        const QRect r = ItemRect(i);
        if (item.IsSeparator()) {
            p.fillRect(r, menu);
            p.setPen(shadow);
            p.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
            p.setPen(light);
            p.drawLine(r.left() + 2, r.center().y() + 1, r.right() - 2, r.center().y() + 1);
            continue;
        }
        // An item whose sub-menu is open stays highlighted while the mouse is over the sub-menu.
        const bool hot = i == m_nHot || i == m_nOpenItem;
        const QColor back = hot ? highlight : menu;
        QColor text = hot ? highlightText : menuText;
        if (!item.enabled)
            text = grey;
        p.fillRect(r.adjusted(1, 0, 0, 0), back);

        // The check square, as high as the row, with a sunken edge and a dither when checked.
        const QRect check(r.left(), r.top(), r.height(), r.height());
        if (item.checked) {
            const QRect box = check.adjusted(2, 2, -2, -2);
            // A highlighted checked row keeps the highlight colour behind the tick instead of the
            // dither.
            if (!hot) {
                QBrush dither(light, Qt::Dense4Pattern);
                p.fillRect(box, menu);
                p.fillRect(box, dither);
            }
            p.setPen(shadow);
            // Shadow on the top and left, light on the bottom and right, so the square looks
            // sunken.
            p.drawLine(box.topLeft(), box.topRight());
            p.drawLine(box.topLeft(), box.bottomLeft());
            p.setPen(light);
            p.drawLine(box.bottomLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomRight());
            QPainterPath tick;
            const QPointF c = box.center();
            tick.moveTo(c.x() - 3.5, c.y());
            tick.lineTo(c.x() - 1, c.y() + 2.5);
            tick.lineTo(c.x() + 3.5, c.y() - 2.5);
            p.setPen(QPen(hot ? highlightText : menuText, 2));
            p.drawPath(tick);
        }

        // Text starts two pixels after the check square and stops m_nCheckSize short of the right
        // edge, leaving room for the arrow; the accelerator is right-aligned inside this.
        QRect textRect = r.adjusted(check.width() + 2, 0, -m_nCheckSize, 0);
        const QString label = labelOf(item.text), accel = acceleratorOf(item.text);
        auto drawTexts = [&](const QRect& at, const QColor& colour) {
            p.setPen(colour);
            drawLabel(p, at, label);
            if (!accel.isEmpty())
                p.drawText(at, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accel);
        };
        // A disabled row not highlighted draws its text twice: a light copy one pixel down and
        // right, then grey over it.
        if (!item.enabled && !hot)
            drawTexts(textRect.translated(1, 1), light); // embossed
        drawTexts(textRect, text);

        if (item.IsPopup()) {
            const int C = m_nCheckSize;
            // A C-sized square starting 3C/4 left of the right edge, centred vertically, then
            // shrunk by 3C/10 on each side; with C = 17 that leaves a 7-pixel box, and the
            // triangle runs from its left corners to its centre, pointing right.
            QRect box(r.right() + 1 - 3 * C / 4, r.top() + (r.height() - C) / 2, C, C);
            box.adjust(3 * C / 10, 3 * C / 10, -3 * C / 10, -3 * C / 10);
            QPainterPath arrow;
            arrow.moveTo(box.topLeft());
            arrow.lineTo(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
            arrow.lineTo(box.bottomLeft());
            arrow.closeSubpath();
            p.setPen(text);
            p.setBrush(text);
            p.drawPath(arrow);
            p.setBrush(Qt::NoBrush);
        }
    }
}

void CBitmapMenuStrip::mouseMoveEvent(QMouseEvent* event) {
    const int i = ItemAt(event->position().toPoint());
    // Moving within the same row does nothing, so a sub-menu is not reopened on every move.
    if (i == m_nHot)
        return;
    if (!Selectable(i)) {
        SetHotItem(-1);
        return;
    }
    SetHotItem(i);
    // Hovering opens a sub-menu at once and closes one opened from another item.
    if (m_items[std::size_t(i)].IsPopup())
        m_pLevel->OpenSubMenu(i, false);
    else
        m_pLevel->CloseChild();
}

void CBitmapMenuStrip::mousePressEvent(QMouseEvent* event) {
    const int i = ItemAt(event->position().toPoint());
    // Only a left press on a selectable row runs an item; sub-menu rows go to RunItem as well.
    if (!Selectable(i) || event->button() != Qt::LeftButton)
        return;
    m_pLevel->RunItem(i, false);
}

void CBitmapMenuStrip::leaveEvent(QEvent*) {
    // While a sub-menu is open, the mouse leaving for it keeps the highlight on its item.
    if (m_nOpenItem < 0)
        SetHotItem(-1);
}

} // namespace uikit
