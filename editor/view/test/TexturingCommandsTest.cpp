// The texturing commands through the view: enable rules, the UV dialogs (values applied, Cancel
// changing nothing), flips, texture adding and pruning, object import through its hook, and a
// screenshot written through the save dialog.

#include "ItemCommandsFixture.h"
#include "SelectionTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <dialogs/ReplaceTexturesDlg.h>
#include <dialogs/RotateUVDlg.h>
#include <dialogs/ScreenshotDlg.h>
#include <dialogs/TexOpDlg.h>
#include <fstream>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/ZorObject2.h>

namespace {

constexpr UINT kAssign = 32954, kScale = 32957, kShift = 32958, kRotate = 32959, kFlipNormals = 32961,
               kFlipTransparency = 32962, kReplace = 32932, kScreenshot = 32822, kImport = 32814;

class TexturingCommandsTest : public itemtest::ItemCommandsTest {
protected:
    void SetUp() override {
        ItemCommandsTest::SetUp();
        view->RegisterTexturingCommands();
        prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        prompts->setFailureHandler([](const std::string& why) { ADD_FAILURE() << why; });
        platform::ui::setPromptBackend(prompts);
        CZorScene2& scene = *view->m_pScene;
        shape = leveltest::QuadAndTriangle().release();
        scene.m_pShapes = shape;
        object = new CZorObject2(nullptr);
        object->SetName("slab");
        object->m_pShape = shape;
        scene.m_pObjects = object;
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            (p->m_nVertexCount == 4 ? quad : triangle) = p;
        view->SetModifiedFlag(false);
    }
    void TearDown() override {
        platform::ui::setPromptBackend(nullptr);
        ItemCommandsTest::TearDown();
    }
    void SelectQuad() {
        auto* node = new CSelectionItem();
        node->SetPolygon(quad, object);
        Select(node);
    }
    void SelectObject() {
        auto* node = new CSelectionItem();
        node->SetObject(object);
        Select(node);
    }
    void Select(CSelectionItem* node) {
        if (view->m_pScene->m_pSelection)
            view->m_pScene->m_pSelection->Append(node);
        else
            view->m_pScene->m_pSelection = node;
    }
    // The level's texture list (an empty level has one already).
    CZorTextureList* Textures() {
        if (!view->m_pScene->m_pTextures)
            view->m_pScene->m_pTextures = new CZorTextureList();
        return view->m_pScene->m_pTextures;
    }
    std::vector<float> QuadCoords() const { return {quad->m_TexCoords.begin(), quad->m_TexCoords.end()}; }

    std::shared_ptr<platform::ui::ScriptedPromptBackend> prompts;
    CZorShape* shape = nullptr;
    CZorObject2* object = nullptr;
    CZorPolygon2* quad = nullptr;
    CZorPolygon2* triangle = nullptr;
};

} // namespace

TEST_F(TexturingCommandsTest, EnableRulesFollowTheSelection) {
    for (UINT id : {kAssign, kScale, kFlipNormals, kFlipTransparency})
        EXPECT_FALSE(Enabled(id)) << id; // empty selection
    EXPECT_TRUE(Enabled(kScreenshot));
    EXPECT_TRUE(Enabled(kImport));
    EXPECT_FALSE(Enabled(kReplace)); // no textures yet
    SelectObject();
    EXPECT_TRUE(Enabled(kFlipNormals)); // objects only: flip normals alone
    EXPECT_FALSE(Enabled(kShift));
    SelectQuad();
    EXPECT_TRUE(Enabled(kShift));
    EXPECT_TRUE(Enabled(kFlipTransparency));
    EXPECT_FALSE(Enabled(kAssign)); // no current texture
    Textures();
    view->m_pScene->m_pTextures->Add("wall.rim", TEXTURE_NEXT_ID);
    view->m_pScene->m_pTextures->m_pCurrent = view->m_pScene->m_pTextures->First();
    EXPECT_TRUE(Enabled(kAssign));
    EXPECT_TRUE(Enabled(kReplace));
}

