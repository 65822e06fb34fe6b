#pragma once

// The Windows fonts the system names, on the faces installed here: Arial, Verdana, Tahoma,
// MS Sans Serif and MS Shell Dlg become DejaVu Sans; Courier New DejaVu Sans Mono; Times
// New Roman DejaVu Serif. Other names pass through.

#include <QFont>
#include <QString>
#include <platform/WinUser.h>

namespace platform::ui {

QM_UI_API QString mappedFontFamily(const QString& windowsFace);

// A font as a LOGFONT describes it: height < 0 is the character height in pixels, > 0 the
// cell height, 0 the default; weight 0 is normal, else 100 to 900.
QM_UI_API QFont windowsFont(const QString& face, int height, int weight = 400, bool italic = false,
                            bool underline = false, bool strikeOut = false);
// A dialog-template font: face and point size.
QM_UI_API QFont dialogFont(const QString& face, int pointSize);

// Registers the mapping with Qt's own substitution, so a QFont("Arial") finds it too.
QM_UI_API void installFontSubstitutions();

} // namespace platform::ui
