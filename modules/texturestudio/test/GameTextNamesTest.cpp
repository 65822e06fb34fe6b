// Names in the studio's lists are game text (Windows-1252 bytes, as the level holds them):
// shown decoded, handed back byte for byte, and a file named in UTF-8 on disk is found under
// a level's bytes.

#include "PolySetFixture.h"
#include "SkinwrightTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <modulekit/PictureListCtrl.h>
#include <packwell/Packwell.h>
#include <platform/DialogRunner.h>
#include <platform/GameTextQt.h>
#include <platform/Profile.h>
#include <platform/ScriptedPrompts.h>
#include <skinwright/ResourceIndex.h>
#include <skinwright/RimBrowserDlg.h>
#include <skinwright/TextureStudioApp.h>
#include <skinwright/TextureStudioDlg.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace fixture;

namespace studio_game_text {

// One name of each class of byte: ASCII, 0xA0-0xFF, 0x80-0x9F defined and undefined.
struct NameCase {
    const char* bytes;
    const char* shownUtf8;
};
const NameCase kNames[] = {
    {"Wall", "Wall"},
    {"Cr\xfcte 1", "Cr\xc3\xbcte 1"},
    {"\x80uro \x9f", "\xe2\x82\xac"
                     "uro \xc5\xb8"},
    {"x\x81y\x9d", "x\xc2\x81y\xc2\x9d"},
};

QString Shown(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void Rename(char*& text, const char* bytes) {
    std::free(text);
    text = static_cast<char*>(std::malloc(std::strlen(bytes) + 1));
    std::strcpy(text, bytes);
}

// One group and one image per name, named by it.
OwnedSet NamedSet() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    std::vector<GroupDesc> groups;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        sizes.push_back({16, 16});
        groups.push_back({"g", {Quad(float(i), int(i))}});
    }
    OwnedSet owned = MakeSet(sizes, groups);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        Rename(owned.set->pGroups[i].pszObjectName, kNames[i].bytes);
        Rename(owned.set->pImages[i].pszName, kNames[i].bytes);
        Rename(owned.set->pImages[i].pszSecondName, kNames[i].bytes);
    }
    return owned;
}

// A game folder of the test's own, made of the demo's brick texture under other names.
struct GameFolderRig {
    fs::path folder;
    std::vector<char> brick;
    GameFolderRig() {
        std::string pattern = (fs::temp_directory_path() / "qm-studio-names-XXXXXX").native();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directories(folder / "graphics");
        fs::create_directories(folder / "fastfile");
        std::ifstream loose(TestGameFolder() + "/graphics/walls/brick.rim", std::ios::binary);
        brick.assign(std::istreambuf_iterator<char>(loose), std::istreambuf_iterator<char>());
        CTextureStudioApp::Instance().UsePackwell(BoundPackwell().binding, folder.native());
    }
    ~GameFolderRig() {
        CTextureStudioApp::Instance().UsePackwell(BoundPackwell().binding, TestGameFolder());
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void texture(const std::string& relative) {
        fs::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative, std::ios::binary).write(brick.data(), std::streamsize(brick.size()));
    }
};

struct NamePrompts {
    std::shared_ptr<platform::ui::ScriptedPromptBackend> backend =
        std::make_shared<platform::ui::ScriptedPromptBackend>();
    NamePrompts() {
        backend->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        platform::ui::setPromptBackend(backend);
    }
    ~NamePrompts() { platform::ui::setPromptBackend(nullptr); }
};

} // namespace studio_game_text

using namespace studio_game_text;

