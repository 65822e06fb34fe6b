// Names, extensions and types are compared with A to Z folded and nothing else, whatever locale
// the designer runs the editor in: Qt takes the user's, and a Turkish one upper-cases "i" to a
// dotted capital (ISO-8859-9) or leaves it as it is (UTF-8), and lower-cases "I" likewise, so a
// check through the C library's case functions misses "LEVEL.RIF".

#include "MadeLocale.h"
#include "ShellTestSupport.h"

#include <bindings/ModuleBinder.h>
#include <cctype>
#include <commands/CommandIds.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <platform/CommandRouter.h>
#include <platform/ShellExecute.h>
#include <platform/WindowMessages.h>
#include <scene/items/BillboardTextures.h>
#include <scene/level/ZorScene2.h>
#include <shell/CommandLine.h>
#include <shell/LoadableFilterObjects.h>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/QuillmereApp.h>
#include <stdexcept>
#include <uikit/ResourceFileDialog.h>

namespace {

struct TurkishLocaleTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        ASSERT_TRUE(bindings::BindGameLibraries());
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
    }
    void TearDown() override { frame.reset(); }
    std::string path(const char* name) const { return (state.dir / name).string(); }

    // Saves a new level under `name` in the test's folder.
    void saveLevel(const char* name) {
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_NEW_SCENE));
        state.prompts->answerFile(path(name));
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    }
    // File > Open of `name`: true when the level is open afterwards.
    bool opens(const char* name) {
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_NEW_SCENE));
        frame->Document().SetModifiedFlag(false);
        state.prompts->answerFile(path(name));
        frame->ExecuteCommand(ID_FILE_OPEN);
        return frame->Document().GetPathName() == path(name);
    }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
};

// Every place that compares a name, an extension or a type, under the Turkish locale in both
// of its character sets.
TEST_F(TurkishLocaleTest, NamesExtensionsAndTypesMatchUnderATurkishLocale) {
    saveLevel("LEVEL.RIF");
    saveLevel("CELLAR.RIF");
    saveLevel("merge.rif");
    const std::string game = path("game");
    std::filesystem::create_directories(game + "/graphics");
    IDirectDrawSurface7* fakeSurfaces[kBillboardTextureCount];
    for (int i = 0; i < kBillboardTextureCount; ++i) {
        fakeSurfaces[i] = reinterpret_cast<IDirectDrawSurface7*>(std::uintptr_t(0x1000 + i * 16));
        g_BillboardTextures[i].pSurface = fakeSurfaces[i];
    }

    const struct {
        const char* label;
        std::function<bool()> holds;
    } cases[] = {
        {"File > Open of LEVEL.RIF opens the level", [&] { return opens("LEVEL.RIF"); }},
        {"File > Open of CELLAR.RIF opens the level", [&] { return opens("CELLAR.RIF"); }},
        {"the texture studio's Add and Replace Textures take planks.rim",
         [&] {
             state.prompts->answerFile(game + "/graphics/planks.rim");
             uikit::CResourceFileDialog dialog(true, game);
             return dialog.DoModal() == IDOK && dialog.GetGraphicsRelativePath() == "planks.rim";
         }},
        {"Import of merge.rif merges it instead of calling it a kind it cannot open",
         [&] {
             CLoadableFilterObjects filters(path("no-plugins"), nullptr);
             CZorScene2 scene(nullptr);
             state.dialogsShown.clear();
             filters.ImportFile(&scene, path("merge.rif"));
             return state.dialogsShown.size() == 1; // the choice of what to merge
         }},
        {"-EMBEDDING is the start switch",
         [] {
             return shell::ParseCommandLine({"quillmere", "-EMBEDDING"}, "/").appArgs.size() == 1;
         }},
        {"a command is found by its name in lower case",
         [] { return shell::CommandIdByName("fileimportscene") == ID_FILE_IMPORT_SCENE; }},
        {"a billboard is found by its type name in capitals",
         [&] { return GetBillboardTexture("LIGHTSOURCE") == GetBillboardTexture("LightSource"); }},
        {"a registered message is one whatever the case of its name",
         [] { return RegisterWindowMessageA("ipc_CtrlMsg") == RegisterWindowMessageA("IPC_CTRLMSG"); }},
        {"the accelerator letter i is the key I",
         [] {
             return platform::ui::keySequenceFromAccel(ACCEL{0, 'i', 1}) == QKeySequence(Qt::Key_I);
         }},
        {"a mail subject's bytes outside ASCII are escaped",
         [] {
             return platform::mailtoUrl("a@example.org", "Gr\xc3\xbcn").find("Gr%C3%BCn") !=
                    std::string::npos;
         }},
    };
    // The Turkish locale in both of its character sets, each made for the test (a machine seldom
    // has one installed) and set for the whole process, as Qt sets the user's.
    int made = 0;
    for (const char* charmap : {"UTF-8", "ISO-8859-9"}) {
        SCOPED_TRACE(charmap);
        const localetest::MadeLocale turkish("tr_TR", charmap);
        if (!turkish.active())
            continue;
        ++made;
        ASSERT_TRUE(std::toupper('i') != 'I' && std::tolower('I') != 'i') << "not the Turkish case rules";
        for (const auto& c : cases) {
            // A message the case does not expect ends it, as the scripted prompts have it.
            std::string why;
            bool held = false;
            try {
                held = c.holds();
            } catch (const std::exception& e) {
                why = std::string(": ") + e.what();
            }
            EXPECT_TRUE(held) << c.label << why;
        }
        EXPECT_EQ(state.prompts->remaining(), 0u);
    }
    for (BILLBOARDTEXTURE& t : g_BillboardTextures)
        t.pSurface = nullptr;
    EXPECT_GT(made, 0) << "no Turkish locale can be made here (localedef, locales)";
}

} // namespace
