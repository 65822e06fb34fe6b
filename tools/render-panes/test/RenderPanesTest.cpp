// render-panes on a level made in code: the picture the view shows, probed at known places,
// and the command line.

#include "RenderPanes.h"

#include "LimitedChild.h"
#include "MadeLocale.h"
#include "PaneViewForTest.h"
#include "RenderTestSupport.h"
#include "ViewTestScene.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/GfxSupport.h>
#include <platform/ModuleLoader.h>
#include <platform/RegistryStore.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <thread>
#include <view/GridLayout.h>
#include <view/SceneView.h>

namespace {

bool Reddish(QRgb c) {
    return qRed(c) > 100 && qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
}
using renderpanes::BackgroundPixel;
int Count(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

class RenderPanesTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderpanes::OpenViewForTest(800, 600, view);
        if (IsSkipped() || HasFatalFailure())
            return;
    }
    void TearDown() override {
        // The scenes are the tests': they go while the device they were made on still exists.
        if (view)
            view->m_pScene = nullptr;
        scenes.clear();
        if (view)
            view->ReleaseDevices();
        SetHighlightMaterial(nullptr);
    }
    CZorScene2* Keep(CZorScene2* scene) {
        scenes.emplace_back(scene);
        return scene;
    }
    // Pane 0 (perspective) of an 800 x 600 view with rulers: view (27, 27) - (397, 297).
    static QPoint PerspectiveCentre() { return {27 + 185, 27 + 135}; }

    platform::ScopedMemoryRegistry registry;
    std::unique_ptr<CSceneView> view;
    std::vector<std::unique_ptr<CZorScene2>> scenes;
};

TEST_F(RenderPanesTest, FourPanesShowTheTexturedWallWhereItStands) {
    CZorScene2* scene = Keep(viewtest::MakeWallScene(g_pD3DDevice));
    const renderpanes::Result result = renderpanes::Render(*view, scene, false, 2);
    const QImage& image = result.image;
    ASSERT_EQ(image.size(), QSize(800, 600));

    // The wall, 4000 wide at 6000 in front of a camera with a 1.2 radian view, covers about
    // 66 pixels either side of the pane's centre; well inside that it is red, well outside
    // the pane shows its background.
    const QPoint c = PerspectiveCentre();
    for (QPoint d : {QPoint(0, 0), QPoint(-40, -40), QPoint(40, 40), QPoint(-40, 40)}) {
        SCOPED_TRACE(testing::Message() << d.x() << "," << d.y());
        EXPECT_TRUE(Reddish(image.pixel(c + d))) << std::hex << image.pixel(c + d);
    }
    for (QPoint d : {QPoint(0, -100), QPoint(0, 100), QPoint(120, 0)}) {
        SCOPED_TRACE(testing::Message() << d.x() << "," << d.y());
        EXPECT_TRUE(BackgroundPixel(image.pixel(c + d))) << std::hex << image.pixel(c + d);
    }
    // Pane titles are drawn in blue over the panes.
    EXPECT_GT(Count(image, QRect(35, 35, 80, 14), [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 80; }), 10);
    // Rulers: the scale areas are filled 0xA4A4A4.
    EXPECT_EQ(image.pixel(12, 300) & 0xFFFFFF, 0xA4A4A4u);
    EXPECT_EQ(image.pixel(400, 12) & 0xFFFFFF, 0xA4A4A4u);
    // Grid lines cross the orthographic panes (pane 1, Front: view (402, 27) - (773, 297)).
    EXPECT_GT(Count(image, QRect(402, 150, 371, 1), [](QRgb p) { return (p & 0xFFFFFF) == 0x808080; }), 2);
}

TEST_F(RenderPanesTest, SelectionIsHighlighted) {
    CZorScene2* scene = Keep(viewtest::MakeWallScene(g_pD3DDevice, false));
    const QRect pane(27, 27, 370, 270);
    const int before =
        Count(renderpanes::Render(*view, scene, false, 1).image, pane, renderpanes::HighlightPixel);
    scene->m_pModules->SelectAllPolygons(true);
    const int after =
        Count(renderpanes::Render(*view, scene, false, 1).image, pane, renderpanes::HighlightPixel);
    EXPECT_EQ(before, 0);
    EXPECT_GT(after, 20);
}

