/*
 * Shows a popup menu of bitmap items as a chain of frameless popup windows, one per open level,
 * and runs it modally. TrackPopupMenu shows the top level, then spins a local event loop until
 * CloseAll quits it. Each level draws the sidebar and border, and hosts a CBitmapMenuStrip that
 * lays out the items. Levels are linked both ways by m_pParentLevel and m_pOpenChild. The closed
 * state and the chosen command live on the level that TopLevel finds, and the command reaches the
 * owner through a zero-delay timer after the menu is hidden.
 */
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <uikit/BitmapMenuStrip.h>
#include <uikit/QxBitmapMenu2.h>

namespace uikit {

namespace {

// Marks a level built as a submenu; only the submenu constructor sets it.
constexpr DWORD kSubMenuLevel = 0x1;
// Set when a level is opened from the keyboard, so showing it moves the hot item forward once; it
// is cleared as soon as the level has been shown.
constexpr DWORD kFromKeyboard = 0x100;
constexpr int kSidebarWordTop = 4; // the band's rows above its word

// The first position that fits; a level that fits nowhere is moved back onto the screen
// (left and top edges win), so no part of a menu is ever out of reach.
QPoint keepOnScreen(const QRect& desktop, QPoint p, QSize size) {
    // Each axis is clamped to the range from the near edge to the far edge minus the size, and the
    // max is applied last. Example: on a desktop 1280 wide with x 1200 and width 200, min(1200,
    // 1080) gives 1080. With width 1500, min(1200, -220) and then max(0, -220) give 0.
    p.setX(std::max(desktop.left(), std::min(p.x(), desktop.right() + 1 - size.width())));
    p.setY(std::max(desktop.top(), std::min(p.y(), desktop.bottom() + 1 - size.height())));
    return p;
}

// Uses the screen under the point, else the primary screen, else a fixed area when there is no
// screen at all.
QRect screenAreaAt(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
}

} // namespace

// Tries below-right, below-left, above-right and above-left of the point, in that order, and takes
// the first that fits; if none fits, the point itself is clamped. Example: on a 1280x1024 desktop
// at (1200, 100) with size 200x300, 1400 is not under 1280, but 1000 > 0 and 400 < 1024, so the
// menu opens at (1000, 100).
QPoint PlaceTopLevelMenu(const QRect& desktop, QPoint at, QSize size) {
    const int w = size.width(), h = size.height();
    const int right = desktop.right() + 1, bottom = desktop.bottom() + 1;
    const int x = at.x(), y = at.y();
    QPoint p(x, y);
    if (x + w < right && y + h < bottom)
        p = {x, y};
    else if (x - w > desktop.left() && y + h < bottom)
        p = {x - w, y};
    else if (x + w < right && y - h > desktop.top())
        p = {x, y - h};
    else if (x - w > desktop.left() && y - h > desktop.top())
        p = {x - w, y - h};
    return keepOnScreen(desktop, p, size);
}

// Tries right of the item aligned with its top, right aligned with its bottom, left aligned top,
// then left aligned bottom, and takes the first that fits. Adding one to QRect's inclusive right
// and bottom makes those edges exclusive.
QPoint PlaceSubMenu(const QRect& desktop, const QRect& item, QSize size) {
    const int w = size.width(), h = size.height();
    const int right = desktop.right() + 1, bottom = desktop.bottom() + 1;
    const int itemRight = item.right() + 1, itemBottom = item.bottom() + 1;
    QPoint p(itemRight, item.top());
    if (itemRight + w < right && item.top() + h < bottom)
        p = {itemRight, item.top()};
    else if (itemRight + w < right && itemBottom - h > desktop.top())
        p = {itemRight, itemBottom - h};
    else if (item.left() - w > desktop.left() && item.top() + h < bottom)
        p = {item.left() - w, item.top()};
    else if (item.left() - w > desktop.left() && itemBottom - h > desktop.top())
        p = {item.left() - w, itemBottom - h};
    return keepOnScreen(desktop, p, size);
}

// Builds the default sidebar band: a 16 by 200 vertical gradient with a word drawn a quarter turn
// upright.
QImage CQxBitmapMenu2::DefaultSidebar() {
    QImage band(16, 200, QImage::Format_RGB888);
    QPainter p(&band);
    QLinearGradient shade(0, 0, 0, 200);
    shade.setColorAt(0, QColor(20, 40, 90));
    shade.setColorAt(1, QColor(70, 110, 170));
    p.fillRect(band.rect(), shade);
    p.setPen(QColor(230, 235, 245));
    QFont font("DejaVu Sans", 8, QFont::Bold);
    p.setFont(font);
    // The band is drawn at its own size from the menu's top, and a menu shows only as much of
    // it as it is tall: the word reads upwards from just under the top, so the shortest menu
    // the editor opens (five items and two separators) still shows all of it.
    const QString word = QStringLiteral("Quillmere");
    const int length = QFontMetrics(font).horizontalAdvance(word);
    // After the -90 degree rotation, text runs up the band from the translated origin. Putting
    // that origin at kSidebarWordTop plus the text length ends the word kSidebarWordTop rows under
    // the top, with its baseline at x 12 inside the 16-pixel band.
    p.translate(12, kSidebarWordTop + length);
    p.rotate(-90);
    p.drawText(0, 0, word);
    return band;
}

// Top-level constructor; a negative sidebar width becomes zero. Qt::Popup gives the window the
// popup grab, and Qt hides it on a click outside, which hideEvent reacts to.
CQxBitmapMenu2::CQxBitmapMenu2(int nSidebarWidth, DWORD bSidebarOnSubmenus, const QImage& sidebar,
                               BOOL bStretch)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_hSidebar(sidebar),
      m_bSidebarOnSubmenus(bSidebarOnSubmenus), m_bStretchSidebar(bStretch),
      m_nSidebarWidth(std::max(0, nSidebarWidth)) {
    setObjectName("BitmapMenu");
    // Closing never deletes a level; CloseChild frees submenu levels with deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Submenu level: it takes the parent's sidebar image and width only when sidebars are on for
// submenus, and otherwise width 0 and no image. It shares the parent's owner widget and callbacks.
CQxBitmapMenu2::CQxBitmapMenu2(CQxBitmapMenu2* parentLevel, BitmapMenu menu, bool keyboard)
    : CQxBitmapMenu2(parentLevel->m_bSidebarOnSubmenus ? parentLevel->m_nSidebarWidth : 0,
                     parentLevel->m_bSidebarOnSubmenus,
                     parentLevel->m_bSidebarOnSubmenus ? parentLevel->m_hSidebar : QImage(),
                     parentLevel->m_bStretchSidebar) {
    m_pParentLevel = parentLevel;
    m_menu = std::move(menu);
    m_dwTrackFlags = kSubMenuLevel | (keyboard ? kFromKeyboard : 0);
    m_pOwner = parentLevel->m_pOwner;
    m_owner = parentLevel->m_owner;
}

// Closes any deeper level first, then unlinks itself if the parent still points here, so the
// parent never keeps a dangling child.
CQxBitmapMenu2::~CQxBitmapMenu2() {
    CloseChild();
    if (m_pParentLevel && m_pParentLevel->m_pOpenChild == this)
        m_pParentLevel->m_pOpenChild = nullptr;
}

// Follows m_pParentLevel up to the level with no parent.
CQxBitmapMenu2* CQxBitmapMenu2::TopLevel() {
    CQxBitmapMenu2* level = this;
    while (level->m_pParentLevel)
        level = level->m_pParentLevel;
    return level;
}

// Lets the owner fill the items first, then replaces the strip and sizes the window to a 3-pixel
// border plus the sidebar on the left. Example: content 150x200 with a 16-pixel sidebar gives a
// 172x206 window and puts the strip at (19, 3).
void CQxBitmapMenu2::Build(QWidget* /*parentWindow*/) {
    if (m_owner.initMenuPopup)
        m_owner.initMenuPopup(m_menu);
    delete m_pStrip;
    m_pStrip = new CBitmapMenuStrip(this, m_menu);
    const QSize content = m_pStrip->ContentSize();
    m_pStrip->setGeometry(m_nSidebarWidth + 3, 3, content.width(), content.height());
    resize(content.width() + m_nSidebarWidth + 6, content.height() + 6);
}

// A submenu is placed beside its item, on the screen that holds the item's centre; a top level is
// placed beside the point.
void CQxBitmapMenu2::Place(QPoint at, const QRect* item) {
    const QRect desktop = screenAreaAt(item ? item->center() : at);
    move(item ? PlaceSubMenu(desktop, *item, size()) : PlaceTopLevelMenu(desktop, at, size()));
}

// Resets the closed flag and the choice, so the same object can be tracked again.
void CQxBitmapMenu2::ShowAt(int x, int y, QWidget* pOwner, const BitmapMenuOwner& owner) {
    m_pOwner = pOwner;
    m_owner = owner;
    m_bClosed = false;
    m_nChosen = 0;
    Build(pOwner);
    Place({x, y}, nullptr);
    show();
    setFocus(Qt::PopupFocusReason);
    // Moves the hot item forward once for a keyboard-opened menu, then drops the flag so a later
    // show does not repeat it.
    if (m_dwTrackFlags & kFromKeyboard)
        m_pStrip->MoveHot(1);
    m_dwTrackFlags &= ~kFromKeyboard;
}

// Returns FALSE only when there is no owner, and TRUE otherwise, whether or not a command was
// chosen.
BOOL CQxBitmapMenu2::TrackPopupMenu(UINT /*nFlags*/, int x, int y, QWidget* pOwner,
                                    const BitmapMenuOwner& owner) {
    if (!pOwner)
        return FALSE;
    // Guards the owner across the nested loop, during which it may be destroyed.
    QPointer<QWidget> guardOwner(pOwner);
    ShowAt(x, y, pOwner, owner);
    QEventLoop loop;
    m_quitLoop = [&loop] { loop.quit(); };
    m_bRunning = true;
    // If the menu closed while being shown, CloseAll ran before m_quitLoop was set, so the loop is
    // skipped because nothing would ever quit it.
    if (!m_bClosed)
        loop.exec();
    m_bRunning = false;
    m_quitLoop = nullptr;
    CloseChild();
    hide();
    // The command arrives as a posted message would: after the menu is gone.
    if (m_nChosen && m_owner.command && guardOwner) {
        const UINT id = m_nChosen;
        auto command = m_owner.command;
        // With the owner as the timer's context object, Qt drops the call if the owner is
        // destroyed before the timer fires.
        QTimer::singleShot(0, guardOwner.data(), [command, id] { command(id); });
    }
    return TRUE;
}

// Records the command on the top level and closes every level, which quits the loop in
// TrackPopupMenu.
void CQxBitmapMenu2::Finish(UINT command) {
    CQxBitmapMenu2* top = TopLevel();
    top->m_nChosen = command;
    top->CloseAll();
}

// Runs at most once per tracking, guarded by the top level's m_bClosed; quitting the loop is what
// returns control to TrackPopupMenu.
void CQxBitmapMenu2::CloseAll() {
    CQxBitmapMenu2* top = TopLevel();
    if (top->m_bClosed)
        return;
    top->m_bClosed = true;
    top->CloseChild();
    top->hide();
    if (top->m_quitLoop)
        top->m_quitLoop();
}

// Closes the open child and, recursively, every level below it, then clears the strip's open-item
// mark.
void CQxBitmapMenu2::CloseChild() {
    if (!m_pOpenChild)
        return;
    CQxBitmapMenu2* child = m_pOpenChild;
    m_pOpenChild = nullptr;
    child->CloseChild();
    // Detaching before hide makes the child's hideEvent see no parent, so hiding it never reaches
    // this level's CloseAll.
    child->m_pParentLevel = nullptr;
    child->hide();
    child->deleteLater();
    if (m_pStrip)
        m_pStrip->SetOpenItem(-1);
}

// Does nothing for an index out of range, for an item without a submenu, or when that submenu is
// already open.
void CQxBitmapMenu2::OpenSubMenu(int index, bool keyboard) {
    if (index < 0 || index >= int(m_menu.size()) || !m_menu[size_t(index)].IsPopup())
        return;
    if (m_pStrip && m_pStrip->OpenItem() == index && m_pOpenChild)
        return;
    CloseChild();
    auto* child = new CQxBitmapMenu2(this, m_menu[size_t(index)].items, keyboard);
    m_pOpenChild = child;
    m_pStrip->SetOpenItem(index);
    child->Build(this);
    QRect item = m_pStrip->ItemRect(index);
    item.moveTopLeft(m_pStrip->mapToGlobal(item.topLeft()));
    // Pulls the item's right edge left by the sidebar width before placement, so a child placed to
    // the right starts that many pixels inside the item.
    item.setRight(item.right() - m_nSidebarWidth);
    child->Place({}, &item);
    child->show();
    child->setFocus(Qt::PopupFocusReason);
    if (child->m_dwTrackFlags & kFromKeyboard)
        child->m_pStrip->MoveHot(1);
    child->m_dwTrackFlags &= ~kFromKeyboard;
}

// Separators and disabled items do nothing. A submenu item opens its level, and any other item
// ends the menu with its id.
void CQxBitmapMenu2::RunItem(int index, bool keyboard) {
    if (index < 0 || index >= int(m_menu.size()))
        return;
    const BitmapMenuItem& item = m_menu[size_t(index)];
    if (item.IsSeparator() || !item.enabled)
        return;
    if (item.IsPopup())
        OpenSubMenu(index, keyboard);
    else
        Finish(item.id);
}

// The black fill shows around the strip as the border. The sidebar is either stretched to the
// sidebar width and full height, or drawn at its own size from the top-left.
void CQxBitmapMenu2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_hSidebar.isNull() && m_nSidebarWidth > 0) {
        if (m_bStretchSidebar)
            p.drawImage(QRect(0, 0, m_nSidebarWidth, height()), m_hSidebar);
        else
            p.drawImage(0, 0, m_hSidebar);
    }
}

