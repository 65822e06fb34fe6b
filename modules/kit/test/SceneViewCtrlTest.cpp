#include "PolySetFixture.h"
#include "TestPictures.h"

#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <modulekit/ModuleProfile.h>
#include <modulekit/SceneViewCtrl.h>

using namespace fixture;
using Variant = C3DSceneViewCtrl::Variant;

TEST(SceneViewCtrl, CameraDistanceForGroups) {
    // A quad whose largest absolute coordinate is 50, around the origin: the studio's camera at
    // 100, the gallery's at -100.
    OwnedSet set = MakeSet({}, {{"A", {Quad(0, -1, 50)}}});
    EXPECT_FLOAT_EQ(C3DSceneViewCtrl::CameraDistanceForGroup(&set.set->pGroups[0], Variant::TextureStudio),
                    100.0f);
    EXPECT_FLOAT_EQ(C3DSceneViewCtrl::CameraDistanceForGroup(&set.set->pGroups[0], Variant::ObjectGallery),
                    -100.0f);
    // The group is measured where the view places it: the same quad far from the origin gives
    // the same camera.
    OwnedSet far = MakeSet({}, {{"Far", {Quad(4000, -1, 50)}}});
    EXPECT_FLOAT_EQ(C3DSceneViewCtrl::CameraDistanceForGroup(&far.set->pGroups[0], Variant::TextureStudio),
                    100.0f);
    EXPECT_FLOAT_EQ(C3DSceneViewCtrl::CameraDistanceForGroup(&far.set->pGroups[0], Variant::ObjectGallery),
                    -100.0f);
    // All corners at the origin: the camera stays away from the point it looks at.
    PolygonDesc origin;
    origin.positions = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    origin.uvs = {0, 0, 0, 0, 0, 0};
    OwnedSet point = MakeSet({}, {{"Origin", {origin}}});
    for (const POLYGROUP* group : {&point.set->pGroups[0], static_cast<POLYGROUP*>(nullptr)}) {
        const float distance = C3DSceneViewCtrl::CameraDistanceForGroup(group, Variant::TextureStudio);
        EXPECT_GT(distance, 0.0f);
        EXPECT_TRUE(std::isfinite(distance));
    }
}

TEST(SceneViewCtrl, PainterOrderDrawsFarToNearOnBothSides) {
    // Double-sided quads at several depths, some below zero, given in a shuffled order.
    std::vector<PolygonDesc> quads;
    for (float z : {5.0f, -20.0f, 30.0f, -3.0f}) {
        quads.push_back(Quad(z));
        quads.back().doubleSided = 1;
    }
    OwnedSet set = MakeSet({{8, 8}}, {{"Layers", quads}});
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The studio's camera looks from +z: the lowest z is farthest.
    EXPECT_EQ(C3DSceneViewCtrl::PainterOrder(set.set->pGroups[0], identity, 100.0f),
              (std::vector<std::uint32_t>{1, 3, 0, 2}));
    // The gallery's looks from -z: the highest z is farthest.
    EXPECT_EQ(C3DSceneViewCtrl::PainterOrder(set.set->pGroups[0], identity, -100.0f),
              (std::vector<std::uint32_t>{2, 0, 3, 1}));
}

TEST(SceneViewCtrl, CopiesBitmapsAtTheirOwnPitchAndNeverPastTheSurface) {
    CDibBitmap bitmap(6, 3);
    EXPECT_EQ(bitmap.Pitch(), 20u);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            bitmap.SetPixel(x, y, std::uint8_t(10 * x), std::uint8_t(y), 7);
    // A surface smaller than the bitmap, with spare bytes at the end of each row.
    std::vector<std::uint32_t> texels(2 * 8, 0xDEADBEEF);
    DDSURFACEDESC2 desc{};
    desc.dwWidth = 4;
    desc.dwHeight = 2;
    desc.lPitch = 8 * 4;
    desc.lpSurface = texels.data();
    desc.ddpfPixelFormat.dwRGBBitCount = 32;
    desc.ddpfPixelFormat.dwRBitMask = 0x00FF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0x0000FF00;
    desc.ddpfPixelFormat.dwBBitMask = 0x000000FF;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
    ASSERT_TRUE(C3DSceneViewCtrl::CopyBitmapToTexture(bitmap, desc, 200));
    EXPECT_EQ(texels[0], 0xC8000007u);
    EXPECT_EQ(texels[3], 0xC81E0007u);
    EXPECT_EQ(texels[8 + 2], 0xC8140107u);
    EXPECT_EQ(texels[4], 0xDEADBEEFu); // past the surface's width
    desc.ddpfPixelFormat.dwRGBBitCount = 24;
    EXPECT_FALSE(C3DSceneViewCtrl::CopyBitmapToTexture(bitmap, desc, 200));
}

