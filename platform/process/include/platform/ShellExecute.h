#pragma once

// The shell's "open" action for what the system hands it: web pages, mail, help files,
// documents and programs. Everything goes to `xdg-open` (or to the program itself) as an
// argv array; nothing passes through a shell.

#include <platform/ChildProcess.h>
#include <platform/PlatformApi.h>
#include <string>
#include <vector>

namespace platform {

// The outcome of a shell request. ShellExecute's own convention (a value above 32 is
// success) is kept in `code` for callers written against it.
struct ShellResult {
    bool ok = false;
    int code = 0; // 33 on success, else SE_ERR_* / ERROR_* as ShellExecute reports them
    std::string message;
};

inline constexpr int SE_ERR_FNF = 2;          // ERROR_FILE_NOT_FOUND
inline constexpr int SE_ERR_PNF = 3;          // ERROR_PATH_NOT_FOUND
inline constexpr int SE_ERR_ACCESSDENIED = 5; // ERROR_ACCESS_DENIED
inline constexpr int SE_ERR_NOASSOC = 31;

// Opens a URL ("http://...", "https://...", "mailto:...", "file://...") or a document
// with the desktop's default application (`xdg-open TARGET`). The opener is not waited for.
QM_PLATFORM_API ShellResult openWithDesktop(const std::string& target);

// As openWithDesktop, but the opener is handed back instead of left to run, so that a caller
// can learn whether it found a program for the target: an opener that ends at once with a
// non-zero code had none (xdg-open: 3 no program for it, 4 the program failed). On failure to
// start it, nothing is returned and *result says why.
QM_PLATFORM_API std::optional<ChildProcess> startDesktopOpener(const std::string& target,
                                                               ShellResult* result);

// ShellExecute with the default verb: an executable file (or a Windows program, through
// wine) is started with `arguments` in `workingFolder`; anything else is a document or URL
// and goes to openWithDesktop (arguments are not passed to documents). Not waited for.
QM_PLATFORM_API ShellResult shellExecute(const std::string& file, const std::vector<std::string>& arguments,
                                         const std::string& workingFolder);

// A "mailto:" URL with the address and the subject percent-encoded, as the mail client
// expects it.
QM_PLATFORM_API std::string mailtoUrl(const std::string& address, const std::string& subject);

// Composes a new mail in the desktop's mail program (`xdg-email` with one "mailto:" argument):
// the message stands open for the user to finish and send, as Simple MAPI's MAPISendMail does
// with its mail dialog. An empty address leaves the recipient for the user to fill in. Only
// composing is offered: nothing is sent without the user. When no mail program is installed
// nothing is shown and the result says why.
QM_PLATFORM_API ShellResult composeMail(const std::string& address, const std::string& subject);

// The program mail goes to; tests point it at a stand-in. Default "xdg-email".
QM_PLATFORM_API void setMailComposer(const std::string& program);

// The program the desktop requests go to; tests point it at a stand-in. Default "xdg-open".
QM_PLATFORM_API void setDesktopOpener(const std::string& program);
QM_PLATFORM_API std::string desktopOpener();

} // namespace platform
