#pragma once

// Pictures the tests draw, kept for a person to look at: when QM_TEST_PICTURES names a folder,
// every test that draws a window, a dialog, a menu or a pane saves what it drew there as
// <name>.png. One variable for the tests of every library; the end-to-end runs keep their
// screenshots there too.

#include <QImage>
#include <QString>

void KeepTestPicture(const QImage& image, const QString& name);
