/*
 * Holds five command groups over one document and window and offers each command or update message
 * to them in order; the first group that takes it ends the search.
 */
#include <commands/EditorCommands.h>

CEditorCommands::CEditorCommands(CLevelDocument& document, CommandWindow& window)
    : items(document, window), objects(document, window, items), texturing(document, window),
      passes(document, window), studio(document, window) {}

bool CEditorCommands::OnCmdMsg(UINT id, platform::ui::CommandCode code, platform::ui::CCmdUI* update) {
    for (platform::ui::CommandTarget* topic :
         std::initializer_list<platform::ui::CommandTarget*>{&items, &objects, &texturing, &passes, &studio})
        if (topic->OnCmdMsg(id, code, update))
            return true;
    return false;
}
