#include "DeepPath.h"
#include "LimitedChild.h"
#include "PolySetFixture.h"
#include "SkinwrightTestSupport.h"
#include "TestPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <modulekit/PictureListCtrl.h>
#include <modulekit/SceneViewCtrl.h>
#include <packwell/Packwell.h>
#include <platform/DialogRunner.h>
#include <platform/Profile.h>
#include <platform/RegistryStore.h>
#include <platform/ScriptedPrompts.h>
#include <skinwright/PolyTexCtrl.h>
#include <skinwright/TextureStudioApp.h>
#include <skinwright/TextureStudioDlg.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

namespace {

OwnedSet StudioSet() {
    PolygonDesc blank = Quad(2, -1);
    blank.uvs = {0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1, 0.25f, 1};
    return MakeSet({{64, 64}, {32, 32}},
                   {{"Wall", {Quad(0, 0), Triangle(1, 1), blank}}, {"Door", {Quad(5, 1)}}});
}

// The module's dialog over a fresh copy of the set, started as a modal run would start it.
struct StudioRig {
    OwnedSet source = StudioSet();
    CTextureStudioDlg dialog;
    StudioRig() {
        CTextureStudioApp::Instance().UsePackwell(BoundPackwell().binding, TestGameFolder());
        dialog.SetPolySet(source.set);
        dialog.OnInitDialog();
    }
    POLYSET& copy() { return *dialog.WorkingCopy(); }
    POLYREC& polygon(int group, int index) { return copy().pGroups[group].pPolygons[index]; }
    CPolygonUVPanel& uv() { return *dialog.UVPanel(); }
    void choosePolygon(int index) {
        uv().Polygons()->setCurrentIndex(index);
        uv().OnPolygonChange();
    }
    void type(int field, const QString& text) {
        QLineEdit* edit = uv().Field(field);
        edit->setText(text);
        emit edit->textEdited(text);
    }
};

// Prompts a test expects; any other one fails the test.
struct ScriptedPrompts {
    std::shared_ptr<platform::ui::ScriptedPromptBackend> backend =
        std::make_shared<platform::ui::ScriptedPromptBackend>();
    ScriptedPrompts() {
        backend->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        platform::ui::setPromptBackend(backend);
    }
    ~ScriptedPrompts() { platform::ui::setPromptBackend(nullptr); }
};

std::string DemoTexturePath(const std::string& relative) {
    return TestGameFolder() + "/graphics/" + relative;
}

} // namespace

TEST(TextureStudioDlg, LaysOutTheFourPanelsAndStartsOnTheFirstPolygon) {
    StudioRig rig;
    EXPECT_EQ(rig.dialog.size(), QSize(790, 700));
    EXPECT_EQ(rig.dialog.UVPanel()->geometry(), QRect(5, 5, 320, 300));
    EXPECT_EQ(rig.dialog.PolygonPanel()->geometry(), QRect(335, 5, 450, 300));
    EXPECT_EQ(rig.dialog.PropertiesPanel()->geometry(), QRect(5, 315, 320, 330));
    EXPECT_EQ(rig.dialog.ViewPanel()->geometry(), QRect(335, 315, 450, 330));
    EXPECT_EQ(rig.dialog.OkButton()->y(), 647);
    EXPECT_EQ(rig.dialog.CancelButton()->y(), 647);
    EXPECT_EQ(rig.uv().Objects()->count(), 2);
    EXPECT_EQ(rig.uv().Polygons()->itemText(1), "Wall::1");
    // Every panel starts on the first polygon of the first group.
    POLYREC* first = &rig.polygon(0, 0);
    EXPECT_EQ(rig.dialog.ViewPanel()->View()->GetHighlight(), first);
    EXPECT_EQ(rig.dialog.ViewPanel()->View()->GetGroup(), &rig.copy().pGroups[0]);
    EXPECT_EQ(rig.dialog.PolygonPanel()->m_pPolygon, first);
    EXPECT_EQ(rig.dialog.PropertiesPanel()->m_pPolygon, first);
    EXPECT_EQ(rig.uv().Field(2)->text(), "0");
    EXPECT_EQ(rig.dialog.PropertiesPanel()->Pictures()->GetCount(), 2);
}

