#include <platform/FileSizeSignal.h>
#include <signal.h>

namespace platform {

void ignoreFileSizeSignal() {
    // Looked at every time, not once: a child after fork, or a library, may have put the
    // default action back since the last call.
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0)
        return;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

} // namespace platform
