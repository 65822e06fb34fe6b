// Feeds arbitrary bytes as a chunk tree to the shape reader (the whole REBSHAPE family with its
// animations, merge pairs and sub-shapes) and to the texture list's readers. Whatever reads
// must write and read again.
//
// An input whose first byte is odd is a list of patches (offset low, offset high, value) to a
// complete shape built in code, so the deep parts are reached without a seed corpus.

#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <cstdlib>
#include <platform/DebugOutput.h>
#include <scene/SceneMessage.h>
#include <scene/TextureImages.h>
#include <scene/UvSetChain.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>

namespace {

int quiet(void*, const char*, const char*, UINT) {
    return 1;
}

void readShape(RIFITEM* item, CZorTextureList& textures) {
    CZorShape shape(nullptr);
    if (!shape.Read(item, false))
        return;
    if (shape.HasBmpList())
        textures.RegisterShapeTextures(shape.BmpList().data(), shape.BmpList().size(),
                                       shape.m_RemapTable.data(), shape.m_RemapTable.size());
    shape.RemapTextureIds();
    shape.LinkTextures(&textures);
    // A shape whose texture coordinate sets a face record cannot number is rightly not written.
    if (shape.CountCoordinateSets() > CUvSetChain::kMaxSets)
        return;
    scenetest::Tree written(shape.Write(false));
    if (!written)
        std::abort();
    CZorShape again(nullptr);
    if (!again.Read(written.get(), false))
        std::abort();
}

// A shape with every chunk of the family: names, centre, two polygons with animations, a merge
// pair, a morph with one sub-shape and a BMPLSTST list.
scenetest::Bytes fullShape() {
    scenetest::ShapeSpec s = scenetest::SimpleShape();
    scenetest::AnimationSpec a;
    a.polygon = 1;
    a.sequences = {scenetest::SequenceSpec{0x10000, 0, {1, 2}, {64, 32, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    s.animations = {a};
    s.mergePairs = {0, 1, 1, 0};
    s.hasMorph = true;
    s.morphPairs = {1, 2};
    scenetest::ShapeSpec sub = scenetest::SimpleShape();
    sub.names.clear();
    s.subShapes = {sub};
    s.bmpList = scenetest::TextureListPayload({{1, 64, 64, "walls\\brick.rim"}, {2, 32, 32, "b.rim"}});
    scenetest::Tree tree(scenetest::BuildShape(s));
    return scenetest::Compile(tree.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        platform::setDebugSink([](std::string_view) {});
        SetSceneMessageHook(&quiet);
        SetSceneGameFolder("");
        return scenetest::BindLibraries();
    }();
    if (!ready)
        std::abort();
    static const scenetest::Bytes base = fullShape();
    scenetest::Bytes patched;
    if (size && (data[0] & 1) && !base.empty()) {
        patched = base;
        for (std::size_t i = 1; i + 2 < size; i += 3)
            patched[(data[i] | std::size_t(data[i + 1]) << 8) % patched.size()] = data[i + 2];
        data = patched.data();
        size = patched.size();
    }
    scenetest::Tree root(g_pfnParseRifBuffer(data, size));
    if (!root)
        return 0;
    CZorTextureList textures;
    if (RIFITEM* names = g_pfnFindFirstRifItem(root.get(), "BMPNAMES"))
        textures.ReadBmpNames(names);
    readShape(root.get(), textures);
    for (RIFITEM* shape = g_pfnFindFirstRifItem(root.get(), "REBSHAPE"); shape;
         shape = g_pfnFindNextRifItem(shape))
        readShape(shape, textures);
    return 0;
}
