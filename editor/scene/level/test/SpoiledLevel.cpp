/*
 * Builds a small clean level through the scene's own writer, then parses its bytes into a chunk
 * tree, overwrites chosen words in place and compiles it back, so bad numbers reach the loader as
 * they would from a file. Helpers find a placed object by the name at byte 60 of its OBJHEAD1
 * chunk and a shape by the number at byte 20 of its SHPHEAD1 chunk. wordsOf maps each Spot to
 * payload addresses; SpoilLevel writes through them and HoldsSpoil reads through them, so both see
 * the same places.
 */
#include "SpoiledLevel.h"

#include "SceneTestSupport.h"
#include "SelectionTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <bit>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <scene/RifAccess.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <stdexcept>

namespace leveltest {

namespace {

void addObject(CZorScene2& scene, std::uint32_t id, bool module, const char* name) {
    // A spacing of 1000 sets each object's x to its number times 1000; for example, object 6 sits
    // at 6000.
    AddQuadAndTriangleItem(scene, id, module, name, 1000);
}

// The payload of `folder`'s child `name` as the tree holds it (written in place).
std::uint8_t* payloadOf(RIFITEM* folder, const char* name, std::uint32_t& size) {
    RIFITEM* item = folder ? scene::FindChild(folder, name) : nullptr;
    // Size is zeroed first so a missing folder or child leaves size 0, which makes wordsOf's
    // bounds check drop the word.
    size = 0;
    return item ? static_cast<std::uint8_t*>(g_pfnGetRifItemData(item, &size)) : nullptr;
}

RIFITEM* objectNamed(RIFITEM* root, const std::string& name) {
    for (RIFITEM* o : scene::FindChildren(root, "RBOBJECT")) {
        std::uint32_t size = 0;
        const std::uint8_t* head = payloadOf(o, "OBJHEAD1", size);
        // The name is read as a NUL-ended string from byte 60; a header of 60 bytes or fewer holds
        // no name and never matches.
        if (head && size > 60 && name == reinterpret_cast<const char*>(head + 60))
            return o;
    }
    return nullptr;
}

RIFITEM* shapeNumbered(RIFITEM* root, const std::string& number) {
    for (RIFITEM* s : scene::FindChildren(root, "REBSHAPE")) {
        std::uint32_t size = 0;
        const std::uint8_t* head = payloadOf(s, "SHPHEAD1", size);
        std::uint32_t id = 0;
        // A header shorter than 24 bytes keeps id 0 and so still matches the owner "0".
        if (head && size >= 24)
            std::memcpy(&id, head + 20, 4);
        if (head && std::to_string(id) == number)
            return s;
    }
    return nullptr;
}

// Every word a spoil names (the radius lives in two chunks), with its width in bytes.
std::vector<std::pair<std::uint8_t*, int>> wordsOf(RIFITEM* root, const Spoil& spoil) {
    std::vector<std::pair<std::uint8_t*, int>> words;
    std::uint32_t size = 0;
    // Each payloadOf call sets size before add reads it, so the bound checked is that of the chunk
    // just fetched; a word reaching past the payload's end is skipped rather than added.
    auto add = [&](std::uint8_t* payload, std::uint32_t offset, int width) {
        if (payload && offset + width <= size)
            words.emplace_back(payload + offset, width);
    };
    RIFITEM* env = scene::FindChild(root, "REBENVDT");
    switch (spoil.spot) {
    case Spot::Orientation:
        add(payloadOf(objectNamed(root, spoil.owner), "OBJHEAD1", size), 32 + 4 * spoil.index, 4);
        break;
    case Spot::Acoustics: {
        RIFITEM* object = objectNamed(root, spoil.owner);
        add(payloadOf(object ? scene::FindChild(object, "MODULEDT") : nullptr, "MODACOUS", size), 4, 4);
        break;
    }
    case Spot::Radius: {
        // Both radius words are listed, 4 bytes at offset 32 of SHPHEAD1 and 4 at offset 12 of
        // SHPCENTR, and SpoilLevel writes the same bits to each.
        RIFITEM* shape = shapeNumbered(root, spoil.owner);
        add(payloadOf(shape, "SHPHEAD1", size), 32, 4);
        add(payloadOf(shape, "SHPCENTR", size), 12, 4);
        break;
    }
    case Spot::VertexNormal:
        add(payloadOf(shapeNumbered(root, spoil.owner), "SHPVNORM", size), 4 * spoil.index, 4);
        break;
    case Spot::PolygonNormal:
        add(payloadOf(shapeNumbered(root, spoil.owner), "SHPPNORM", size), 4 * spoil.index, 4);
        break;
    case Spot::TexCoord:
        add(payloadOf(shapeNumbered(root, spoil.owner), "SHPUVCRD", size), 8 + 4 * spoil.index, 4);
        break;
    case Spot::ReverbMix:
        add(payloadOf(env, "ENVACOUS", size), 4, 4);
        break;
    case Spot::EnvScale:
        // This is the only 8-byte word: the environment scale stored as a double.
        add(payloadOf(env, "ENVSDSCL", size), 0, 8);
        break;
    }
    return words;
}

} // namespace

LevelBytes CleanLevelBytes() {
    CZorScene2 level(nullptr);
    level.m_pTextures = new CZorTextureList();
    level.m_pTextures->Add("wall.rim", 1);
    level.m_pTextures->Add("floor.rim", 2);
    level.m_pSoundManager = new CZorSoundManager();
    level.m_pSoundManager->m_fReverbMix = 0.5f;
    level.m_dEnvScale = 2.0;
    addObject(level, 1, true, "hall");
    addObject(level, 2, true, "tower");
    addObject(level, 3, false, "crate");
    addObject(level, 4, false, "barrel");
    addObject(level, 5, false, "lamp");
    addObject(level, 6, false, "chair");
    addObject(level, 99, false, nullptr);
    // Only barrel gets acoustic values; the header lists it as the one object with acoustics,
    // which the Acoustics spot looks up by name.
    for (CZorObject2* o = level.m_pObjects; o; o = o->m_pNext)
        if (std::string(o->GetName()) == "barrel") {
            o->m_nAcousticA = 2;
            o->m_fAcousticB = 0.25f;
        }
    RIFITEM* root = level.BuildRifTree();
    if (!root)
        throw std::runtime_error("the clean level was not built");
    LevelBytes bytes = scenetest::Compile(root);
    // Compile's bytes are returned, and the tree is freed here since it was built for this call
    // alone.
    scene::DeleteItem(root);
    return bytes;
}

LevelBytes SpoilLevel(const LevelBytes& clean, const std::vector<Spoil>& spoils) {
    scenetest::Tree tree = scenetest::Parse(clean);
    EXPECT_TRUE(tree);
    // A failed parse has already failed the running test; the clean bytes come back unchanged.
    if (!tree)
        return clean;
    for (const Spoil& spoil : spoils) {
        const auto words = wordsOf(tree.get(), spoil);
        EXPECT_FALSE(words.empty()) << "no place for spoil of " << spoil.owner;
        for (const auto& [at, width] : words) {
            if (width == 8) {
                // For an 8-byte word the float bits are widened to a double first; for example,
                // 0x7F800000, float infinity, is stored as double infinity.
                const std::uint64_t bits =
                    std::bit_cast<std::uint64_t>(double(std::bit_cast<float>(spoil.bits)));
                std::memcpy(at, &bits, 8);
            } else {
                std::memcpy(at, &spoil.bits, 4);
            }
        }
    }
    return scenetest::Compile(tree.get());
}

bool HoldsSpoil(const LevelBytes& level, const Spoil& spoil) {
    scenetest::Tree tree = scenetest::Parse(level);
    const auto words = tree ? wordsOf(tree.get(), spoil) : std::vector<std::pair<std::uint8_t*, int>>{};
    if (words.empty())
        return false;
    // Only the first word is checked; for Radius that is the SHPHEAD1 one.
    const auto [at, width] = words.front();
    if (width == 8) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(double(std::bit_cast<float>(spoil.bits)));
        return std::memcmp(at, &bits, 8) == 0;
    }
    // Scalar spots must hold the bits at their exact place.
    if (spoil.spot != Spot::VertexNormal && spoil.spot != Spot::PolygonNormal && spoil.spot != Spot::TexCoord)
        return std::memcmp(at, &spoil.bits, 4) == 0;
    // The table's whole payload: from its start (the word's place less its offset) to its end.
    const char* chunk = spoil.spot == Spot::VertexNormal    ? "SHPVNORM"
                        : spoil.spot == Spot::PolygonNormal ? "SHPPNORM"
                                                            : "SHPUVCRD";
    std::uint32_t size = 0;
    const std::uint8_t* payload = payloadOf(shapeNumbered(tree.get(), spoil.owner), chunk, size);
    // Each 4-byte word from the payload's start is tried, since a save may put the spoiled value
    // elsewhere in a rewritten table; for example, a NaN spoiled at vertex normal 4 counts if it
    // sits at any word of SHPVNORM.
    for (std::uint32_t offset = 0; payload && offset + 4 <= size; offset += 4)
        if (std::memcmp(payload + offset, &spoil.bits, 4) == 0)
            return true;
    return false;
}

void WriteLevelFile(const std::string& path, const LevelBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

LevelBytes ReadLevelBytes(const std::string& path) {
    DWORD size = 0;
    // A compressed file comes back from the library decompressed; a null result is taken to mean a
    // plain file, which is read whole as it is.
    void* data = g_pfnDecompressRIFFile(path.c_str(), &size);
    if (!data) {
        std::ifstream in(path, std::ios::binary);
        return LevelBytes(std::istreambuf_iterator<char>(in), {});
    }
    LevelBytes bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    // The library's buffer is copied into the vector first, then handed back through its own
    // release call.
    g_pfnReleaseMemory(data);
    return bytes;
}

} // namespace leveltest
