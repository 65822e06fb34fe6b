// The texturing commands: enable rules, the UV dialogs (values applied, Cancel changing
// nothing), flips, texture adding and pruning, and object import through its hook.

#include "ItemCommandsFixture.h"
#include "SelectionTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <commands/CommandIds.h>
#include <dialogs/ReplaceTexturesDlg.h>
#include <dialogs/RotateUVDlg.h>
#include <dialogs/TexOpDlg.h>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/ZorObject2.h>

namespace {

constexpr UINT kAssign = ID_ASSIGN_TEXTURE, kScale = ID_SCALE_UV, kShift = ID_SHIFT_UV,
               kRotate = ID_ROTATE_UV, kFlipNormals = ID_FLIP_NORMALS,
               kFlipTransparency = ID_FLIP_TRANSPARENCY, kReplace = ID_REPLACE_TEXTURE,
               kImport = ID_OBJECT_IMPORT;

class TexturingCommandsTest : public itemtest::ItemCommandsTest {
protected:
    void SetUp() override {
        ItemCommandsTest::SetUp();
        prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        prompts->setFailureHandler([](const std::string& why) { ADD_FAILURE() << why; });
        platform::ui::setPromptBackend(prompts);
        CZorScene2& scene = *this->scene();
        shape = leveltest::QuadAndTriangle().release();
        scene.m_pShapes = shape;
        object = new CZorObject2(nullptr);
        object->SetName("slab");
        object->m_pShape = shape;
        scene.m_pObjects = object;
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            (p->m_nVertexCount == 4 ? quad : triangle) = p;
        document.SetModifiedFlag(false);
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
        if (scene()->m_pSelection)
            scene()->m_pSelection->Append(node);
        else
            scene()->m_pSelection = node;
    }
    // The level's texture list (an empty level has one already).
    CZorTextureList* Textures() {
        if (!scene()->m_pTextures)
            scene()->m_pTextures = new CZorTextureList();
        return scene()->m_pTextures;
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
    scene()->m_pTextures->Add("wall.rim", TEXTURE_NEXT_ID);
    scene()->m_pTextures->m_pCurrent = scene()->m_pTextures->First();
    EXPECT_TRUE(Enabled(kAssign));
    EXPECT_TRUE(Enabled(kReplace));
}

TEST_F(TexturingCommandsTest, UvDialogsApplyTheirValuesAndCancelChangesNothing) {
    SelectQuad();
    const auto before = QuadCoords();
    {
        itemtest::DialogScript cancel([](QDialog&) { return false; });
        commands->texturing.OnShiftUV();
        commands->texturing.OnScaleUV();
        commands->texturing.OnRotateUV();
        EXPECT_EQ(cancel.shown, 3);
    }
    EXPECT_EQ(QuadCoords(), before);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(scene()->m_bBusy, 0);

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
        commands->texturing.OnScaleUV();
    }
    {
        itemtest::DialogScript shift(fill("0.5", "0"));
        commands->texturing.OnShiftUV();
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Scale UV", "Shift UV"}));
    const auto after = QuadCoords();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); i += 2) {
        EXPECT_FLOAT_EQ(after[i], 2 * before[i] + 0.5f);
        EXPECT_FLOAT_EQ(after[i + 1], 2 * before[i + 1]);
    }
    EXPECT_TRUE(document.IsModified());

    // A quarter turn clockwise about the middle: (0, 0) goes to (0, 1).
    quad->m_TexCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    itemtest::DialogScript rotate([](QDialog& d) {
        auto* r = dynamic_cast<dialogs::CRotateUVDlg*>(&d);
        if (!r)
            return false;
        r->m_angleEdit->setText("90");
        return true;
    });
    commands->texturing.OnRotateUV();
    EXPECT_NEAR(quad->m_TexCoords[0], 0, 1e-5f);
    EXPECT_NEAR(quad->m_TexCoords[1], 1, 1e-5f);
}