TEST(StudioGameText, ListsShowNamesDecodedAndOkHandsTheBytesBack) {
    CTextureStudioApp& app = CTextureStudioApp::Instance();
    app.UsePackwell(BoundPackwell().binding, TestGameFolder());
    app.CloseTextureStudio();
    OwnedSet source = NamedSet();
    ASSERT_NE(app.OpenTextureStudio(nullptr, source.set), nullptr);
    platform::ui::setDialogRunner([&](QDialog& dialog) {
        auto& studio = dynamic_cast<CTextureStudioDlg&>(dialog);
        QComboBox* objects = studio.UVPanel()->Objects();
        CTexturePropertiesPanel& properties = *studio.PropertiesPanel();
        EXPECT_EQ(objects->count(), int(std::size(kNames)));
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            SCOPED_TRACE(kNames[i].shownUtf8);
            const QString shown = Shown(kNames[i].shownUtf8);
            EXPECT_EQ(objects->itemText(int(i)), shown);
            EXPECT_EQ(properties.Names()->itemText(int(i)), shown);
            EXPECT_EQ(properties.Pictures()->GetCaption(int(i)), shown);
            // Each object's polygons are listed under its name.
            objects->setCurrentIndex(int(i));
            studio.UVPanel()->OnObjectChange();
            EXPECT_EQ(studio.UVPanel()->Polygons()->itemText(0), shown + "::0");
        }
        // Touching the polygons (a flag, another picture) leaves every name as it was.
        studio.UVPanel()->Flag(1)->click();
        properties.OnPictureClicked(1);
        return IDOK;
    });
    POLYSET* out = nullptr;
    EXPECT_TRUE(app.DisplayTextureStudio(&out));
    platform::ui::setDialogRunner(nullptr);
    ASSERT_NE(out, nullptr);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        SCOPED_TRACE(kNames[i].shownUtf8);
        EXPECT_STREQ(out->pGroups[i].pszObjectName, kNames[i].bytes);
        EXPECT_STREQ(out->pImages[i].pszName, kNames[i].bytes);
        EXPECT_STREQ(out->pImages[i].pszSecondName, kNames[i].bytes);
    }
    app.CloseTextureStudio();
}

