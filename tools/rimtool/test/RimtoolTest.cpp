// Runs the rimtool program on pictures made here and reads back what it wrote.

#include "MadeLocale.h"
#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <packwell/AtomicFile.h>
#include <packwell/Packwell.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string output;
};

// Runs rimtool with the arguments (paths of our own temporary folder, quoted), collecting its
// standard output and error.
ToolRun rimtool(const std::vector<std::string>& args) {
    std::string command = "'" RIMTOOL_PATH "'";
    for (const auto& a : args)
        command += " '" + a + "'";
    command += " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class RimtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("rimtool-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const char* name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

QImage pattern(int w, int h, bool withHoles) {
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (x / 3 + y / 2) % 7;
            QColor c(i * 36, 255 - i * 30, (x * 13) % 4 == 0 ? 200 : 40);
            if (withHoles && (x + y) % 5 == 0)
                c = QColor(0, 0, 0, 0);
            img.setPixelColor(x, y, c);
        }
    return img;
}

} // namespace

TEST_F(RimtoolTest, CreatedRimReadsBackWithItsPixelsAndTransparentColour) {
    // An opaque picture with a transparent colour given, and one whose holes become that colour.
    struct Case {
        const char* name;
        bool holes;
        std::vector<std::string> extra;
        const char* transparent;
    };
    const Case cases[] = {
        {"given colour", false, {"00FF80"}, "00FF80"},
        {"holes", true, {}, "FF00FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = pattern(21, 9, c.holes);
        ASSERT_TRUE(source.save(QString::fromStdString(path("in.png"))));
        std::vector<std::string> args = {"create", path("in.png"), path("out.rim")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun created = rimtool(args);
        ASSERT_EQ(created.status, 0) << created.output;

        const ToolRun info = rimtool({"info", path("out.rim")});
        ASSERT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find("1 image(s)"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("image 1: 21x9"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find(std::string("transparent ") + c.transparent), std::string::npos)
            << info.output;

        const ToolRun png = rimtool({"png", path("out.rim"), "1", path("back.png")});
        ASSERT_EQ(png.status, 0) << png.output;
        QImage back;
        ASSERT_TRUE(back.load(QString::fromStdString(path("back.png"))));
        ASSERT_EQ(back.size(), source.size());
        const QColor hole = QColor(QString("#") + c.transparent);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QColor want = source.pixelColor(x, y).alpha() == 0 ? hole : source.pixelColor(x, y);
                ASSERT_EQ(back.pixelColor(x, y).rgb(), want.rgb()) << x << "," << y;
            }
    }
}

TEST_F(RimtoolTest, FailuresPrintPackwellsCodeAndText) {
    const localetest::MessagesInEnglish english; // the texts checked are the English ones
    std::string notRim = "just text";
    ASSERT_EQ(
        packwell::writeFileAtomically(
            path("bad.rim"), {reinterpret_cast<const std::uint8_t*>(notRim.data()), notRim.size()}, true),
        packwell::WriteResult::Written);
    const ToolRun bad = rimtool({"info", path("bad.rim")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("error 1009: The given RIM data block is either corrupt or it is no ILBM data"),
              std::string::npos)
        << bad.output;

    ASSERT_TRUE(pattern(8, 8, false).save(QString::fromStdString(path("in.png"))));
    ASSERT_EQ(rimtool({"create", path("in.png"), path("ok.rim")}).status, 0);
    const ToolRun noImage = rimtool({"png", path("ok.rim"), "2", path("x.png")});
    EXPECT_EQ(noImage.status, 1);
    EXPECT_NE(noImage.output.find("error 1011: Invalid RIM class"), std::string::npos) << noImage.output;
    EXPECT_FALSE(fs::exists(path("x.png")));

    // Stray bytes after the picture: the picture is written, and the damage is named.
    std::string damaged;
    {
        std::ifstream in(path("ok.rim"), std::ios::binary);
        damaged.assign(std::istreambuf_iterator<char>(in), {});
    }
    damaged += "BODY";
    ASSERT_EQ(
        packwell::writeFileAtomically(
            path("tail.rim"), {reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()}, true),
        packwell::WriteResult::Written);
    const ToolRun tail = rimtool({"png", path("tail.rim"), "1", path("tail.png")});
    EXPECT_EQ(tail.status, 0) << tail.output;
    EXPECT_TRUE(fs::exists(path("tail.png")));
    EXPECT_NE(tail.output.find("tail.rim: damaged, only what comes before the damage is read: error 1009: "
                               "The given RIM data block is either corrupt or it is no ILBM data"),
              std::string::npos)
        << tail.output;
    EXPECT_EQ(rimtool({"bogus"}).status, 2);
}

namespace {

// An IFF chunk: identifier, big-endian length, payload, pad byte.
std::string iffChunk(const std::string& id, const std::string& payload) {
    std::string out = id;
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((n >> shift) & 0xFF);
    out += payload;
    if (payload.size() % 2)
        out += '\0';
    return out;
}

// The 20 bytes of a picture header (BMHD) of `w` x `h` at eight planes.
std::string bitmapHeader(std::uint16_t w, std::uint16_t h) {
    std::string header;
    auto u16 = [&header](std::uint16_t v) {
        header += static_cast<char>(v >> 8);
        header += static_cast<char>(v & 0xFF);
    };
    u16(w);
    u16(h);
    u16(0);
    u16(0);
    header += std::string("\x08\x00\x00\x00", 4);
    u16(0);
    header += std::string("\x01\x01", 2);
    u16(w);
    u16(h);
    return header;
}

// A picture whose header (`header`, normally 20 bytes) is followed by a palette and a body of
// `body` bytes.
std::string pictureForm(const std::string& header, std::size_t body) {
    return iffChunk("FORM", "ILBM" + iffChunk("BMHD", header) + iffChunk("CMAP", std::string(768, '\x10')) +
                                iffChunk("BODY", std::string(body, '\x55')));
}

// A picture whose header claims `w` x `h` at eight planes over a body of `body` bytes.
std::string claimingRim(std::uint16_t w, std::uint16_t h, std::size_t body) {
    return pictureForm(bitmapHeader(w, h), body);
}

} // namespace

// A small file claiming a picture of 65535 x 65535 is refused with Packwell's reason before the
// tool asks for its 12.9 GB; inputs that are not regular files are named as such at once.
TEST_F(RimtoolTest, HostileInputsEndWithTheirReason) {
    const std::string hostile = claimingRim(65535, 65535, 100);
    ASSERT_EQ(
        packwell::writeFileAtomically(
            path("huge.rim"), {reinterpret_cast<const std::uint8_t*>(hostile.data()), hostile.size()}, true),
        packwell::WriteResult::Written);
    const ToolRun info = rimtool({"info", path("huge.rim")});
    EXPECT_EQ(info.status, 0) << info.output; // the header itself is readable
    const ToolRun png = rimtool({"png", path("huge.rim"), "1", path("huge.png")});
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.output.find("error 1010"), std::string::npos) << png.output;
    EXPECT_FALSE(fs::exists(path("huge.png")));

    ASSERT_EQ(::mkfifo(path("pipe.rim").c_str(), 0600), 0);
    const struct {
        std::string input, reason;
    } cases[] = {
        {path("pipe.rim"), "not a regular file"},
        {m_dir.string(), "not a regular file"},
        {path("missing.rim"), "not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const ToolRun run = rimtool({"info", c.input});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.reason + ": " + c.input), std::string::npos) << run.output;
    }
}

// A picture 0 pixels wide or high has no pixels to copy or encode: said so, naming the file,
// before anything is decoded or written (it once copied from a null pointer, then said "cannot
// write").
TEST_F(RimtoolTest, APictureWithoutPixelsIsRefusedByName) {
    const struct {
        const char* name;
        std::uint16_t w, h;
        const char* size;
    } cases[] = {{"zero-wide.rim", 0, 5, "0x5"}, {"zero-high.rim", 7, 0, "7x0"}, {"empty.rim", 0, 0, "0x0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rim = claimingRim(c.w, c.h, 0);
        ASSERT_EQ(packwell::writeFileAtomically(
                      path(c.name), {reinterpret_cast<const std::uint8_t*>(rim.data()), rim.size()}, true),
                  packwell::WriteResult::Written);
        const ToolRun info = rimtool({"info", path(c.name)});
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find(std::string("image 1: ") + c.size), std::string::npos) << info.output;
        const ToolRun png = rimtool({"png", path(c.name), "1", path("out.png")});
        EXPECT_EQ(png.status, 1) << png.output;
        EXPECT_NE(png.output.find(path(c.name) + ": image 1 is " + c.size + " pixels: no picture to write"),
                  std::string::npos)
            << png.output;
        EXPECT_FALSE(fs::exists(path("out.png")));
    }
}

// A picture whose header is cut short has no size to tell: Packwell counts it, leaves its record
// empty and refuses to decode it (error 1010). Both commands say so, naming the file and the
// image, and end with 1; pictures before it are still shown and written. (They once called it
// "0x0 pixels".)
TEST_F(RimtoolTest, AHeaderCutShortIsSaidSo) {
    const std::string whole = claimingRim(4, 2, 16); // 8 planes x 1 byte x 2 rows
    const std::string cutHeader = pictureForm(bitmapHeader(4, 2).substr(0, 3), 16);
    // The file ends 3 bytes into a header that claims its 20.
    const std::string endsInHeader =
        iffChunk("FORM", "ILBM" + iffChunk("BMHD", bitmapHeader(4, 2))).substr(0, 12 + 8 + 3);
    const struct {
        const char* name;
        std::string bytes;
        int cutImage;
    } cases[] = {
        {"header-of-three.rim", cutHeader, 1},
        {"ends-in-header.rim", endsInHeader, 1},
        {"second-header-cut.rim", iffChunk("LIST", "ILBM" + whole + cutHeader), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            packwell::writeFileAtomically(
                path(c.name), {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, true),
            packwell::WriteResult::Written);
        const std::string said = path(c.name) + ": image " + std::to_string(c.cutImage) +
                                 ": its header is cut short: error 1010: ";

        const ToolRun info = rimtool({"info", path(c.name)});
        EXPECT_EQ(info.status, 1) << info.output;
        EXPECT_NE(info.output.find(said), std::string::npos) << info.output;
        EXPECT_EQ(info.output.find("0x0"), std::string::npos) << info.output;
        EXPECT_EQ(info.output.find("image 1: 4x2") != std::string::npos, c.cutImage == 2) << info.output;

        const ToolRun png = rimtool({"png", path(c.name), std::to_string(c.cutImage), path("out.png")});
        EXPECT_EQ(png.status, 1) << png.output;
        EXPECT_NE(png.output.find(said), std::string::npos) << png.output;
        EXPECT_EQ(png.output.find("0x0"), std::string::npos) << png.output;
        EXPECT_FALSE(fs::exists(path("out.png")));
        if (c.cutImage == 2) {
            const ToolRun first = rimtool({"png", path(c.name), "1", path("first.png")});
            EXPECT_EQ(first.status, 0) << first.output;
            EXPECT_EQ(QImage(QString::fromStdString(path("first.png"))).size(), QSize(4, 2));
        }
    }
}
