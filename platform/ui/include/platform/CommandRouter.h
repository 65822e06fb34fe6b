#pragma once

// Command routing over an ordered chain of targets (the view, then the frame, then the
// application), and the QAction that stands for each command id in menus, toolbars and
// shortcuts. A command goes to the first target that has a handler for it. Its state comes
// from the first target with an update handler; a command with no update handler anywhere is
// enabled exactly when some target has a handler for it.

#include <QKeySequence>
#include <QObject>
#include <map>
#include <platform/CommandTarget.h>
#include <vector>

class QAction;
class QMenu;

namespace platform::ui {

class QM_UI_API CommandRouter : public QObject {
public:
    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // The chain in routing order; targets are not owned.
    void setChain(std::vector<CommandTarget*> chain) { m_chain = std::move(chain); }
    const std::vector<CommandTarget*>& chain() const { return m_chain; }

    // Runs the command when a target has a handler and its state is enabled; true when it ran.
    bool execute(UINT id);
    // Fills `ui` from the chain (with the automatic enabling above).
    void update(CCmdUI& ui);
    bool hasHandler(UINT id);

    // The QAction of a command (made on first use; its data is the id). Triggering it runs
    // execute(id).
    QAction* action(UINT id);
    QAction* addAction(UINT id, const QString& text, const QKeySequence& shortcut = {});
    bool hasAction(UINT id) const { return m_actions.count(id) != 0; }

    // Runs the update handlers of one action, of every action, or of the actions of a menu
    // (and its sub-menus). Menus given to attachMenu are updated each time they are about
    // to show.
    void updateAction(QAction* action);
    void updateAllActions();
    void updateMenu(QMenu* menu);
    void attachMenu(QMenu* menu);

    // After every executed command the actions are updated, so shortcuts follow the state
    // the command left (on by default).
    void setUpdateAfterCommands(bool on) { m_updateAfterCommands = on; }

private:
    std::vector<CommandTarget*> m_chain;
    std::map<UINT, QAction*> m_actions;
    bool m_updateAfterCommands = true;
};

// Accelerator table entries as Qt shortcuts and back. A virtual-key entry maps through the
// virtual-key table; a character entry (no FVIRTKEY) is its character. An invalid entry
// gives an empty sequence; a sequence that has no virtual key gives false.
QM_UI_API QKeySequence keySequenceFromAccel(const ACCEL& accel);
QM_UI_API bool accelFromKeySequence(const QKeySequence& sequence, WORD command, ACCEL& accel);

} // namespace platform::ui