TEST_F(TexturingCommandsTest, UvDialogsApplyTheirValuesAndCancelChangesNothing) {
    SelectQuad();
    const auto before = QuadCoords();
    {
        itemtest::DialogScript cancel([](QDialog&) { return false; });
        view->OnShiftUV();
        view->OnScaleUV();
        view->OnRotateUV();
        EXPECT_EQ(cancel.shown, 3);
    }
    EXPECT_EQ(QuadCoords(), before);
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(view->m_pScene->m_bBusy, 0);

    std::vector<std::string> captions;
    auto fill = [&](const char* u, const char* v) {
        return [&captions, u, v](QDialog& d) {
            auto* op = dynamic_cast<dialogs::CTexOpDlg*>(&d);
            if (!op)
                return false;
            captions.push_back(d.windowTitle().toStdString());
            // A look at the dialog as the command sets it up (QM_DIALOG_PNG_DIR names a folder).
            if (const char* folder = std::getenv("QM_DIALOG_PNG_DIR")) {
                QApplication::processEvents();
                d.adjustSize();
                d.grab().save(QString::fromStdString(std::string(folder) + "/" +
                                                     d.windowTitle().toStdString() + ".png"));
            }
            op->m_uEdit->setText(u);
            op->m_vEdit->setText(v);
            return true;
        };
    };
    {
        itemtest::DialogScript scale(fill("2", "2"));
        view->OnScaleUV();
    }
    {
        itemtest::DialogScript shift(fill("0.5", "0"));
        view->OnShiftUV();
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Scale UV", "Shift UV"}));
    const auto after = QuadCoords();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); i += 2) {
        EXPECT_FLOAT_EQ(after[i], 2 * before[i] + 0.5f);
        EXPECT_FLOAT_EQ(after[i + 1], 2 * before[i + 1]);
    }
    EXPECT_TRUE(view->IsModified());

    // A quarter turn clockwise about the middle: (0, 0) goes to (0, 1).
    quad->m_TexCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    itemtest::DialogScript rotate([](QDialog& d) {
        auto* r = dynamic_cast<dialogs::CRotateUVDlg*>(&d);
        if (!r)
            return false;
        r->m_angleEdit->setText("90");
        return true;
    });
    view->OnRotateUV();
    EXPECT_NEAR(quad->m_TexCoords[0], 0, 1e-5f);
    EXPECT_NEAR(quad->m_TexCoords[1], 1, 1e-5f);
}

