#pragma once

#include <platform/WinUser.h>

namespace uikit {

// The scroll-bar request code (SB_LINEUP ... SB_THUMBTRACK) a Qt slider action stands for, so the kit's
// controls keep their scroll handlers in the request codes their callers send; SB_ENDSCROLL for any other.
UINT scrollCodeForSliderAction(int action);

} // namespace uikit
