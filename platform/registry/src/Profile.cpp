/*
 * Maps profile sections and entries onto registry keys under HKEY_CURRENT_USER at
 * "Software\<registry key>[\<profile name>]\<section>", and reads and writes DWORD, REG_SZ and
 * REG_BINARY values through the Reg* calls. A process-wide session map, guarded by its own mutex,
 * holds texts set by SetSessionString. GetProfileString returns a session text before it looks at
 * the registry. WriteProfileString drops the session text for the entry, or for the whole section,
 * before it writes. Each call opens its section key, works on it and closes it again, so no key
 * handle outlives a call.
 */
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <platform/GamePaths.h>
#include <platform/Profile.h>

namespace platform {

namespace {

// The session texts by "<section key>\<entry>", upper-cased as the registry compares names.
std::mutex g_sessionLock;
// Because the map is ordered, the entries of one section sit next to each other under their common
// prefix, which lets endSession erase a section as one run.
std::map<std::string, std::string> g_session;

std::string sessionName(const std::string& sectionKey, const char* entry) {
    // A NULL entry counts as the empty name, so the result ends in "\" and serves as the prefix
    // for every entry of the section.
    return asciiUpperCase(sectionKey + "\\" + (entry ? entry : ""));
}

// Returns a copy taken under the lock, so the caller holds no reference into the map once the lock
// is released.
std::optional<std::string> sessionString(const std::string& name) {
    std::lock_guard lock(g_sessionLock);
    const auto found = g_session.find(name);
    if (found == g_session.end())
        return std::nullopt;
    return found->second;
}

// A write of the entry (or of its whole section, entry NULL) ends what the session held for it.
void endSession(const std::string& sectionKey, const char* entry) {
    std::lock_guard lock(g_sessionLock);
    if (entry) {
        g_session.erase(sessionName(sectionKey, entry));
        return;
    }
    // The prefix ends in "\", so clearing section "A" leaves "AB\..." entries alone, while entries
    // of deeper sections such as "A\B\..." share the prefix and go too. lower_bound finds the
    // first candidate, and erasing stops at the first name without the prefix.
    const std::string prefix = sessionName(sectionKey, "");
    for (auto it = g_session.lower_bound(prefix); it != g_session.end() && it->first.rfind(prefix, 0) == 0;)
        it = g_session.erase(it);
}

} // namespace

// A NULL section or entry does nothing. A NULL value removes the session text, so later reads fall
// back to the registry.
void Profile::SetSessionString(const char* section, const char* entry, const char* lpszValue) const {
    if (!section || !entry)
        return;
    const std::string name = sessionName(sectionKey(section), entry);
    std::lock_guard lock(g_sessionLock);
    if (lpszValue)
        g_session[name] = lpszValue;
    else
        g_session.erase(name);
}

Profile::Profile(std::string registryKey, std::string profileName)
    : m_registryKey(std::move(registryKey)), m_profileName(std::move(profileName)) {}

// With registry key "Maker" and profile "Game" this gives "Software\Maker\Game"; an empty profile
// name leaves "Software\Maker".
std::string Profile::appKeyPath() const {
    std::string path = "Software\\" + m_registryKey;
    if (!m_profileName.empty())
        path += "\\" + m_profileName;
    return path;
}

std::string Profile::sectionKey(const char* section) const {
    std::string path = appKeyPath();
    if (section && *section)
        path += "\\" + std::string(section);
    return path;
}

// A NULL section gives NULL without touching the registry, while an empty section opens the
// program's key. With create set, missing keys along the path are made and read and write access
// is asked for; otherwise an existing key is opened for reading only. Any failure gives NULL.
HKEY Profile::openSectionKey(const char* section, bool create) const {
    if (!section)
        return nullptr;
    HKEY key = nullptr;
    const std::string path = sectionKey(section);
    const LONG status =
        create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_WRITE | KEY_READ, nullptr, &key, nullptr)
               : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

// Only a REG_DWORD of exactly four bytes counts. A missing key or value, another type or another
// size gives nDefault cast to UINT, so a default of -1 comes back as 0xFFFFFFFF.
UINT Profile::GetProfileInt(const char* section, const char* entry, int nDefault) const {
    if (!entry)
        return static_cast<UINT>(nDefault);
    HKEY key = openSectionKey(section, false);
    if (!key)
        return static_cast<UINT>(nDefault);
    DWORD value = 0;
    DWORD type = REG_NONE;
    DWORD count = sizeof value;
    const LONG status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &count);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && type == REG_DWORD && count == sizeof value)
        return value;
    return static_cast<UINT>(nDefault);
}

