#pragma once

// The shell's pictures, drawn by the program: the splash picture, the tip of the day's light
// bulb and the program icon.

#include <QIcon>
#include <QImage>
#include <QSize>

namespace dialogs {

class DialogArt {
public:
    // The splash window's picture at the given size: a dark sky, a horizon and the name.
    static QImage SplashPicture(const QSize& size);
    // 32 x 32 light bulb on a white background (the dialog floods the white).
    static QImage LightBulb();
    // The program's icon (16 x 16 and 32 x 32).
    static QImage ProgramIconImage(int size);
    static QIcon ProgramIcon();
};

} // namespace dialogs