TEST(TextureStudioDlg, UvPanelWritesCoordinatesAndFlagsIntoTheCopy) {
    StudioRig rig;
    rig.choosePolygon(1); // the triangle
    EXPECT_FALSE(rig.uv().Field(6)->isEnabled());
    EXPECT_FALSE(rig.uv().UpDown(7, true)->isEnabled());
    rig.type(4, "0.875");
    POLYREC& triangle = rig.polygon(0, 1);
    EXPECT_EQ(triangle.dwVertexCount, 3u);
    EXPECT_FLOAT_EQ(triangle.pTexCoords[4], 0.875f);
    EXPECT_FLOAT_EQ(triangle.pTexCoords[5], 0.6f);
    rig.uv().Flag(1)->click();
    EXPECT_EQ(triangle.bDoubleSided, 1);
    rig.uv().Flag(1)->click();
    EXPECT_EQ(triangle.bDoubleSided, 0);
    rig.uv().Flag(0)->click();
    EXPECT_EQ(triangle.bFlag1, 1);
    // The source set the editor keeps is untouched.
    EXPECT_FLOAT_EQ(rig.source.set->pGroups[0].pPolygons[1].pTexCoords[4], 0.5f);
    EXPECT_EQ(rig.source.set->pGroups[0].pPolygons[1].bFlag1, 0);
}

// A coordinate that is no finite number (a level may hold one) shows as an empty field and is
// kept bit for bit while the others are typed.
TEST(TextureStudioDlg, UvPanelShowsACoordinateThatIsNoNumberEmptyAndKeepsIt) {
    StudioRig rig;
    const std::uint32_t nan = 0x7FC04321u;
    rig.polygon(0, 2).pTexCoords[1] = std::bit_cast<float>(nan);
    rig.choosePolygon(2);
    EXPECT_EQ(rig.uv().Field(0)->text(), "0.25");
    EXPECT_EQ(rig.uv().Field(1)->text(), "");
    rig.type(0, "0.125");
    EXPECT_FLOAT_EQ(rig.polygon(0, 2).pTexCoords[0], 0.125f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rig.polygon(0, 2).pTexCoords[1]), nan);
    for (int field = 0; field < 8; ++field)
        EXPECT_FALSE(rig.uv().Field(field)->text().contains("nan", Qt::CaseInsensitive)) << field;
}

// Each up-down keeps its own position (0 to 256, 0 at every start of the dialog): a step sets
// its coordinate to the position before the step over 256, whatever the field held or was typed.
TEST(TextureStudioDlg, UpDownsSetTheirPositionBeforeTheStepOver256) {
    StudioRig rig;
    rig.type(0, "0.5");
    struct Step {
        int field;
        bool up;
        float coordinate; // what the coordinate becomes
        int position;     // the up-down's position after the step
    };
    const Step steps[] = {
        {0, true, 0.0f, 1},        {0, true, 1.0f / 256, 2},  {0, true, 2.0f / 256, 3},
        {0, false, 3.0f / 256, 2}, {0, false, 2.0f / 256, 1}, {0, false, 1.0f / 256, 0},
        {0, false, 0.0f, 0}, // at the bottom of the range the position stays
        {3, false, 0.0f, 0},       {3, true, 0.0f, 1},        {3, true, 1.0f / 256, 2},
        {0, true, 0.0f, 1}, // the other up-down moved only its own position
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        rig.uv().UpDown(step.field, step.up)->click();
        EXPECT_EQ(rig.polygon(0, 0).pTexCoords[step.field], step.coordinate);
        EXPECT_EQ(rig.uv().Field(step.field)->text(), QString::number(double(step.coordinate), 'g', 6));
        EXPECT_EQ(rig.uv().UpDownPosition(step.field), step.position);
    }
    // At the top of the range a step up sets 256/256 and the position stays.
    for (int i = 0; i < 300; ++i)
        rig.uv().UpDown(1, true)->click();
    EXPECT_EQ(rig.polygon(0, 0).pTexCoords[1], 1.0f);
    EXPECT_EQ(rig.uv().UpDownPosition(1), 256);
    // A new run of the dialog starts every up-down at 0 again.
    rig.dialog.OnInitDialog();
    rig.uv().UpDown(1, true)->click();
    EXPECT_EQ(rig.polygon(0, 0).pTexCoords[1], 0.0f);
}

