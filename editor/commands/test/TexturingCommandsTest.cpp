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
#include <map>
#include <meshport/ImportRecords.h>
#include <platform/GamePaths.h>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <scene/RifAccess.h>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySet.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/ZorObject2.h>
#include <set>
#include <uikit/PictureListCtrl.h>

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

// Add Textures names a picture the disk spells in UTF-8 in the game's code page, which finds it
// again; a picture whose name the code page cannot hold is refused by name and not added.
TEST_F(TexturingCommandsTest, AddTexturesNamesPicturesInTheGamesCodePage) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("texture-names-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto walls = folder / "graphics" / "walls";
    ASSERT_TRUE(scenetest::WriteRimFile(walls / "Br\xc3\xbc" "ck.rim", 64, 64));
    ASSERT_TRUE(scenetest::WriteRimFile(walls / "snow\xe2\x98\x83.rim", 64, 64));
    const std::string previousFolder = GetSceneGameFolder();
    SetSceneGameFolder(folder.string());
    document.SetGameFolderSource([&] { return folder.string(); });

    prompts->answerFile(std::vector<std::string>{(walls / "Br\xc3\xbc" "ck.rim").string(),
                                                 (walls / "snow\xe2\x98\x83.rim").string()});
    prompts->answerMessage(IDOK, "\"\xe2\x98\x83\" (U+2603) cannot be stored");
    commands->texturing.OnAddTextures();
    EXPECT_EQ(prompts->remaining(), 0u);
    ASSERT_NE(Textures()->FindByName("walls\\Br\xfc" "ck.rim"), nullptr);
    EXPECT_EQ(Textures()->FindByName("walls\\Br\xfc" "ck.rim")->m_nWidth, 64u) << "its picture was found";
    EXPECT_EQ(Textures()->Count(), 1u);

    SetSceneGameFolder(previousFolder);
    std::filesystem::remove_all(folder);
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
                EXPECT_EQ(dialog->ReplaceTexture(platform::asciiUpperCase(Textures()->First()->m_strName),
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

namespace {

// The ways a polygon gets another texture.
enum class Way {
    Assign,
    AssignLowerType,
    AssignAnimated,
    Replace,
    ReplaceOntoListed,
    ReplaceOntoListedOtherCase,
    ListNamingAPictureTwice,
    ListNamingAPictureTwiceOtherCase,
    AddTextures,
    Studio,
    Merge,
    Import
};

struct TextureSizeCase {
    const char* name;
    Way way;
    const char* object;  // the object whose polygon gets another texture
    const char* texture; // the texture one of its polygons has afterwards
    // Saved, then read and saved again by a tool that reads no pictures, before the reopen.
    bool resavedByTool = false;
};

void PrintTo(const TextureSizeCase& c, std::ostream* os) {
    *os << c.name;
}

// A level in a game folder with pictures of three sizes, opened as a user opens one: the slab's
// quad uses "walls\small.rim" (64 x 64), its triangle "walls\big.rim" (512 x 256) with a
// two-frame animation. A polygon that gets another texture must be saved in texels of that
// texture, so that the level reopened shows the coordinates it showed before the save.
class TextureSizeLevel : public TexturingCommandsTest {
protected:
    void SetUp() override {
        TexturingCommandsTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("texture-sizes-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(scenetest::WriteRimFile(folder / "graphics" / "walls" / "small.rim", 64, 64));
        ASSERT_TRUE(scenetest::WriteRimFile(folder / "graphics" / "walls" / "big.rim", 512, 256));
        ASSERT_TRUE(scenetest::WriteRimFile(folder / "graphics" / "walls" / "wide.rim", 256, 32));
        previousFolder = GetSceneGameFolder();
        SetSceneGameFolder(folder.string());
        document.SetGameFolderSource([this] { return folder.string(); });
        ASSERT_EQ(Textures()->Add("walls\\small.rim", TEXTURE_NEXT_ID), 1u);
        ASSERT_EQ(Textures()->Add("walls\\big.rim", TEXTURE_NEXT_ID), 2u);
        ASSERT_EQ(Textures()->FindById(2)->m_nWidth, 512u);
        shape->m_dwShapeId = 5;
        object->m_dwShapeId = 5;
        object->m_dwObjectId = 1;
        quad->m_dwType = triangle->m_dwType = 7;
        quad->m_TexCoords = {0.125f, 0.25f, 0.75f, 0.25f, 0.75f, 0.875f, 0.125f, 0.875f};
        Animate(*triangle);
        shape->LinkTextures(Textures());
    }
    void TearDown() override {
        SetSceneGameFolder(previousFolder);
        std::filesystem::remove_all(folder);
        TexturingCommandsTest::TearDown();
    }

    // Two frames, of the polygon's texture and of the small one, each with its own coordinates.
    static void Animate(CZorPolygon2& p) {
        auto sequences = std::make_unique<TEXANIMSEQUENCE[]>(1);
        TEXANIMSEQUENCE& seq = sequences[0];
        seq.dwRate = 1u << 16;
        seq.dwFrameCount = 2;
        seq.pFrames = std::make_unique<TEXANIMFRAME[]>(2);
        for (std::uint32_t f = 0; f < 2; ++f) {
            seq.pFrames[f].pSequence = &seq;
            seq.pFrames[f].dwStartTime = f * 1000;
            seq.pFrames[f].dwTextureId = f == 0 ? p.m_nTextureId : 1;
            for (std::uint32_t v = 0; v < p.m_nVertexCount; ++v) {
                seq.pFrames[f].uv[v][0] = 0.25f * float(v) + 0.125f * float(f);
                seq.pFrames[f].uv[v][1] = 0.5f - 0.125f * float(v + f);
            }
        }
        p.m_pSequences = std::move(sequences);
        p.m_dwSequenceCount = 1;
        p.m_dwTotalTime = 2000;
        p.m_pCurrentFrame = &p.m_pSequences[0].pFrames[0];
    }

    // Saves the level and opens it again in its place; the slab's pieces are found again.
    void Reopen(bool resavedByTool = false) {
        if (resavedByTool) {
            ASSERT_TRUE(scene()->SaveRIF(path));
            scene::LevelRead tool = scene::ReadLevelFile(path, nullptr, nullptr, scene::LevelPictures::Skip);
            ASSERT_TRUE(tool) << tool.reason;
            ASSERT_TRUE(scene::SaveLevelFile(*tool.scene, path));
            document.SetScene(std::move(tool.scene));
        }
        std::unique_ptr<CZorScene2> reopened = SaveAndReload();
        ASSERT_TRUE(reopened);
        document.SetScene(std::move(reopened));
        object = nullptr;
        for (CZorObject2* o = scene()->m_pObjects; o; o = o->m_pNext)
            if (o->GetName() && std::string(o->GetName()) == "slab")
                object = o;
        ASSERT_TRUE(object && object->m_pShape);
        shape = object->m_pShape;
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            (p->m_nVertexCount == 4 ? quad : triangle) = p;
    }

    // The quad's copy in the texture studio chooses the picture "walls\<file>" (its size as the
    // studio read it), and the edited set is written back.
    PolySetWriteBack StudioGivesQuad(const char* file, std::uint32_t width, std::uint32_t height) {
        quad->m_bSelected = 1; // what the studio is given
        POLYSET* set = scene()->CollectSelectedPolygons();
        EXPECT_NE(set, nullptr);
        if (!set)
            return {};
        const std::uint32_t size[2] = {width, height};
        POLYIMAGE* image =
            AddPolySetImage(set, nullptr, size, (std::string("graphics\\walls\\") + file).c_str(), file);
        EXPECT_NE(image, nullptr);
        set->pGroups[0].pPolygons[0].pImage = image;
        const PolySetWriteBack written = ApplyPolySet(*scene(), *set);
        FreePolySet(set);
        return written;
    }

    void MakeCurrent(const char* name) {
        Textures()->m_pCurrent = Textures()->FindByName(name);
        ASSERT_NE(Textures()->m_pCurrent, nullptr) << name;
    }

    void Act(Way way) {
        switch (way) {
        case Way::Assign:
        case Way::AssignLowerType:
            SelectQuad();
            MakeCurrent("walls\\big.rim");
            commands->texturing.OnAssignTexture();
            break;
        case Way::AssignAnimated: {
            auto* node = new CSelectionItem();
            node->SetPolygon(triangle, object);
            Select(node);
            MakeCurrent("walls\\small.rim");
            commands->texturing.OnAssignTexture();
            EXPECT_EQ(triangle->m_pSequences[0].pFrames[1].dwTextureId, 1u);
            break;
        }
        case Way::Replace: {
            itemtest::DialogScript script([&](QDialog& d) {
                auto* dialog = dynamic_cast<dialogs::CReplaceTexturesDlg*>(&d);
                EXPECT_NE(dialog, nullptr);
                if (dialog) {
                    EXPECT_EQ(dialog->ReplaceTexture("walls\\small.rim", "walls\\wide.rim"), 1);
                }
                return true;
            });
            commands->texturing.OnReplaceTexture();
            EXPECT_EQ(script.shown, 1);
            break;
        }
        case Way::ReplaceOntoListed:
        case Way::ReplaceOntoListedOtherCase: {
            // The small texture takes the picture the big one has: one texture is left for it,
            // and both polygons, with every frame of the animation, use it.
            const std::string newName = way == Way::ReplaceOntoListed ? "walls\\big.rim" : "WALLS\\BIG.RIM";
            itemtest::DialogScript script([&](QDialog& d) {
                auto* dialog = dynamic_cast<dialogs::CReplaceTexturesDlg*>(&d);
                EXPECT_NE(dialog, nullptr);
                if (dialog) {
                    EXPECT_EQ(dialog->ReplaceTexture("walls\\small.rim", newName), 1);
                    EXPECT_EQ(dialog->m_pictures->GetCount(), 1);
                }
                return true;
            });
            MakeCurrent("walls\\big.rim");
            commands->texturing.OnReplaceTexture();
            EXPECT_EQ(script.shown, 1);
            ASSERT_EQ(Textures()->Count(), 1u);
            const CZorTexture* kept = Textures()->First();
            EXPECT_EQ(kept->m_strName, newName);
            EXPECT_EQ(Textures()->m_pCurrent, kept);
            EXPECT_EQ(quad->m_nTextureId, kept->m_dwId);
            EXPECT_EQ(triangle->m_nTextureId, kept->m_dwId);
            for (std::uint32_t f = 0; f < triangle->m_pSequences[0].dwFrameCount; ++f)
                EXPECT_EQ(triangle->m_pSequences[0].pFrames[f].dwTextureId, kept->m_dwId);
            EXPECT_TRUE(document.IsModified());
            break;
        }
        case Way::ListNamingAPictureTwice:
        case Way::ListNamingAPictureTwiceOtherCase: {
            // A list written elsewhere (as Replace Textures once wrote it): a third texture of
            // its own identifier names the big picture again, and the quad uses it.
            ASSERT_EQ(Textures()->Add("walls\\wide.rim", TEXTURE_NEXT_ID), 3u);
            ASSERT_TRUE(Textures()->Reload(3, way == Way::ListNamingAPictureTwice ? "walls\\big.rim"
                                                                                  : "WALLS\\BIG.RIM"));
            quad->SetTexture(3, Textures());
            ASSERT_EQ(Textures()->Count(), 3u);
            EXPECT_EQ(quad->m_nTexWidth, 512);
            break;
        }
        case Way::AddTextures:
            EXPECT_TRUE(triangle->HasTexelCoordinates()); // opened without its texture
            prompts->answerFile(
                std::vector<std::string>{(folder / "graphics" / "walls" / "wide.rim").string()});
            commands->texturing.OnAddTextures();
            ASSERT_NE(Textures()->FindByName("walls\\wide.rim"), nullptr);
            EXPECT_EQ(Textures()->FindByName("walls\\wide.rim")->m_dwId, 3u);
            break;
        case Way::Studio:
            EXPECT_EQ(StudioGivesQuad("big.rim", 512, 256).polygonsChanged, 1u);
            break;
        case Way::Merge: {
            // Another level whose only texture (its number 1) is one this level does not list.
            CZorSceneLoader loader(nullptr, nullptr);
            std::unique_ptr<CZorScene2> other(loader.CreateEmptyScene());
            other->m_pTextures->Add("walls\\wide.rim", TEXTURE_NEXT_ID);
            CZorShape* crateShape = leveltest::QuadAndTriangle().release();
            crateShape->m_dwShapeId = 9;
            for (CZorPolygon2* p = crateShape->m_pPolygons; p; p = p->m_pNext) {
                p->m_dwType = 7;
                p->SetTexture(1, other->m_pTextures);
            }
            other->m_pShapes = crateShape;
            auto* crate = new CZorObject2(nullptr);
            crate->SetName("crate");
            crate->m_dwShapeId = 9;
            crate->m_pShape = crateShape;
            other->m_pObjects = crate;
            const std::string otherPath = path + ".other.rif";
            ASSERT_TRUE(other->SaveRIF(otherPath));
            scene()->MergeRIF(otherPath, [](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
                items = scene::FindChildren(root, "RBOBJECT");
                mode = 1;
                return true;
            });
            std::filesystem::remove(otherPath);
            break;
        }
        case Way::Import: {
            // Imported polygons take texture 0: here one the level lists.
            ASSERT_EQ(Textures()->Add("walls\\wide.rim", 0), 0u);
            float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            float texVertices[] = {0.25f, 0.75f, 0.875f, 0.125f, 0.5f, 0.375f};
            IMPORTFACE face{};
            face.flags = IMPORTFACE_DEFAULT_FLAGS;
            for (DWORD c = 0; c < 3; ++c)
                face.vertex[c] = face.texIndex[c] = c;
            face.normal[2] = 1;
            char name[] = "rock";
            IMPORTMESH mesh{};
            mesh.flags = IMPORTMESH_DEFAULT_FLAGS;
            mesh.faceCount = 1;
            mesh.vertexCount = mesh.texVertexCount = 3;
            mesh.name = name;
            mesh.vertices = vertices;
            mesh.texVertices = texVertices;
            mesh.faces = &face;
            mesh.scale = 1;
            IMPORTSCENE imported{};
            imported.version = 1;
            imported.meshCount = 1;
            imported.meshes = &mesh;
            ASSERT_TRUE(scene()->ImportMeshes(&imported, nullptr, false, false));
            break;
        }
        }
    }

    struct Shown {
        std::string texture;
        std::string listedName; // as the list spells it
        // As the reopened level spells it: a list naming the picture twice keeps the first.
        std::string reopenedName;
        std::int32_t width = 0, height = 0;
        std::uint32_t textureWidth = 0, textureHeight = 0;
        bool linked = true;             // written in texels of its texture's size
        std::vector<float> coordinates; // the polygon's, then every frame's
    };
    // What every polygon of the object shows, by its vertex indices.
    std::map<std::vector<std::uint32_t>, Shown> ShownBy(const char* objectName) {
        std::map<std::vector<std::uint32_t>, Shown> shown;
        const CZorObject2* found = nullptr;
        for (const CZorObject2* chain : {scene()->m_pObjects, scene()->m_pModules})
            for (const CZorObject2* o = chain; o; o = o->m_pNext)
                if (o->GetName() && std::string(o->GetName()) == objectName)
                    found = o;
        EXPECT_TRUE(found && found->m_pShape) << objectName;
        if (!found || !found->m_pShape)
            return shown;
        for (const CZorPolygon2* p = found->m_pShape->m_pPolygons; p; p = p->m_pNext) {
            // Below type 7 the coordinates are those of the file: no load scales them.
            EXPECT_EQ(p->HasTexelCoordinates(), p->m_dwType < 7);
            Shown s;
            s.linked = p->m_dwType >= 7;
            if (const CZorTexture* t = Textures()->FindById(p->m_nTextureId)) {
                s.texture = platform::caseFoldKey(t->m_strName); // the picture, in any case
                s.listedName = t->m_strName;
                s.reopenedName = Textures()->FindByName(t->m_strName)->m_strName;
                s.textureWidth = t->m_nWidth;
                s.textureHeight = t->m_nHeight;
            }
            s.width = p->m_nTexWidth;
            s.height = p->m_nTexHeight;
            s.coordinates.assign(p->m_TexCoords.begin(), p->m_TexCoords.end());
            for (std::uint32_t q = 0; q < p->m_dwSequenceCount; ++q)
                for (std::uint32_t f = 0; f < p->m_pSequences[q].dwFrameCount; ++f)
                    for (std::uint32_t v = 0; v < p->m_nVertexCount; ++v)
                        s.coordinates.insert(s.coordinates.end(), {p->m_pSequences[q].pFrames[f].uv[v][0],
                                                                   p->m_pSequences[q].pFrames[f].uv[v][1]});
            shown[std::vector<std::uint32_t>(p->m_Indices.begin(), p->m_Indices.end())] = s;
        }
        return shown;
    }

    // Every picture the list names, A-Z folded, once.
    void ExpectOneTexturePerPicture() {
        std::set<std::string> names;
        for (const CZorTexture* t = Textures()->First(); t; t = t->m_pNext)
            EXPECT_TRUE(names.insert(platform::caseFoldKey(t->m_strName)).second) << t->m_strName;
    }

    std::filesystem::path folder;
    std::string previousFolder;
};

class TextureSizeRoundTripTest : public TextureSizeLevel, public testing::WithParamInterface<TextureSizeCase> {};

} // namespace

// Each way, through a save and a reopen: the polygons show the same coordinates (their own and
// their animation frames') on the same textures, and every polygon's size is its texture's.
TEST_P(TextureSizeRoundTripTest, TheReopenedLevelShowsTheSameCoordinates) {
    const TextureSizeCase& c = GetParam();
    if (c.way == Way::AddTextures)
        triangle->m_nTextureId = 3; // a texture the level does not list yet
    if (c.way == Way::AssignLowerType)
        quad->m_dwType = 6;
    Reopen();
    Act(c.way);
    const auto before = ShownBy(c.object);
    bool hasTexture = false;
    for (const auto& [indices, shown] : before) {
        hasTexture |= shown.listedName == c.texture;
        if (!shown.linked)
            continue;
        EXPECT_EQ(std::uint32_t(shown.width), shown.textureWidth) << shown.texture;
        EXPECT_EQ(std::uint32_t(shown.height), shown.textureHeight) << shown.texture;
    }
    EXPECT_TRUE(hasTexture) << c.texture;
    // Opened, and that saved and opened once more: the same pictures and coordinates each time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "reopened twice" : "reopened");
        Reopen(c.resavedByTool && round == 0);
        ExpectOneTexturePerPicture();
        const auto after = ShownBy(c.object);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [indices, shown] : before) {
            ASSERT_TRUE(after.count(indices));
            const Shown& again = after.at(indices);
            EXPECT_EQ(again.listedName, shown.reopenedName) << "the spelling the file keeps";
            EXPECT_EQ(again.width, shown.width);
            EXPECT_EQ(again.height, shown.height);
            ASSERT_EQ(again.coordinates.size(), shown.coordinates.size());
            for (std::size_t i = 0; i < shown.coordinates.size(); ++i)
                EXPECT_NEAR(again.coordinates[i], shown.coordinates[i], 1e-5) << shown.texture << " #" << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TextureSizeRoundTripTest,
    testing::Values(
        TextureSizeCase{"AssignTexture", Way::Assign, "slab", "walls\\big.rim"},
        TextureSizeCase{"AssignTextureBelowType7", Way::AssignLowerType, "slab", "walls\\big.rim"},
        TextureSizeCase{"AssignTextureAnimated", Way::AssignAnimated, "slab", "walls\\small.rim"},
        TextureSizeCase{"ReplaceTexture", Way::Replace, "slab", "walls\\wide.rim"},
        TextureSizeCase{"ReplaceOntoAListedTexture", Way::ReplaceOntoListed, "slab", "walls\\big.rim"},
        TextureSizeCase{"ReplaceOntoAListedTextureInOtherCase", Way::ReplaceOntoListedOtherCase, "slab",
                        "WALLS\\BIG.RIM"},
        TextureSizeCase{"AListNamingAPictureTwice", Way::ListNamingAPictureTwice, "slab", "walls\\big.rim"},
        TextureSizeCase{"AListNamingAPictureTwiceInOtherCase", Way::ListNamingAPictureTwiceOtherCase, "slab",
                        "WALLS\\BIG.RIM"},
        TextureSizeCase{"AListNamingAPictureTwiceResavedByATool", Way::ListNamingAPictureTwiceOtherCase,
                        "slab", "WALLS\\BIG.RIM", true},
        TextureSizeCase{"AddTexturesForAMissingOne", Way::AddTextures, "slab", "walls\\wide.rim"},
        TextureSizeCase{"TextureStudioWriteBack", Way::Studio, "slab", "walls\\big.rim"},
        TextureSizeCase{"Merge", Way::Merge, "crate", "walls\\wide.rim"},
        TextureSizeCase{"Import", Way::Import, "rock", "walls\\wide.rim"}),
    [](const testing::TestParamInfo<TextureSizeCase>& info) { return std::string(info.param.name); });

namespace {

// The ways that change the size a polygon's existing coordinates are written with, and the UV
// scale that multiplies them.
enum class FitDoor { Replace, AddTextures, Studio, Merge, RemoveUnused, ScaleTwice };

const char* DoorName(FitDoor door) {
    switch (door) {
    case FitDoor::Replace:
        return "Replace";
    case FitDoor::AddTextures:
        return "AddTextures";
    case FitDoor::Studio:
        return "Studio";
    case FitDoor::Merge:
        return "Merge";
    case FitDoor::RemoveUnused:
        return "RemoveUnused";
    case FitDoor::ScaleTwice:
        break;
    }
    return "ScaleTwice";
}

using FitCase = std::tuple<FitDoor, float>;

// Whether `coordinate` times `size` is a number a float holds (the values of the table lie far
// from the rounding edge, so the plain comparison is the oracle).
bool Holds(double coordinate, double size) {
    return std::fabs(coordinate * size) <= double(std::numeric_limits<float>::max());
}

// Scene messages (a refused merge) reach the test as prompts do.
int RecordSceneMessage(void* context, const char* text, const char*, UINT) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
    return IDOK;
}

// Over coordinates near the float limit and every door: a level whose numbers were finite
// before the operation saves finite numbers and reopens with them, and an operation refused (or
// left out) for a polygon that would not fit is said where it is made, while one that fits
// goes through without a word.
class TextureFitOracleTest : public TextureSizeLevel, public testing::WithParamInterface<FitCase> {
protected:
    // The slab's triangle names texture 3, which the level does not list, with normalised
    // coordinates of the built-in picture's size.
    void MakeTriangleTextureless(float coordinate) {
        triangle->ClearAnimation();
        triangle->m_nTextureId = 3;
        triangle->LinkTextureSize(128, 128);
        triangle->m_TexCoords[0] = coordinate;
    }
    std::vector<std::string> sceneMessages;
};

} // namespace

TEST_P(TextureFitOracleTest, AFiniteLevelSavesFiniteAndWhatIsRefusedIsSaid) {
    const auto [door, c] = GetParam();
    Reopen();
    const SceneMessageHook previousHook = SetSceneMessageHook(RecordSceneMessage, &sceneMessages);
    // The quad's u of its second corner, of walls\small.rim (64 x 64), or the triangle's first u.
    if (door == FitDoor::Replace || door == FitDoor::Studio || door == FitDoor::ScaleTwice)
        quad->m_TexCoords[2] = c;
    else if (door != FitDoor::RemoveUnused)
        MakeTriangleTextureless(c);
    bool refused = false;     // what the oracle expects
    bool applied = false;     // what the level shows afterwards
    std::size_t told = 0;     // refusals the door told without a prompt (the studio's write-back)
    bool finiteBefore = true; // every coordinate of the level gives finite texels
    const std::string kSaid = "would pass the largest number a level can hold";
    switch (door) {
    case FitDoor::Replace: { // 64 x 64 becomes 256 x 32
        refused = Holds(c, 64) && !Holds(c, 256);
        finiteBefore = Holds(c, 64);
        if (refused)
            prompts->answerMessage(IDOK, "The texture was not replaced: 1 polygon has texture "
                                         "coordinates that " +
                                             kSaid);
        itemtest::DialogScript script([&](QDialog& d) {
            if (auto* dialog = dynamic_cast<dialogs::CReplaceTexturesDlg*>(&d))
                dialog->ReplaceTexture("walls\\small.rim", "walls\\wide.rim");
            return true;
        });
        commands->texturing.OnReplaceTexture();
        applied = Textures()->FindById(1)->m_strName == "walls\\wide.rim";
        break;
    }
    case FitDoor::AddTextures: { // the triangle's texture 3 comes to be, 256 x 32
        refused = Holds(c, 128) && !Holds(c, 256);
        finiteBefore = Holds(c, 128);
        prompts->answerFile(std::vector<std::string>{(folder / "graphics" / "walls" / "wide.rim").string()});
        if (refused)
            prompts->answerMessage(IDOK, "wide.rim\r\n1 polygon has");
        commands->texturing.OnAddTextures();
        applied = Textures()->FindByName("walls\\wide.rim") != nullptr;
        break;
    }
    case FitDoor::Studio: { // the quad's copy chooses walls\big.rim, 512 x 256
        refused = Holds(c, 64) && !Holds(c, 512);
        finiteBefore = Holds(c, 64);
        told = StudioGivesQuad("big.rim", 512, 256).texturesRefused;
        applied = quad->m_nTextureId == 2;
        break;
    }
    case FitDoor::Merge: { // the merged texture is given number 3, 256 x 32
        refused = Holds(c, 128) && !Holds(c, 256);
        finiteBefore = Holds(c, 128);
        Act(Way::Merge);
        applied = false;
        for (CZorObject2* o = scene()->m_pObjects; o; o = o->m_pNext)
            applied |= o->GetName() && std::string(o->GetName()) == "crate";
        told = sceneMessages.size();
        break;
    }
    case FitDoor::RemoveUnused: { // renumbering gives the triangle's number to walls\wide.rim
        delete scene()->m_pTextures;
        scene()->m_pTextures = new CZorTextureList();
        Textures()->Add("walls\\small.rim", 5);
        Textures()->Add("walls\\wide.rim", 6);
        quad->SetTexture(6, Textures());
        MakeTriangleTextureless(c);
        triangle->m_nTextureId = 1;
        refused = Holds(c, 128) && !Holds(c, 256);
        finiteBefore = Holds(c, 128);
        if (refused)
            prompts->answerMessage(IDOK, "No textures were removed: 1 polygon has");
        else
            prompts->answerMessage(IDOK, "1 Textures removed.");
        commands->texturing.OnDeleteUnusedTextures();
        applied = Textures()->FindByName("walls\\small.rim") == nullptr;
        break;
    }
    case FitDoor::ScaleTwice: { // u times 2, twice, in texels of 64
        refused = !Holds(4.0 * c, 64);
        finiteBefore = Holds(c, 64);
        SelectQuad();
        // Each scale that leaves the pair out says so: both when the first already does.
        for (int told = Holds(2.0 * c, 64) ? int(refused) : 2; told > 0; --told)
            prompts->answerMessage(IDOK, "1 pair of texture coordinates was left as they were");
        itemtest::DialogScript script([&](QDialog& d) {
            auto* op = dynamic_cast<dialogs::CTexOpDlg*>(&d);
            if (op) {
                op->m_uEdit->setText("2");
                op->m_vEdit->setText("1");
            }
            return op != nullptr;
        });
        commands->texturing.OnScaleUV();
        applied = quad->m_TexCoords[2] == 2 * c; // the first scale
        commands->texturing.OnScaleUV();
        applied = applied && quad->m_TexCoords[2] == 4 * c;
        break;
    }
    }
    SetSceneMessageHook(previousHook, nullptr);
    EXPECT_EQ(prompts->remaining(), 0u) << "every refusal was said";
    if (!finiteBefore)
        return; // the oracle holds for levels that were finite
    EXPECT_EQ(applied, !refused);
    if (door == FitDoor::Studio || door == FitDoor::Merge) {
        EXPECT_EQ(told, refused ? 1u : 0u);
    }
    Reopen();
    for (const CZorShape* s = scene()->m_pShapes; s; s = s->m_pNext)
        for (const CZorPolygon2* p = s->m_pPolygons; p; p = p->m_pNext)
            for (std::size_t i = 0; i < p->m_TexCoords.size(); ++i)
                EXPECT_TRUE(std::isfinite(p->m_TexCoords[i]))
                    << "coordinate " << i << " of polygon " << p->m_nIndex;
}

INSTANTIATE_TEST_SUITE_P(
    NearTheFloatLimit, TextureFitOracleTest,
    testing::Combine(testing::Values(FitDoor::Replace, FitDoor::AddTextures, FitDoor::Studio, FitDoor::Merge,
                                     FitDoor::RemoveUnused, FitDoor::ScaleTwice),
                     testing::Values(0.5f, 5e35f, 1e36f, 1.3e36f, 2e36f, 4e36f, 6e36f, -2e36f)),
    [](const testing::TestParamInfo<FitCase>& info) {
        return std::string(DoorName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
    });

namespace {

// The doors that give a texture an identifier or move polygons between textures.
enum class IdDoor { AddTextures, Studio, Merge, ReplaceOntoGrownPicture, ReplaceOntoShrunkPicture, RemoveUnused };

// The lists the level holds when a door is used: its identifiers as any tool may write them.
enum class IdList { Ascending, NearTheLargest, OutOfOrder, HeldTwice };

using IdCase = std::tuple<IdDoor, IdList, bool>; // door, list, a coordinate near the float limit

const char* IdDoorName(IdDoor door) {
    switch (door) {
    case IdDoor::AddTextures:
        return "AddTextures";
    case IdDoor::Studio:
        return "Studio";
    case IdDoor::Merge:
        return "Merge";
    case IdDoor::ReplaceOntoGrownPicture:
        return "ReplaceOntoGrownPicture";
    case IdDoor::ReplaceOntoShrunkPicture:
        return "ReplaceOntoShrunkPicture";
    case IdDoor::RemoveUnused:
        break;
    }
    return "RemoveUnused";
}

const char* IdListName(IdList list) {
    switch (list) {
    case IdList::Ascending:
        return "Ascending";
    case IdList::NearTheLargest:
        return "NearTheLargest";
    case IdList::OutOfOrder:
        return "OutOfOrder";
    case IdList::HeldTwice:
        break;
    }
    return "HeldTwice";
}

struct ListedTexture {
    const char* name;
    std::uint32_t id;
};

// The textures of each list, in list order, and the identifier a new texture must be given:
// never one held, never past 65535.
std::vector<ListedTexture> TexturesOf(IdList list) {
    switch (list) {
    case IdList::Ascending:
        return {{"walls\\small.rim", 1}, {"walls\\big.rim", 2}};
    case IdList::NearTheLargest:
        return {{"walls\\small.rim", 65534}, {"walls\\big.rim", 65535}};
    case IdList::OutOfOrder:
        return {{"walls\\big.rim", 2}, {"walls\\small.rim", 1}};
    case IdList::HeldTwice: // 1 means the small picture; the tall one is never shown
        break;
    }
    return {{"walls\\small.rim", 1}, {"walls\\tall.rim", 1}, {"walls\\big.rim", 6}};
}

std::uint32_t ExpectedNewId(IdList list) {
    switch (list) {
    case IdList::Ascending:
    case IdList::OutOfOrder:
        return 3;
    case IdList::NearTheLargest:
        return 1;
    case IdList::HeldTwice:
        break;
    }
    return 7;
}

// Over every door and lists of identifiers near 65535, out of order and held twice, with polygons
// naming an identifier the list does not hold: every polygon whose picture or size changes fits
// the size it ends on, or the edit is refused with a message and nothing changes; a new
// identifier is free and fits 16 bits; and the level saved reopens showing what it showed.
class TextureIdentifierOracleTest : public TextureSizeLevel, public testing::WithParamInterface<IdCase> {
protected:
    void SetUp() override {
        TextureSizeLevel::SetUp();
        ASSERT_TRUE(scenetest::WriteRimFile(folder / "graphics" / "walls" / "tall.rim", 32, 1024));
    }
    // The level holds `list`; the quad is on the small picture, the triangle on the big one.
    void Arrange(IdList list) {
        delete scene()->m_pTextures;
        scene()->m_pTextures = new CZorTextureList();
        for (const ListedTexture& t : TexturesOf(list))
            ASSERT_EQ(Textures()->Add(t.name, t.id), t.id);
        triangle->ClearAnimation();
        quad->SetTexture(Textures()->FindByName("walls\\small.rim")->m_dwId, Textures());
        triangle->SetTexture(Textures()->FindByName("walls\\big.rim")->m_dwId, Textures());
    }
    // The triangle names `id`, which the list does not hold, with coordinates of the built-in
    // picture's size; its first u is `u`.
    void MakeTriangleName(std::uint32_t id, float u) {
        ASSERT_EQ(Textures()->FindById(id), nullptr);
        triangle->m_nTextureId = id;
        triangle->FollowTextureSize(nullptr);
        triangle->m_TexCoords[0] = u;
    }
    // The picture the level's file holds under that name, drawn anew.
    void RepaintOnDisk(const char* name, std::uint32_t width, std::uint32_t height) {
        ASSERT_TRUE(scenetest::WriteRimFile(folder / "graphics" / "walls" / name, width, height));
    }
    std::vector<std::pair<std::string, std::uint32_t>> ListNow() {
        std::vector<std::pair<std::string, std::uint32_t>> list;
        for (const CZorTexture* t = Textures()->First(); t; t = t->m_pNext)
            list.emplace_back(t->m_strName, t->m_dwId);
        return list;
    }
    std::multiset<std::uint32_t> IdsNow() {
        std::multiset<std::uint32_t> ids;
        for (const CZorTexture* t = Textures()->First(); t; t = t->m_pNext)
            ids.insert(t->m_dwId);
        return ids;
    }
    void ReplaceSmallByBig() {
        itemtest::DialogScript script([&](QDialog& d) {
            if (auto* dialog = dynamic_cast<dialogs::CReplaceTexturesDlg*>(&d))
                dialog->ReplaceTexture("walls\\small.rim", "walls\\big.rim");
            return true;
        });
        commands->texturing.OnReplaceTexture();
    }
    std::vector<std::string> sceneMessages;
};

} // namespace

TEST_P(TextureIdentifierOracleTest, EveryPolygonFitsWhereItEndsAndIdentifiersStayFree) {
    const auto [door, list, near] = GetParam();
    Arrange(list);
    Reopen();
    const SceneMessageHook previousHook = SetSceneMessageHook(RecordSceneMessage, &sceneMessages);
    const std::string kSaid = "would pass the largest number a level can hold";
    const bool smallFirst = TexturesOf(list).front().name == std::string("walls\\small.rim");
    bool refused = false; // what the oracle expects
    bool applied = false; // what the level shows afterwards
    std::size_t told = 0; // refusals told without a prompt
    std::uint32_t newId = 0; // the identifier the door gave a new texture
    switch (door) {
    case IdDoor::AddTextures:
    case IdDoor::Studio:
    case IdDoor::Merge: {
        // The new texture (walls\wide.rim, 256 x 32) takes the identifier the triangle names.
        const float c = near ? 2e36f : 0.5f;
        MakeTriangleName(ExpectedNewId(list), c);
        refused = !Holds(c, 256);
        if (door == IdDoor::AddTextures) {
            prompts->answerFile(std::vector<std::string>{(folder / "graphics" / "walls" / "wide.rim").string()});
            if (refused)
                prompts->answerMessage(IDOK, "wide.rim\r\n1 polygon has");
            commands->texturing.OnAddTextures();
        } else if (door == IdDoor::Studio) {
            told = StudioGivesQuad("wide.rim", 256, 32).texturesRefused;
        } else {
            Act(Way::Merge);
            told = sceneMessages.size();
        }
        const CZorTexture* wide = Textures()->FindByName("walls\\wide.rim");
        applied = wide != nullptr;
        newId = wide ? wide->m_dwId : 0;
        if (applied) {
            EXPECT_EQ(newId, ExpectedNewId(list));
        }
        break;
    }
    case IdDoor::ReplaceOntoGrownPicture: {
        // The big picture grew on disk since the open: the triangle ends on 2048 texels when
        // the replaced texture, which read it anew, is the one kept (the first in list order).
        const float c = near ? 2e35f : 0.5f;
        triangle->m_TexCoords[0] = c;
        RepaintOnDisk("big.rim", 2048, 256);
        refused = smallFirst && !Holds(c, 2048);
        if (refused)
            prompts->answerMessage(IDOK, "The texture was not replaced: 1 polygon has");
        ReplaceSmallByBig();
        applied = Textures()->FindByName("walls\\small.rim") == nullptr;
        break;
    }
    case IdDoor::ReplaceOntoShrunkPicture: {
        // The big picture shrank on disk: the quad ends on the kept texture's 512 texels when
        // the big texture, read at the open, comes first.
        const float c = near ? 2e36f : 0.5f;
        quad->m_TexCoords[2] = c;
        RepaintOnDisk("big.rim", 64, 64);
        refused = !smallFirst && !Holds(c, 512);
        if (refused)
            prompts->answerMessage(IDOK, "The texture was not replaced: 1 polygon has");
        ReplaceSmallByBig();
        applied = Textures()->FindByName("walls\\small.rim") == nullptr;
        break;
    }
    case IdDoor::RemoveUnused: {
        // The quad uses the small picture, and a frame of its animation the big one; the
        // triangle names the lowest identifier no texture holds. The textures in use are
        // numbered 1, 2, ... in list order, each identifier meaning the first that holds it.
        Animate(*quad);
        quad->m_pSequences[0].pFrames[1].dwTextureId = Textures()->FindByName("walls\\big.rim")->m_dwId;
        std::uint32_t unlisted = 1;
        while (Textures()->FindById(unlisted))
            ++unlisted;
        const float c = near ? 2e36f : 0.5f;
        MakeTriangleName(unlisted, c);
        std::map<std::uint32_t, const char*> meaning;
        for (const ListedTexture& t : TexturesOf(list))
            meaning.emplace(t.id, t.name);
        std::vector<std::pair<const char*, std::uint32_t>> kept; // name, old identifier
        for (const ListedTexture& t : TexturesOf(list))
            if (meaning.at(t.id) == t.name && (t.name == std::string("walls\\small.rim") ||
                                               t.name == std::string("walls\\big.rim")))
                kept.emplace_back(t.name, t.id);
        const std::size_t removed = TexturesOf(list).size() - kept.size();
        std::int32_t endsOn = 128;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            bool oldId = false;
            for (const auto& other : kept)
                oldId |= other.second == k + 1;
            if (k + 1 == unlisted && !oldId)
                endsOn = kept[k].first == std::string("walls\\big.rim") ? 512 : 64;
        }
        refused = !Holds(c, endsOn);
        if (refused)
            prompts->answerMessage(IDOK, "No textures were removed: 1 polygon has");
        else if (removed)
            prompts->answerMessage(IDOK, std::to_string(removed) + " Textures removed.");
        else
            prompts->answerMessage(IDOK, "There are no unused textures.");
        const std::uint32_t before = Textures()->Count();
        commands->texturing.OnDeleteUnusedTextures();
        applied = Textures()->Count() == before - removed;
        for (std::size_t k = 0; k < kept.size(); ++k) // numbered 1, 2, ... in list order
            applied = applied && Textures()->FindByName(kept[k].first)->m_dwId == k + 1;
        break;
    }
    }
    SetSceneMessageHook(previousHook, nullptr);
    EXPECT_EQ(prompts->remaining(), 0u) << "every refusal was said";
    EXPECT_EQ(applied, !refused);
    if (door == IdDoor::Studio || door == IdDoor::Merge) {
        EXPECT_EQ(told, refused ? 1u : 0u);
    }
    // Identifiers: one texture each (but the one the list held twice already), none past 16 bits.
    const std::multiset<std::uint32_t> ids = IdsNow();
    for (std::uint32_t id : std::set<std::uint32_t>(ids.begin(), ids.end())) {
        EXPECT_LE(id, 65535u);
        EXPECT_LE(ids.count(id), list == IdList::HeldTwice && id == 1 ? 2u : 1u) << id;
    }
    if (newId) {
        EXPECT_EQ(ids.count(newId), 1u);
    }
    // The pictures on disk are again those the level shows (a replacement read one anew).
    for (const CZorTexture* t = Textures()->First(); t; t = t->m_pNext)
        if (platform::equalIgnoringCase(t->m_strName, "walls\\big.rim"))
            RepaintOnDisk("big.rim", t->m_nWidth, t->m_nHeight);
    // The level reopens showing what it showed: the same pictures, the same coordinates, finite.
    std::map<std::uint32_t, std::string> pictures; // by vertex count
    std::map<std::uint32_t, std::vector<double>> coordinates;
    // A polygon's coordinates on its picture, whether it holds them as texels or not.
    auto normalised = [](const CZorPolygon2& p) {
        std::vector<double> out;
        for (std::size_t i = 0; i < p.m_TexCoords.size(); ++i)
            out.push_back(p.HasTexelCoordinates() ? double(p.m_TexCoords[i]) / (i % 2 ? p.m_nTexHeight : p.m_nTexWidth)
                                                  : double(p.m_TexCoords[i]));
        return out;
    };
    for (const CZorPolygon2* p : {quad, triangle}) {
        const CZorTexture* t = Textures()->FindById(p->m_nTextureId);
        pictures[p->m_nVertexCount] = t ? platform::caseFoldKey(t->m_strName) : "";
        coordinates[p->m_nVertexCount] = normalised(*p);
        if (t && !p->HasTexelCoordinates()) {
            EXPECT_EQ(p->m_nTexWidth, std::int32_t(t->m_nWidth)) << p->m_nVertexCount;
            EXPECT_EQ(p->m_nTexHeight, std::int32_t(t->m_nHeight)) << p->m_nVertexCount;
        }
    }
    Reopen();
    for (const CZorPolygon2* p : {quad, triangle}) {
        SCOPED_TRACE(p->m_nVertexCount);
        const CZorTexture* t = Textures()->FindById(p->m_nTextureId);
        EXPECT_EQ(t ? platform::caseFoldKey(t->m_strName) : "", pictures[p->m_nVertexCount]);
        const std::vector<double>& was = coordinates[p->m_nVertexCount];
        const std::vector<double> now = normalised(*p);
        ASSERT_EQ(now.size(), was.size());
        for (std::size_t i = 0; i < was.size(); ++i) {
            EXPECT_TRUE(std::isfinite(p->m_TexCoords[i])) << i;
            EXPECT_NEAR(now[i], was[i], 1e-5 * std::max(1.0, std::fabs(was[i]))) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DoorsAndLists, TextureIdentifierOracleTest,
    testing::Combine(testing::Values(IdDoor::AddTextures, IdDoor::Studio, IdDoor::Merge,
                                     IdDoor::ReplaceOntoGrownPicture, IdDoor::ReplaceOntoShrunkPicture,
                                     IdDoor::RemoveUnused),
                     testing::Values(IdList::Ascending, IdList::NearTheLargest, IdList::OutOfOrder,
                                     IdList::HeldTwice),
                     testing::Bool()),
    [](const testing::TestParamInfo<IdCase>& info) {
        return std::string(IdDoorName(std::get<0>(info.param))) + "_" + IdListName(std::get<1>(info.param)) +
               (std::get<2>(info.param) ? "_NearTheFloatLimit" : "_Small");
    });

namespace {
class FullTextureListTest : public TextureSizeLevel {};
} // namespace

// A level whose list holds 65535 textures, as many as the file's count keeps: each door that
// would add one more refuses it where it is made, says so, and leaves the list as it was.
TEST_F(FullTextureListTest, EveryDoorRefusesTheTextureOneTooMany) {
    Textures()->SetLoadsPictures(false);
    for (std::uint32_t i = Textures()->Count(); i < kMaxTextures; ++i)
        ASSERT_NE(Textures()->Add("filler\\t" + std::to_string(i) + ".rim", TEXTURE_NEXT_ID), TEXTURE_NEXT_ID);
    Textures()->SetLoadsPictures(true);
    ASSERT_TRUE(Textures()->IsFull());
    const std::string kFull = "a level holds at most 65535 textures";

    prompts->answerFile(std::vector<std::string>{(folder / "graphics" / "walls" / "wide.rim").string()});
    prompts->answerMessage(IDOK, "wide.rim\r\n" + kFull);
    commands->texturing.OnAddTextures();
    EXPECT_EQ(prompts->remaining(), 0u);
    EXPECT_EQ(Textures()->Count(), kMaxTextures);
    EXPECT_EQ(Textures()->FindByName("walls\\wide.rim"), nullptr);

    const PolySetWriteBack written = StudioGivesQuad("wide.rim", 256, 32);
    EXPECT_EQ(written.texturesListFull, 1u);
    EXPECT_EQ(written.polygonsChanged, 0u);
    EXPECT_EQ(quad->m_nTextureId, 1u);

    std::vector<std::string> sceneMessages;
    const SceneMessageHook previousHook = SetSceneMessageHook(RecordSceneMessage, &sceneMessages);
    Act(Way::Merge);
    SetSceneMessageHook(previousHook, nullptr);
    ASSERT_EQ(sceneMessages.size(), 1u);
    EXPECT_NE(sceneMessages[0].find("The objects were not merged: " + kFull), std::string::npos) << sceneMessages[0];
    EXPECT_EQ(Textures()->Count(), kMaxTextures);
    for (const CZorObject2* o = scene()->m_pObjects; o; o = o->m_pNext)
        EXPECT_NE(std::string(o->GetName() ? o->GetName() : ""), "crate");
}
