#pragma once

// What a dialog's picture must show, for the tests of every dialog: each visible, enabled label
// and button with a text shows it (dark text pixels inside its place), a tree's first row is drawn,
// and a sheet's pages differ from each other. Pictures are kept with the other tests' (QM_TEST_PICTURES).

#include "TestPictures.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace dialogtest {

// Pixels darker than the dialogs' grey face inside `area` of the picture.
inline int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 96;
    return dark;
}

// Checks that every text of the dialog is drawn; the picture, kept when asked for.
inline QImage ExpectTextsDrawn(QWidget& dialog, const std::string& name) {
    const QImage image = dialog.grab().toImage();
    int controls = 0;
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QString text = label ? label->text() : button ? button->text() : QString();
        // A disabled control draws its text greyed, as light as the face around it: only the
        // enabled ones are probed.
        if (text.trimmed().isEmpty() || !control->isVisibleTo(&dialog) || !control->isEnabledTo(&dialog))
            continue;
        ++controls;
        const QRect area(control->mapTo(&dialog, QPoint(0, 0)), control->size());
        EXPECT_GT(DarkPixels(image, area), 4) << name << ": \"" << text.toStdString() << "\" is not drawn";
    }
    EXPECT_GT(controls, 0) << name;
    KeepTestPicture(image, QString::fromStdString(name));
    return image;
}

// Checks that the tree's first row shows its text in the dialog's picture.
inline void ExpectFirstRowDrawn(QWidget& dialog, const QImage& image, QTreeWidget& tree,
                                const std::string& name) {
    QTreeWidgetItem* first = tree.topLevelItem(0);
    ASSERT_NE(first, nullptr) << name << ": the tree is empty";
    const QRect row = tree.visualItemRect(first);
    const QRect area(tree.viewport()->mapTo(&dialog, row.topLeft()), row.size());
    EXPECT_GT(DarkPixels(image, area), 4) << name << ": the first row is not drawn";
}

} // namespace dialogtest
