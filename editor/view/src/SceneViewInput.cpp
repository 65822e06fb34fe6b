// The view's window events: Qt's mouse, wheel, key and context-menu events turned into the
// view's message handlers, the F12 redraw keys, and the context menu shown as a bitmap
// popup menu owned by the top-level window.

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <platform/VirtualKeys.h>
#include <uikit/QxBitmapMenu2.h>
#include <view/SceneView.h>

namespace {

UINT keyState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    UINT keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    // The rubber band's subtract bit: the first extra button, or Alt on a mouse without one.
    if ((buttons & Qt::XButton1) || (modifiers & Qt::AltModifier))
        keys |= MK_XBUTTON1;
    return keys;
}

POINT pointOf(const QPointF& p) {
    return {LONG(p.x()), LONG(p.y())};
}

uikit::BitmapMenu toBitmapMenu(const std::vector<CSceneView::ContextMenuItem>& items) {
    uikit::BitmapMenu menu;
    for (const CSceneView::ContextMenuItem& item : items)
        menu.push_back({item.id, item.text, true, false, toBitmapMenu(item.items)});
    return menu;
}

} // namespace

void CSceneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(keyState(event->modifiers(), event->buttons()), pointOf(event->position()));
    event->accept();
}

// A double click in any pane, in any mouse mode, opens the texture studio on the selection,
// once the click itself was handled.
void CSceneView::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pInteractionHost)
                m_pInteractionHost->RunMenuCommand(ID_EDIT_IN_TEXTURE_STUDIO);
        },
        Qt::QueuedConnection);
}

void CSceneView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(keyState(event->modifiers(), event->buttons()), pointOf(event->position()));
    event->accept();
}

void CSceneView::mouseReleaseEvent(QMouseEvent* event) {
    const UINT keys = keyState(event->modifiers(), event->buttons());
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(keys, pointOf(event->position()));
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(keys, pointOf(event->position()));
    event->accept();
}

void CSceneView::wheelEvent(QWheelEvent* event) {
    OnMouseWheel(keyState(event->modifiers(), event->buttons()), event->angleDelta().y(),
                 pointOf(event->position()));
    event->accept();
}

void CSceneView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu comes with the right button's release; the keyboard's opens here.
    if (event->reason() == QContextMenuEvent::Keyboard && !m_bGameMode && !m_bNavigationMode)
        OnContextMenu({-1, -1});
    event->accept();
}

void CSceneView::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && event->key() == Qt::Key_F12)
        OnKeyDown(VK_F12);
    event->accept();
}

void CSceneView::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && event->key() == Qt::Key_F12)
        OnKeyUp(VK_F12);
    event->accept();
}

void CSceneView::OnKeyDown(UINT key) {
    if (m_bGameMode || m_bNavigationMode)
        return;
    if (key == VK_F12)
        RenderAll(false, 0, true);
}

void CSceneView::OnKeyUp(UINT key) {
    if (m_bGameMode || m_bNavigationMode)
        return;
    if (key == VK_F12)
        RenderAll(true, 0, true);
}

void CSceneView::ShowContextMenu(const std::vector<ContextMenuItem>& items, POINT screen) {
    uikit::CQxBitmapMenu2 menu(16, 0, uikit::CQxBitmapMenu2::DefaultSidebar(), FALSE);
    menu.Attach(toBitmapMenu(items));
    uikit::BitmapMenuOwner owner;
    owner.initMenuPopup = [this](uikit::BitmapMenu& level) {
        if (!m_pInteractionHost)
            return;
        for (uikit::BitmapMenuItem& item : level)
            if (item.id != 0)
                m_pInteractionHost->UpdateMenuItem(item.id, item.enabled, item.checked);
    };
    owner.command = [this](UINT id) {
        if (m_pInteractionHost)
            m_pInteractionHost->RunMenuCommand(id);
    };
    menu.TrackPopupMenu(0, screen.x, screen.y, window(), owner);
}