TEST(SceneViewCtrl, DefaultsMouseAndRendering) {
    PolygonDesc quad = Quad(0, 0, 10);
    quad.doubleSided = 1;
    OwnedSet set = MakeSet({{16, 16}}, {{"Red", {quad}}}, 0xFF0000);
    C3DSceneViewCtrl view(Variant::TextureStudio);
    view.resize(160, 120);
    view.SetupDirect3D();
    EXPECT_EQ(view.GetBackColor(), 0u);
    view.SetPolyGroup(&set.set->pGroups[0]);
    EXPECT_EQ(view.GetCameraPosition()[2], 20.0f);
    EXPECT_EQ(view.TextureCount(), 1u);
    view.show();
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 53), QPointF(50, 53), Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(50, 53));
    EXPECT_EQ(view.GetCameraPosition()[2], 320.0f);
    // Back to a distance where the quad fills the middle, and render.
    view.SetPolyGroup(&set.set->pGroups[0]);
    view.Render();
    const QImage picture = view.Picture();
    ASSERT_FALSE(picture.isNull());
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QColor corner = picture.pixelColor(1, 1);
    EXPECT_GT(centre.red(), 40) << "the lit red quad";
    EXPECT_LT(centre.blue(), 20);
    EXPECT_EQ(corner.rgb() & 0xFFFFFF, 0u) << "the black background";

    C3DSceneViewCtrl gallery(Variant::ObjectGallery);
    EXPECT_EQ(gallery.GetBackColor(), 0x80u);
    EXPECT_EQ(gallery.GetCameraPosition()[2], -100.0f);
}

namespace {

// A closed cube of side 20 around (0, 0, z) with consistently wound faces.
std::vector<PolygonDesc> Cube(float z) {
    const float c[8][3] = {{-10, -10, z - 10}, {10, -10, z - 10}, {10, 10, z - 10}, {-10, 10, z - 10},
                           {-10, -10, z + 10}, {10, -10, z + 10}, {10, 10, z + 10}, {-10, 10, z + 10}};
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<PolygonDesc> cube;
    for (const auto& face : faces) {
        PolygonDesc quad;
        for (int k : face)
            quad.positions.insert(quad.positions.end(), {c[k][0], c[k][1], c[k][2]});
        quad.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
        quad.image = 0;
        cube.push_back(quad);
    }
    return cube;
}

} // namespace

TEST(SceneViewCtrl, BothVariantsShowAClosedObjectInBothPaths) {
    OwnedSet set = MakeSet({{16, 16}}, {{"Cube", Cube(0)}}, 0xC0C0C0);
    for (Variant variant : {Variant::TextureStudio, Variant::ObjectGallery}) {
        for (bool sorted : {false, true}) {
            SCOPED_TRACE(testing::Message() << (variant == Variant::TextureStudio ? "studio" : "gallery")
                                            << (sorted ? " sorted" : " depth-buffered"));
            C3DSceneViewCtrl view(variant);
            view.resize(120, 120);
            view.SetupDirect3D();
            view.SetPolyGroup(&set.set->pGroups[0]);
            view.m_bZSort = sorted;
            // Turned a little so that three faces show.
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 50));
            QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(&view, &move);
            view.Render();
            const QImage picture = view.Picture();
            ASSERT_FALSE(picture.isNull());
            EXPECT_GT(PixelsOtherThan(picture, view.GetBackColor()), 120 * 120 / 10);
        }
    }
}

