#pragma once

// The ground of every command target of the editor: the level document whose scene the
// commands edit and the window they work in. A target registers its handlers in its
// constructor; what it changed it announces through the document (MarkEdited), never by
// drawing or refreshing bars itself.

#include <document/LevelDocument.h>
#include <platform/CommandTarget.h>

class CommandWindow;
class CZorScene2;

class CSceneCommands : public platform::ui::CommandTarget {
public:
    CSceneCommands(CLevelDocument& document, CommandWindow& window)
        : m_document(document), m_window(window) {}
    CSceneCommands(const CSceneCommands&) = delete;
    CSceneCommands& operator=(const CSceneCommands&) = delete;

    // The document's scene (NULL: none).
    CZorScene2* Scene() const { return m_document.GetScene(); }

protected:
    // The update handler of a command that needs a scene.
    void EnableWithScene(platform::ui::CCmdUI* ui) const;
    // The update handler of a command that needs a scene that no computation holds.
    void EnableWithEditableScene(platform::ui::CCmdUI* ui) const;
    bool SceneEditable() const;
    void Edited(unsigned kinds) { m_document.MarkEdited(kinds); }

    CLevelDocument& m_document;
    CommandWindow& m_window;
};
