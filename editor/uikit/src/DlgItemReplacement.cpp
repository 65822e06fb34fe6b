/*
 * Swaps the widget a dialog holds under a control id for another control. The new control takes
 * over the old one's parent, geometry, enabled state, font, tooltip, dynamic properties, id, tab
 * position, stacking and visibility. The old widget is then deleted.
 */
#include <QWidget>
#include <platform/DialogTemplate.h>
#include <uikit/DlgItemReplacement.h>

namespace uikit {

BOOL ReplaceDlgItem(QWidget* pDialog, UINT nID, QWidget* pControl) {
    if (!pDialog || !pControl)
        return FALSE;
    QWidget* item = platform::ui::controlById(pDialog, static_cast<int>(nID));
    // Fails with nothing changed when the id is not found or the control already is that item.
    if (!item || item == pControl)
        return FALSE;
    QWidget* parent = item->parentWidget();
    pControl->setParent(parent);
    pControl->setGeometry(item->geometry());
    pControl->setEnabled(item->isEnabled());
    pControl->setFont(item->font());
    pControl->setToolTip(item->toolTip());
    // Keep the template's order for tab, for the radio groups and for anyone walking it.
    for (const char* name : item->dynamicPropertyNames())
        pControl->setProperty(name, item->property(name));
    platform::ui::setControlId(pControl, static_cast<int>(nID));
    // Tab order and stacking are set relative to the item, so they must come before it is deleted.
    QWidget::setTabOrder(item, pControl);
    pControl->stackUnder(item);
    pControl->setVisible(!item->isHidden());
    // Any pointer still held to the old item dangles after this.
    delete item;
    return TRUE;
}

} // namespace uikit