TEST(SceneViewCtrl, ColoursAreKeptPerVariantInTheModulesProfile) {
    const platform::Profile& profile = modulekit::ModuleProfile();
    profile.WriteProfileInt("ObjectGallery", "BackColor", 0x00123456);
    const float light[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    profile.WriteProfileBinary("ObjectGallery", "LightColor", reinterpret_cast<const BYTE*>(light),
                               sizeof light);
    {
        C3DSceneViewCtrl gallery(Variant::ObjectGallery);
        EXPECT_EQ(gallery.GetBackColor(), 0x00123456u);
        EXPECT_EQ(gallery.GetLightColor()[2], 0.75f);
    }
    // A stored light that is no colour is ignored rather than lighting the view with NaNs.
    const float broken[4] = {std::nanf(""), 0, 0, 0};
    profile.WriteProfileBinary("TextureStudio", "LightColor", reinterpret_cast<const BYTE*>(broken),
                               sizeof broken);
    {
        C3DSceneViewCtrl studio(Variant::TextureStudio);
        EXPECT_EQ(studio.GetLightColor()[0], 0.5f);
    }
    // Each control writes its own colours back when it goes.
    std::vector<BYTE> stored;
    ASSERT_TRUE(profile.GetProfileBinary("TextureStudio", "LightColor", stored));
    ASSERT_EQ(stored.size(), 16u);
    float written[4];
    std::memcpy(written, stored.data(), sizeof written);
    EXPECT_EQ(written[0], 0.5f);
    EXPECT_EQ(profile.GetProfileInt("ObjectGallery", "BackColor", 0), 0x00123456u);
    profile.WriteProfileString("ObjectGallery", nullptr, nullptr);
    profile.WriteProfileString("TextureStudio", nullptr, nullptr);
}

namespace {

// A quad as the game's levels hold it: corners a, a + u, a + u + v, a + v, its front on the side
// u x v points to (the winding the editor's culling keeps), its vertex normals pointing there.
PolygonDesc FrontQuad(D3DXVECTOR3 a, D3DXVECTOR3 u, D3DXVECTOR3 v) {
    PolygonDesc quad;
    for (const D3DXVECTOR3& c : {a, a + u, a + u + v, a + v})
        quad.positions.insert(quad.positions.end(), {c.x, c.y, c.z});
    quad.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    quad.image = 0;
    return quad;
}

void NormalsFromFronts(POLYSET& set) {
    for (std::uint32_t g = 0; g < set.dwGroupCount; ++g)
        for (std::uint32_t p = 0; p < set.pGroups[g].dwPolygonCount; ++p) {
            POLYREC& polygon = set.pGroups[g].pPolygons[p];
            const float* c = polygon.pPositions;
            const D3DXVECTOR3 a(c[0], c[1], c[2]), ab = D3DXVECTOR3(c[3], c[4], c[5]) - a,
                                                   ac = D3DXVECTOR3(c[6], c[7], c[8]) - a;
            D3DXVECTOR3 n;
            D3DXVec3Cross(&n, &ab, &ac);
            D3DXVec3Normalize(&n, &n);
            for (std::uint32_t k = 0; k < polygon.dwVertexCount; ++k)
                std::memcpy(&polygon.pNormals[k * 3], &n, sizeof(float) * 3);
            std::memcpy(polygon.vNormal, &n, sizeof(float) * 3);
        }
}

// Where a picture shows the texture: pixels whose colour has the texture's hue (red well above
// green, green well above blue), their bounds, and how bright they are against the texture.
struct TextureShown {
    int pixels = 0;
    QRect bounds;
    double brightness = 0; // mean red of those pixels over the texture's red
};

TextureShown FindTexture(const QImage& picture, int textureRed) {
    TextureShown shown;
    double red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() < 30 || c.red() < c.green() * 5 / 4 || c.green() < c.blue() * 3 / 2)
                continue;
            ++shown.pixels;
            red += c.red();
            shown.bounds = shown.bounds.united(QRect(x, y, 1, 1));
        }
    if (shown.pixels)
        shown.brightness = red / shown.pixels / textureRed;
    return shown;
}

} // namespace

