/*
 * Maps ShellExecute-style requests onto children started by startProcess and detached.
 * shellExecute sorts a target into a URL, a Windows program, an executable file or a document.
 * URLs and documents go to the desktop opener; programs go to startDetached. shellCodeFor turns a
 * ProcessError code into an SE_ERR value, and success is reported as code 33. The opener and mail
 * program names are globals that share one mutex and are read under it on each request, so a
 * setter affects only later requests.
 */
#include <cerrno>
#include <mutex>
#include <platform/ShellExecute.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_openerLock;
std::string g_opener = "xdg-open";
std::string g_mailer = "xdg-email";

ShellResult failure(int code, std::string message) {
    return ShellResult{false, code, std::move(message)};
}

// ASCII classes, whatever the user's locale counts as a letter (a Latin-1 one takes 0xFC).
bool isAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiLetterOrDigit(unsigned char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// "scheme:rest" with a scheme of two or more letters, so a Windows drive "C:" is no URL.
bool looksLikeUrl(const std::string& target) {
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2)
        return false;
    if (!isAsciiLetter(static_cast<unsigned char>(target[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        if (!isAsciiLetterOrDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Any other code, including EINVAL for an empty program name, becomes SE_ERR_NOASSOC.
int shellCodeFor(const ProcessError& error) {
    switch (error.code) {
    case ENOENT:
        return SE_ERR_FNF;
    case ENOTDIR:
        return SE_ERR_PNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    default:
        return SE_ERR_NOASSOC;
    }
}

// The child is detached, so it is never waited for and is reaped in the background.
ShellResult startDetached(const ProcessLaunch& launch) {
    ProcessError error;
    auto child = startProcess(launch, &error);
    if (!child)
        return failure(shellCodeFor(error), error.message);
    child->detach();
    return ShellResult{true, 33, {}};
}

} // namespace

void setDesktopOpener(const std::string& program) {
    std::lock_guard lock(g_openerLock);
    g_opener = program.empty() ? "xdg-open" : program;
}

std::string desktopOpener() {
    std::lock_guard lock(g_openerLock);
    return g_opener;
}

void setMailComposer(const std::string& program) {
    std::lock_guard lock(g_openerLock);
    g_mailer = program.empty() ? "xdg-email" : program;
}

ShellResult composeMail(const std::string& address, const std::string& subject) {
    std::string mailer;
    {
        std::lock_guard lock(g_openerLock);
        mailer = g_mailer;
    }
    // A bare name is checked on PATH first, so a missing mail program is reported as "no
    // association" rather than as a missing file.
    if (mailer.find('/') == std::string::npos && findProgramOnPath(mailer).empty())
        return failure(SE_ERR_NOASSOC, "No mail program: " + mailer + " is not installed.");
    // One "mailto:" argument with everything percent-encoded: no part of the address or the
    // subject can read as an option or a second recipient.
    return startDetached(ProcessLaunch{mailer, {mailtoUrl(address, subject)}, {}});
}

std::optional<ChildProcess> startDesktopOpener(const std::string& target, ShellResult* result) {
    ShellResult ignored;
    // Binding to a local record lets the body write the outcome unconditionally, whether or not a
    // result was given.
    ShellResult& outcome = result ? *result : ignored;
    if (target.empty()) {
        outcome = failure(SE_ERR_FNF, "Nothing to open.");
        return std::nullopt;
    }
    const std::string opener = desktopOpener();
    if (opener.find('/') == std::string::npos && findProgramOnPath(opener).empty()) {
        outcome =
            failure(SE_ERR_NOASSOC, "\"" + target + "\" cannot be opened: " + opener + " is not installed.");
        return std::nullopt;
    }
    // A relative file name that starts with "-" would read as an option of the opener.
    std::string argument = target;
    // target is known to be non-empty here, so "-x.pdf" becomes "./-x.pdf".
    if (argument[0] == '-')
        argument = "./" + argument;
    ProcessError error;
    auto child = startProcess(ProcessLaunch{opener, {argument}, {}}, &error);
    if (!child) {
        outcome = failure(shellCodeFor(error), error.message);
        return std::nullopt;
    }
    outcome = ShellResult{true, 33, {}};
    return child;
}

ShellResult openWithDesktop(const std::string& target) {
    ShellResult result;
    if (auto child = startDesktopOpener(target, &result))
        child->detach();
    return result;
}

ShellResult shellExecute(const std::string& file, const std::vector<std::string>& arguments,
                         const std::string& workingFolder) {
    if (file.empty())
        return failure(SE_ERR_FNF, "Nothing to open.");
    // URLs are checked first, so "mailto:a@b" is never stat'd as a file. Windows names come before
    // stat, so startProcess reports a missing file or a missing wine.
    if (looksLikeUrl(file))
        return openWithDesktop(file);
    if (isWindowsProgramName(file))
        return startDetached(ProcessLaunch{file, arguments, workingFolder});
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return failure(SE_ERR_FNF, "\"" + file + "\" was not found.");
    if (S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0) {
        // A bare name gets "./" so that resolveProgram takes it as the file just stat'd in the
        // caller's folder, not as a name to look up on PATH.
        const std::string program = file.find('/') == std::string::npos ? "./" + file : file;
        return startDetached(ProcessLaunch{program, arguments, workingFolder});
    }
    // Folders, non-executable files and other non-program targets go to the opener.
    return openWithDesktop(file);
}

std::string mailtoUrl(const std::string& address, const std::string& subject) {
    static const char hex[] = "0123456789ABCDEF";
    auto encode = [](const std::string& text, bool keepAt) {
        std::string out;
        for (unsigned char c : text) {
            // Only the unreserved ASCII characters pass unchanged, plus "@" in the address. Every
            // other byte becomes %XX, so "?" in an address becomes "%3F" and cannot start a query.
            // A space in the subject becomes "%20".
            if (isAsciiLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                (keepAt && c == '@')) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    std::string url = "mailto:" + encode(address, true);
    if (!subject.empty())
        url += "?subject=" + encode(subject, false);
    return url;
}

} // namespace platform
