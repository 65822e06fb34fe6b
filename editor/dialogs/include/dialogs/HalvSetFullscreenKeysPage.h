#pragma once

// "Key Assignments": which key each game-mode action uses. The page edits its own copy of
// the key table; OK stores the copy and makes it the live table, Cancel leaves both as they
// were.

#include <dialogs/HalvSetPage.h>
#include <settings/KeyMappings.h>

class CHalvSetFullscreenKeysPage : public CHalvSetPage {
public:
    enum : int { IDD = 215, IDC_USEDBY = 1001, IDC_HOTKEY, IDC_ASSIGN, IDC_CURRENT, IDC_FUNCTIONS };
    static constexpr const char* kNotHandled =
        "Please specify a different key, this one is not handled by Halvorn !";

    CHalvSetFullscreenKeysPage();

    void OnExchange(BOOL bLoad) override;
    void TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) override;

    // "Used by :\r\n" and the name and a blank of every action on this virtual key.
    std::string UsedByText(UINT nVirtKey) const;
    // The list's action: its current key shown, the hot-key control enabled.
    void SelectAction(int row);
    // "&Assign" with this virtual key (the hot-key control's, modifiers dropped).
    void Assign(UINT nVirtKey);
    // The virtual key in the hot-key control; 0 when it holds none.
    UINT HotKeyVirtualKey() const;

    KeyMapping m_mappings[kMappingCount];

protected:
    BOOL OnInitDialog() override;

private:
    void ShowKey(UINT nVirtKey);
};
