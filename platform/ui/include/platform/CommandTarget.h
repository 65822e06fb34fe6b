#pragma once

// An object that handles commands by numeric id (the view, the frame, the application),
// with its own table of command and update handlers. Routing between targets is the
// CommandRouter's job, or an OnCmdMsg override's.

#include <functional>
#include <platform/CmdUI.h>
#include <vector>

namespace platform::ui {

enum class CommandCode {
    Execute, // run the command
    Update,  // fill the CCmdUI
    Query    // is there a command handler? (nothing runs)
};

class QM_UI_API CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // True when this target has the handler for the code (and, for Execute and Update, ran
    // it). Override to route to other targets before or after this one's own table.
    virtual bool OnCmdMsg(UINT id, CommandCode code, CCmdUI* update);

    // The handler table, as a message map would list it. Ranges are inclusive.
    void onCommand(UINT id, std::function<void()> handler);
    void onCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler);
    void onUpdate(UINT id, std::function<void(CCmdUI*)> handler);
    void onUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler);

private:
    struct CommandEntry {
        UINT first, last;
        std::function<void(UINT)> handler;
    };
    struct UpdateEntry {
        UINT first, last;
        std::function<void(CCmdUI*)> handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

} // namespace platform::ui