// "&Add" names the texture in the level's code page: a file spelled in UTF-8 on disk gets its
// game-text name, which finds it again; a name that is no UTF-8 is taken as its bytes; a
// character the code page cannot hold is refused with a message and nothing is added.
TEST(StudioGameText, AddNamesATextureInTheGamesCodePage) {
    struct Case {
        const char* label;
        std::string onDisk; // below graphics/
        std::string name;   // the image's name and second name, "" when nothing is added
        const char* message;
    };
    const Case cases[] = {
        {"ascii", "walls/Brick.rim", "GRAPHICS\\WALLS\\BRICK.RIM", nullptr},
        {"utf-8 on disk",
         "Gr\xc3\xa4"
         "ber/Cr\xc3\xbcte.rim",
         "GRAPHICS\\GR\xe4"
         "BER\\CR\xfcTE.RIM",
         nullptr},
        {"latin-1 on disk", "Cr\xfcte.rim", "GRAPHICS\\CR\xfcTE.RIM", nullptr},
        {"euro sign", "\xe2\x82\xac.rim", "GRAPHICS\\\x80.RIM", nullptr},
        {"outside the code page", "\xc5\x82odz.rim", "",
         "The character \"\xc5\x82\" (U+0142) cannot be stored in the level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolderRig game;
        game.texture("graphics/" + c.onDisk);
        OwnedSet source = MakeSet({{16, 16}}, {{"Wall", {Quad(0, 0)}}});
        CTextureStudioDlg dialog;
        dialog.SetPolySet(source.set);
        dialog.OnInitDialog();
        NamePrompts prompts;
        if (c.message)
            prompts.backend->answerMessage(IDOK, c.message);
        CTexturePropertiesPanel& properties = *dialog.PropertiesPanel();
        EXPECT_EQ(properties.AddTexture((game.folder / "graphics" / c.onDisk).native()), !c.name.empty());
        const POLYSET& copy = *dialog.WorkingCopy();
        if (c.name.empty()) {
            EXPECT_EQ(copy.dwImageCount, 1u);
            EXPECT_EQ(prompts.backend->remaining(), 0u) << "the refusal was shown";
            continue;
        }
        ASSERT_EQ(copy.dwImageCount, 2u);
        EXPECT_EQ(std::string(copy.pImages[1].pszName), c.name);
        EXPECT_EQ(std::string(copy.pImages[1].pszSecondName), c.name);
        ASSERT_NE(copy.pImages[1].hBitmap, nullptr) << "found again under its game-text name";
        EXPECT_EQ(copy.pImages[1].hBitmap->Width(), 128u);
        EXPECT_EQ(properties.Names()->itemText(1), platform::gameTextToQString(c.name));
        // The same file again is the same texture.
        EXPECT_FALSE(properties.AddTexture((game.folder / "graphics" / c.onDisk).native()));
    }
}

// LoadRIMTexture takes a level's name: the bytes, else their UTF-8 spelling on disk.
TEST(StudioGameText, ALevelsTextureIsFoundUnderItsBytesElseItsUtf8Spelling) {
    const struct {
        const char* label;
        std::string onDisk;
    } cases[] = {{"utf-8", "graphics/Cr\xc3\xbcte.rim"}, {"the bytes", "graphics/Cr\xfcte.rim"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolderRig game;
        game.texture(c.onDisk);
        std::uint32_t size[2] = {0, 0};
        std::unique_ptr<CDibBitmap> bitmap(LoadRIMTexture("GRAPHICS\\CR\xfcTE.RIM", size, nullptr, nullptr));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(size[0], 128u);
        EXPECT_EQ(LoadRIMTexture("graphics\\Crute.rim", size, nullptr, nullptr), nullptr);
    }
}

// The archive index names folders and archives in game text, and the archives name their
// entries so: the browser shows them decoded and hands the chosen texture back as its bytes.
TEST(StudioGameText, TheRimBrowserShowsArchiveNamesDecodedAndHandsBackTheirBytes) {
    for (const bool utf8OnDisk : {true, false}) {
        SCOPED_TRACE(utf8OnDisk ? "archive named in utf-8" : "archive named in the bytes");
        GameFolderRig game;
        BoundPackwell packwell;
        auto addData = reinterpret_cast<PFN_AddData>(GetProcAddress(packwell.module.handle(), "AddData"));
        ASSERT_NE(addData, nullptr);
        const std::string archive = utf8OnDisk ? "gr\xc3\xa4"
                                                 "ber.ffl"
                                               : "gr\xe4"
                                                 "ber.ffl";
        HFFL ffl = packwell.binding.CreateFFLFile((game.folder / "fastfile" / archive).c_str(), FALSE);
        ASSERT_TRUE(ffl && ffl != INVALID_HFFL);
        ASSERT_EQ(addData(ffl,
                          "graphics\\Gr\xe4"
                          "ber\\Cr\xfcte.rim",
                          game.brick.data(), DWORD(game.brick.size())),
                  1u);
        packwell.binding.CloseFFLFile(ffl);
        // Packwell finds the archive index of the game folder it knows.
        struct KnownFolder {
            platform::Profile profile{PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME};
            explicit KnownFolder(const fs::path& folder) {
                profile.WriteProfileString("ZorFolder", "Current", folder.c_str());
            }
            ~KnownFolder() { profile.WriteProfileString("ZorFolder", "Current", TestGameFolder().c_str()); }
        } known(game.folder);
        std::ofstream(game.folder / "fastfile" / "ffinfo.txt") << "graphics\\Gr\xe4"
                                                                  "ber;gr\xe4"
                                                                  "ber.ffl\r\n";
        std::istringstream index("graphics\\Gr\xe4"
                                 "ber;gr\xe4"
                                 "ber.ffl\n");
        RESOURCENODE& root = CTextureStudioApp::Instance().ResourceRoot();
        CTextureStudioApp::Instance().ResetResourceTree();
        BuildResourceIndexFrom(index, root, game.folder.native(), packwell.binding, {});

        CRimBrowserDlg browser(root, nullptr);
        browser.OnActivate(0); // graphics
        ASSERT_EQ(browser.Files()->count(), 1);
        EXPECT_EQ(browser.Files()->item(0)->text(), Shown("Gr\xc3\xa4"
                                                          "ber"));
        browser.OnActivate(0);
        EXPECT_EQ(browser.LookIn()->currentText().trimmed(), Shown("Gr\xc3\xa4"
                                                                   "ber"));
        ASSERT_EQ(browser.Files()->count(), 1);
        EXPECT_EQ(browser.Files()->item(0)->text(), Shown("Cr\xc3\xbcte.rim"));
        browser.Files()->setCurrentRow(0);
        EXPECT_TRUE(browser.OpenButton()->isEnabled()) << "read out of its archive";
        EXPECT_EQ(browser.NameField()->text(), Shown("Cr\xc3\xbcte.rim"));
        browser.OnOpen();
        ASSERT_NE(browser.GetCurrentNode(), nullptr);
        EXPECT_EQ(BuildNodePath(browser.GetCurrentNode()), "graphics\\Gr\xe4"
                                                           "ber\\Cr\xfcte.rim");
        CTextureStudioApp::Instance().ResetResourceTree();
    }
}