std::string Profile::GetProfileString(const char* section, const char* entry, const char* lpszDefault) const {
    const std::string fallback = lpszDefault ? lpszDefault : "";
    if (!entry)
        return fallback;
    // The session lookup needs a non-NULL section to build the key path. A session text wins over
    // whatever the registry holds.
    if (section)
        if (auto session = sessionString(sessionName(sectionKey(section), entry)))
            return *session;
    HKEY key = openSectionKey(section, false);
    if (!key)
        return fallback;
    DWORD type = REG_NONE;
    DWORD count = 0;
    // This first call has no buffer and only learns the type and the size in bytes.
    LONG status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &count);
    std::string value;
    // The value may change between the two reads (another process): ask again for the new size.
    for (int attempt = 0; status == ERROR_SUCCESS && type == REG_SZ && attempt < 8; ++attempt) {
        // Each pass sizes the buffer from count. An ERROR_MORE_DATA has just set count to the
        // larger current size, and the loop stops after eight tries or once the type is no longer
        // REG_SZ.
        value.assign(count, '\0');
        status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &count);
        if (status != ERROR_MORE_DATA) {
            // On success count holds the bytes copied, which can be fewer than the buffer if the
            // value shrank between the reads.
            value.resize(std::min<std::size_t>(count, value.size()));
            break;
        }
        status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    // A type change between the two reads also ends in the default.
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return fallback;
    // The text ends at its first zero byte, as the class library's string takes it.
    value.resize(std::strlen(value.c_str()));
    return value;
}

// Works like GetProfileString but without the session lookup or the cut at the first zero byte.
// data holds the raw REG_BINARY bytes and is left empty on every failure. An empty binary value
// gives TRUE with empty data.
BOOL Profile::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const {
    data.clear();
    if (!entry)
        return FALSE;
    HKEY key = openSectionKey(section, false);
    if (!key)
        return FALSE;
    DWORD type = REG_NONE;
    DWORD count = 0;
    LONG status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &count);
    for (int attempt = 0; status == ERROR_SUCCESS && type == REG_BINARY && attempt < 8; ++attempt) {
        data.assign(count, 0);
        status = RegQueryValueExA(key, entry, nullptr, &type, data.data(), &count);
        if (status != ERROR_MORE_DATA) {
            data.resize(std::min<std::size_t>(count, data.size()));
            break;
        }
        status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_BINARY) {
        data.clear();
        return FALSE;
    }
    return TRUE;
}

// The section key is created if it is missing. Negative numbers are stored as their DWORD bit
// pattern, so GetProfileInt returns them as large UINT values.
BOOL Profile::WriteProfileInt(const char* section, const char* entry, int nValue) const {
    if (!entry)
        return FALSE;
    HKEY key = openSectionKey(section, true);
    if (!key)
        return FALSE;
    const DWORD value = static_cast<DWORD>(nValue);
    const LONG status =
        RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Which pointer is NULL picks the case. A NULL entry deletes the section key, a NULL value deletes
// the one value, and otherwise the text is stored. Each case first drops the matching session
// text, even when the registry change then fails.
BOOL Profile::WriteProfileString(const char* section, const char* entry, const char* lpszValue) const {
    if (!section)
        return FALSE;
    endSession(sectionKey(section), entry);
    LONG status;
    if (!entry) {
        // The whole section goes; the program's key itself must be there.
        HKEY app = nullptr;
        // The program's key is opened but not created. RegDeleteKeyA below refuses a section that
        // still has subkeys.
        status = RegOpenKeyExA(HKEY_CURRENT_USER, appKeyPath().c_str(), 0, KEY_WRITE | KEY_READ, &app);
        if (status != ERROR_SUCCESS)
            return FALSE;
        status = RegDeleteKeyA(app, section);
        RegCloseKey(app);
    } else if (!lpszValue) {
        // The section key is created even for a delete. A value that is not there makes
        // RegDeleteValueA fail, so the call returns FALSE.
        HKEY key = openSectionKey(section, true);
        if (!key)
            return FALSE;
        status = RegDeleteValueA(key, entry);
        RegCloseKey(key);
    } else {
        HKEY key = openSectionKey(section, true);
        if (!key)
            return FALSE;
        // The size counts the terminating zero byte, so "abc" stores four bytes.
        status = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                static_cast<DWORD>(std::strlen(lpszValue) + 1));
        RegCloseKey(key);
    }
    return status == ERROR_SUCCESS;
}

BOOL Profile::WriteProfileBinary(const char* section, const char* entry, const BYTE* pData,
                                 UINT nBytes) const {
    // A NULL buffer is accepted only with zero bytes, which stores an empty binary value.
    if (!entry || (!pData && nBytes))
        return FALSE;
    HKEY key = openSectionKey(section, true);
    if (!key)
        return FALSE;
    const LONG status = RegSetValueExA(key, entry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace platform
