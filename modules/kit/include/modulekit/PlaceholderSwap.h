#pragma once

class QWidget;

// Puts a control where a dialog's placeholder widget stands: same parent, geometry and object name, so
// lookups by name find the control; the placeholder is hidden and loses its name. Showing the control is
// left to the caller, which may first finish its own set-up. False when there is no placeholder or it has
// no parent to take.
bool replacePlaceholder(QWidget& control, QWidget* placeholder);
