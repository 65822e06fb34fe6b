// The loader's reports (status texts and messages), the DXF walk and its line splitter, the
// object of an imported mesh, and the scene's device and mip-map settings.

#include "ItemsTestSupport.h"
#include "SceneTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <meshport/ImportRecords.h>
#include <platform/D3DTypes.h>
#include <platform/Direct3D.h>
#include <scene/LookupSteps.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
#include <scene/SceneProfile.h>
#include <scene/ZorShape.h>
#include <scene/items/Billboard.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>

using namespace scenetest;

namespace {

// Tests of what the scene loader reports and builds, fed with byte images that the test helpers
// compile from folder trees and that LoadRIF reads. ReportCapture installs a status hook and a
// message hook for its lifetime, gathers every text into a Reports pair and puts the earlier hooks
// back when it is destroyed, so each case creates one just before loading and reads it afterwards.
// LoadBytes and ShapesOnly turn trees or shape specs into a loaded scene, and the fixture binds
// the libraries before each test. Other tests cover the line splitter, the cost of the DXF header
// walk, an object built from an imported mesh, the render-state cache taken from a device, the
// mip-map setting pushed to billboards, and the lookup cost of linking module references.
struct Reports {
    std::vector<std::string> status;
    std::vector<std::string> messages;
};

// Records what the loader reports while it lives, through both hooks.
class ReportCapture {
public:
    ReportCapture() {
        // Each setter returns the hook it replaces, and the destructor uses that to restore it.
        // The lambdas capture nothing, so they convert to plain function pointers, and the address
        // of m_reports goes in as the context that every call receives.
        m_previousStatus = SetSceneStatusHook(
            [](void* context, const char* text) { static_cast<Reports*>(context)->status.push_back(text); },
            &m_reports);
        m_previousMessage = SetSceneMessageHook(
            [](void* context, const char* text, const char*, UINT) -> int {
                static_cast<Reports*>(context)->messages.push_back(text);
                return 1;
            },
            &m_reports);
    }
    // Restoring both hooks here means a capture made inside a loop body affects only that
    // iteration's load, and texts from one case never reach the next case's Reports.
    ~ReportCapture() {
        SetSceneStatusHook(m_previousStatus);
        SetSceneMessageHook(m_previousMessage);
    }
    const Reports& reports() const { return m_reports; }

private:
    Reports m_reports;
    SceneStatusHook m_previousStatus = nullptr;
    SceneMessageHook m_previousMessage = nullptr;
};

// LoadRIF hands back a scene the caller owns, or null when the bytes do not load. The unique_ptr
// frees it, and the tests compare the result with nullptr.
std::unique_ptr<CZorScene2> LoadBytes(const Bytes& bytes) {
    CZorSceneLoader loader(nullptr, nullptr);
    return std::unique_ptr<CZorScene2>(loader.LoadRIF(bytes.data(), bytes.size()));
}

// A level of REBENVDT and the given shapes, without objects.
Bytes ShapesOnly(const std::vector<ShapeSpec>& shapes) {
    // REBENVDT goes in as the first child. The "no environment" case below shows that the loader
    // fails without it.
    Tree root(scene::CreateFolder("REBINFF2"));
    EXPECT_TRUE(scene::InsertItem(scene::CreateFolder("REBENVDT"), root.get(), nullptr));
    for (const ShapeSpec& s : shapes)
        EXPECT_TRUE(scene::InsertItem(BuildShape(s), root.get(), RIFITEM_LAST));
    return Compile(root.get());
}

class SceneLoader : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BindLibraries()); }
};

} // namespace

