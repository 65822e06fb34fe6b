#pragma once

// Every editing command of the editor in one command target, by topic: items, objects,
// texturing, scene passes and the studio modules. The frame puts it into the command chain
// right after the view, so a command reaches it when the view has no handler of its own.

#include <commands/ItemCommands.h>
#include <commands/ObjectCommands.h>
#include <commands/ScenePassCommands.h>
#include <commands/StudioCommands.h>
#include <commands/TexturingCommands.h>

class CEditorCommands : public platform::ui::CommandTarget {
public:
    CEditorCommands(CLevelDocument& document, CommandWindow& window);

    // The first topic with a handler for the command takes it.
    bool OnCmdMsg(UINT id, platform::ui::CommandCode code, platform::ui::CCmdUI* update) override;

    CItemCommands items;
    CObjectCommands objects;
    CTexturingCommands texturing;
    CScenePassCommands passes;
    CStudioCommands studio;
};
