/*
 * Wraps a picture list control so it can take a placeholder widget's place and accept bitmaps,
 * which are turned into images before the base class adds them.
 */
#include <modulekit/ModuleProfile.h>
#include <modulekit/PictureListCtrl.h>
#include <modulekit/PlaceholderSwap.h>

bool CPictureListCtrl::CreateFromItem(QWidget* placeholder) {
    if (!replacePlaceholder(*this, placeholder))
        return false;
    show();
    return true;
}

int CPictureListCtrl::AddPicture(const CDibBitmap* bitmap, std::uint32_t width, std::uint32_t height,
                                 const QString& caption) {
    return uikit::CPictureListCtrl::AddPicture(modulekit::ImageOfBitmap(bitmap), width, height, caption);
}
