// A game folder deep in the file system (600 and 3000 bytes, past the fixed buffers of 260, 512
// and 1024 bytes once common for paths): the textures below it are found and read.

#include "DeepPath.h"
#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <platform/DebugOutput.h>
#include <platform/RegistryStore.h>
#include <scene/DibBitmap.h>
#include <scene/SceneMessage.h>
#include <scene/TextureImages.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <unistd.h>

using namespace scenetest;
namespace fs = std::filesystem;

namespace {

// A folder below `base` whose path is at least `bytes` long, in parts of a hundred characters.
fs::path DeepFolder(const fs::path& base, std::size_t bytes) {
    const fs::path folder = testsupport::DeepPath(base.string(), bytes);
    fs::create_directories(folder);
    return folder;
}

int CountMessage(void* context, const char*, const char*, UINT) {
    ++*static_cast<int*>(context);
    return 1;
}

} // namespace

TEST(DeepGameFolder, TexturesBelowAGameFolderOfAnyLengthAreRead) {
    ASSERT_TRUE(BindLibraries());
    platform::ScopedMemoryRegistry registry;
    platform::DebugCapture debug;
    const fs::path base = fs::temp_directory_path() / ("scene-deep-game-" + std::to_string(::getpid()));
    fs::remove_all(base);
    int messages = 0;
    SetSceneMessageHook(&CountMessage, &messages);
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const fs::path game = DeepFolder(base / std::to_string(bytes), bytes);
        fs::create_directories(game / "Graphics" / "walls");
        ASSERT_TRUE(WriteRimFile(game / "Graphics" / "walls" / "Brick.RIM", 5, 3));
        SetSceneGameFolder(game.string());

        TEXTUREIMAGESIZE size{};
        std::unique_ptr<CDibBitmap> bitmap(
            LoadRimBitmap("graphics\\walls\\brick.rim", &size, nullptr, nullptr));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(size.cx, 5);
        EXPECT_EQ(size.cy, 3);

        CZorTextureList list;
        ASSERT_EQ(list.Add("WALLS\\brick.rim", TEXTURE_NEXT_ID), 1u);
        const CZorTexture* texture = list.FindById(1);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_nWidth, 5u);
        EXPECT_EQ(texture->m_nHeight, 3u);
    }
    EXPECT_EQ(messages, 0) << debug.text();
    SetSceneMessageHook(nullptr);
    SetSceneGameFolder("");
    fs::remove_all(base);
}
