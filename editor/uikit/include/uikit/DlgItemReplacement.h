#pragma once

// A kit control taking the place of a dialog item made from a template: the same rectangle,
// control id, place in the tab order, visibility and enabled state; the item itself goes.

#include <platform/WinUser.h>

class QWidget;

namespace uikit {

// FALSE (and nothing changed) without a dialog, a control, or an item of that id.
BOOL ReplaceDlgItem(QWidget* pDialog, UINT nID, QWidget* pControl);

} // namespace uikit
