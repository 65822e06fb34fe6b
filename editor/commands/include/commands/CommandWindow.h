#pragma once

// What the editing commands need of the window that shows the level: a parent for their
// dialogs and the panes' camera. The view implements it; the commands' tests use a fake that
// records the calls, so no command needs a widget or a device to be tested.

#include <platform/WinUser.h>

class QWidget;

class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    // The parent of the commands' dialogs (NULL: none).
    virtual QWidget* DialogParent() = 0;
    // The handle the modules (texture studio, gallery) are opened over.
    virtual HWND WindowHandle() const = 0;
    // Every editor pane (or only the active one) centred on a point.
    virtual void CentrePanesOn(const float position[3], bool allPanes) = 0;
    // The camera and every editor pane moved onto a point.
    virtual void GotoPoint(const float position[3]) = 0;
    // True while the panes follow the camera together ("Lock camera").
    virtual bool IsCameraLocked() const = 0;
    // The panes fitted to the level again (after objects came in).
    virtual void ResetPanes() = 0;
};