TEST(TextureStudioDlg, AWrongNumberIsReportedOnceWhenTheFieldIsLeft) {
    ScriptedPrompts prompts;
    prompts.backend->answerMessage(IDOK, "number");
    StudioRig rig;
    const float before = rig.polygon(0, 0).pTexCoords[1];
    for (const char* typing : {"x", "x1", "x12"})
        rig.type(1, typing);
    EXPECT_EQ(rig.uv().ParseErrorsShown(), 0);
    EXPECT_EQ(rig.polygon(0, 0).pTexCoords[1], before);
    emit rig.uv().Field(1)->editingFinished();
    EXPECT_EQ(rig.uv().ParseErrorsShown(), 1);
    EXPECT_EQ(prompts.backend->remaining(), 0u);
    EXPECT_EQ(rig.polygon(0, 0).pTexCoords[1], before);
    EXPECT_EQ(rig.uv().Field(1)->text(), QString::number(double(before), 'g', 6));
}

namespace {

// Records the window that owns each message box.
class OwnerRecordingPrompts : public platform::ui::ScriptedPromptBackend {
public:
    int messageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override {
        owners.push_back(owner);
        return ScriptedPromptBackend::messageBox(owner, text, caption, type);
    }
    std::vector<QWidget*> owners;
};

} // namespace

