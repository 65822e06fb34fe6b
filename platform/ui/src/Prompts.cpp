/*
 * Routes every prompt through one process-wide backend, the Qt one by default or one set with
 * setPromptBackend. promptBackend returns a static wrapper that looks up the backend on each call,
 * counts open prompts, hides the step-aside window while any prompt is open and never lets that
 * window own a prompt. Hooks handed to C libraries forward message boxes and folder browsers to
 * the same wrapper and abort rather than let exceptions escape. It also parses Windows-style
 * filter strings into entries, formats them as Qt name filters and provides the AfxMessageBox and
 * MessageBoxA entry points.
 */
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <platform/FileDialogFolder.h>
#include <platform/Prompts.h>
#include <platform/WindowMessages.h>

namespace platform::ui {

namespace {

std::mutex g_lock;
// Created on first use by currentBackend.
std::shared_ptr<PromptBackend> g_backend;
std::string g_title = "Quillmere";
QPointer<QWidget> g_stepAside;   // the window that steps aside for prompts
QPointer<QWidget> g_standsAside; // that window while it is hidden for one
// Nesting depth of open prompts; only the outermost one hides and restores the step-aside window.
int g_openPrompts = 0;

// Creates the Qt backend under the lock if none was set.
std::shared_ptr<PromptBackend> currentBackend() {
    std::lock_guard lock(g_lock);
    if (!g_backend)
        g_backend = makeQtPromptBackend();
    return g_backend;
}

// What promptBackend() hands out: the backend in use, kept alive for the prompt's length, asked
// with the placed owner.
class PlacingPromptBackend final : public PromptBackend {
public:
    int messageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override {
        // Holding the shared_ptr for the whole call keeps the backend alive even if
        // setPromptBackend replaces it during the prompt; the scope is opened before the dialog
        // runs, so the step-aside window is already hidden.
        const auto backend = currentBackend();
        OpenPromptScope open;
        return backend->messageBox(placePromptOwner(owner), text, caption, type);
    }
    bool fileDialog(QWidget* owner, const FileDialogRequest& request, FileDialogResult& result) override {
        const auto backend = currentBackend();
        OpenPromptScope open;
        return backend->fileDialog(placePromptOwner(owner), request, result);
    }
    bool browseFolder(QWidget* owner, const FolderRequest& request, std::string& folder) override {
        const auto backend = currentBackend();
        OpenPromptScope open;
        // Every folder browser, whoever asks (the kit's, a library's through its hook), opens
        // where the file dialogs open when it has no folder of its own: never the current
        // folder, which is the program's.
        FolderRequest placed = request;
        placed.initialFolder = folderBrowserStartFolder(request.initialFolder);
        return backend->browseFolder(placePromptOwner(owner), placed, folder);
    }
    bool chooseColour(QWidget* owner, COLORREF& colour) override {
        const auto backend = currentBackend();
        OpenPromptScope open;
        return backend->chooseColour(placePromptOwner(owner), colour);
    }
    bool chooseFont(QWidget* owner, FontChoice& font) override {
        const auto backend = currentBackend();
        OpenPromptScope open;
        return backend->chooseFont(placePromptOwner(owner), font);
    }
};

// Strips spaces and tabs at both ends: "  *.txt\t" becomes "*.txt", and an all-blank string
// becomes empty.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A prompt asked from C code must not let an exception pass back into it.
[[noreturn]] void abortFromHook(const char* what) {
    std::fprintf(stderr, "prompt from a library failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

int hookMessageBox(void*, const char* text, const char* caption, UINT type) {
    try {
        // A null text shows as empty, and a null or empty caption falls back to the application
        // title; the active window is offered as owner.
        return promptBackend().messageBox(QApplication::activeWindow(), text ? text : "",
                                          caption && *caption ? caption : applicationTitle(), type);
    } catch (const std::exception& e) {
        abortFromHook(e.what());
    } catch (...) {
        abortFromHook("unknown error");
    }
}

// path is both the initial folder and the output buffer of size bytes including the terminator.
int hookBrowseFolder(void*, const char* title, char* path, DWORD size) {
    if (!path || size == 0)
        return IDCANCEL;
    try {
        FolderRequest request{title ? title : "", path, BIF_RETURNONLYFSDIRS};
        std::string folder;
        if (!promptBackend().browseFolder(QApplication::activeWindow(), request, folder))
            return IDCANCEL;
        // A folder that does not fit answers IDCANCEL instead of being cut: with size 10, at most
        // 9 characters are copied.
        if (folder.size() + 1 > size)
            return IDCANCEL;
        std::memcpy(path, folder.c_str(), folder.size() + 1);
        return IDOK;
    } catch (const std::exception& e) {
        abortFromHook(e.what());
    } catch (...) {
        abortFromHook("unknown error");
    }
}

} // namespace

PromptBackend& promptBackend() {
    static PlacingPromptBackend placing;
    return placing;
}

void setStepAsideWindow(QWidget* window) {
    g_stepAside = window;
}

QWidget* stepAsideWindow() {
    return g_stepAside.data();
}

QWidget* placePromptOwner(QWidget* requested) {
    // A hidden window owning a prompt would also take it along when it goes.
    return requested && g_stepAside && requested->window() == g_stepAside.data() ? nullptr : requested;
}

OpenPromptScope::OpenPromptScope() {
    // Only the first prompt to open hides the window, and only if it is visible; it is remembered
    // so the last prompt to close can bring it back.
    if (g_openPrompts++ == 0 && g_stepAside && g_stepAside->isVisible()) {
        g_standsAside = g_stepAside;
        g_standsAside->hide();
    }
}

OpenPromptScope::~OpenPromptScope() {
    if (--g_openPrompts > 0)
        return;
    // Back only if it is still the window on top: one cleared meanwhile (the splash whose time
    // ran out) stays away.
    if (g_standsAside && g_standsAside == g_stepAside)
        g_standsAside->show();
    // Forgotten either way, so the next outermost prompt decides afresh.
    g_standsAside = nullptr;
}

int openPromptCount() {
    return g_openPrompts;
}

void setPromptBackend(std::shared_ptr<PromptBackend> backend) {
    std::lock_guard lock(g_lock);
    g_backend = std::move(backend);
}

void setApplicationTitle(const std::string& title) {
    std::lock_guard lock(g_lock);
    g_title = title;
}

std::string applicationTitle() {
    std::lock_guard lock(g_lock);
    return g_title;
}

QmPromptHooks promptHooks() {
    // The first field carries the struct size; the context pointer stays null, which both hooks
    // ignore.
    return QmPromptHooks{sizeof(QmPromptHooks), nullptr, hookMessageBox, hookBrowseFolder};
}

// Splits on '|' into description and pattern-list pairs, then each list on ';', trimming blanks
// and dropping empty patterns and entries left with none. Example: "Maps (*.map)|*.map;
// *.bak|All|*.*||" gives two entries, "Maps (*.map)" with *.map and *.bak and "All" with *.*; an
// odd last piece is ignored.
std::vector<FilterEntry> parseWindowsFilter(const std::string& filter) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // "<=" keeps the final piece even when it is empty, as after a trailing '|'.
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::size_t end = bar == std::string::npos ? filter.size() : bar;
        pieces.push_back(filter.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].empty() && pieces[i + 1].empty())
            break; // "||" ends the list
        FilterEntry entry{pieces[i], {}};
        std::size_t p = 0;
        const std::string& list = pieces[i + 1];
        while (p <= list.size()) {
            const std::size_t semi = list.find(';', p);
            const std::size_t end = semi == std::string::npos ? list.size() : semi;
            const std::string pattern = trim(list.substr(p, end - p));
            if (!pattern.empty())
                entry.patterns.push_back(pattern);
            if (semi == std::string::npos)
                break;
            p = semi + 1;
        }
        if (!entry.patterns.empty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

// Example: "Maps (*.m)" with *.map and *.bak becomes "Maps (*.map *.bak)"; a blank description
// yields just "*.map *.bak".
std::string qtNameFilter(const FilterEntry& entry) {
    std::string description = trim(entry.description);
    // Qt reads the patterns from the last parentheses; the entry's own patterns go there.
    if (!description.empty() && description.back() == ')') {
        const auto open = description.rfind('(');
        if (open != std::string::npos)
            description = trim(description.substr(0, open));
    }
    std::string patterns;
    for (const auto& p : entry.patterns)
        patterns += (patterns.empty() ? "" : " ") + p;
    if (description.empty())
        return patterns;
    return description + " (" + patterns + ")";
}

} // namespace platform::ui

using namespace platform::ui;

// The third argument is ignored; the caption is always the application title.
int AfxMessageBox(const std::string& text, UINT type, UINT) {
    return promptBackend().messageBox(QApplication::activeWindow(), text, applicationTitle(), type);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    // A null caption shows "Error" and a null text shows as empty.
    return promptBackend().messageBox(widgetFromHwnd(owner), text ? text : "", caption ? caption : "Error",
                                      type);
}