TEST_F(TexturingCommandsTest, FlipsMarkTheLevelAndUnusedTexturesAreCounted) {
    SelectQuad();
    const std::uint32_t flags = quad->m_dwFlags;
    commands->texturing.OnFlipPolygonFlag(POLYFLAG_DOUBLESIDED);
    EXPECT_EQ(quad->m_dwFlags, flags ^ POLYFLAG_DOUBLESIDED);
    EXPECT_TRUE(document.IsModified());
    commands->texturing.OnFlipNormals();
    EXPECT_EQ(quad->m_vNormal[2], -1);

    // Textures 1 and 2 are used by the shape; 3 is not.
    Textures();
    for (const char* name : {"a.rim", "b.rim", "c.rim"})
        scene()->m_pTextures->Add(name, TEXTURE_NEXT_ID);
    prompts->answerMessage(IDOK, "1 Textures removed.");
    commands->texturing.OnDeleteUnusedTextures();
    EXPECT_EQ(scene()->m_pTextures->Count(), 2u);
    prompts->answerMessage(IDOK, "There are no unused textures.");
    commands->texturing.OnDeleteUnusedTextures();
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(TexturingCommandsTest, CancelledAddTexturesAddsNothing) {
    prompts->cancelFile();
    commands->texturing.OnAddTextures();
    EXPECT_TRUE(scene()->m_pTextures == nullptr || scene()->m_pTextures->Count() == 0);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(TexturingCommandsTest, ImportGoesThroughItsHookAndMarksTheLevel) {
    int calls = 0;
    bool result = false;
    commands->objects.SetImportExport([&](CZorScene2*) { return ++calls, result; }, nullptr);
    commands->objects.OnImportObjects();
    EXPECT_FALSE(document.IsModified()); // nothing imported
    result = true;
    commands->objects.OnImportObjects();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(window.resets, 1) << "the panes are fitted to what came in";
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
        document.SetModifiedFlag(false);
        itemtest::DialogScript script([&](QDialog& d) {
            auto* dialog = dynamic_cast<dialogs::CReplaceTexturesDlg*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog && c.replace) {
                EXPECT_EQ(
                    dialog->ReplaceTexture(QString::fromStdString(Textures()->First()->m_strName).toUpper(),
                                           std::string("walls\\") + c.name + ".rim"),
                    1);
            }
            return c.done;
        });
        commands->texturing.OnReplaceTexture();
        EXPECT_EQ(script.shown, 1);
        EXPECT_EQ(document.IsModified(), c.modified);
    }
}

TEST_F(TexturingCommandsTest, UntexturedPolygonsAreFoundAndSimilarOnesSelected) {
    // A polygon is untextured when the level lists no texture of its identifier.
    Textures();
    scene()->m_pTextures->Add("a.rim", TEXTURE_NEXT_ID);
    scene()->m_pTextures->Add("b.rim", TEXTURE_NEXT_ID);
    prompts->answerMessage(IDOK, "All polygons are textured !");
    commands->texturing.OnFindUntexturedPolygons();
    triangle->m_nTextureId = 7;
    prompts->answerMessage(IDOK, "1 untextured polys in scene !");
    commands->texturing.OnFindUntexturedPolygons();
    ASSERT_TRUE(scene()->m_pSelection);
    EXPECT_EQ(scene()->m_pSelection->m_pItem, triangle);
    EXPECT_EQ(prompts->remaining(), 0u);

    scene()->DeleteSelection();
    constexpr UINT kSelectSimilar = ID_SELECT_SIMILAR;
    SelectQuad();
    SelectObject();
    EXPECT_FALSE(Enabled(kSelectSimilar)); // no current texture
    scene()->m_pTextures->m_pCurrent = scene()->m_pTextures->First();
    EXPECT_TRUE(Enabled(kSelectSimilar));
    commands->texturing.OnSelectSimilar();
    // The quad's own normal matches: it is selected again, now as the only kind of node.
    bool quadSelected = false;
    for (CSelectionItem* node = scene()->m_pSelection; node; node = node->m_pNext) {
        EXPECT_EQ(node->GetType(), SELITEM_POLYGON);
        quadSelected |= node->m_pItem == quad;
    }
    EXPECT_TRUE(quadSelected);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(scene()->m_bBusy, 0);
}