TEST_F(RenderPanesTest, IconOfThePlayerStart) {
    // Without the marker the place beside the wall is plain background; with it the icon
    // covers part of it. The marker stands at x = 3500, about 115 pixels from the centre (on
    // the left: the camera looks down -z).
    CZorScene2* without = viewtest::MakeWallScene(g_pD3DDevice, false);
    const QImage plain = renderpanes::Render(*view, without, false, 1).image;
    view->m_pScene = nullptr;
    delete without;
    CZorScene2* with = Keep(viewtest::MakeWallScene(g_pD3DDevice, true));
    const QImage marked = renderpanes::Render(*view, with, false, 1).image;
    const QRect place(PerspectiveCentre().x() - 145, PerspectiveCentre().y() - 30, 60, 60);
    EXPECT_EQ(Count(plain, place, [](QRgb p) { return !BackgroundPixel(p); }), 0);
    int changed = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            changed += plain.pixel(x, y) != marked.pixel(x, y);
    EXPECT_GT(changed, 100);
}

TEST_F(RenderPanesTest, GameFrameShowsTheWallAndTheOverlay) {
    CZorScene2* scene = Keep(viewtest::MakeWallScene(g_pD3DDevice));
    const QImage image = renderpanes::Render(*view, scene, true, 1).image;
    ASSERT_FALSE(image.isNull());
    // Lit only by the ambient light the wall is a dark red; the screen around it is black.
    const QRgb wall = image.pixel(400, 300);
    EXPECT_TRUE(qRed(wall) > 40 && qGreen(wall) < 10 && qBlue(wall) < 10) << std::hex << wall;
    EXPECT_EQ(image.pixel(100, 300) & 0xFFFFFF, 0u);
    // The frame counter line is green at (0.5, 0.95) of the screen.
    EXPECT_GT(Count(image, QRect(400, 570, 80, 20), [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 80; }),
              5);
    EXPECT_FALSE(view->m_bGameMode);
}

