/*
 * Saves a drawn test image as <name>.png under the folder named by QM_TEST_PICTURES.
 */
#include "TestPictures.h"

#include <QDir>
#include <cstdlib>

void KeepTestPicture(const QImage& image, const QString& name) {
    // When the variable is unset or empty, nothing is saved.
    if (const char* folder = std::getenv("QM_TEST_PICTURES"); folder && *folder)
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + ".png"));
}
