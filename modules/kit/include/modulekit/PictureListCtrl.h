#pragma once

// CPictureListCtrl: the UI kit's picture list as the modules use it, with the texture studio's
// bitmaps (borrowed from their owners; the list shows copies) and made over a dialog's
// placeholder.

#include <uikit/PictureListCtrl.h>

class CDibBitmap;

class CPictureListCtrl : public uikit::CPictureListCtrl {
public:
    using uikit::CPictureListCtrl::AddPicture;
    using uikit::CPictureListCtrl::CPictureListCtrl;

    // Takes the place, size and name of the placeholder. False without a parent.
    bool CreateFromItem(QWidget* placeholder);
    int AddPicture(const CDibBitmap* bitmap, std::uint32_t width, std::uint32_t height,
                   const QString& caption);
};
