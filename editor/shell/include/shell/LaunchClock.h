#pragma once

// When the process was launched, on the steady clock. A timing harness that starts a program
// through `bash -c 'export QUILLMERE_LAUNCHED_AT=$EPOCHREALTIME; exec "$@"'` stamps the moment
// just before the exec, so the dynamic loader's work and everything before main counts too;
// without the stamp (or with one that is not plausible) the launch is "now", the first thing
// main does. Header-only, so the start-up floor programs share it without linking the editor.

#include <chrono>
#include <cstdlib>
#include <string>

namespace shell {

inline constexpr const char* kLaunchedAtVariable = "QUILLMERE_LAUNCHED_AT";

// Seconds since the epoch as bash's EPOCHREALTIME writes them ("1765800000.123456", with the
// locale's decimal separator); nothing else is taken.
inline bool parseEpochSeconds(const char* text, std::chrono::microseconds& out) {
    if (!text || !*text)
        return false;
    long long seconds = 0, micros = 0;
    int fractionDigits = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (seconds > 100000000000LL)
            return false;
        seconds = seconds * 10 + (*p - '0');
    }
    if (p == text)
        return false;
    if (*p == '.' || *p == ',') {
        for (++p; *p >= '0' && *p <= '9'; ++p)
            if (fractionDigits < 6) {
                micros = micros * 10 + (*p - '0');
                ++fractionDigits;
            }
    }
    if (*p != '\0')
        return false;
    for (; fractionDigits < 6; ++fractionDigits)
        micros *= 10;
    out = std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
    return true;
}

// The launch on the steady clock: the stamp of the environment when it lies less than a
// minute in the past, else now.
inline std::chrono::steady_clock::time_point launchTime() {
    using namespace std::chrono;
    const steady_clock::time_point steadyNow = steady_clock::now();
    microseconds launched{};
    if (!parseEpochSeconds(std::getenv(kLaunchedAtVariable), launched))
        return steadyNow;
    const auto realNow = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    const microseconds ago = realNow - launched;
    if (ago < microseconds::zero() || ago > minutes(1))
        return steadyNow;
    return steadyNow - ago;
}

} // namespace shell
