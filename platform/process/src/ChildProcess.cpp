/*
 * Starts programs with posix_spawn from an argv array and owns each started child until it is
 * reaped. startProcess resolves the program first: a Windows name must be an existing file and is
 * run by wine found on PATH, and any other name goes through resolveProgram. It then checks the
 * working folder, and only after both succeed does it spawn. The returned ChildProcess holds the
 * pid. wait and poll reap it through takeStatus, which sets the pid to -1. The destructor, move
 * assignment and detach hand any pid still owned to reapInBackground, and a moved-from object
 * holds -1 and reaps nothing.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <platform/ChildProcess.h>
#include <platform/GamePaths.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn so the child gets the caller's environment unchanged.
extern char** environ;

namespace platform {

namespace {

// Only a regular file counts: a folder also has its x bit set, for search, and must not be taken
// for a program.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Always returns false; the error record is optional and is filled only when given.
bool fail(ProcessError* error, int code, std::string message) {
    if (error) {
        error->code = code;
        error->message = std::move(message);
    }
    return false;
}

// Reaps a child nobody waits for, so that it never lingers as a zombie.
void reapInBackground(pid_t pid) {
    // std::thread throws std::system_error when no thread can be made; the thread retries waitpid
    // after each EINTR until the child is reaped.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread can be started (tight limits): reap it if it is done already, never abort.
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
    }
}

// The file the program name stands for, as an absolute path; empty with *error filled
// when there is none.
std::string resolveProgram(const std::string& program, ProcessError* error) {
    if (program.empty()) {
        fail(error, EINVAL, "No program was given.");
        return {};
    }
    std::string path;
    // A name with a "/" is a path and is made absolute against the caller's current folder, so
    // "bin/tool" in /home/u gives "/home/u/bin/tool". If that fails, the name is used as written.
    // A bare name is looked up on PATH instead.
    if (program.find('/') != std::string::npos) {
        std::error_code ec;
        path = std::filesystem::absolute(program, ec).string();
        if (ec)
            path = program;
    } else {
        path = findProgramOnPath(program);
    }
    if (path.empty() || !isExecutableFile(path)) {
        // Tells "there but not runnable" (a folder or a file without x permission gives EACCES)
        // from "not there" (a failed PATH lookup or a missing file gives ENOENT).
        const bool exists = !path.empty() && ::access(path.c_str(), F_OK) == 0;
        fail(error, exists ? EACCES : ENOENT,
             exists ? "The program \"" + program + "\" cannot be run (it is not an executable file)."
                    : "The program \"" + program + "\" was not found.");
        return {};
    }
    return path;
}

} // namespace

ChildProcess::~ChildProcess() {
    if (m_pid > 0)
        reapInBackground(m_pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_signalled(other.m_signalled) {
    // Only one object may own the pid, or the child would be reaped twice.
    other.m_pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child this object held is reaped before the other one's is taken over, so it does
        // not turn into a zombie.
        if (m_pid > 0)
            reapInBackground(m_pid);
        m_pid = other.m_pid;
        m_signalled = other.m_signalled;
        other.m_pid = -1;
    }
    return *this;
}

// Called only after waitpid has reaped the child, so the pid is dropped. A signal gives 128 + its
// number, for example SIGKILL (9) gives 137.
int ChildProcess::takeStatus(int status) {
    m_pid = -1;
    if (WIFSIGNALED(status)) {
        m_signalled = true;
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

int ChildProcess::wait() {
    if (m_pid <= 0)
        return -1;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Any failure other than EINTR (for example, the child was reaped elsewhere) drops the pid and
    // gives -1.
    if (r != m_pid) {
        m_pid = -1;
        return -1;
    }
    return takeStatus(status);
}

std::optional<int> ChildProcess::poll() {
    // With no child, this gives a value of -1 rather than nothing, so a loop that polls until it
    // gets a value still ends.
    if (m_pid <= 0)
        return -1;
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return std::nullopt;
    if (r != m_pid) {
        m_pid = -1;
        return -1;
    }
    return takeStatus(status);
}

void ChildProcess::detach() {
    if (m_pid > 0)
        reapInBackground(m_pid);
    m_pid = -1;
}

bool isWindowsProgramName(const std::string& program) {
    const auto dot = program.rfind('.');
    if (dot == std::string::npos || program.find('/', dot) != std::string::npos)
        return false;
    // The extension is the text after the last dot, and only when no "/" follows it, so
    // "dir.exe/tool" is no Windows name.
    const std::string ext = platform::caseFoldKey(std::string_view(program).substr(dot + 1));
    return ext == "exe" || ext == "bat" || ext == "com";
}

std::string findProgramOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* env = std::getenv("PATH");
    // Used only when PATH is unset; a PATH that is set but empty yields no folders at all.
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The condition uses "<=" so that an entry after the final ":" is still visited; after the
    // last entry, start becomes size + 1 and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = path.substr(start, end - start);
        // Empty and relative entries are skipped, so "/usr/bin::bin" searches only /usr/bin. The
        // first executable match wins.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::optional<ChildProcess> startProcess(const ProcessLaunch& launch, ProcessError* error) {
    std::vector<std::string> argv;
    if (isWindowsProgramName(launch.program)) {
        // A Windows program: the file must exist, and wine runs it.
        std::error_code ec;
        // A Windows program is not looked up on PATH; it is resolved against the caller's folder,
        // as is the program given to wine.
        const std::string file = std::filesystem::absolute(launch.program, ec).string();
        if (ec || !std::filesystem::is_regular_file(file, ec)) {
            fail(error, ENOENT, "The program \"" + launch.program + "\" was not found.");
            return std::nullopt;
        }
        const std::string wine = findProgramOnPath("wine");
        if (wine.empty()) {
            fail(error, ENOENT,
                 "The Windows program \"" + launch.program + "\" cannot be started: wine is not installed.");
            return std::nullopt;
        }
        argv = {wine, file};
    } else {
        const std::string path = resolveProgram(launch.program, error);
        if (path.empty())
            return std::nullopt;
        argv = {path};
    }
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());

    // The program path is already absolute here, so the child's change of folder does not change
    // which file runs.
    if (!launch.workingFolder.empty() && !isFolder(launch.workingFolder)) {
        fail(error, ENOENT, "The folder \"" + launch.workingFolder + "\" does not exist.");
        return std::nullopt;
    }

    // The pointers point into argv's strings, so argv must outlive posix_spawn; the null pointer
    // ends the array.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workingFolder.c_str());

    // The child starts with no blocked signals and default dispositions for the ones a
    // GUI program may have changed.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags, the mask and default set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // args[0] is a full path, so posix_spawn does no PATH search. It returns the error number
    // itself instead of setting errno.
    const int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        fail(error, rc,
             "The program \"" + launch.program + "\" could not be started: " + std::strerror(rc) + ".");
        return std::nullopt;
    }
    return ChildProcess(pid);
}

int runProcessAndWait(const ProcessLaunch& launch, ProcessError* error) {
    auto child = startProcess(launch, error);
    if (!child)
        return -1;
    // -1 when the child could not be started or could not be waited for.
    return child->wait();
}

} // namespace platform
