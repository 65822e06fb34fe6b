#pragma once

// A locale made for a test with localedef into a folder of its own (a machine seldom has the
// one a test needs installed) and set for the whole process, as Qt sets the user's; the
// previous locale and search path come back when it goes.

#include <filesystem>
#include <optional>
#include <string>

namespace localetest {

class MadeLocale {
public:
    // `name` as localedef's input and charmap, "de_DE" and "UTF-8" say.
    MadeLocale(const std::string& name, const std::string& charmap);
    ~MadeLocale();
    MadeLocale(const MadeLocale&) = delete;
    MadeLocale& operator=(const MadeLocale&) = delete;

    // Whether the locale could be made and is now the process's.
    bool active() const { return m_active; }
    // The C library's decimal point under it.
    static std::string decimalPoint();

private:
    std::string m_before;
    std::optional<std::string> m_locpath;
    std::filesystem::path m_folder;
    bool m_active = false;
};

// Packwell speaks German to a user whose LC_ALL, LC_MESSAGES or LANG says German, and English
// otherwise. A test that checks Packwell's English texts holds this while it runs: the
// variables Packwell reads say English (the process's locale, already set, stays as it is),
// and what they said comes back when it goes.
class MessagesInEnglish {
public:
    MessagesInEnglish();
    ~MessagesInEnglish();
    MessagesInEnglish(const MessagesInEnglish&) = delete;
    MessagesInEnglish& operator=(const MessagesInEnglish&) = delete;

private:
    std::optional<std::string> m_lcAll;
};

} // namespace localetest