// The level keeps a coordinate as texels of the polygon's image (the 64 x 64 one here, 128 for
// a polygon without one): a number whose texels pass the largest float is refused where it is
// typed, like text that is no number, with the studio's message owned by the studio, and the
// field's coordinate is what it was before the typing began.
TEST(TextureStudioDlg, ACoordinateWhoseTexelsAreNotFiniteIsRefusedWhereItIsTyped) {
    struct Case {
        const char* text;
        int polygon; // 0: a 64 x 64 image; 3: none
        bool taken;
    };
    const Case cases[] = {
        {"3e36", 0, true},  {"5.3e36", 0, true}, {"5.4e36", 0, false}, {"-5.4e36", 0, false},
        {"3e36", 3, false}, {"2.6e36", 3, true}, {"1e39", 0, false},   {"inf", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto prompts = std::make_shared<OwnerRecordingPrompts>();
        prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        if (!c.taken)
            prompts->answerMessage(IDOK, "Please enter a number.");
        platform::ui::setPromptBackend(prompts);
        StudioRig rig;
        if (c.polygon == 3) {
            rig.polygon(0, 2).pImage = nullptr;
            rig.choosePolygon(2);
        }
        POLYREC& polygon = rig.polygon(0, c.polygon == 3 ? 2 : 0);
        const float before = polygon.pTexCoords[2];
        // Typed key by key: on the way some texts parse ("3e3"), and are written as typed.
        const QString text(c.text);
        for (qsizetype length = 1; length <= text.size(); ++length)
            rig.type(2, text.left(length));
        emit rig.uv().Field(2)->editingFinished();
        EXPECT_EQ(polygon.pTexCoords[2], c.taken ? QString(c.text).toFloat() : before);
        EXPECT_EQ(prompts->remaining(), 0u);
        EXPECT_EQ(rig.uv().ParseErrorsShown(), c.taken ? 0 : 1);
        if (!c.taken) {
            ASSERT_EQ(prompts->owners.size(), 1u);
            EXPECT_EQ(prompts->owners[0], &rig.dialog);
        }
        platform::ui::setPromptBackend(nullptr);
    }
}

// A picture in whose texels the polygon's coordinates would pass the largest float is refused
// where it is clicked, with the studio's message owned by the studio: the polygon keeps its
// image and the lists show it again. A coordinate that fits neither image does not count.
TEST(TextureStudioDlg, APictureThePolygonsCoordinatesDoNotFitIsRefusedWhereItIsChosen) {
    struct Case {
        float u;
        int image;  // the polygon's image before the click: 1 (32 x 32) or -1 (none, 128)
        bool taken; // picture 0 (64 x 64) clicked
    };
    const Case cases[] = {
        {8e36f, 1, false},  {-8e36f, 1, false}, {5.4e36f, 1, false}, {4e36f, 1, true},
        {1.2e37f, 1, true}, {2e36f, -1, true},  {0.5f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        auto prompts = std::make_shared<OwnerRecordingPrompts>();
        prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        if (!c.taken)
            prompts->answerMessage(IDOK, "This texture cannot be given to the polygon");
        platform::ui::setPromptBackend(prompts);
        StudioRig rig;
        POLYREC& polygon = rig.polygon(0, 0);
        POLYIMAGE* own = c.image < 0 ? nullptr : &rig.copy().pImages[c.image];
        polygon.pImage = own;
        polygon.pTexCoords[2] = c.u;
        CTexturePropertiesPanel& properties = *rig.dialog.PropertiesPanel();
        properties.OnPictureClicked(0);
        EXPECT_EQ(polygon.pImage, c.taken ? &rig.copy().pImages[0] : own);
        EXPECT_EQ(polygon.pTexCoords[2], c.u);
        EXPECT_EQ(prompts->remaining(), 0u);
        EXPECT_EQ(properties.RefusalsShown(), c.taken ? 0 : 1);
        if (!c.taken) {
            ASSERT_EQ(prompts->owners.size(), 1u);
            EXPECT_EQ(prompts->owners[0], &rig.dialog);
            EXPECT_EQ(properties.Names()->currentIndex(), c.image);
            EXPECT_EQ(properties.WidthField()->text(), "32");
        }
        platform::ui::setPromptBackend(nullptr);
    }
}

TEST(TextureStudioDlg, PicturesChangeThePolygonsImageAndEveryPanelFollows) {
    StudioRig rig;
    rig.dialog.PropertiesPanel()->OnPictureClicked(1);
    POLYREC& first = rig.polygon(0, 0);
    EXPECT_EQ(first.pImage, &rig.copy().pImages[1]);
    EXPECT_EQ(rig.dialog.PropertiesPanel()->WidthField()->text(), "32");
    EXPECT_EQ(rig.dialog.PolygonPanel()->Control()->TextureWidth(), 32u);
    EXPECT_EQ(rig.dialog.ViewPanel()->View()->GetHighlight(), &first);
    // A polygon whose image is the second record shows that record, not one whose name starts alike.
    rig.choosePolygon(1);
    EXPECT_EQ(rig.dialog.PropertiesPanel()->Names()->currentIndex(), 1);
}

TEST(TextureStudioDlg, AddBringsARimTextureInOnce) {
    StudioRig rig;
    CTexturePropertiesPanel& properties = *rig.dialog.PropertiesPanel();
    POLYIMAGE* before = rig.polygon(0, 0).pImage;
    const int beforeIndex = modulekit::FindPolySetImage(&rig.copy(), before);
    ASSERT_TRUE(properties.AddTexture(DemoTexturePath("floors/planks.rim")));
    ASSERT_EQ(rig.copy().dwImageCount, 3u);
    const POLYIMAGE& added = rig.copy().pImages[2];
    EXPECT_STREQ(added.pszName, "GRAPHICS\\FLOORS\\PLANKS.RIM");
    EXPECT_STREQ(added.pszSecondName, "GRAPHICS\\FLOORS\\PLANKS.RIM");
    EXPECT_EQ(added.dwWidth, 256u);
    ASSERT_NE(added.hBitmap, nullptr);
    EXPECT_EQ(added.hBitmap->Width(), 256u);
    EXPECT_EQ(rig.dialog.OwnedBitmapCount(), 1u);
    // Polygons follow their records into the new table; the lists show the new picture last.
    EXPECT_EQ(rig.polygon(0, 0).pImage, &rig.copy().pImages[beforeIndex]);
    EXPECT_EQ(rig.polygon(0, 2).pImage, nullptr);
    EXPECT_EQ(properties.Pictures()->GetCount(), 3);
    EXPECT_EQ(properties.Names()->itemText(2), "GRAPHICS\\FLOORS\\PLANKS.RIM");
    EXPECT_EQ(properties.Names()->currentIndex(), 0);
    // The same file again, in another case, and files that are no RIM texture change nothing.
    EXPECT_FALSE(properties.AddTexture(DemoTexturePath("floors/PLANKS.RIM")));
    EXPECT_FALSE(properties.AddTexture(DemoTexturePath("floors/planks.bmp")));
    EXPECT_FALSE(properties.AddTexture("/etc/passwd.rim"));
    EXPECT_FALSE(properties.AddTexture(TestGameFolder() + "/zor.exe"));
    EXPECT_EQ(rig.copy().dwImageCount, 3u);
    EXPECT_EQ(rig.dialog.OwnedBitmapCount(), 1u);
}

// A texture name that leads to a FIFO, a device or a folder is refused at once: opening a FIFO
// for reading would wait for a writer that never comes.
TEST(TextureStudioApp, ReadsTexturesFromRegularFilesOnly) {
    namespace fs = std::filesystem;
    CTextureStudioApp::Instance().UsePackwell(BoundPackwell().binding, TestGameFolder());
    const fs::path floors = fs::path(TestGameFolder()) / "graphics" / "floors";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make; // none: the demo's own texture
    };
    const Case cases[] = {
        {"planks.rim", nullptr},
        {"pipe.rim", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"zero.rim", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
        {"folder.rim", [](const fs::path& at) { fs::create_directory(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make)
            c.make(floors / c.name);
        const bool regular = !c.make;
        EXPECT_TRUE(RunsInLimitedChild(std::size_t(256) << 20, 20, [&] {
            ::alarm(10); // a read that waits uses no processor time: the clock ends it
            std::uint32_t size[2] = {1, 1};
            std::unique_ptr<CDibBitmap> bitmap(
                LoadRIMTexture(std::string("graphics\\floors\\") + c.name, size, nullptr, nullptr));
            return regular ? bitmap && size[0] == 256 : !bitmap && size[0] == 0 && size[1] == 0;
        }));
        if (c.make)
            fs::remove(floors / c.name);
    }
}

namespace {

// Answers the studio's file dialogs from a list and keeps what each was asked with.
class RecordingFileDialogs : public platform::ui::PromptBackend {
public:
    std::vector<std::string> answers; // "" cancels
    std::vector<platform::ui::FileDialogRequest> requests;

    int messageBox(QWidget*, const std::string& text, const std::string&, UINT) override {
        throw std::runtime_error("unexpected message: " + text);
    }
    bool fileDialog(QWidget*, const platform::ui::FileDialogRequest& request,
                    platform::ui::FileDialogResult& result) override {
        requests.push_back(request);
        const std::string answer = answers.at(requests.size() - 1);
        if (answer.empty())
            return false;
        result.paths = {answer};
        return true;
    }
    bool browseFolder(QWidget*, const platform::ui::FolderRequest&, std::string&) override {
        throw std::runtime_error("unexpected folder question");
    }
    bool chooseColour(QWidget*, COLORREF&) override {
        throw std::runtime_error("unexpected colour question");
    }
    bool chooseFont(QWidget*, platform::ui::FontChoice&) override {
        throw std::runtime_error("unexpected font question");
    }
};

} // namespace

// "&Add" runs the studio's resource dialog: RIM and WAV files, one at a time, starting in the
// game's graphics folder. Only a RIM texture below that folder comes in.
TEST(TextureStudioDlg, AddRunsTheResourceFileDialogOfTheGraphicsFolder) {
    StudioRig rig;
    auto files = std::make_shared<RecordingFileDialogs>();
    files->answers = {"", DemoTexturePath("walls/ignored.wav"), "/tmp/elsewhere/planks.rim",
                      DemoTexturePath("floors/planks.RIM")};
    platform::ui::setPromptBackend(files);
    CTexturePropertiesPanel& properties = *rig.dialog.PropertiesPanel();
    for (std::size_t run = 0; run < files->answers.size(); ++run)
        properties.findChild<QPushButton*>("add")->click();
    platform::ui::setPromptBackend(nullptr);
    ASSERT_EQ(files->requests.size(), 4u);
    const platform::ui::FileDialogRequest& request = files->requests.front();
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.filter, "RIM Files (*.rim)|*.rim|WAV Files (*.wav)|*.wav||");
    EXPECT_EQ(QDir(QString::fromStdString(request.initialFolder)).canonicalPath(),
              QDir(QString::fromStdString(TestGameFolder() + "/graphics")).canonicalPath());
    EXPECT_FALSE(request.flags & OFN_ALLOWMULTISELECT) << "one file at a time";
    EXPECT_TRUE(request.flags & OFN_HIDEREADONLY);
    // Cancel, a sound and a texture outside the folder change nothing; the last one comes in.
    ASSERT_EQ(rig.copy().dwImageCount, 3u);
    EXPECT_STREQ(rig.copy().pImages[2].pszSecondName, "GRAPHICS\\FLOORS\\PLANKS.RIM");
    EXPECT_EQ(properties.Pictures()->GetCount(), 3);
}

// The properties panel's picture list shows every picture whole with its caption under it: a
// picture taller than the list has room for is scaled down to fit, not cut.
TEST(TextureStudioDlg, ThePictureListShowsLargePicturesWholeWithTheirCaptions) {
    OwnedSet source =
        MakeSet({{64, 64}, {256, 256}, {32, 32}}, {{"Wall", {Quad(0, 0), Quad(1, 1), Quad(2, 2)}}}, 0x2080E0);
    // The large picture in four quarters of their own colours.
    const QColor quarters[4] = {QColor(230, 30, 30), QColor(30, 200, 30), QColor(240, 200, 20),
                                QColor(150, 30, 200)};
    CDibBitmap& large = *source.bitmaps[1];
    for (std::uint32_t y = 0; y < 256; ++y)
        for (std::uint32_t x = 0; x < 256; ++x) {
            const QColor& c = quarters[(y >= 128 ? 2 : 0) + (x >= 128 ? 1 : 0)];
            large.SetPixel(x, y, std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
        }
    CTextureStudioApp::Instance().UsePackwell(BoundPackwell().binding, TestGameFolder());
    CTextureStudioDlg dialog;
    dialog.SetPolySet(source.set);
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    CPictureListCtrl& list = *dialog.PropertiesPanel()->Pictures();
    ASSERT_EQ(list.GetCount(), 3);
    const QImage shot = list.grab().toImage();
    KeepTestPicture(dialog.PropertiesPanel()->grab().toImage(), "texture-studio-pictures");

    auto count = [&](const QRect& area, auto&& match) {
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
                n += match(shot.pixelColor(x, y));
        return n;
    };
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               40;
    };
    // Caption text is navy, anti-aliased towards the white background: blue well above the rest.
    auto captionInk = [](const QColor& c) { return c.blue() > c.red() + 40 && c.blue() > c.green() + 40; };
    const std::vector<int> lefts = list.ItemLefts();
    ASSERT_EQ(lefts.size(), 3u) << "all three pictures side by side";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect picture = list.PictureRect(i);
        ASSERT_FALSE(picture.isEmpty());
        // The picture and its caption inside the list, above its scroll bar.
        EXPECT_LE(picture.bottom() + 5 + 10, list.height() - list.findChild<QScrollBar*>()->height());
        if (i != 1) {
            EXPECT_EQ(picture.size(), i == 0 ? QSize(64, 64) : QSize(32, 32)) << "unscaled";
            const QColor colour = shot.pixelColor(picture.center());
            EXPECT_EQ(count(picture, [&](const QColor& c) { return near(c, colour); }),
                      picture.width() * picture.height());
        } else {
            EXPECT_LT(picture.height(), 256);
            EXPECT_EQ(picture.width(), picture.height()) << "scaled with its proportions";
            // Every quarter shows, each a quarter of the shown picture.
            for (int q = 0; q < 4; ++q) {
                const int n = count(picture, [&](const QColor& c) { return near(c, quarters[q]); });
                EXPECT_NEAR(n, picture.width() * picture.height() / 4, picture.width() * 2)
                    << "quarter " << q;
            }
        }
        // The caption: navy text under the picture, within its column.
        const QRect caption(picture.left(), picture.bottom() + 1, picture.width(),
                            list.height() - picture.bottom() - 1 - list.findChild<QScrollBar*>()->height());
        EXPECT_GT(count(caption, captionInk), 15) << "caption";
    }
    // Clicks land on the pictures as they are shown.
    EXPECT_EQ(list.HitTest(list.PictureRect(1).center().x()), 1);
    EXPECT_EQ(list.HitTest(list.PictureRect(2).center().x()), 2);
}

TEST(TextureStudioExports, DisplayReportsOkAndHandsTheCopyBackCancelLeavesItAlone) {
    CTextureStudioApp& app = CTextureStudioApp::Instance();
    app.CloseTextureStudio();
    POLYSET* out = reinterpret_cast<POLYSET*>(0x1);
    EXPECT_FALSE(app.DisplayTextureStudio(&out)) << "before any open";
    EXPECT_EQ(out, reinterpret_cast<POLYSET*>(0x1));

    OwnedSet source = StudioSet();
    POLYSET* copy = app.OpenTextureStudio(nullptr, source.set);
    ASSERT_NE(copy, nullptr);
    modulekit::FreePolySetCopy(source.set); // the editor frees its own at once
    source.set = nullptr;
    int runs = 0;
    platform::ui::setDialogRunner([&](QDialog& dialog) {
        ++runs;
        auto& studio = dynamic_cast<CTextureStudioDlg&>(dialog);
        studio.UVPanel()->Flag(2)->click();
        return runs == 1 ? IDCANCEL : IDOK;
    });
    EXPECT_FALSE(app.DisplayTextureStudio(&out));
    EXPECT_EQ(out, reinterpret_cast<POLYSET*>(0x1));
    // Edits stay in the copy across runs; OK hands that copy out.
    EXPECT_TRUE(app.DisplayTextureStudio(&out));
    EXPECT_EQ(out, copy);
    EXPECT_EQ(out->pGroups[0].pPolygons[0].bTransparent, 0) << "clicked twice";
    EXPECT_EQ(std::string(out->pGroups[0].pszObjectName), "Wall");
    platform::ui::setDialogRunner(nullptr);
    app.CloseTextureStudio();
    EXPECT_EQ(app.Dialog(), nullptr);
}

TEST(TextureStudioDlg, LooksRight) {
    StudioRig rig;
    rig.dialog.PropertiesPanel()->AddTexture(DemoTexturePath("walls/brick.rim"));
    rig.dialog.show();
    rig.dialog.ViewPanel()->View()->Render();
    QApplication::processEvents();
    const QImage shot = rig.dialog.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(790, 700));
    KeepTestPicture(shot, "texture-studio");
}

TEST(TextureStudioDlg, PreviewAndTextureButtons) {
    StudioRig rig;
    CTexture3DViewPanel& view = *rig.dialog.ViewPanel();
    view.findChild<QToolButton*>("zsort")->click();
    EXPECT_TRUE(view.View()->m_bZSort);
    view.findChild<QToolButton*>("zsort")->click();
    EXPECT_FALSE(view.View()->m_bZSort);
    view.findChild<QSlider*>("alpha")->setValue(90);
    EXPECT_EQ(view.View()->GetTextureAlpha(), 90u);

    // Zoom runs from 1 to 16; the outline follows it.
    CTexturePolygonPanel& polygon = *rig.dialog.PolygonPanel();
    CPolyTexCtrl& ctrl = *polygon.Control();
    const QPoint corner = ctrl.m_Outline.m_Corners[2];
    struct Step {
        int button; // 0 in, 1 out
        float zoom;
        bool inEnabled, outEnabled;
    };
    const Step steps[] = {{0, 4, true, true}, {0, 8, true, true}, {0, 16, false, true}, {1, 8, true, true},
                          {1, 4, true, true}, {1, 2, true, true}, {1, 1, true, false}};
    for (const Step& step : steps) {
        polygon.Button(step.button)->click();
        EXPECT_EQ(ctrl.m_fZoomX, step.zoom);
        EXPECT_EQ(polygon.Button(0)->isEnabled(), step.inEnabled) << step.zoom;
        EXPECT_EQ(polygon.Button(1)->isEnabled(), step.outEnabled) << step.zoom;
        EXPECT_EQ(ctrl.m_Outline.m_Corners[2],
                  QPoint(int(corner.x() * step.zoom / 2), int(corner.y() * step.zoom / 2)));
    }
    polygon.Button(3)->click(); // pan right
    polygon.Button(2)->click();
    polygon.Button(2)->click(); // never below 0
    EXPECT_EQ(ctrl.m_nScrollX, 0);
    polygon.Button(5)->click();
    EXPECT_EQ(ctrl.m_nScrollY, 10);
    polygon.Button(6)->click();
    EXPECT_TRUE(ctrl.m_bTile);
}

TEST(TextureStudioDlg, EmptySetsAndEmptyGroupsStartQuietly) {
    OwnedSet empty = MakeSet({}, {});
    OwnedSet hollow = MakeSet({}, {{"Nothing", {}}});
    for (POLYSET* set : {empty.set, hollow.set}) {
        CTextureStudioDlg dialog;
        dialog.SetPolySet(set);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.PropertiesPanel()->Pictures()->GetCount(), 0);
        EXPECT_EQ(dialog.UVPanel()->Current(), nullptr);
        // A picture click and a drag with nothing chosen change nothing and reach nothing.
        dialog.PropertiesPanel()->OnPictureClicked(0);
        dialog.PolygonPanel()->OnZoomIn();
        EXPECT_EQ(dialog.PolygonPanel()->m_pPolygon, nullptr);
    }
    CTextureStudioDlg none;
    none.OnInitDialog(); // without a copy only the buttons show
    EXPECT_EQ(none.UVPanel(), nullptr);
}

