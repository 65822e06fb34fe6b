// Kept apart from the tests: the texture list's header and the render flags' header both
// define two of the flags.
#include "ViewTestScene.h"

#include "RenderTestSupport.h"

#include <scene/DibBitmap.h>
#include <scene/TextureImages.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/Billboard.h>
#include <scene/items/LightSet.h>
#include <scene/level/ZorScene2.h>

namespace viewtest {

// Returns a new scene that owns nothing of the caller's; its texture list, shape, wall module,
// light set and optional marker are all hung on the scene's fields. A null device still gives the
// list entry, only without an image.
CZorScene2* MakeWallScene(IDirect3DDevice7* device, bool marker) {
    auto* scene = new CZorScene2(device);
    scene->m_pTextures = new CZorTextureList;
    scene->m_pTextures->Add("walls\\red.rim", 1);
    // Texture 1 gets a 64 x 64 surface painted plain red only when there is a device to create it
    // on.
    if (CZorTexture* texture = scene->m_pTextures->FindById(1); texture && device) {
        CDibBitmap bitmap(64, 64);
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                bitmap.SetPixel(x, y, 255, 0, 0);
        texture->m_pSurface = CreateTextureSurface(device, &bitmap, false, 0, 0, 255);
        texture->m_nWidth = texture->m_nHeight = 64;
    }
    CZorShape* shape = rendertest::FlatShape({{4, 7, 0, 1}}, kWallHalf);
    scene->m_pShapes = shape;
    CZorObject2* wall = rendertest::MakeObject(device, shape, 0, 0, 0, true, scene->m_pTextures);
    scene->m_pModules = wall;
    scene->m_nModules = 1;
    scene->m_pLightSet = new CLightSet(device);
    if (marker) {
        auto* billboard = new CBillboard;
        const float at[3] = {kMarkerX, 0, 0};
        billboard->Create(device, at, 2, "SinglePlayer", 1000.0f, -1000.0f, true, 2.0f, 0);
        billboard->LoadTexture();
        scene->m_pPlayerStartMarker = billboard;
    }
    // The level's box spans ±kWallHalf, 4000 wide, in x and y.
    for (int a = 0; a < 3; ++a) {
        scene->m_vBoxMin[a] = -kWallHalf;
        scene->m_vBoxMax[a] = kWallHalf;
    }
    // z is widened to ±100 so the flat wall at z = 0 sits inside a box of some depth.
    scene->m_vBoxMin[2] = -100, scene->m_vBoxMax[2] = 100;
    scene->RebuildVisibilitySpheres();
    // The camera stands 6000 out on +z, looking along -z at the wall's centre.
    scene->m_vCameraPos[0] = 0, scene->m_vCameraPos[1] = 0, scene->m_vCameraPos[2] = 6000;
    scene->m_vViewDir[0] = 0, scene->m_vViewDir[1] = 0, scene->m_vViewDir[2] = -1;
    return scene;
}

} // namespace viewtest
