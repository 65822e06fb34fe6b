#pragma once

// The modules' profile: "Software\Brannock Software Development\Skinwright" of the current
// user. The texture studio and the object gallery keep their sections side by side there.

#include <QImage>
#include <platform/Profile.h>

class CDibBitmap;

namespace modulekit {

const platform::Profile& ModuleProfile();
// The picture of a 24-bit bitmap (a null image for NULL).
QImage ImageOfBitmap(const CDibBitmap* bitmap);
// Runs a module dialog modally through the program's dialog runner: IDOK or IDCANCEL.
int RunModuleDialog(class QDialog& dialog);

} // namespace modulekit
