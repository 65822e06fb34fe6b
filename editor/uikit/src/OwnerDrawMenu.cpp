/*
 * Owner-drawn menu items. ConvertToOwnerDraw walks a menu bar and installs a QProxyStyle on each
 * menu and submenu, and it tags each command action with its text in a dynamic property. The style
 * then turns the drawing and sizing of tagged items into DRAWITEMSTRUCT and MEASUREITEMSTRUCT
 * calls back into DrawItem and MeasureItem. Images registered with LoadImages are matched to items
 * by the action's data as a command id. Untagged items, separators and other elements fall through
 * to the base style.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <platform/WindowsFonts.h>
#include <uikit/EdgeDrawing.h>
#include <uikit/OwnerDrawMenu.h>

namespace uikit {

namespace {

const char* const kTextProperty = "qmOwnerDrawText";

// The text's place in an item: right of the image column, with a margin before the edge.
constexpr int kTextIndent = 23;
constexpr int kTextRightMargin = 8;

// The width a label takes on screen: a mnemonic "&" is not drawn, "&&" draws one "&".
int labelWidth(const QFontMetrics& metrics, QString label) {
    // A placeholder keeps "&&" apart while single "&" marks are removed. For example, "&File"
    // measures as "File" and "A&&B" as "A&B".
    label.replace(QLatin1String("&&"), QLatin1String("\x01"));
    label.remove(QLatin1Char('&'));
    label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return metrics.horizontalAdvance(label);
}

QString labelPart(const QString& text) {
    return text.section('\t', 0, 0);
}

QString acceleratorPart(const QString& text) {
    // Everything after the first tab. For example, "Open\tCtrl+O" splits into "Open" and "Ctrl+O".
    return text.contains('\t') ? text.section('\t', 1) : QString();
}

// The owner-drawn commands of one menu, found by what the style is asked about.
QAction* ownerDrawnAction(const QWidget* widget, const QStyleOptionMenuItem* option, bool byPlace) {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (!menu || option->menuItemType != QStyleOptionMenuItem::Normal)
        return nullptr;
    // Drawing finds the action under the item's rectangle. Sizing instead matches the label, so of
    // two tagged actions with the same label, the first answers for both.
    if (byPlace) {
        QAction* at = menu->actionAt(option->rect.center());
        return at && at->property(kTextProperty).isValid() ? at : nullptr;
    }
    const QString label = labelPart(option->text);
    for (QAction* action : menu->actions())
        if (action->property(kTextProperty).isValid() && labelPart(action->text()) == label)
            return action;
    return nullptr;
}

QString itemText(const QAction* action) {
    // The menu's own text while it has one, else the text kept at conversion.
    return action->text().isEmpty() ? action->property(kTextProperty).toString() : action->text();
}

class OwnerDrawStyle : public QProxyStyle {
public:
    explicit OwnerDrawStyle(const COwnerDrawMenu& menu) : QProxyStyle(), m_menu(menu) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        QAction* action = element == CE_MenuItem && item ? ownerDrawnAction(widget, item, true) : nullptr;
        if (!action) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        DRAWITEMSTRUCT draw;
        draw.itemID = action->data().toUInt();
        draw.itemData = itemText(action);
        draw.rcItem = option->rect;
        draw.selected = option->state & State_Selected;
        draw.grayed = !(option->state & State_Enabled);
        // A checked state counts only for checkable items.
        draw.checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
        draw.hDC = painter;
        m_menu.DrawItem(&draw);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        QAction* action = type == CT_MenuItem && item ? ownerDrawnAction(widget, item, false) : nullptr;
        if (!action)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        MEASUREITEMSTRUCT measure;
        measure.itemID = action->data().toUInt();
        measure.itemData = itemText(action);
        m_menu.MeasureItem(&measure);
        // The system adds its check-mark width back to what the owner measured.
        return QSize(measure.itemWidth + COwnerDrawMenu::CheckMarkWidth(), measure.itemHeight);
    }

private:
    const COwnerDrawMenu& m_menu;
};

} // namespace

COwnerDrawMenu::COwnerDrawMenu()
    : m_font(platform::ui::mappedFontFamily("Verdana")), m_style(std::make_unique<OwnerDrawStyle>(*this)) {
    const QPalette palette = QApplication::palette();
    m_clrMenuText = palette.color(QPalette::WindowText);
    m_clrHighlightText = palette.color(QPalette::HighlightedText);
    m_clrMenu = palette.color(QPalette::Window);
    m_clrHighlight = palette.color(QPalette::Highlight);
    m_font.setPointSize(8);
}

COwnerDrawMenu::~COwnerDrawMenu() {
    // The menus may outlive this object: they go back to the application's style.
    for (const QPointer<QMenu>& menu : m_menus)
        if (menu)
            menu->setStyle(nullptr);
}

int COwnerDrawMenu::CheckMarkWidth() {
    return 13;
}

int COwnerDrawMenu::MenuHeight() {
    return 19;
}

BOOL COwnerDrawMenu::LoadImages(const QImage& normal, const QImage& second, int cx, int cy, const UINT* pIDs,
                                int nCount) {
    // If either image is null nothing is registered. Otherwise id i maps to the i-th cx-wide cell
    // of the strip, and an id loaded again takes its latest cell.
    if (normal.isNull() || second.isNull())
        return FALSE;
    m_normalStrips.push_back(normal);
    m_secondStrips.push_back(second);
    for (int i = 0; pIDs && i < nCount; ++i) {
        ImageRecord record;
        record.id = pIDs[i];
        record.cx = cx;
        record.cy = cy;
        record.strip = m_normalStrips.size() - 1;
        record.cell = QRect(i * cx, 0, cx, cy);
        m_images[record.id] = record;
    }
    return TRUE;
}

BOOL COwnerDrawMenu::ConvertToOwnerDraw(QMenuBar* bar) {
    if (!bar)
        return FALSE;
    for (QAction* top : bar->actions())
        if (top->menu())
            ConvertMenu(top->menu());
    return TRUE;
}

void COwnerDrawMenu::ConvertMenu(QMenu* menu) {
    // Each menu gets the style once, however often it is converted.
    if (std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) {
        m_menus.emplace_back(menu);
        menu->setStyle(m_style.get());
    }
    for (QAction* action : menu->actions()) {
        // Submenu and separator actions stay untagged and keep the base style's drawing.
        if (action->menu())
            ConvertMenu(action->menu());
        else if (!action->isSeparator())
            action->setProperty(kTextProperty, action->text());
    }
}

void COwnerDrawMenu::MeasureItem(MEASUREITEMSTRUCT* lpMeasure) const {
    const QFontMetrics metrics(m_font);
    const QString label = labelPart(lpMeasure->itemData), accel = acceleratorPart(lpMeasure->itemData);
    int textWidth = labelWidth(metrics, label);
    if (!accel.isEmpty())
        textWidth += metrics.averageCharWidth() * 4 + metrics.horizontalAdvance(accel);
    const auto image = m_images.find(lpMeasure->itemID);
    const bool hasImage = image != m_images.end();
    // Room for the image column and, at the least, for the whole text where DrawItem puts it:
    // 21 pixels beside the text would cut its last letters at the item's right margin.
    const int extra = std::max(hasImage && image->second.cx > 16 ? image->second.cx + 2 : 21,
                               kTextIndent + kTextRightMargin);
    // CheckMarkWidth is subtracted here and added back by the style, so the final width is
    // textWidth + extra. Extra is at least 31: a 24-pixel image still gives 31, while a 32-pixel
    // image gives 34.
    lpMeasure->itemWidth = textWidth + extra - CheckMarkWidth();
    int height = metrics.height();
    if (hasImage)
        height = std::max(height, image->second.cy + 2);
    // Rows are never lower than MenuHeight, and are raised to an image's height plus 2.
    lpMeasure->itemHeight = std::max(height, MenuHeight());
}

void COwnerDrawMenu::DrawCheckMark(QPainter& p, QPoint at, bool grayed) const {
    QPainterPath tick;
    tick.moveTo(at + QPointF(3.5, 8));
    tick.lineTo(at + QPointF(6.5, 11));
    tick.lineTo(at + QPointF(12.5, 4.5));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grayed ? SysButtonShadow() : QColor(Qt::black), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.restore();
}

void COwnerDrawMenu::DrawItem(DRAWITEMSTRUCT* lpDraw) const {
    QPainter& p = *lpDraw->hDC;
    const QRect R = lpDraw->rcItem;
    const QRect textRect = R.adjusted(kTextIndent, 0, -kTextRightMargin, 0);
    const QPoint imageAt(R.left() + 2, R.top() + 2);
    const auto image = m_images.find(lpDraw->itemID);
    const bool hasImage = image != m_images.end();

    p.save();
    p.setFont(m_font);
    p.fillRect(R, m_clrMenu);
    if (lpDraw->selected)
        p.fillRect(hasImage ? R.adjusted(21, 0, 0, 0) : R, m_clrHighlight);

    const QString label = labelPart(lpDraw->itemData), accel = acceleratorPart(lpDraw->itemData);
    auto drawText = [&](const QRect& r, const QColor& colour) {
        p.setPen(colour);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        p.drawText(r, flags | Qt::AlignLeft, label);
        if (!accel.isEmpty())
            p.drawText(r, flags | Qt::AlignRight, accel);
    };
    if (!lpDraw->grayed) {
        drawText(textRect, lpDraw->selected ? m_clrHighlightText : m_clrMenuText);
    } else if (lpDraw->selected) {
        drawText(textRect, SysButtonFace());
    } else {
        // Grayed, unselected text is embossed: a white copy one pixel down-right, then the shadow
        // colour on top.
        drawText(textRect.translated(1, 1), Qt::white);
        drawText(textRect, SysButtonShadow());
    }

    if (hasImage) {
        const ImageRecord& record = image->second;
        p.drawImage(QRect(imageAt, record.cell.size()), m_normalStrips[record.strip], record.cell);
        // The image gets a raised one-pixel frame while its item is selected.
        if (lpDraw->selected)
            Draw3dRect(p, QRect(imageAt - QPoint(1, 1), record.cell.size() + QSize(2, 2)), Qt::white,
                       QColor(128, 128, 128));
    } else if (lpDraw->checked) {
        DrawCheckMark(p, imageAt, lpDraw->grayed);
    }
    p.restore();
}

} // namespace uikit
