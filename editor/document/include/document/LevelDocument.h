#pragma once

// CLevelDocument: the level being edited. It owns the scene, the path of its file and the
// modified flag, and runs the document flows with their questions: open (and the recent-file
// list's open), new, save, save as, and the question before the program ends. The view draws
// and edits the document's scene; the frame's title, status bar and recent-file list listen to
// the document.
//
// A scene the designer has worked on is never thrown away unless they said so: a new scene
// replaces it only once the new one is ready, and a save that is cancelled or fails leaves it
// (and the path it belongs to) as it was. A level holding chunks that a save would drop says so
// when it is opened, and the first save asks before it writes. A save in place that would
// overwrite a file another program has changed since it was opened or saved here asks first.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <scene/level/UnsavedChunks.h>
#include <string>
#include <vector>

class CZorScene2;
class QWidget;
struct IDirect3DDevice7;
struct IDirectSound;

class CLevelDocument {
public:
    // What the layers above hear. Every method has an empty default.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The scene was replaced (NULL: there is none now), or the panes are to be reset to it
        // (a cancelled open does that too).
        virtual void OnDocumentSceneChanged(CZorScene2* scene) { (void)scene; }
        // The main window's title ("Quillmere - " and the path, or "Quillmere - untitled").
        virtual void OnDocumentTitleChanged(const std::string& title) { (void)title; }
        // A file was opened or saved under a new name: the recent-file list takes it.
        virtual void OnDocumentFileUsed(const std::string& path) { (void)path; }
        // A text for the first status pane.
        virtual void OnDocumentStatus(const std::string& text) { (void)text; }
        // A command changed the scene or how it is shown (EditKind bits): the view draws it
        // again, the frame refreshes what its bars show of it.
        virtual void OnDocumentEdited(unsigned kinds) { (void)kinds; }
    };

    // What an edit changed. Every edit is drawn again; the bits say what else follows.
    enum EditKind : unsigned {
        EditContent = 1u << 0,   // the level itself: the document becomes modified
        EditSelection = 1u << 1, // what is selected, listed or counted: the status and scene bars
        EditDisplay = 1u << 2,   // only what is drawn (shown, hidden, the camera, lighting colours)
    };

    // Where the document gets what it does not own: the view's device (a new reference, NULL
    // without one) and sound object for the loader, the game folder for the open dialog, the
    // window that owns the file dialogs.
    struct Services {
        std::function<IDirect3DDevice7*()> acquireDevice;
        std::function<IDirectSound*()> directSound;
        std::function<std::string()> gameFolder;
        QWidget* dialogParent = nullptr;
    };

    CLevelDocument();
    ~CLevelDocument();
    CLevelDocument(const CLevelDocument&) = delete;
    CLevelDocument& operator=(const CLevelDocument&) = delete;

    void SetServices(Services services) { m_services = std::move(services); }
    void SetGameFolderSource(std::function<std::string()> source) {
        m_services.gameFolder = std::move(source);
    }
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    CZorScene2* GetScene() const { return m_pScene.get(); }
    const std::string& GetPathName() const { return m_strPath; }
    // The file Save writes to (a caller that knows better, a test); the title is not changed.
    // What the file held is not known then: a save there does not ask whether it changed.
    void SetPathName(std::string path) {
        m_strPath = std::move(path);
        m_fileIdentity.reset();
    }
    bool IsModified() const { return m_bModified; }
    // Loading and saving clear the flag; edits set it through MarkEdited.
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // Every command that changes the scene or how it is shown announces it here (EditKind
    // bits); EditContent also marks the document modified. The listeners hear it at once.
    void MarkEdited(unsigned kinds);
    // The chunks of the file that a save of this scene drops (empty for a new scene).
    const scene::UnsavedChunks& UnsavedChunks() const { return m_unsaved; }

    // Takes a scene that was built elsewhere (a tool, a test) as the document's, without a file.
    void SetScene(std::unique_ptr<CZorScene2> scene);
    // Deletes the scene (the devices it was made on are going away); listeners hear NULL.
    void DeleteContents();

    // The flows, named as the view's commands that run them.
    // Loads a level file into a new scene; the old one stays when the designer cancels its
    // save or the new file does not load. True when the new scene came in.
    bool OpenModule(const std::string& path);
    void OnFileOpen();
    void OnFileNew();
    // Save with its outcome (a scene without a file goes through Save As).
    bool DoFileSave();
    // Save As with its outcome: false when cancelled, declined or failed (the path, the title
    // and the scene's name are then unchanged).
    bool DoFileSaveAs();
    // Before the program ends: asks "Save now ?" for a modified scene; Yes saves, No ends
    // without saving. False when the program should stay open (Cancel, or a save that was
    // cancelled or failed).
    bool SaveModified();

    // The view's device for work on the scene's surfaces (a new reference the caller
    // releases; NULL without one), and the game folder ("" when none is known).
    IDirect3DDevice7* AcquireDevice() const;
    std::string GameFolder() const;

    static constexpr const char* kTitlePrefix = "Quillmere - ";

    // What tells one state of a file on disk from another: a change of any field means that
    // something wrote, replaced or touched the file.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // The identity of the file at `path` now; none when it cannot be examined.
    static std::optional<FileIdentity> IdentityOf(const std::string& path);

private:
    bool AskToSaveBeforeReplacing();
    bool ConfirmOverwritingChangedFile();
    bool SaveTo(const std::string& path);
    bool ConfirmDroppingChunks();
    void Replace(std::unique_ptr<CZorScene2> scene);
    void NotifySceneChanged();
    void NotifyTitle(const std::string& title);
    void NotifyFileUsed(const std::string& path);
    void NotifyStatus(const std::string& text);
    IDirectSound* DirectSound() const;

    struct SceneDeleter {
        void operator()(CZorScene2* scene) const;
    };
    std::unique_ptr<CZorScene2, SceneDeleter> m_pScene;
    std::string m_strPath;
    // The current file as it was when this document last read or wrote it.
    std::optional<FileIdentity> m_fileIdentity;
    bool m_bModified = false;
    scene::UnsavedChunks m_unsaved;
    Services m_services;
    std::vector<Listener*> m_listeners;
};
