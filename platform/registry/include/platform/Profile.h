#pragma once

// The class library's profile functions on the registry: a program's settings live in the
// current user's key "Software\<registry key>\<profile name>\<section>", one value per entry.
// The registry key is the maker's text given to SetRegistryKey (it may hold "\" itself); with an
// empty profile name the sections sit directly under "Software\<registry key>".
//
// Results follow the class library: a missing key or value, or a value of another type than
// the one asked for (or a REG_DWORD that is not four bytes), reads as the default. Reading does
// not create keys; writing creates the keys it needs.

#include <platform/PlatformApi.h>
#include <platform/Registry.h>
#include <string>
#include <vector>

namespace platform {

class QM_PLATFORM_API Profile {
public:
    Profile(std::string registryKey, std::string profileName);

    const std::string& registryKey() const { return m_registryKey; }
    const std::string& profileName() const { return m_profileName; }

    // The path of the program's key below HKEY_CURRENT_USER: "Software\<key>\<profile>".
    std::string appKeyPath() const;
    // The path of a section's key below HKEY_CURRENT_USER.
    std::string sectionKey(const char* section) const;
    // Opens a section's key (creating it and the keys above it when `create`); NULL when that
    // fails. The caller closes the handle with RegCloseKey.
    HKEY openSectionKey(const char* section, bool create) const;

    UINT GetProfileInt(const char* section, const char* entry, int nDefault) const;
    // A NULL default reads as the empty string. A stored string ends at its first zero byte.
    std::string GetProfileString(const char* section, const char* entry,
                                 const char* lpszDefault = nullptr) const;
    // FALSE (and an empty vector) for a missing value or one that is not REG_BINARY.
    BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const;

    BOOL WriteProfileInt(const char* section, const char* entry, int nValue) const;
    // A NULL value deletes the entry; a NULL entry deletes the whole section (which fails while
    // the section has keys below it).
    BOOL WriteProfileString(const char* section, const char* entry, const char* lpszValue) const;
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* pData, UINT nBytes) const;

    // A text that stands in for the stored one for the rest of this process, and is never
    // stored: every GetProfileString of the entry in the process (every library's) reads it,
    // whatever the settings hold, until the entry is written or deleted or a NULL value clears
    // it. For a choice made for one run (the command line's) that must not become the user's.
    void SetSessionString(const char* section, const char* entry, const char* lpszValue) const;

private:
    std::string m_registryKey;
    std::string m_profileName;
};

} // namespace platform
