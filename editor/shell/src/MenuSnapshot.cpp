/*
 * Copies a live Qt menu bar into plain MenuSnapshot data: one popup per top-level action, holding
 * its direct, visible, non-separator items. CommandMenuPath can then name where a command sits as
 * "popup|item".
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <shell/MenuSnapshot.h>

namespace shell {

MenuSnapshot MenuSnapshot::FromMenuBar(const QMenuBar* bar) {
    MenuSnapshot snapshot;
    if (!bar)
        return snapshot;
    for (QAction* top : bar->actions()) {
        Popup popup{top->text().toStdString(), {}};
        if (QMenu* menu = top->menu()) {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                // A menu item's text carries its shortcut after a tab, as the menu shows it.
                std::string text = a->text().toStdString();
                if (!a->shortcut().isEmpty() && text.find('\t') == std::string::npos)
                    text += "\t" + a->shortcut().toString(QKeySequence::NativeText).toStdString();
                // Submenu entries are recorded with id 0 and their own items are not read. An
                // action without numeric data also gets 0 from QVariant::toUInt.
                popup.items.push_back({text, a->menu() ? 0u : a->data().toUInt()});
            }
        }
        snapshot.popups.push_back(std::move(popup));
    }
    return snapshot;
}

std::string CommandMenuPath(const MenuSnapshot& menu, UINT command) {
    for (const MenuSnapshot::Popup& popup : menu.popups)
        for (const MenuSnapshot::Item& item : popup.items)
            if (item.id && item.id == command)
                return popup.text + "|" + item.text.substr(0, item.text.find('\t'));
    // Returned when no item carries the id; id 0 never matches.
    return "unknown";
}

} // namespace shell
