#include "PolySetFixture.h"

#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <modulekit/ModuleProfile.h>
#include <modulekit/SceneViewCtrl.h>

using namespace fixture;
using Variant = C3DSceneViewCtrl::Variant;

TEST(SceneViewCtrl, CameraDistanceForGroups) {
    PolygonDesc far = Quad(0, -1, 10);
    far.positions[2] = -50;
    PolygonDesc origin;
    origin.positions = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    origin.uvs = {0, 0, 0, 0, 0, 0};
    OwnedSet set = MakeSet({}, {{"A", {far}}, {"Origin", {origin}}});
    EXPECT_EQ(C3DSceneViewCtrl::CameraDistanceForGroup(&set.set->pGroups[0], Variant::TextureStudio), 100.0f);
    EXPECT_EQ(C3DSceneViewCtrl::CameraDistanceForGroup(&set.set->pGroups[0], Variant::ObjectGallery),
              -100.0f);
    // All corners at the origin: the camera stays away from the point it looks at.
    const float distance =
        C3DSceneViewCtrl::CameraDistanceForGroup(&set.set->pGroups[1], Variant::TextureStudio);
    EXPECT_GT(distance, 0.0f);
    EXPECT_TRUE(std::isfinite(distance));
    EXPECT_GT(C3DSceneViewCtrl::CameraDistanceForGroup(nullptr, Variant::TextureStudio), 0.0f);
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

// A floor being textured is turned to face the studio's camera: seen edge-on it would be a line
// across a black view. The object gallery keeps its own view of the object.
TEST(SceneViewCtrl, TheTextureStudioShowsAFloorFromTheFront) {
    PolygonDesc floor;
    floor.positions = {-10, 0, -10, -10, 0, 10, 10, 0, 10, 10, 0, -10};
    floor.uvs = {0, 1, 0, 0, 1, 0, 1, 1};
    floor.image = 0;
    floor.doubleSided = 1;
    OwnedSet set = MakeSet({{16, 16}}, {{"Floor", {floor}}}, 0xFF0000);
    POLYREC& polygon = set.set->pGroups[0].pPolygons[0];
    for (std::uint32_t k = 0; k < polygon.dwVertexCount; ++k) {
        polygon.pNormals[k * 3] = 0;
        polygon.pNormals[k * 3 + 1] = -1;
        polygon.pNormals[k * 3 + 2] = 0;
    }
    for (const Variant variant : {Variant::TextureStudio, Variant::ObjectGallery}) {
        C3DSceneViewCtrl view(variant);
        view.resize(160, 120);
        view.SetupDirect3D();
        view.SetPolyGroup(&set.set->pGroups[0]);
        view.Render();
        const QImage picture = view.Picture();
        ASSERT_FALSE(picture.isNull());
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                red += picture.pixelColor(x, y).red() > 40 && picture.pixelColor(x, y).blue() < 20;
        if (variant == Variant::TextureStudio)
            EXPECT_GT(red, picture.width() * picture.height() / 10) << "the floor fills the view";
        else
            EXPECT_LT(red, picture.width() * 4) << "the gallery still shows it edge-on";
    }
}