TEST_F(TexturingCommandsTest, FlipsMarkTheLevelAndUnusedTexturesAreCounted) {
    SelectQuad();
    const std::uint32_t flags = quad->m_dwFlags;
    view->OnFlipPolygonFlag(POLYFLAG_DOUBLESIDED);
    EXPECT_EQ(quad->m_dwFlags, flags ^ POLYFLAG_DOUBLESIDED);
    EXPECT_TRUE(view->IsModified());
    view->OnFlipNormals();
    EXPECT_EQ(quad->m_vNormal[2], -1);

    // Textures 1 and 2 are used by the shape; 3 is not.
    Textures();
    for (const char* name : {"a.rim", "b.rim", "c.rim"})
        view->m_pScene->m_pTextures->Add(name, TEXTURE_NEXT_ID);
    prompts->answerMessage(IDOK, "1 Textures removed.");
    view->OnDeleteUnusedTextures();
    EXPECT_EQ(view->m_pScene->m_pTextures->Count(), 2u);
    prompts->answerMessage(IDOK, "There are no unused textures.");
    view->OnDeleteUnusedTextures();
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(TexturingCommandsTest, CancelledAddTexturesAddsNothing) {
    prompts->cancelFile();
    view->OnAddTextures();
    EXPECT_TRUE(view->m_pScene->m_pTextures == nullptr || view->m_pScene->m_pTextures->Count() == 0);
    EXPECT_FALSE(view->IsModified());
}

TEST_F(TexturingCommandsTest, ImportGoesThroughItsHookAndMarksTheLevel) {
    int calls = 0;
    bool result = false;
    view->SetTexturingHooks(
        nullptr, [&](CZorScene2*) { return ++calls, result; }, nullptr);
    view->OnImportObjects();
    EXPECT_FALSE(view->IsModified()); // nothing imported
    result = true;
    view->OnImportObjects();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(view->IsModified());
}

// Replace Textures changes the level only when a texture was taken from another file: closing
// it with Done or by its window without replacing anything leaves the level unmodified.
TEST_F(TexturingCommandsTest, ReplaceTexturesMarksTheLevelOnlyAfterAReplacement) {
    Textures()->Add("walls\\stone.rim", TEXTURE_NEXT_ID);
    const struct {
        const char* name;
        bool replace;
        bool done; // Done, else the window closed
        bool modified;
    } cases[] = {
        {"Done without a replacement", false, true, false},
        {"closed without a replacement", false, false, false},
        {"Done after a replacement", true, true, true},
        {"closed after a replacement", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetModifiedFlag(false);
        itemtest::DialogScript script([&](QDialog& d) {
            auto* dialog = dynamic_cast<dialogs::CReplaceTexturesDlg*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog && c.replace)
                EXPECT_EQ(
                    dialog->ReplaceTexture(QString::fromStdString(Textures()->First()->m_strName).toUpper(),
                                           std::string("walls\\") + c.name + ".rim"),
                    1);
            return c.done;
        });
        view->OnReplaceTexture();
        EXPECT_EQ(script.shown, 1);
        EXPECT_EQ(view->IsModified(), c.modified);
    }
}

// The screenshot drawn by OpenGL, so that the picture itself can be checked.
class ScreenshotPictureTest : public TexturingCommandsTest {
protected:
    platform::gfx::BackendKind Backend() const override {
        return platform::gfx::openGLAvailable() ? platform::gfx::BackendKind::OpenGL
                                                : platform::gfx::BackendKind::Recording;
    }
};

// The shot is the game pane's view of the level, the right way up: the slab lies below the
// camera (the screen's up is -y), so it shows in the picture's top half only, and the bitmap's
// rows run bottom-up.
TEST_F(ScreenshotPictureTest, TheBitmapShowsTheGameViewTheRightWayUp) {
    if (!platform::gfx::openGLAvailable())
        GTEST_SKIP() << "no OpenGL here";
    constexpr std::uint32_t kWidth = 64, kHeight = 48;
    const std::string shot = path + ".bmp";
    itemtest::DialogScript size([](QDialog& d) {
        auto* s = dynamic_cast<dialogs::CScreenshotDlg*>(&d);
        if (!s)
            return false;
        s->m_widthEdit->setText(QString::number(kWidth));
        s->m_heightEdit->setText(QString::number(kHeight));
        return true;
    });
    prompts->answerFile(shot);
    IDirect3DDevice7* device = view->m_pContext->GetDevice();
    ASSERT_TRUE(device);
    // The level's items get the device (the slab its vertex buffers) as the editor gives it;
    // the slab's polygons are of a drawn type.
    for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
        p->m_dwType = 7;
    view->m_pScene->SetDevice(device);
    view->m_pScene->RebuildVisibilitySpheres();
    CZorScene2& scene = *view->m_pScene;
    const float eye[3] = {0, 3, -10}, ahead[3] = {0, 0, 1};
    std::copy(eye, eye + 3, scene.m_vCameraPos);
    std::copy(ahead, ahead + 3, scene.m_vViewDir);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 99);
    view->OnSaveScreenshot();
    // The states the shot set are the panes' again afterwards.
    DWORD cull = 0, alphaRef = 0;
    device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull);
    device->GetRenderState(D3DRENDERSTATE_ALPHAREF, &alphaRef);
    device->Release();
    EXPECT_EQ(cull, 1u);
    EXPECT_EQ(alphaRef, 99u);
    ASSERT_TRUE(std::filesystem::exists(shot));
    ASSERT_EQ(std::filesystem::file_size(shot), 54u + kWidth * kHeight * 4u);
    std::ifstream in(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(shot);
    // Pixels that are not the clear colour 0x40404040, per picture row from the top.
    std::vector<int> drawn(kHeight, 0);
    for (std::uint32_t fileRow = 0; fileRow < kHeight; ++fileRow)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &bytes[54 + (fileRow * kWidth + x) * 4];
            if (p[0] != 0x40 || p[1] != 0x40 || p[2] != 0x40)
                ++drawn[kHeight - 1 - fileRow];
        }
    int top = 0, bottom = 0;
    for (std::uint32_t row = 0; row < kHeight; ++row)
        (row < kHeight / 2 ? top : bottom) += drawn[row];
    EXPECT_GT(top, 30); // the slab, about 8 x 7 pixels at this distance
    EXPECT_EQ(bottom, 0);
    // The slab is centred across the picture.
    const std::uint8_t* centre = nullptr;
    for (std::uint32_t row = 0; row < kHeight / 2 && !centre; ++row)
        if (drawn[row] > 0) {
            const std::uint32_t fileRow = kHeight - 1 - row;
            const std::uint8_t* left = &bytes[54 + (fileRow * kWidth) * 4];
            const std::uint8_t* middle = &bytes[54 + (fileRow * kWidth + kWidth / 2) * 4];
            EXPECT_EQ(left[0], 0x40);
            centre = middle;
        }
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(centre[0] == 0x40 && centre[1] == 0x40 && centre[2] == 0x40);
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(TexturingCommandsTest, UntexturedPolygonsAreFoundAndSimilarOnesSelected) {
    // A polygon is untextured when the level lists no texture of its identifier.
    Textures();
    view->m_pScene->m_pTextures->Add("a.rim", TEXTURE_NEXT_ID);
    view->m_pScene->m_pTextures->Add("b.rim", TEXTURE_NEXT_ID);
    prompts->answerMessage(IDOK, "All polygons are textured !");
    view->OnFindUntexturedPolygons();
    triangle->m_nTextureId = 7;
    prompts->answerMessage(IDOK, "1 untextured polys in scene !");
    view->OnFindUntexturedPolygons();
    ASSERT_TRUE(view->m_pScene->m_pSelection);
    EXPECT_EQ(view->m_pScene->m_pSelection->m_pItem, triangle);
    EXPECT_EQ(prompts->remaining(), 0u);

    view->m_pScene->DeleteSelection();
    constexpr UINT kSelectSimilar = 32981;
    SelectQuad();
    SelectObject();
    EXPECT_FALSE(Enabled(kSelectSimilar)); // no current texture
    view->m_pScene->m_pTextures->m_pCurrent = view->m_pScene->m_pTextures->First();
    EXPECT_TRUE(Enabled(kSelectSimilar));
    view->OnSelectSimilar();
    // The quad's own normal matches: it is selected again, now as the only kind of node.
    bool quadSelected = false;
    for (CSelectionItem* node = view->m_pScene->m_pSelection; node; node = node->m_pNext) {
        EXPECT_EQ(node->GetType(), SELITEM_POLYGON);
        quadSelected |= node->m_pItem == quad;
    }
    EXPECT_TRUE(quadSelected);
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->m_pScene->m_bBusy, 0);
}
