/*
 * Keeps a snapshot of named members and marks the tracker modified when a member's live bytes
 * later differ from that snapshot. The first Track call for a name records the member's address
 * and copies its bytes. Later calls that are not loads compare the live value with the copy.
 * GetValue reads from the recorded live address, not from the copy.
 */
#include <cmath>
#include <cstring>
#include <uikit/ValueTracker.h>

namespace uikit {

void CValueTracker::Track(const char* lpszMember, void* pValue, UINT nSize, BOOL bLoad) {
    if (!lpszMember || !pValue)
        return;
    const auto found = m_entries.find(lpszMember);
    // The pValue and nSize of later calls are ignored, as the existing comment notes.
    if (found == m_entries.end()) {
        Entry entry;
        entry.live = pValue;
        entry.saved.resize(nSize);
        std::memcpy(entry.saved.data(), pValue, nSize);
        m_entries.emplace(lpszMember, std::move(entry));
        return;
    }
    // Load passes never set the modified flag.
    if (bLoad)
        return;
    // The member is compared at the address and size it was first tracked with.
    if (Differs(found->second.live, found->second.saved))
        m_bModified = true;
}

// Sizes 1, 2 and 4 are compared byte for byte, and size 8 as a double, so +0.0 equals -0.0. Any
// other size always counts as changed.
bool CValueTracker::Differs(const void* live, const std::vector<std::byte>& saved) {
    switch (saved.size()) {
    case 1:
    case 2:
    case 4:
        return std::memcmp(live, saved.data(), saved.size()) != 0;
    case 8: {
        double now, then;
        std::memcpy(&now, live, 8);
        std::memcpy(&then, saved.data(), 8);
        // A value that is not a number differs from every number; two of them are alike.
        if (std::isnan(now) || std::isnan(then))
            return std::isnan(now) != std::isnan(then);
        return now != then;
    }
    default:
        return true;
    }
}

bool CValueTracker::GetValue(const char* lpszMember, void* pBuffer, UINT nSize) const {
    if (!lpszMember)
        return false;
    const auto found = m_entries.find(lpszMember);
    if (found == m_entries.end())
        return false;
    // For an unsupported size, the function returns true without touching the buffer.
    if (nSize != 1 && nSize != 2 && nSize != 4 && nSize != 8)
        return true;
    const std::size_t have = std::min<std::size_t>(nSize, found->second.saved.size());
    // The buffer is zero-filled first. Example: a 4-byte member read into 8 bytes leaves the top 4
    // bytes zero.
    std::memset(pBuffer, 0, nSize);
    std::memcpy(pBuffer, found->second.live, have);
    return true;
}

bool CValueTracker::IsTracked(const char* lpszMember) const {
    return lpszMember && m_entries.count(lpszMember) != 0;
}

} // namespace uikit
