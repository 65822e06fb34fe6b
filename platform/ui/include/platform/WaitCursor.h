#pragma once

// The hourglass for the length of a scope, as the class library's wait cursor object: nested
// ones stack, and the cursor comes back when the last one goes.

#include <platform/WinUser.h>

namespace platform::ui {

class QM_UI_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again after something (a dialog) replaced it.
    void Restore();
};

} // namespace platform::ui
