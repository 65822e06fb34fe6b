#pragma once

// What a settings page remembers of its stored members: the first value of each, by member
// name, so that the owner can ask for a result by name after the dialog has closed and the
// page can tell whether anything changed.

#include <cstddef>
#include <map>
#include <platform/WinUser.h>
#include <string>
#include <vector>

namespace uikit {

class CValueTracker {
public:
    // Called for every stored member each time it is loaded or stored. The first call for a
    // name keeps a copy of the member's bytes, its address and its size; a later store
    // compares the member with that copy and marks the tracker modified when it differs.
    void Track(const char* lpszMember, void* pValue, UINT nSize, BOOL bLoad);

    // False when the name was never tracked. Otherwise true; for nSize 1, 2, 4 or 8 the live
    // member is copied into pBuffer, zero-extended when the member is smaller than asked for
    // and never read past its own size. Other sizes leave pBuffer as it was.
    bool GetValue(const char* lpszMember, void* pBuffer, UINT nSize) const;

    bool IsModified() const { return m_bModified; }
    bool IsTracked(const char* lpszMember) const;

private:
    struct Entry {
        void* live = nullptr;
        std::vector<std::byte> saved;
    };
    static bool Differs(const void* live, const std::vector<std::byte>& saved);

    std::map<std::string, Entry> m_entries;
    bool m_bModified = false;
};

} // namespace uikit
