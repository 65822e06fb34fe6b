// Without a working OpenGL the layer keeps the callers running: contexts exist without a
// device, surfaces and GDI drawing work, presenting shows the back buffer, and the
// rendering tests say why they are skipped. The renderer is switched off for this whole
// executable before anything touches it.

#include "GfxTestSupport.h"

#include <QGuiApplication>
#include <cstdlib>
#include <platform/D3DU.h>

using gfxtest::colourNear;

TEST(NoOpenGLTest, OpenGLReportsWhyItIsMissing) {
    std::string why;
    EXPECT_FALSE(platform::gfx::openGLAvailable(&why));
    EXPECT_NE(why.find("QUILLMERE_GFX_NO_OPENGL"), std::string::npos);
    IDirectDraw7* dd = reinterpret_cast<IDirectDraw7*>(0x1);
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr),
              DDERR_GENERIC);
    EXPECT_EQ(dd, nullptr);
}

TEST(NoOpenGLTest, ContextWithoutDeviceStillClearsDrawsTextAndPresents) {
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    HWND window = reinterpret_cast<HWND>(std::uintptr_t(0x99));
    platform::gfx::setWindowClientSize(window, 100, 80);
    ID3DUDirect3DContext* context = nullptr;
    ASSERT_TRUE(D3DUCreateContextWindowed(window, 1, 1, 0, true, &context));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetDevice(), nullptr);
    EXPECT_EQ(context->GetDirect3D(), nullptr);
    EXPECT_EQ(context->SetCullMode(D3DCULL_CW), DD_OK); // nothing to set, nothing fails
    context->SetClearColor(0xFF0080FF);
    EXPECT_EQ(context->Clear(3), DD_OK);
    EXPECT_EQ(context->DrawText(0.1f, 0.1f, 0xFFFFFFFF, "no device"), DD_OK);
    EXPECT_EQ(context->Present(1), DD_OK);
    const QImage frame = platform::gfx::lastPresentedImage(context);
    ASSERT_EQ(frame.size(), QSize(100, 80));
    EXPECT_TRUE(colourNear(frame.pixel(90, 70), 0x0080FF, 0));
    EXPECT_EQ(context->Release(), 0u);
}

int main(int argc, char** argv) {
    setenv("QUILLMERE_GFX_NO_OPENGL", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
