#pragma once

// Every question the program puts to the user goes through one prompt service: message
// boxes, file open/save, folder browse, colour and font choice. The Qt backend shows real
// dialogs; the scripted backend (ScriptedPrompts.h) answers from a script for tests.

#include <memory>
#include <platform/PromptHooks.h>
#include <platform/WinUser.h>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace platform::ui {

// A Windows filter string "Text files (*.txt)|*.txt|All files (*.*)|*.*||" as its pairs of
// description and patterns (patterns split at ";"). Empty pieces at the end are dropped; a
// description without a pattern is ignored.
struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};
QM_UI_API std::vector<FilterEntry> parseWindowsFilter(const std::string& filter);
// Qt's form of one entry: "Description (*.a *.b)" (the patterns in the parentheses are the
// entry's own, replacing any that the description already shows).
QM_UI_API std::string qtNameFilter(const FilterEntry& entry);

struct FileDialogRequest {
    bool open = true;
    std::string title; // empty: "Open" / "Save As"
    std::string filter;
    int filterIndex = 1; // 1-based, as in OPENFILENAME
    std::string defaultExtension;
    std::string initialName; // a name or a full path
    std::string initialFolder;
    DWORD flags = 0; // OFN_*
};

struct FileDialogResult {
    std::vector<std::string> paths;
    int filterIndex = 1;
};

struct FolderRequest {
    std::string title;
    std::string initialFolder;
    UINT flags = 0; // BIF_*
};

struct FontChoice {
    std::string face;
    int height = 0; // LOGFONT height
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    COLORREF colour = 0;
};

class QM_UI_API PromptBackend {
public:
    virtual ~PromptBackend() = default;
    virtual int messageBox(QWidget* owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;
    virtual bool fileDialog(QWidget* owner, const FileDialogRequest& request, FileDialogResult& result) = 0;
    virtual bool browseFolder(QWidget* owner, const FolderRequest& request, std::string& folder) = 0;
    virtual bool chooseColour(QWidget* owner, COLORREF& colour) = 0;
    virtual bool chooseFont(QWidget* owner, FontChoice& font) = 0;
};

// The prompt service: every prompt asked through it goes to the backend in use (the Qt one
// until another is set; setting nullptr restores it) with its owner placed as below.
QM_UI_API PromptBackend& promptBackend();
QM_UI_API void setPromptBackend(std::shared_ptr<PromptBackend> backend);

// A window that stays above the others (the start-up splash) and so would cover a prompt
// under a window manager, which keeps such a window in a layer above every dialog: while any
// prompt or modal dialog is open it steps aside (is hidden), and it comes back when the last
// one closes. No prompt is owned by it. nullptr clears it; a window that goes away clears
// itself, and one cleared while it stands aside stays hidden.
QM_UI_API void setStepAsideWindow(QWidget* window);
QM_UI_API QWidget* stepAsideWindow();
// The owner a prompt asked for with `requested` gets: its own, or none when it is the window
// that steps aside.
QM_UI_API QWidget* placePromptOwner(QWidget* requested);
// Held while a prompt or a modal dialog is open: counts it, and the first one open makes the
// window on top step aside until the last one closes.
class QM_UI_API OpenPromptScope {
public:
    OpenPromptScope();
    ~OpenPromptScope();
    OpenPromptScope(const OpenPromptScope&) = delete;
    OpenPromptScope& operator=(const OpenPromptScope&) = delete;
};
// How many prompts and modal dialogs are open now.
QM_UI_API int openPromptCount();

// The caption of AfxMessageBox (the application's title); "Quillmere" until set.
QM_UI_API void setApplicationTitle(const std::string& title);
QM_UI_API std::string applicationTitle();

// The hooks that put a library's prompts through promptBackend().
QM_UI_API QmPromptHooks promptHooks();

// The Qt backend on its own, for a program that switches backends.
QM_UI_API std::shared_ptr<PromptBackend> makeQtPromptBackend();

} // namespace platform::ui

// The class library's message box: the application title as caption, the main window as
// owner. Returns the IDOK/IDYES/... answer. MB_TOPMOST keeps the box above every other window,
// a full-screen one included.
QM_UI_API int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
QM_UI_API int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
