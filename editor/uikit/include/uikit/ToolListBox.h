#pragma once

// The tools list of the customize sheet: an editable list box of its own kind.

#include <uikit/ListBoxEx.h>

namespace uikit {

class CToolListBox : public CListBoxEx {
public:
    explicit CToolListBox(QWidget* parent = nullptr) : CListBoxEx(parent) { setObjectName("CToolListBox"); }
};

} // namespace uikit
