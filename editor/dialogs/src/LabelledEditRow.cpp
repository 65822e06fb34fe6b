/*
 * Puts a label in column 0 and a named edit in column 1 of the row, plus a unit label in column 2
 * when unit is non-null, all parented to page.
 */
#include "LabelledEditRow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace dialogs {

QLineEdit* addLabelledEditRow(QGridLayout* grid, QWidget* page, int row, const char* label, const char* name,
                              const char* unit) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label, page), row, 0);
    grid->addWidget(edit, row, 1);
    if (unit)
        grid->addWidget(new QLabel(unit, page), row, 2);
    return edit;
}

} // namespace dialogs
