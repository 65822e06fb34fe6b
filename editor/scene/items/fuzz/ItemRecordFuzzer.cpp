// Feeds arbitrary bytes to every reader of the placed items: the fixed records, the records
// with names, the folders through the chunk-tree parser, and the icon images. The first byte
// chooses the reader. Nothing may be read past the bytes, and a written record must read back
// and write the very same bytes again (nothing is lost or changed on the second trip).

#include "ItemsTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <platform/DirectDraw.h>
#include <scene/RifAccess.h>
#include <scene/items/BillboardTextures.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/items/ZorStrategy.h>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool bound = itemtest::BindTreeloom();
    static itemtest::DeviceRig rig;
    if (!bound || size < 1)
        return 0;
    const std::uint8_t* p = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 9) {
    case 0: {
        CZorLight2 light;
        if (light.ReadChunk(nullptr, p, n)) {
            std::uint8_t out[kStdLightBytes];
            light.EncodeChunk(out);
            CZorLight2 again;
            check(again.ReadChunk(nullptr, out, sizeof out));
            std::uint8_t twice[kStdLightBytes];
            again.EncodeChunk(twice);
            check(std::equal(out, out + sizeof out, twice));
        }
        break;
    }
    case 1: {
        CZorPlacedObjectLight2 light(nullptr);
        light.ReadPayload(p, n, 1, 2, 3);
        break;
    }
    case 2: {
        CZorSoundObject object;
        if (object.ReadPayload(p, n, nullptr, nullptr, "sounds")) {
            const auto out = object.EncodeChunk();
            CZorSoundObject again;
            check(again.ReadPayload(out.data(), out.size(), nullptr, nullptr, "sounds"));
            check(again.EncodeChunk() == out);
        }
        break;
    }
    case 3: {
        CZorSpawnPoint2 point;
        if (point.ReadChunk(nullptr, p, n)) {
            const auto out = point.EncodeChunk();
            CZorSpawnPoint2 again;
            check(again.ReadChunk(nullptr, out.data(), out.size()));
            check(again.EncodeChunk() == out);
        }
        point.ReadExtension(p, n, nullptr);
        break;
    }
    case 4: {
        CZorStrategy strategy;
        if (strategy.ReadPayload(p, n)) {
            const auto out = strategy.EncodeChunk();
            CZorStrategy again;
            check(again.ReadPayload(out.data(), out.size()));
            check(again.EncodeChunk() == out);
        }
        break;
    }
    case 5: {
        CZorParticleGenerator generator;
        generator.ReadParGenDa(p, n);
        if (generator.ReadIndSound(p, n, nullptr, "sounds")) {
            const auto out = generator.EncodeIndSound();
            CZorParticleGenerator again;
            check(again.ReadIndSound(out.data(), out.size(), nullptr, "sounds"));
            check(again.EncodeIndSound() == out);
        }
        break;
    }
    case 6: {
        // A whole chunk tree: LIGHTSET, PARGENER and the others read from whatever folder it is.
        RIFITEM* root = scene::ParseRifBuffer(p, n);
        if (!root)
            break;
        CLightSet set(nullptr);
        set.ReadChunks(root);
        CZorParticleGenerator generator;
        generator.ReadChunks(root, nullptr, nullptr, "sounds");
        CZorSoundManager manager;
        manager.ReadEnvAcoustics(scene::FindChild(root, "ENVACOUS"));
        CZorSoundObject object;
        object.ReadChunk(scene::FindChild(root, "SOUNDOB2"), nullptr, nullptr, "sounds");
        CZorStrategy strategy;
        strategy.ReadChunk(scene::FindChild(root, "ZORSTRAT"));
        scene::DeleteItem(root);
        break;
    }
    case 7:
    case 8: {
        if (!rig.dd)
            break;
        g_pDirectDraw = rig.dd;
        g_bBillboardMipMaps = data[0] % 9 == 8;
        IDirectDrawSurface7* surface = nullptr;
        if (CreateSurfaceFromDDS(&surface, p, n))
            surface->Release();
        g_pDirectDraw = nullptr;
        break;
    }
    }
    return 0;
}