void CQxBitmapMenu2::keyPressEvent(QKeyEvent* event) {
    // The deepest open level takes the key.
    if (m_pOpenChild && m_pOpenChild->isVisible()) {
        m_pOpenChild->keyPressEvent(event);
        return;
    }
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
    // Escape, Alt and F10 close every level.
    case Qt::Key_Alt:
    case Qt::Key_F10:
        CloseAll();
        return;
    case Qt::Key_Left:
        // Left closes this level through its parent; on the top level it does nothing.
        if (m_pParentLevel)
            m_pParentLevel->CloseChild();
        return;
    case Qt::Key_Right: {
        const int hot = m_pStrip->HotItem();
        // Right acts only on a submenu item; on a plain item it does nothing, unlike Enter.
        if (hot >= 0 && m_menu[size_t(hot)].IsPopup())
            RunItem(hot, true);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunItem(m_pStrip->HotItem(), true);
        return;
    case Qt::Key_Up:
        m_pStrip->MoveHot(-1);
        return;
    case Qt::Key_Down:
        m_pStrip->MoveHot(1);
        return;
    default:
        break;
    }
    // Printable characters go to the strip first. Only if the strip does not take the character
    // does the owner's menuChar callback decide whether the whole menu closes.
    const QString text = event->text();
    if (text.isEmpty() || !text[0].isPrint())
        return;
    if (!m_pStrip->OnCharacter(text[0]) && m_owner.menuChar && m_owner.menuChar(char(text[0].toLatin1())))
        CloseAll();
}

void CQxBitmapMenu2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A popup hidden by a click outside the menu closes every level; a level hidden because
    // the menu moves between its own levels does not.
    if (!m_pParentLevel && !m_bClosed) {
        // The check waits one turn of the event loop, so a level that is shown again in the
        // meantime stays open.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                CloseAll();
        });
    } else if (m_pParentLevel && !m_bClosed) {
        // A submenu hidden while another popup is active counts as a move between levels. With no
        // popup active, the whole menu closes, checked again after one turn of the loop.
        QWidget* active = QApplication::activePopupWidget();
        if (!active)
            QTimer::singleShot(0, this, [this] {
                if (m_pParentLevel && !QApplication::activePopupWidget())
                    m_pParentLevel->CloseAll();
            });
    }
}

} // namespace uikit