// The studio's and the gallery's previews show the polygons they are given from the front, lit,
// in the middle of the view and at a size that shows the texture, wherever their object keeps
// them and whichever way they face.
TEST(SceneViewCtrl, PreviewsShowTheirPolygonsFromTheFrontLitAndCentred) {
    struct Case {
        const char* name;
        std::vector<PolygonDesc> polygons;
    };
    const D3DXVECTOR3 across(256, 0, 0), down(0, 256, 0), deep(0, 0, 256);
    const D3DXVECTOR3 wall(1800, -700, 2900), side(-4000, 100, 300), room(600, 0, -1500);
    const std::vector<Case> cases = {
        {"a quad facing +z", {FrontQuad(wall, across, down)}},
        {"a quad facing -z", {FrontQuad(wall, down, across)}},
        {"a quad facing sideways", {FrontQuad(side, deep, down)}},
        {"the two sides of a sheet", {FrontQuad(wall, across, down), FrontQuad(wall, down, across)}},
        {"a floor with its ceiling",
         {FrontQuad(room, deep, across), FrontQuad(room + D3DXVECTOR3(0, -96, 0), across, deep)}},
    };
    constexpr int kTextureRed = 0xE0;
    for (const Variant variant : {Variant::TextureStudio, Variant::ObjectGallery})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const bool studio = variant == Variant::TextureStudio;
            SCOPED_TRACE(studio ? "studio" : "gallery");
            OwnedSet set = MakeSet({{16, 16}}, {{"Walls", c.polygons}}, 0xE07020);
            NormalsFromFronts(*set.set);
            C3DSceneViewCtrl view(variant);
            view.resize(160, 120);
            view.SetupDirect3D();
            view.SetPolyGroup(&set.set->pGroups[0]);
            // The user's rotation starts at identity; the camera looks from +z (the gallery's from
            // -z) at the origin.
            const D3DXMATRIX identity = C3DSceneViewCtrl::Identity();
            EXPECT_TRUE(std::memcmp(&view.GetRotation(), &identity, sizeof(D3DXMATRIX)) == 0);
            EXPECT_GT(studio ? view.GetCameraPosition()[2] : -view.GetCameraPosition()[2], 0.0f);
            for (bool sorted : {false, true}) {
                SCOPED_TRACE(sorted ? "sorted" : "depth-buffered");
                view.m_bZSort = sorted;
                view.Render();
                const QImage picture = view.Picture();
                ASSERT_FALSE(picture.isNull());
                KeepTestPicture(picture, QString("%1-preview-%2%3")
                                             .arg(studio ? "studio" : "gallery")
                                             .arg(QString(c.name).replace(' ', '-'))
                                             .arg(sorted ? "-sorted" : ""));
                const TextureShown shown = FindTexture(picture, kTextureRed);
                const int area = picture.width() * picture.height();
                EXPECT_GT(shown.pixels, area / 6) << "the texture at a size that shows it";
                EXPECT_LT(shown.pixels, area * 9 / 10) << "the whole polygon in the view";
                EXPECT_GT(shown.bounds.height(), picture.height() / 2);
                EXPECT_GT(shown.brightness, 0.6) << "lit from the front, not by the ambient light alone";
                EXPECT_LT(shown.brightness, 1.2);
                const QPointF middle = QRectF(shown.bounds).center();
                EXPECT_NEAR(middle.x(), picture.width() / 2.0, picture.width() / 10.0) << "centred";
                EXPECT_NEAR(middle.y(), picture.height() / 2.0, picture.height() / 10.0) << "centred";
                // A polygon seen from the front fills its outline: no second, edge-on one beside it.
                EXPECT_GT(shown.pixels, shown.bounds.width() * shown.bounds.height() * 9 / 10);
            }
        }
}
