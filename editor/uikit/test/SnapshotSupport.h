#pragma once

// Pictures of the controls for a person to look at: when QM_UIKIT_SNAPSHOT_DIR names a
// folder, the tests that draw a control save what they drew there as <name>.png.

#include <QImage>
#include <QString>
#include <cstdlib>

inline void saveSnapshot(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("QM_UIKIT_SNAPSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}
