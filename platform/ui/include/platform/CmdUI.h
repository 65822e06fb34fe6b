#pragma once

// The state an update handler gives one command: enabled, checked (0, 1, 2 for
// indeterminate), radio mark, text. What a handler leaves alone stays unset.

#include <optional>
#include <platform/WinUser.h>
#include <string>

namespace platform::ui {

class QM_UI_API CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE) {
        m_enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    virtual void SetCheck(int check = 1) { m_checked = check; }
    virtual void SetRadio(BOOL on = TRUE) {
        m_radio = on != FALSE;
        m_checked = on ? 1 : 0;
    }
    virtual void SetText(const char* text) { m_text = text ? text : ""; }

    UINT m_nID;
    BOOL m_bEnableChanged = FALSE;

    std::optional<bool> enabled() const { return m_enabled; }
    std::optional<int> checked() const { return m_checked; }
    bool radio() const { return m_radio; }
    std::optional<std::string> text() const { return m_text; }

private:
    std::optional<bool> m_enabled;
    std::optional<int> m_checked;
    bool m_radio = false;
    std::optional<std::string> m_text;
};

} // namespace platform::ui
