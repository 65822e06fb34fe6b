#pragma once

// A popup menu drawn by the kit: each level is a small top-most window with an optional
// bitmap band (the sidebar) on its left and a strip of items drawn like menu items (check
// marks, grey disabled items, accelerator texts, an arrow for sub-menus). Sub-menus open
// beside their item when it is hovered, clicked or entered with the keyboard; choosing an
// item posts its command to the owner and closes every level; Escape, Alt, F10 or a click
// outside closes the whole menu. Every level is placed so that it stays on its screen.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <platform/WinUser.h>
#include <string>
#include <vector>

namespace uikit {

// One menu item: a command (id), a separator (id 0, no items) or a sub-menu (items).
struct BitmapMenuItem {
    UINT id = 0;
    std::string text; // "&" marks the mnemonic; a tab starts the accelerator text
    bool enabled = true;
    bool checked = false;
    std::vector<BitmapMenuItem> items;

    bool IsSeparator() const { return id == 0 && items.empty(); }
    bool IsPopup() const { return !items.empty(); }
};
using BitmapMenu = std::vector<BitmapMenuItem>;

// What the menu tells the window that owns it.
struct BitmapMenuOwner {
    // Before a level is built: the owner sets its items' enabled and checked states.
    std::function<void(BitmapMenu& level)> initMenuPopup;
    // The chosen command, delivered after every level has closed.
    std::function<void(UINT id)> command;
    // The highlighted item changed (its id, or its position for a sub-menu item).
    std::function<void(UINT idOrPosition, bool popup)> menuSelect;
    // A typed character that no item has: true closes the menu.
    std::function<bool(char character)> menuChar;
};

class CBitmapMenuStrip;

// Placement of a level of size `size` on the screen area `desktop`: the top level at a point,
// a sub-menu beside its item's rectangle; first the position that fits, then the result is
// moved back onto the screen where it still overflows.
QPoint PlaceTopLevelMenu(const QRect& desktop, QPoint at, QSize size);
QPoint PlaceSubMenu(const QRect& desktop, const QRect& item, QSize size);

class CQxBitmapMenu2 : public QWidget {
public:
    // The editor's callers pass (16, 0, its 16 x 200 sidebar band, FALSE).
    CQxBitmapMenu2(int nSidebarWidth, DWORD bSidebarOnSubmenus, const QImage& sidebar, BOOL bStretch);
    ~CQxBitmapMenu2() override;
    CQxBitmapMenu2(const CQxBitmapMenu2&) = delete;
    CQxBitmapMenu2& operator=(const CQxBitmapMenu2&) = delete;

    // The items this level shows (the caller's menu; the menu keeps its own copy).
    void Attach(BitmapMenu menu) { m_menu = std::move(menu); }
    const BitmapMenu& Menu() const { return m_menu; }

    // Shows the menu at the screen point (x, y) for `owner` and runs until it closes; nFlags
    // is ignored. FALSE when there is no owner window. The command is not returned: it goes
    // to the owner's command callback.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, QWidget* pOwner, const BitmapMenuOwner& owner);

    // Shows the level without running it (the tests and the screenshots look at it this way);
    // CloseAll ends a running menu.
    void ShowAt(int x, int y, QWidget* pOwner, const BitmapMenuOwner& owner);
    void CloseAll();

    // The open sub-menu level, NULL when none.
    CQxBitmapMenu2* OpenChild() const { return m_pOpenChild; }
    CBitmapMenuStrip* Strip() const { return m_pStrip; }
    int SidebarWidth() const { return m_nSidebarWidth; }
    const BitmapMenuOwner& Owner() const { return m_owner; }

    // Opens the sub-menu of item `index` (from the keyboard: its first item highlighted).
    void OpenSubMenu(int index, bool keyboard);
    // Runs item `index`: opens its sub-menu, or sends its command and closes the whole menu.
    void RunItem(int index, bool keyboard);
    // The level above closes the one opened from it.
    void CloseChild();

    // The sidebar band the editor's menus show: the program's colours in a 16 x 200 picture.
    static QImage DefaultSidebar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CQxBitmapMenu2(CQxBitmapMenu2* parentLevel, BitmapMenu menu, bool keyboard);
    void Build(QWidget* parentWindow);
    void Place(QPoint at, const QRect* item);
    CQxBitmapMenu2* TopLevel();
    void Finish(UINT command);

    BitmapMenu m_menu;
    QWidget* m_pOwner = nullptr;
    BitmapMenuOwner m_owner;
    CQxBitmapMenu2* m_pParentLevel = nullptr;
    CQxBitmapMenu2* m_pOpenChild = nullptr;
    QImage m_hSidebar;
    DWORD m_bSidebarOnSubmenus = 0;
    BOOL m_bStretchSidebar = FALSE;
    int m_nSidebarWidth = 0;
    DWORD m_dwTrackFlags = 0;
    CBitmapMenuStrip* m_pStrip = nullptr;
    bool m_bRunning = false;
    bool m_bClosed = false;
    UINT m_nChosen = 0;
    std::function<void()> m_quitLoop;
};

} // namespace uikit
