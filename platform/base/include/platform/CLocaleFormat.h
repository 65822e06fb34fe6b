#pragma once

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

namespace platform {

// printf's formatting with a point for the decimals, whatever locale the program runs under
// (Qt takes the user's for the whole process): figures a designer copies into a dialog or a
// script, and those a script or a test reads back. Only the calling thread's locale is
// switched, and only for the call.
template <class... Args> std::string formatInCLocale(const char* pattern, const Args&... args) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(c);
    char small[256];
    const int length = std::snprintf(small, sizeof small, pattern, args...);
    std::string text;
    if (length >= int(sizeof small)) {
        text.resize(std::size_t(length) + 1);
        std::snprintf(text.data(), text.size(), pattern, args...);
        text.resize(std::size_t(length));
    } else if (length > 0) {
        text.assign(small, std::size_t(length));
    }
    uselocale(previous);
    return text;
}

} // namespace platform
