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

} // namespace localetest