TEST_F(SceneLoader, StatusTextsFollowTheLoad) {
    CZorSceneLoader loader(nullptr, nullptr);
    // The empty scene's own tree is a complete level. Compiled, it gives the case that passes
    // through every loading stage.
    std::unique_ptr<CZorScene2> empty(loader.CreateEmptyScene());
    Tree full(empty->BuildRifTree());
    Tree noEnvironment(scene::CreateFolder("REBINFF2"));
    // Each case lists the exact sequence of status texts. A full level reports six stages. A tree
    // without REBENVDT stops after the lights with a failure text. Bytes that are not a chunk tree
    // stop after the first text and send no failure text at all.
    struct Case {
        const char* what;
        Bytes bytes;
        bool loads;
        std::vector<std::string> status;
    } cases[] = {
        {"a level",
         Compile(full.get()),
         true,
         {"Loading rif file...", "Loading lights...", "Loading generators and sounds...", "Loading shapes...",
          "Loading objects...", "Loading textures ..."}},
        {"no environment",
         Compile(noEnvironment.get()),
         false,
         {"Loading rif file...", "Loading lights...", "Failed to load RIF file !"}},
        {"not a chunk tree", Bytes{'n', 'o', 'p', 'e'}, false, {"Loading rif file..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, so every compared sequence starts empty.
        ReportCapture capture;
        auto scene = LoadBytes(c.bytes);
        EXPECT_EQ(scene != nullptr, c.loads);
        EXPECT_EQ(capture.reports().status, c.status);
        // None of the three cases opens a message box. Only status texts are reported.
        EXPECT_TRUE(capture.reports().messages.empty());
    }
}

TEST_F(SceneLoader, ShapesWithoutObjectsGetGenericObjectsAfterOneMessage) {
    // Three copies of one simple shape, made different only by their ids 20 to 22 and their
    // maximum x.
    std::vector<ShapeSpec> shapes(3, SimpleShape());
    const std::int32_t maxX[3] = {1000, 2500, 700};
    for (int i = 0; i < 3; ++i) {
        shapes[i].id = 20 + static_cast<std::uint32_t>(i);
        shapes[i].vertices[3] = static_cast<std::int32_t>(maxX[i]); // vertex 1 sets the box's maximum x
        shapes[i].vertices[6] = static_cast<std::int32_t>(maxX[i]);
    }
    ReportCapture capture;
    auto scene = LoadBytes(ShapesOnly(shapes));
    ASSERT_TRUE(scene);
    // One message for the whole level, not one per shape, even though three objects are created.
    ASSERT_EQ(capture.reports().messages.size(), 1u);
    EXPECT_EQ(
        capture.reports().messages[0],
        "This RIF contains shapes but no Objects.\r\nQuillmere will create new objects and connect them to "
        "shapes.\r\nPlease do NOT save this file if it is already part of Zor !!!");
    // One object per shape in the shape chain's order (the reverse of the file's), side by side.
    std::vector<std::string> names;
    std::vector<float> x;
    std::vector<std::uint32_t> shapeIds;
    for (CZorObject2* o = scene->m_pObjects; o; o = o->m_pNext) {
        names.push_back(o->GetName());
        x.push_back(o->m_vPosition[0]);
        shapeIds.push_back(o->m_dwShapeId);
        // Generated objects carry object id 0 but keep their shape's id and a linked shape.
        EXPECT_EQ(o->m_dwObjectId, 0u);
        EXPECT_NE(o->m_pShape, nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Generic 0", "Generic 1", "Generic 2"}));
    EXPECT_EQ(shapeIds, (std::vector<std::uint32_t>{22, 21, 20}));
    // The expected x values fit a running sum of each earlier object's maximum x plus a gap of
    // 100, taken in chain order (shapes 22, 21, 20 with maximum x 700, 2500, 1000): 0, then 0 +
    // 700 + 100 = 800, then 800 + 2500 + 100 = 3400.
    EXPECT_EQ(x, (std::vector<float>{0, 800, 3400}));
    EXPECT_EQ(scene->m_nObjects, 3u);
    // A level without modules has no player-start marker.
    EXPECT_EQ(scene->m_pPlayerStartMarker, nullptr);
    EXPECT_EQ(scene->m_bHasModules, 0u);
}

// SplitLine returns the text before the first '\n' and leaves what follows it. The '\n' itself is
// dropped, a '\r' before it stays with the line, and text with no '\n' is returned whole, leaving
// an empty string.
TEST(SplitLine, TakesTheFirstLine) {
    struct Case {
        std::string text, line, rest;
    } cases[] = {
        {"a\nb", "a", "b"}, {"first\nsecond\nthird", "first", "second\nthird"},
        {"\nx", "", "x"},   {"no newline", "no newline", ""},
        {"", "", ""},       {"crlf\r\nnext", "crlf\r", "next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(SplitLine(text), c.line);
        EXPECT_EQ(text, c.rest);
    }
}

TEST_F(SceneLoader, DxfBuildsNothingWhateverItHolds) {
    // 20000 pairs of "999\ncomment\n", 12 bytes each, give 240000 bytes of comment pairs and no
    // section.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "999\ncomment\n";
    // The texts are a minimal file with a section, a binary-style header, a comment with no
    // section, empty text, CR LF pairs, and the long comment run. Each one yields null and exactly
    // one status text.
    const char* texts[] = {
        "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n",
        "AutoCAD Binary DXF\n\r\x1a",
        "999\nno section at all",
        "",
        "5\r\nA\r\n2\r\nHEADER\r\n",
        many.c_str(),
    };
    CZorSceneLoader loader(nullptr, nullptr);
    for (const char* text : texts) {
        ReportCapture capture;
        EXPECT_EQ(loader.LoadDXF(text), nullptr);
        EXPECT_EQ(capture.reports().status, (std::vector<std::string>{"Loading DXF file..."}));
    }
    // A null text also gives null. No capture is active for this call.
    EXPECT_EQ(loader.LoadDXF(nullptr), nullptr);
}

// The DXF walk reads the text once: for a text of comments that never reaches a section (1 MB
// and 4 MB) it reads every pair up to the end and copies about twice the text, not a byte more
// per line (cutting each line off the front of the text moves all the rest: megabytes per line).
// Where a section starts, the walk stops with the pair after it.
TEST(DxfHeaderWalk, ReadsTheTextOnceToItsEnd) {
    for (const std::size_t megabytes : {std::size_t(1), std::size_t(4)}) {
        SCOPED_TRACE(testing::Message() << megabytes << " MB");
        const std::string pair = "999\r\na comment of a drawing\r\n";
        // The pair is 5 + 24 = 29 bytes, so 1 MB (1048576 bytes) holds 36157 whole pairs (1048553
        // bytes). The text only ever contains whole pairs.
        const std::size_t pairs = (megabytes << 20) / pair.size();
        std::string text;
        text.reserve(pairs * pair.size());
        for (std::size_t i = 0; i < pairs; ++i)
            text += pair;
        const DxfHeaderWalk walk = WalkDxfHeader(text.c_str());
        // The count is one more than the pairs written because reaching the end of the text counts
        // as a pair.
        EXPECT_EQ(walk.pairs, pairs + 1); // and the end line's
        EXPECT_GE(walk.bytesCopied, text.size());
        // At most twice the text plus 64 bytes allows a linear copy. Re-copying the remainder for
        // each line would exceed this by orders of magnitude.
        EXPECT_LE(walk.bytesCopied, 2 * text.size() + 64);
    }
    // The value SECTION ends the walk one pair later, whatever its group code. "0 SECTION" stops
    // at 2, a comment then "5 SECTION" stops at 3. Without a section, the count is the pairs plus
    // the end: two comments give 3, and empty text gives 1.
    const struct {
        const char* text;
        std::size_t pairs;
    } stops[] = {
        {"0\nSECTION\n2\nHEADER\n0\nENDSEC\n", 2},
        {"999\nx\n5\nSECTION\n2\nHEADER\n", 3},
        {"999\nx\n999\ny", 3},
        {"", 1},
    };
    for (const auto& c : stops) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WalkDxfHeader(c.text).pairs, c.pairs);
    }
}

TEST(ImportedObject, TakesNamePlaceOrientationAndShape) {
    // The object takes both its object id and its shape id from this shape's id 42.
    CZorShape shape(nullptr);
    shape.m_dwShapeId = 42;
    char name[] = "Barrel";
    IMPORTMESH mesh{};
    mesh.name = name;
    mesh.position[0] = 1.5f;
    mesh.position[1] = -2.0f;
    mesh.position[2] = 300.0f;
    const float turn[3] = {0.0f, 0.70710677f, 0.0f};
    // Three orientation components go in through reserved2. The object's fourth quaternion
    // component is checked against the value placed in scale, which gives (0, 0.7071, 0, 0.7071).
    std::memcpy(mesh.reserved2, turn, sizeof turn);
    mesh.scale = 0.70710677f;
    struct Case {
        bool module;
        std::uint32_t flags;
    } cases[] = {{true, OBJFLAG_MODULE}, {false, OBJFLAG_PLACED_OBJECT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        CZorObject2 object(nullptr, &shape, &mesh, c.module);
        EXPECT_STREQ(object.GetName(), "Barrel");
        EXPECT_EQ(object.m_dwObjectId, 42u);
        EXPECT_EQ(object.m_dwShapeId, 42u);
        EXPECT_EQ(object.m_pShape, &shape);
        EXPECT_EQ(object.m_dwFlags, c.flags);
        EXPECT_EQ(object.IsModule(), c.module);
        EXPECT_EQ(object.m_dwVersion, 1u);
        EXPECT_EQ(object.m_vPosition[0], 1.5f);
        EXPECT_EQ(object.m_vPosition[1], -2.0f);
        EXPECT_EQ(object.m_vPosition[2], 300.0f);
        EXPECT_EQ(object.m_qOrientation[0], 0.0f);
        EXPECT_EQ(object.m_qOrientation[1], 0.70710677f);
        EXPECT_EQ(object.m_qOrientation[2], 0.0f);
        EXPECT_EQ(object.m_qOrientation[3], 0.70710677f);
        // An acoustic value of -1 and shown set to 1 are what an imported object starts with.
        EXPECT_EQ(object.m_nAcousticA, -1);
        EXPECT_EQ(object.m_bShown, 1);
    }
}

TEST(SceneDevice, SetDeviceStartsTheRenderStateCacheFromTheDevice) {
    itemtest::DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    rig.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    rig.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    rig.device->SetTexture(0, rig.target);
    // The global cache is cleared first, so every value checked below can only come from
    // SetDevice.
    g_RenderContext = RENDERCONTEXT{};
    CZorScene2 scene(nullptr);
    scene.SetDevice(rig.device);
    // SetDevice reads the states already set on the device into g_RenderContext instead of writing
    // its own.
    EXPECT_EQ(g_RenderContext.dwAlphaBlending, DWORD(TRUE));
    EXPECT_EQ(g_RenderContext.dwCullMode, DWORD(D3DCULL_NONE));
    EXPECT_EQ(g_RenderContext.dwColorOp0, DWORD(D3DTOP_SELECTARG2));
    EXPECT_EQ(g_RenderContext.pBoundTexture, rig.target);
    // Another device with other states: the cache follows it.
    rig.device->SetTexture(0, nullptr);
    rig.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    scene.SetDevice(rig.device);
    EXPECT_EQ(g_RenderContext.dwCullMode, DWORD(D3DCULL_CW));
    EXPECT_EQ(g_RenderContext.pBoundTexture, nullptr);
    // The device is detached and the global reset, so later tests start from a cleared cache.
    scene.SetDevice(nullptr);
    g_RenderContext = RENDERCONTEXT{};
}

TEST(SceneDevice, MipMapLevelGoesToEveryBillboard) {
    // The settings live in a folder of this test's own.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mipmap-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The earlier value is copied, because the getenv pointer may not stay valid after setenv.
    const char* previous = std::getenv("QUILLMERE_REGISTRY_DIR");
    const std::string kept = previous ? previous : "";
    ::setenv("QUILLMERE_REGISTRY_DIR", dir.c_str(), 1);

    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    // One item of each kind the scene holds is set up: a spawn point, a particle generator, a
    // sound object added through the sound manager, and the player-start marker. ApplyMipMapLevel
    // has to reach each of them.
    auto* spawn = new CZorSpawnPoint2();
    scene->m_pSpawnPoints = spawn;
    auto* generator = new CZorParticleGenerator();
    const float origin[3] = {0, 0, 0};
    generator->Init(nullptr, "Steam", origin);
    scene->m_pParticleGenerators = generator;
    auto* sound = new CZorSoundObject();
    scene->m_pSoundManager->AddObject(sound);
    scene->m_pPlayerStartMarker = new CBillboard();

    // 0 is tested after 3 to show that a stored zero is applied as it is and is not replaced by
    // the default.
    for (int levels : {3, 0}) {
        SCOPED_TRACE(levels);
        ASSERT_TRUE(SceneProfile().WriteProfileInt("RenderSettings", "MipMapLevel", levels));
        scene->ApplyMipMapLevel();
        EXPECT_EQ(spawn->m_dwMipLevels, std::uint32_t(levels));
        EXPECT_EQ(generator->m_dwMipLevels, std::uint32_t(levels));
        EXPECT_EQ(sound->m_dwMipLevels, std::uint32_t(levels));
        EXPECT_EQ(scene->m_pPlayerStartMarker->m_dwMipLevels, std::uint32_t(levels));
    }
    // Without the value the default of 5 applies.
    SceneProfile().WriteProfileString("RenderSettings", "MipMapLevel", nullptr);
    scene->ApplyMipMapLevel();
    EXPECT_EQ(spawn->m_dwMipLevels, 5u);

    // The variable is restored or removed and the folder deleted, so no settings outlive the test.
    if (previous)
        ::setenv("QUILLMERE_REGISTRY_DIR", kept.c_str(), 1);
    else
        ::unsetenv("QUILLMERE_REGISTRY_DIR");
    std::filesystem::remove_all(dir);
}

// Linking a level's modules is linear in the level: every visual and adjacent module reference is
// looked up by identifier in a table. Levels of 300 and of 1500 modules each listing a reference
// to every module (a third to identifiers no module has, which a search of both chains would walk
// to their ends) take at most four lookup steps a reference (LookupSteps.h); a search of the chains
// per reference takes a step per module. The first module of an identifier wins, as before.
TEST_F(SceneLoader, ModuleReferencesLinkInLinearTime) {
    // put appends v low byte first, so put(out, 0x01020304) adds 04 03 02 01.
    auto put = [](Bytes& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (const std::uint32_t kModules : {300u, 1500u}) {
        SCOPED_TRACE(testing::Message() << kModules << " modules");
        // Identifiers 1 (the first ten modules), then 11, 12, ...
        auto idOf = [](std::uint32_t module) { return module < 10 ? 1 : module + 1; };
        Tree root(scene::CreateFolder("REBINFF2"));
        scene::InsertItem(scene::CreateFolder("REBENVDT"), root.get(), RIFITEM_LAST);
        for (std::uint32_t m = 0; m < kModules; ++m) {
            RIFITEM* object = scene::CreateFolder("RBOBJECT");
            Bytes head;
            // The head is the flags, 44 zero bytes, the id, the words 1 and 0, and then the name
            // "m" with its terminator.
            put(head, OBJFLAG_MODULE);
            head.resize(head.size() + 16 + 12 + 16, 0);
            put(head, idOf(m));
            put(head, 1);
            put(head, 0);
            head.push_back('m');
            head.push_back(0);
            scene::InsertItem(scene::CreateLeaf("OBJHEAD1", head), object, RIFITEM_LAST);
            Bytes visual;
            // The leaf is a count followed by 16 bytes per entry: an id and three zero words.
            put(visual, kModules);
            for (std::uint32_t k = 0; k < kModules; ++k) {
                // Every third entry (k % 3 == 0) names an id of 100000 or more that no module has.
                // The others name module (m + k) mod kModules, so each module lists kModules
                // references, and 300 modules give 100 unmatched references each.
                put(visual, k % 3 == 0 ? 100000 + k : idOf((m + k) % kModules));
                put(visual, 0);
                put(visual, 0);
                put(visual, 0);
            }
            RIFITEM* moduleData = scene::CreateFolder("MODULEDT");
            scene::InsertItem(scene::CreateLeaf("VMDARRAY", visual), moduleData, RIFITEM_LAST);
            scene::InsertItem(moduleData, object, RIFITEM_LAST);
            scene::InsertItem(object, root.get(), RIFITEM_LAST);
        }
        const Bytes compiled = Compile(root.get());
        // LookupSteps is a running total, so only the difference taken around the load is
        // measured.
        const std::uint64_t stepsBefore = scene::LookupSteps();
        auto stepsSince = [](std::uint64_t start) { return scene::LookupSteps() - start; };
        std::unique_ptr<CZorScene2> scene = LoadBytes(compiled);
        const std::uint64_t steps = stepsSince(stepsBefore);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->m_nModules, kModules);
        const std::uint64_t references = std::uint64_t(kModules) * kModules;
        EXPECT_GE(steps, references);
        // For 1500 modules there are 2250000 references, so the bound is 4 × 2250000 + 3000 =
        // 9003000 steps. A search of the chains per reference would take about 1500 steps each.
        EXPECT_LE(steps, 4 * references + 2 * kModules) << "lookup steps";
        // The chain holds the modules last read first: the first of identifier 1 in it is the
        // tenth module of the file.
        CZorObject2* firstOfOne = scene->m_pModules;
        // The chain is reversed, so kModules - 10 steps from the head (file module kModules - 1)
        // reach file module 9, the tenth.
        for (std::uint32_t i = 0; firstOfOne && i + 10 < kModules; ++i)
            firstOfOne = firstOfOne->m_pNext;
        ASSERT_NE(firstOfOne, nullptr);
        ASSERT_EQ(firstOfOne->m_dwObjectId, 1u);
        // The node before it in the chain is file module 10, which has id 11. So firstOfOne is the
        // first node with id 1 met from the head.
        ASSERT_TRUE(firstOfOne->m_pPrev == nullptr || firstOfOne->m_pPrev->m_dwObjectId != 1u);
        std::uint32_t linked = 0, unlinked = 0;
        for (CZorObject2* o = scene->m_pModules; o; o = o->m_pNext) {
            ASSERT_EQ(o->m_nVisualCount, kModules);
            for (std::uint32_t k = 0; k < o->m_nVisualCount; ++k) {
                const VISUALMODULE& v = o->m_pVisualModules[k];
                if (v.dwId >= 100000) {
                    EXPECT_EQ(v.pObject, nullptr);
                    ++unlinked;
                    continue;
                }
                ASSERT_NE(v.pObject, nullptr) << v.dwId;
                EXPECT_EQ(v.pObject->m_dwObjectId, v.dwId);
                if (v.dwId == 1) {
                    // Every reference to id 1 links to that first node, not to any of the other
                    // nine modules with id 1.
                    EXPECT_EQ(v.pObject, firstOfOne);
                }
                ++linked;
            }
        }
        // k % 3 == 0 holds for exactly kModules / 3 values of k below kModules: 100 for 300, 500
        // for 1500.
        EXPECT_EQ(unlinked, kModules * (kModules / 3));
        EXPECT_EQ(linked + unlinked, kModules * kModules);
    }
}
