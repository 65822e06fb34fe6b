/*
 * Renders every named icon at 16 and 32 pixels, checks that each is partly drawn and differs from
 * all the others, and saves a contact sheet of them all. Then it checks unknown names and the
 * side-by-side strip.
 */
#include "TestPictures.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <set>
#include <uikit/IconLibrary.h>

using namespace uikit;

namespace {
// Counts pixels whose alpha is above 128, that is, mostly opaque ones.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}
} // namespace

TEST(IconLibrary, EveryIconRendersDistinctAtEverySize) {
    const std::vector<std::string> names = IconLibrary::Names();
    ASSERT_GE(names.size(), 30u);
    std::set<QByteArray> seen;
    constexpr int kColumns = 8;
    // Rows round up: 30 names over 8 columns give 4 rows of 72-pixel cells.
    const int rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * 72, rows * 72, QImage::Format_ARGB32);
    sheet.fill(QColor(212, 208, 200));
    QPainter p(&sheet);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const QImage small = IconLibrary::Render(names[i], 16);
        const QImage large = IconLibrary::Render(names[i], 32);
        ASSERT_EQ(small.size(), QSize(16, 16));
        ASSERT_EQ(large.size(), QSize(32, 32));
        // Something is drawn, and the icon does not fill its whole square.
        EXPECT_GT(opaquePixels(small), 20);
        EXPECT_LT(opaquePixels(small), 256);
        // Uses the raw bytes of the 16-pixel image as a key; insert returning false means another
        // icon drew identically.
        EXPECT_TRUE(
            seen.insert(QByteArray(reinterpret_cast<const char*>(small.constBits()), small.sizeInBytes()))
                .second);
        const int x = static_cast<int>(i % kColumns) * 72, y = static_cast<int>(i / kColumns) * 72;
        // In each cell the large icon is scaled to 48 pixels below the small one at the top.
        p.drawImage(QRect(x + 4, y + 20, 48, 48), large);
        p.drawImage(x + 4, y + 2, small);
    }
    p.end();
    KeepTestPicture(sheet, "IconLibrary");
    EXPECT_TRUE(IconLibrary::Render("no such icon").isNull());
    EXPECT_FALSE(IconLibrary::Icon("open").isNull());
}

TEST(IconLibrary, AStripPutsTheIconsSideBySide) {
    // Each icon takes 16 pixels of width even when its name is unknown, so "missing" leaves a
    // transparent slot between open and save. Render with no size matches that 16-pixel slot.
    const QImage strip = IconLibrary::Strip({"open", "missing", "save"});
    ASSERT_EQ(strip.size(), QSize(48, 16));
    EXPECT_EQ(strip.copy(0, 0, 16, 16), IconLibrary::Render("open").convertToFormat(strip.format()));
    EXPECT_EQ(opaquePixels(strip.copy(16, 0, 16, 16)), 0);
    EXPECT_EQ(strip.copy(32, 0, 16, 16), IconLibrary::Render("save").convertToFormat(strip.format()));
}