TEST(TextureStudioDlg, DraggingAFreeSpotMovesTheDialog) {
    StudioRig rig;
    rig.dialog.move(100, 100);
    rig.dialog.show();
    const QPoint before = rig.dialog.pos();
    const QPoint spot(20, 680); // below the panels, left of the buttons
    ASSERT_EQ(rig.dialog.childAt(spot), nullptr);
    QTest::mousePress(&rig.dialog, Qt::LeftButton, {}, spot);
    QMouseEvent move(QEvent::MouseMove, QPointF(spot + QPoint(30, 20)),
                     rig.dialog.mapToGlobal(QPointF(spot + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&rig.dialog, &move);
    QTest::mouseRelease(&rig.dialog, Qt::LeftButton, {}, spot + QPoint(30, 20));
    EXPECT_EQ(rig.dialog.pos(), before + QPoint(30, 20));
}

// The studio takes the editor's game folder however long it is (600 and 3000 bytes, past the
// 260 a path once held), asking Packwell for the length first.
TEST(TextureStudioApp, TakesAGameFolderOfAnyLength) {
    platform::ScopedMemoryRegistry registry;
    const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const std::string deep = testsupport::DeepPath("/games", bytes);
        packwell.WriteProfileString("ZorFolder", "Current", deep.c_str());
        CTextureStudioApp app;
        app.InitInstance();
        ASSERT_NE(app.Packwell().GetZorFolder, nullptr);
        EXPECT_EQ(app.GameFolder(), deep);
    }
}
