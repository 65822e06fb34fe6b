#pragma once

class QGridLayout;
class QLineEdit;
class QWidget;

namespace dialogs {

// Adds a grid row of a label, an edit named for the page's data exchange and, when given, a unit label
// after it; the particle generator pages lay out most of their fields this way.
QLineEdit* addLabelledEditRow(QGridLayout* grid, QWidget* page, int row, const char* label, const char* name,
                              const char* unit);

} // namespace dialogs