// The grid labels of the flat panes are never struck out by a grid line, wherever the lines
// fall: every line is drawn before every label. An empty level is drawn at the sizes of the
// pane tool's pictures, then each flat pane is panned a pixel at a time through one grid step
// up and down (the horizontal lines cross the row of labels along the top) and one across (the
// vertical lines cross the column of labels down the left side). The ink of the labels (their
// dark pixels, as the unpanned picture shows them) stays ink in every picture.
TEST(RenderPanesGridLabels, NoGridLineStrikesTheLabelsOut) {
    // Dark enough to be a label's stroke: grid lines are 0x808080, the pane 0xC0C0C0. The
    // strokes a picture must keep are the pixels the black text covers nearly whole; a soft
    // edge of a letter is darker over a line than beside it, so they count wherever they are.
    auto ink = [](QRgb c) { return qGray(c) < 0x60; };
    auto stroke = [](QRgb c) { return qGray(c) < 0x30; };
    // The strokes of a label's glyphs in `font`, from the top-left of its box: the pixels the
    // label must show, its "-" included.
    auto glyphs = [](const QFont& font, const QString& text) {
        const QFontMetrics metrics(font);
        QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
        image.fill(0xC0C0C0);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(2, 2 + metrics.ascent(), text);
        p.end();
        std::vector<QPoint> dots;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 0x40)
                    dots.push_back({x, y});
        return dots;
    };
    for (const QSize size : {QSize(1600, 1000), QSize(1200, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        platform::ScopedMemoryRegistry registry;
        std::unique_ptr<CSceneView> view;
        renderpanes::OpenViewForTest(size.width(), size.height(), view);
        if (IsSkipped() || HasFatalFailure())
            return;
        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
        const QImage plain = renderpanes::Render(*view, scene.get(), false, 1).image;

        // The front pane's top row reads "-32000" with its minus sign: its glyphs are found
        // whole in the row.
        const ViewPane& front = view->m_panes[1];
        ASSERT_EQ(front.nProjection, PROJ_FRONT);
        const std::vector<QPoint> minus32000 = glyphs(view->m_hGridFont, "-32000");
        bool found = false;
        for (int y = front.rcView.top - 4; y < front.rcView.top + 12 && !found; ++y)
            for (int x = front.rcView.left; x < front.rcView.right - 40 && !found; ++x)
                found = std::all_of(minus32000.begin(), minus32000.end(),
                                    [&](QPoint d) { return ink(plain.pixel(QPoint(x, y) + d)); });
        EXPECT_TRUE(found) << "\"-32000\" in the front pane's labels";

        // The flat panes are panned together: first up and down, so that the horizontal lines
        // cross the row of labels along each pane's top, then across, so that the vertical
        // lines cross the labels down the left side.
        struct Flat {
            ViewPane* pane;
            float eye[3];
            float unitsPerPixel; // a pane shows fZoom x 1000 world units across, the same down
        };
        std::vector<Flat> flats;
        for (ViewPane& pane : view->m_panes)
            if (pane.bEnabled && pane.nProjection != PROJ_PERSPECTIVE)
                flats.push_back({&pane,
                                 {pane.vEye[0], pane.vEye[1], pane.vEye[2]},
                                 pane.fZoom * 1000.0f / float(pane.rcView.right - pane.rcView.left)});
        ASSERT_EQ(flats.size(), 3u);
        for (const bool topRow : {true, false}) {
            SCOPED_TRACE(topRow ? "the labels along the top" : "the labels down the side");
            std::vector<QPoint> strokes;
            int period = 0; // pixels between two grid lines
            for (const Flat& flat : flats) {
                const RECT rc = flat.pane->rcView;
                // Where the labels stand, clear of the other row of labels and of the title.
                const QRect band =
                    topRow ? QRect(QPoint(rc.left + 16, rc.top), QPoint(rc.right - 1, rc.top + 14))
                           : QRect(QPoint(rc.left, rc.top + 16), QPoint(rc.left + 14, rc.bottom - 1));
                const std::size_t before = strokes.size();
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        if (stroke(plain.pixel(x, y)))
                            strokes.push_back({x, y});
                EXPECT_GT(strokes.size() - before, 30u) << "the pane shows its labels";
                // The lines that will cross the labels, found across the middle of the pane.
                std::vector<int> lines;
                const int middle = topRow ? (rc.left + rc.right) / 2 + 3 : (rc.top + rc.bottom) / 2 + 3;
                for (int at = topRow ? rc.top : rc.left; at < (topRow ? rc.bottom : rc.right); ++at)
                    if (renderpanes::GridLinePixel(topRow ? plain.pixel(middle, at)
                                                          : plain.pixel(at, middle)))
                        lines.push_back(at);
                ASSERT_GE(lines.size(), 2u);
                period = std::max(period, lines[1] - lines[0]);
            }
            int struck = 0;
            QPoint first;
            for (int shift = 1; shift <= period; ++shift) {
                for (Flat& flat : flats) {
                    const view::GridAxes axes = view::GridAxesOf(flat.pane->nProjection);
                    std::copy(flat.eye, flat.eye + 3, flat.pane->vEye);
                    flat.pane->vEye[topRow ? axes.nVertical : axes.nHorizontal] +=
                        float(shift) * flat.unitsPerPixel;
                    view->SetupViewMatrix(*flat.pane);
                }
                view->RenderAll(true, 0, true);
                const QImage panned = view->displayedImage();
                for (QPoint at : strokes)
                    if (!ink(panned.pixel(at)) && !struck++)
                        first = at;
            }
            for (Flat& flat : flats) {
                std::copy(flat.eye, flat.eye + 3, flat.pane->vEye);
                view->SetupViewMatrix(*flat.pane);
            }
            EXPECT_GT(period, 10);
            EXPECT_EQ(struck, 0) << "label pixels lost under a grid line, the first at " << first.x() << ","
                                 << first.y();
        }
        view->m_pScene = nullptr;
        scene.reset();
        view->ReleaseDevices();
        SetHighlightMaterial(nullptr);
    }
}

TEST(RenderPanesArguments, Parsing) {
    renderpanes::Options o;
    std::string error;
    EXPECT_TRUE(
        renderpanes::ParseArguments({"a.rif", "--size", "1024x768", "--out", "p.png", "--game"}, o, error));
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_TRUE(o.game);
    EXPECT_EQ(o.level, "a.rif");
    const std::vector<std::vector<std::string>> bad = {
        {"a.rif"},          // no --out
        {"--out", "p.png"}, // no level
        {"a.rif", "--out", "p.png", "--size", "0x0"},
        {"a.rif", "--out", "p.png", "--size", "100x"},
        {"a.rif", "--out", "p.png", "--size", "100x100x3"},
        {"a.rif", "--out", "p.png", "--size"},
        {"a.rif", "b.rif", "--out", "p.png"},
        {"a.rif", "--out", "p.png", "--frobnicate"},
    };
    for (const auto& args : bad) {
        renderpanes::Options x;
        EXPECT_FALSE(renderpanes::ParseArguments(args, x, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

// An empty level at `level`, made by the level tool beside the tests; false when it is not there.
bool MakeEmptyLevel(const std::string& bin, const std::string& level) {
    QProcess rif;
    rif.start(QString::fromStdString(bin + "/rif"), {"new", QString::fromStdString(level)});
    return rif.waitForFinished(30000) && rif.exitCode() == 0;
}

// The demo levels start the game camera inside a room: the game frame shows the level in each
// quarter of the picture, not in one quarter with black around it.
TEST(RenderPanesProgram, GameFrameOfEachDemoLevelFillsThePicture) {
    std::string reason;
    if (!platform::gfx::openGLAvailable(&reason))
        GTEST_SKIP() << "no OpenGL: " << reason;
    namespace fs = std::filesystem;
    const fs::path bin = platform::executableFolder();
    const fs::path levels = (bin / ".." / "demo-game" / "levels").lexically_normal();
    if (!fs::exists(levels / "cellar.rif"))
        GTEST_SKIP() << "the demo game is not built here";
    const fs::path dir = fs::temp_directory_path() / ("view-render-game-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"cellar.rif", "station.rif"}) {
        SCOPED_TRACE(name);
        const std::string png = (dir / (std::string(name) + ".png")).string();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLMERE_REGISTRY_DIR", QString::fromStdString(dir.string()));
        run.setProcessEnvironment(env);
        run.start(QString::fromStdString((bin / "render-panes").string()),
                  {QString::fromStdString((levels / name).string()), "--size", "640x480", "--out",
                   QString::fromStdString(png), "--game", "--redraws", "1"});
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        const QImage image(QString::fromStdString(png));
        ASSERT_EQ(image.size(), QSize(640, 480));
        // Probes away from the overlay's lines, one in each quarter.
        for (const QPoint probe : {QPoint(160, 200), QPoint(480, 200), QPoint(160, 400), QPoint(480, 400)}) {
            const QRect around(probe - QPoint(20, 20), QSize(40, 40));
            EXPECT_GT(Count(image, around, [](QRgb p) { return (p & 0xFFFFFF) != 0; }), 800)
                << "black around " << probe.x() << "," << probe.y();
        }
    }
    fs::remove_all(dir);
}

#if !defined(__SANITIZE_ADDRESS__)
// The four panes of the demo cellar under a 1.5 GB address-space limit, with every core the
// machine has: the worker pools, the malloc arenas and the GL driver's threads together stay
// well inside it.
TEST(RenderPanesProgram, DrawsTheDemoLevelUnderATightAddressSpaceLimit) {
    std::string reason;
    if (!platform::gfx::openGLAvailable(&reason))
        GTEST_SKIP() << "no OpenGL: " << reason;
    namespace fs = std::filesystem;
    const fs::path bin = platform::executableFolder();
    const fs::path level = (bin / ".." / "demo-game" / "levels" / "cellar.rif").lexically_normal();
    if (!fs::exists(level))
        GTEST_SKIP() << "the demo game is not built here";
    const fs::path dir = fs::temp_directory_path() / ("view-render-limit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string png = (dir / "cellar.png").string();
    std::string outcome;
    EXPECT_TRUE(RunsProgramUnderAddressLimit(std::size_t(1536) << 20,
                                             {(bin / "render-panes").string(), level.string(), "--size",
                                              "800x600", "--out", png, "--redraws", "2"},
                                             {"QUILLMERE_REGISTRY_DIR=" + dir.string()}, &outcome))
        << outcome << " on " << std::thread::hardware_concurrency() << " cores";
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(800, 600));
    // The level is drawn: the cellar's brick and wooden walls fill much of the perspective pane
    // (top left), which is grey and black without them.
    EXPECT_GT(Count(image, QRect(0, 0, 400, 300), [](QRgb p) { return qRed(p) > qBlue(p) + 40; }),
              400 * 300 / 4);
    fs::remove_all(dir);
}
#endif

TEST(RenderPanesArguments, GameFolderIsFoundAboveTheLevel) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("view-gamefolder-" + std::to_string(::getpid()));
    fs::create_directories(root / "graphics");
    fs::create_directories(root / "levels" / "deep");
    EXPECT_EQ(renderpanes::FindGameFolder((root / "levels" / "deep" / "x.rif").string()), root.string());
    const fs::path elsewhere = fs::temp_directory_path() / ("view-nogame-" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    const std::string fallback = renderpanes::FindGameFolder((elsewhere / "x.rif").string());
    EXPECT_NE(fallback.find("demo-game"), std::string::npos);
    fs::remove_all(root);
    fs::remove_all(elsewhere);
}

// Settings no one here wrote and a user whose decimals take a comma: the grid font 0x80000000
// high (negated past the int range) and 10737419 wide (times 200 past it) draw the four panes,
// and the redraw time is printed with a point, as a script reading it expects.
TEST(RenderPanesProgram, DrawsWithAnyStoredGridFontAndPrintsAPointUnderAnyLocale) {
    std::string reason;
    if (!platform::gfx::openGLAvailable(&reason))
        GTEST_SKIP() << "no OpenGL: " << reason;
    namespace fs = std::filesystem;
    const std::string bin = platform::executableFolder();
    const fs::path dir = fs::temp_directory_path() / ("view-hostile-font-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string level = (dir / "empty.rif").string(), png = (dir / "p.png").string();
    if (!MakeEmptyLevel(bin, level))
        GTEST_SKIP() << "the rif tool is not built here";
    {
        std::ofstream hive(dir / "HKEY_CURRENT_USER.reg");
        hive << "Quillmere Registry Hive 1\n\n[Software]\n\n[Software\\Brannock Software Development]\n\n"
                "[Software\\Brannock Software Development\\Quillmere]\n\n"
                "[Software\\Brannock Software Development\\Quillmere\\UI]\n"
                "\"GridFontHeight\"=dword:80000000\n\"GridFontWidth\"=dword:00a3d70b\n\nEND\n";
    }
    localetest::MadeLocale german("de_DE", "UTF-8");
    ASSERT_TRUE(german.active()) << "localedef could not make de_DE.UTF-8 (package locales)";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // LOCPATH names the made locale
    env.insert("QUILLMERE_REGISTRY_DIR", QString::fromStdString(dir.string()));
    env.insert("LC_ALL", "de_DE.UTF-8");
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString(bin + "/render-panes"),
              {QString::fromStdString(level), "--size", "640x480", "--out", QString::fromStdString(png),
               "--redraws", "1"});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression("redraw median \\d+\\.\\d\\d ms").match(out).hasMatch())
        << out.toStdString();
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(640, 480));
    fs::remove_all(dir);
}

TEST(RenderPanesProgram, WritesThePictureOfALevelFile) {
    std::string reason;
    if (!platform::gfx::openGLAvailable(&reason))
        GTEST_SKIP() << "no OpenGL: " << reason;
    namespace fs = std::filesystem;
    const std::string bin = platform::executableFolder();
    const fs::path dir = fs::temp_directory_path() / ("view-render-panes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string level = (dir / "empty.rif").string(), png = (dir / "p.png").string();
    if (!MakeEmptyLevel(bin, level))
        GTEST_SKIP() << "the rif tool is not built here";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMERE_REGISTRY_DIR", QString::fromStdString(dir.string()));
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString(bin + "/render-panes"),
              {QString::fromStdString(level), "--size", "640x480", "--out", QString::fromStdString(png),
               "--redraws", "2"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_NE(run.readAllStandardOutput().indexOf("redraw median"), -1);
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(640, 480));
    EXPECT_TRUE(BackgroundPixel(image.pixel(200, 150)));

    // A file that is not a level: a clear error, no picture.
    const std::string junk = (dir / "junk.rif").string();
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("not a level at all", f);
    std::fclose(f);
    QProcess bad;
    bad.setProcessEnvironment(env);
    bad.start(QString::fromStdString(bin + "/render-panes"),
              {QString::fromStdString(junk), "--out", QString::fromStdString((dir / "q.png").string())});
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_EQ(bad.exitCode(), 1);
    EXPECT_FALSE(fs::exists(dir / "q.png"));
    fs::remove_all(dir);
}

// A field of modules large enough that the panes' outlines go to the rasteriser in big
// batches and in small ones, with a selected module and a selected polygon drawn over
// everything: the picture must stay, pixel for pixel, the reference one whenever the drawing
// path is made faster. To make the reference again, run the test with
// RENDER_PANES_WRITE_REFERENCE=FILE.png.
TEST_F(RenderPanesTest, FieldOfOutlinesDrawsTheReferencePicture) {
    CZorScene2* scene = Keep(viewtest::MakeWallScene(g_pD3DDevice, true));
    CZorShape* lastShape = scene->m_pShapes;
    while (lastShape->m_pNext)
        lastShape = lastShape->m_pNext;
    CZorObject2* lastModule = scene->m_pModules;
    while (lastModule->m_pNext)
        lastModule = lastModule->m_pNext;
    const int side = 12;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // Squares and triangles of a few sizes, so that outlines cross one another.
            std::vector<rendertest::PolygonSpec> polygons(30, {4, 7, 0, 1});
            for (std::size_t k = 0; k < polygons.size(); k += 3)
                polygons[k].vertices = 3;
            CZorShape* shape = rendertest::FlatShape(polygons, 1200.0f + 400.0f * float((i + j) % 4));
            lastShape->m_pNext = shape;
            shape->m_pPrev = lastShape;
            lastShape = shape;
            CZorObject2* module = rendertest::MakeObject(
                g_pD3DDevice, shape, (float(i) - side / 2.0f) * 4000.0f, (float(j) - side / 2.0f) * 3000.0f,
                8000.0f + 2500.0f * float(i % 3), true, scene->m_pTextures);
            AppendObject(lastModule, module);
            lastModule = module;
            ++scene->m_nModules;
        }
    scene->ComputeBoundingBox();
    scene->RebuildVisibilitySpheres();
    // One module and one polygon of another selected: drawn again on top, highlighted.
    CZorObject2* selectedModule = scene->m_pModules->m_pNext->m_pNext;
    selectedModule->SelectAllPolygons(true);
    auto* objectNode = new CSelectionItem;
    objectNode->SetObject(selectedModule);
    scene->AppendToSelection(objectNode);
    CZorObject2* polygonOwner = selectedModule->m_pNext->m_pNext->m_pNext;
    CZorPolygon2* polygon = polygonOwner->m_pShape->m_pPolygons->m_pNext;
    polygon->m_bSelected = 1;
    auto* polygonNode = new CSelectionItem;
    polygonNode->SetPolygon(polygon, polygonOwner);
    scene->AppendToSelection(polygonNode);

    const QImage image =
        renderpanes::Render(*view, scene, false, 2).image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(800, 600));
    if (const char* out = std::getenv("RENDER_PANES_WRITE_REFERENCE")) {
        ASSERT_TRUE(image.save(out, "PNG"));
        GTEST_SKIP() << "reference written to " << out;
    }
    const QImage reference = QImage(QStringLiteral(RENDER_PANES_TEST_DATA "/field-outlines.png"))
                                 .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), image.size()) << "reference picture missing or of another size";
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != reference.pixel(x, y)) {
                if (!differing)
                    first = QPoint(x, y);
                ++differing;
            }
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    // Not an empty picture: the front pane (view (402, 27) - (773, 297)) is full of outlines.
    EXPECT_GT(Count(image, QRect(402, 27, 371, 270), [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }), 500);
    EXPECT_GT(Count(image, QRect(402, 27, 371, 270), renderpanes::HighlightPixel), 20);
}

} // namespace
