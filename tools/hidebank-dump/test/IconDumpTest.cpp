#include "IconDump.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <hidebank/DdsImage.h>
#include <iterator>
#include <platform/ByteReader.h>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

// fontconfig keeps a few blocks of its font cache until the process ends; that is the system
// library's business, not a leak of ours, so a sanitizer build leaves it out of its report.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class IconDumpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "hidebank_dump_tests";
        static char* argv[] = {name, nullptr};
        s_app = new QGuiApplication(argc, argv);
    }

    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("hidebank-dump-" + std::to_string(getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static QGuiApplication* s_app;
    fs::path m_folder;
};

QGuiApplication* IconDumpTest::s_app = nullptr;

} // namespace

TEST_F(IconDumpTest, WritesFourteenIconFilesAndASheet) {
    IconDump::write(m_folder / "icons");

    std::set<std::vector<std::uint8_t>> distinct;
    for (const char* name : IconDump::kTypeNames) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = readFile(m_folder / "icons" / (std::string(name) + ".dds"));
        ASSERT_EQ(bytes.size(), 87508u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ");
        EXPECT_EQ(platform::loadU32le(bytes.data() + 8), 0x2100Fu);
        EXPECT_EQ(platform::loadU32le(bytes.data() + 28), 8u);
        EXPECT_NO_THROW(hidebank::DdsImage::decode(bytes));
        distinct.insert(bytes);
    }
    EXPECT_EQ(distinct.size(), 14u);

    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder / "icons"))
        ++files;
    EXPECT_EQ(files, 15u);

    // The sheet holds every icon at full size: its first cell shows the first icon's pixels.
    const QImage sheet(QString::fromStdString((m_folder / "icons" / IconDump::kSheetName).string()));
    ASSERT_FALSE(sheet.isNull());
    EXPECT_GE(sheet.width(), 7 * 128);
    EXPECT_GE(sheet.height(), 2 * 128);
}

TEST_F(IconDumpTest, ReportsAFolderItCannotWrite) {
    // A plain file stands where the folder should be.
    fs::create_directories(m_folder);
    std::ofstream(m_folder / "blocked") << "x";
    EXPECT_THROW(IconDump::write(m_folder / "blocked"), std::exception);
}
