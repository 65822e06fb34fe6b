/*
 * Test helpers that change locale state for the whole process and put it back in their
 * destructors. MadeLocale compiles a locale into a temporary folder named after this process,
 * points LOCPATH there and switches LC_ALL to it. MessagesInEnglish sets the LC_ALL environment
 * variable to C.
 */
#include "MadeLocale.h"

#include <clocale>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace localetest {

// The current locale's name is copied at once, because the next setlocale call can overwrite the
// string setlocale returns.
MadeLocale::MadeLocale(const std::string& name, const std::string& charmap)
    : m_before(std::setlocale(LC_ALL, nullptr)) {
    m_folder =
        std::filesystem::temp_directory_path() / ("qm-locale-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(m_folder);
    const std::string made = (m_folder / (name + "." + charmap)).string();
    const std::string command = "localedef -i " + name + " -f " + charmap + " '" + made + "' >/dev/null 2>&1";
    // Both the exit status and the output count: a nonzero status still counts as built when the
    // compiled locale exists.
    const bool built = std::system(command.c_str()) == 0 || std::filesystem::exists(made);
    if (const char* locpath = std::getenv("LOCPATH"))
        m_locpath = locpath;
    ::setenv("LOCPATH", m_folder.c_str(), 1);
    // setlocale looks the name up through LOCPATH, so LOCPATH must be set first. active() is false
    // when either the build or the switch failed.
    m_active = built && std::setlocale(LC_ALL, (name + "." + charmap).c_str()) != nullptr;
}

MadeLocale::~MadeLocale() {
    std::setlocale(LC_ALL, m_before.c_str());
    if (m_locpath)
        ::setenv("LOCPATH", m_locpath->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_folder, ec);
}

std::string MadeLocale::decimalPoint() {
    return std::localeconv()->decimal_point;
}

MessagesInEnglish::MessagesInEnglish() {
    if (const char* value = std::getenv("LC_ALL"))
        m_lcAll = value;
    // LC_ALL is read first, so it decides alone; C names no language, which is English.
    ::setenv("LC_ALL", "C", 1);
}

MessagesInEnglish::~MessagesInEnglish() {
    if (m_lcAll)
        ::setenv("LC_ALL", m_lcAll->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

} // namespace localetest
