/*
 * Routes command ids through a chain of targets, asking each in turn through OnCmdMsg with a
 * query, update or execute code, and stopping at the first that answers. Each id gets one QAction,
 * made on demand and kept in a map; triggering it runs execute, and its enabled, checked and text
 * state is refreshed from an update pass, for every action after a command when updating after
 * commands is on, or for a menu just before it shows. Two free functions translate between
 * accelerator entries and Qt key sequences.
 */
#include <QAction>
#include <QMenu>
#include <platform/CommandRouter.h>
#include <platform/GamePaths.h>
#include <platform/KeyMap.h>

namespace platform::ui {

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

CommandRouter::~CommandRouter() = default;

// Null targets are skipped; this query is what gives an item with no update handler its default
// state, enabled exactly when some target would execute it.
bool CommandRouter::hasHandler(UINT id) {
    for (auto* target : m_chain)
        if (target && target->OnCmdMsg(id, CommandCode::Query, nullptr))
            return true;
    return false;
}

// The first target that handles the update leaves the state as it set it; when none does, the item
// is enabled only if some target has a handler.
void CommandRouter::update(CCmdUI& ui) {
    for (auto* target : m_chain)
        if (target && target->OnCmdMsg(ui.m_nID, CommandCode::Update, &ui))
            return;
    ui.Enable(hasHandler(ui.m_nID));
}

bool CommandRouter::execute(UINT id) {
    // The state is asked first, so a shortcut or a stale menu never runs a command its
    // update handler disables.
    CCmdUI ui(id);
    update(ui);
    // Only an explicit disable blocks the command; an update handler that set no enabled state
    // lets it run.
    if (ui.enabled().has_value() && !*ui.enabled())
        return false;
    bool ran = false;
    // Stops at the first target that takes the command, so it never runs twice even when several
    // targets handle it.
    for (auto* target : m_chain)
        if (target && target->OnCmdMsg(id, CommandCode::Execute, nullptr)) {
            ran = true;
            break;
        }
    // Only a command that actually ran refreshes the actions.
    if (ran && m_updateAfterCommands)
        updateAllActions();
    return ran;
}

QAction* CommandRouter::action(UINT id) {
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    // The router owns the action; the id kept as its data is how updateAction finds the command
    // again.
    auto* a = new QAction(this);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { execute(id); });
    // An action deleted elsewhere leaves the map, so a later request for the same id makes a new
    // one.
    connect(a, &QObject::destroyed, this, [this, id] { m_actions.erase(id); });
    m_actions[id] = a;
    return a;
}

QAction* CommandRouter::addAction(UINT id, const QString& text, const QKeySequence& shortcut) {
    QAction* a = action(id);
    a->setText(text);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

void CommandRouter::updateAction(QAction* a) {
    // Separators and submenu entries carry no command, and neither does an action whose data is
    // not a number or is 0.
    if (!a || a->isSeparator() || a->menu())
        return;
    bool ok = false;
    const UINT id = a->data().toUInt(&ok);
    if (!ok || id == 0)
        return;
    CCmdUI ui(id);
    update(ui);
    // Only what the update pass set is applied; an unset checked state leaves the action's
    // checkability as it was.
    if (auto enabled = ui.enabled())
        a->setEnabled(*enabled);
    if (auto checked = ui.checked()) {
        a->setCheckable(true);
        a->setChecked(*checked != 0);
    }
    if (auto text = ui.text())
        a->setText(QString::fromStdString(*text));
}

void CommandRouter::updateAllActions() {
    for (auto& [id, a] : m_actions)
        updateAction(a);
}

void CommandRouter::updateMenu(QMenu* menu) {
    if (!menu)
        return;
    // Submenus are walked recursively, so nested items are refreshed too.
    for (QAction* a : menu->actions()) {
        if (a->menu())
            updateMenu(a->menu());
        else
            updateAction(a);
    }
}

void CommandRouter::attachMenu(QMenu* menu) {
    if (!menu)
        return;
    // Refreshes the items just before the menu appears, so they reflect the current state.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
}

QKeySequence keySequenceFromAccel(const ACCEL& accel) {
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    // A virtual key goes through the key map, which may already supply modifiers; the flag bits
    // add to them.
    if (accel.fVirt & FVIRTKEY) {
        const input::QtKey qt = input::qtKeyFromVk(accel.key);
        key = qt.key;
        modifiers = qt.modifiers;
        if (accel.fVirt & FSHIFT)
            modifiers |= Qt::ShiftModifier;
        if (accel.fVirt & FCONTROL)
            modifiers |= Qt::ControlModifier;
        if (accel.fVirt & FALT)
            modifiers |= Qt::AltModifier;
    } else if (accel.key >= 1 && accel.key <= 26) {
        // For example, key 3 gives Key_A + 2, that is Ctrl+C.
        key = Qt::Key_A + accel.key - 1; // a control character: Ctrl and its letter
        modifiers = Qt::ControlModifier;
    } else if (accel.key >= 0x20 && accel.key < 0x7F) {
        // Qt's letter keys equal the upper-case ASCII codes, so 'a' and 'A' both give Key_A with
        // no modifier.
        key = platform::asciiUpperCase(std::string(1, char(accel.key)))[0];
    }
    // Any other key code, or a virtual key the map does not know, gives an empty sequence.
    if (key == Qt::Key_unknown)
        return {};
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

bool accelFromKeySequence(const QKeySequence& sequence, WORD command, ACCEL& accel) {
    // One ACCEL holds a single chord, so a longer or empty sequence is refused.
    if (sequence.count() != 1)
        return false;
    const QKeyCombination combination = sequence[0];
    const UINT vk = input::vkFromQtKey(combination.key(), combination.keyboardModifiers());
    if (vk == 0)
        return false;
    // The result is always a virtual-key entry with FNOINVERT; each Qt modifier becomes its flag
    // bit.
    BYTE flags = FVIRTKEY | FNOINVERT;
    if (combination.keyboardModifiers() & Qt::ShiftModifier)
        flags |= FSHIFT;
    if (combination.keyboardModifiers() & Qt::ControlModifier)
        flags |= FCONTROL;
    if (combination.keyboardModifiers() & Qt::AltModifier)
        flags |= FALT;
    accel = ACCEL{flags, static_cast<WORD>(vk), command};
    return true;
}

} // namespace platform::ui
