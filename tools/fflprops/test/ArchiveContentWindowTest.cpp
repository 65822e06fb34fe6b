/*
 * Tests ArchiveContentWindow on real FFL archives written to temporary folders. It checks the
 * title, the form values by label, the row order under both sort columns, the problem line for a
 * file that is not an archive, and the title under a German locale. Each window is built from
 * ArchiveContent::read, so reading the page and showing it are tested together. main runs Qt on
 * the offscreen platform, so windows can be shown and grabbed with no display, and shoot keeps
 * those pictures under QM_SHOT_DIR.
 */
#include "ArchiveContentWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <packwell/FflArchive.h>
#include <platform/PooledThreads.h>
#include <set>

namespace fs = std::filesystem;
using propertypage::ArchiveContent;

namespace {

// Makes a unique folder with mkdtemp, which fills in the XXXXXX, and writes an archive whose
// entries hold the given number of bytes, each of value 1. The destructor removes the folder and
// everything in it.
struct Archive {
    fs::path dir;
    fs::path file;
    Archive(const char* name, const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
        std::string pattern = (fs::temp_directory_path() / "qm-fflprops-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        file = dir / name;
        CFFLArchive archive(file.string());
        for (const auto& [entry, size] : entries)
            archive.add(entry, std::vector<std::uint8_t>(size, 1));
        // The test expects 0 from writeIfModified once the archive is written.
        EXPECT_EQ(archive.writeIfModified(), 0u);
    }
    ~Archive() { fs::remove_all(dir); }
};

// Renders the window as it shows on screen and keeps the picture beside the test's build.
QImage shoot(ArchiveContentWindow& window, const char* name) {
    window.show();
    QApplication::processEvents();
    QImage image = window.grab().toImage();
    image.save(QString(QM_SHOT_DIR) + "/" + name);
    return image;
}

class ArchiveContentWindowTest : public ::testing::Test {
protected:
    // The C locale makes the English labels and title the expected ones; the German test changes
    // it again inside its own body.
    void SetUp() override { ::setenv("LC_ALL", "C", 1); }
};

TEST_F(ArchiveContentWindowTest, ShowsTheArchivesKindCountAndSortedFiles) {
    Archive archive(
        "textures.ffl",
        {{"wall_stone.rim", 20480}, {"Door.rim", 5120}, {"floor02.rim", 16384}, {"sky.rim", 65536}});
    ArchiveContentWindow window(ArchiveContent::read(archive.file.string()));
    EXPECT_EQ(window.windowTitle(), "Content - textures.ffl");
    EXPECT_EQ(window.valueOf("Fastfile type:"), "FFL");
    EXPECT_EQ(window.valueOf("Archive Version:"), "n.a.");
    EXPECT_EQ(window.valueOf("Content type:"), "RIM");
    EXPECT_EQ(window.valueOf("Number of objects:"), "4");
    // isVisibleTo judges visibility relative to the window, so it holds even before the window is
    // shown.
    EXPECT_FALSE(window.problemLine()->isVisibleTo(&window));

    QTreeWidget* list = window.list();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // The page's order by name, which the name column keeps through m_index.
    const char* order[] = {"Door.rim", "floor02.rim", "sky.rim", "wall_stone.rim"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->topLevelItem(i)->text(0), order[i]);
    // Row 2 is sky.rim, whose size shows as plain decimal text.
    EXPECT_EQ(list->topLevelItem(2)->text(1), "65536");
    // Sorting by size sorts numbers, not texts ("5120" would come after "20480").
    list->sortByColumn(1, Qt::AscendingOrder);
    // Sorted by number, Door.rim (5120) comes first and sky.rim (65536) last. By text,
    // floor02.rim's "16384" would lead.
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Door.rim");
    EXPECT_EQ(list->topLevelItem(3)->text(0), "sky.rim");

    const QImage image = shoot(window, "fflprops-textures.png");
    ASSERT_FALSE(image.isNull());
    // The list shows its rows: the picture holds more than the background colour inside it.
    const QRect inList = list->viewport()->geometry().translated(list->mapTo(&window, QPoint()));
    std::set<QRgb> colours;
    // Samples an 80 by 40 patch at the list's top left, where the first rows are drawn.
    for (int y = inList.top(); y < inList.top() + 40; ++y)
        for (int x = inList.left(); x < inList.left() + 80; ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
}

TEST_F(ArchiveContentWindowTest, AnArchiveThatDoesNotParseShowsItsProblemAndAnEmptyList) {
    std::string pattern = (fs::temp_directory_path() / "qm-fflprops-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    // A short text file is not an archive, yet the window still shows the kind FFL, zero objects,
    // an empty content type and the problem line.
    std::ofstream(dir / "broken.ffl") << "RFFL, or so it says";
    ArchiveContentWindow window(ArchiveContent::read((dir / "broken.ffl").string()));
    EXPECT_EQ(window.valueOf("Number of objects:"), "0");
    EXPECT_EQ(window.valueOf("Content type:"), "");
    EXPECT_EQ(window.valueOf("Fastfile type:"), "FFL");
    EXPECT_EQ(window.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(window.problemLine()->isVisibleTo(&window));
    EXPECT_EQ(window.problemLine()->text(), "The give file is no FFL Archive");
    shoot(window, "fflprops-broken.png");
    fs::remove_all(dir);
}

TEST_F(ArchiveContentWindowTest, TheTitleIsGermanForGermanUsers) {
    Archive archive("sounds.ffl", {{"step.wav", 100}});
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ArchiveContentWindow window(ArchiveContent::read(archive.file.string()));
    EXPECT_EQ(window.windowTitle(), "Inhalt - sounds.ffl");
    EXPECT_EQ(window.valueOf("Content type:"), "WAV");
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept so the pooled threads can be finished before main returns it.
    const int result = RUN_ALL_TESTS();
    // Qt converts the window's pictures on its pooled threads, which must be gone before the
    // exit-time leak check looks at what they held.
    platform::ui::finishPooledThreads();
    return result;
}
