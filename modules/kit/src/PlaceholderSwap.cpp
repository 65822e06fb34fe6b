/*
 * Puts a control in a placeholder's parent, geometry and object name, then hides the placeholder;
 * without a placeholder or parent it returns false and changes nothing.
 */
#include <QWidget>
#include <modulekit/PlaceholderSwap.h>

bool replacePlaceholder(QWidget& control, QWidget* placeholder) {
    if (!placeholder || !placeholder->parentWidget())
        return false;
    control.setParent(placeholder->parentWidget());
    control.setGeometry(placeholder->geometry());
    control.setObjectName(placeholder->objectName());
    placeholder->setObjectName(QString());
    placeholder->hide();
    return true;
}
