// The pane tool's view, opened the same way by every picture test of the tool.
#pragma once

#include "RenderPanes.h"

#include <QColor>
#include <bindings/ModuleBinder.h>
#include <gtest/gtest.h>
#include <memory>
#include <platform/GfxSupport.h>
#include <string>
#include <view/SceneView.h>

namespace renderpanes {

// Opens a view of `width` x `height` with the game libraries bound and the highlight material
// installed. Without OpenGL the test is skipped; any other failure is a fatal one. Callers
// return when the test is skipped or has failed (gtest then runs no test body).
inline void OpenViewForTest(int width, int height, std::unique_ptr<CSceneView>& view) {
    std::string reason;
    if (!platform::gfx::openGLAvailable(&reason))
        GTEST_SKIP() << "no OpenGL: " << reason;
    ASSERT_TRUE(bindings::BindGameLibraries());
    std::string error;
    view.reset(MakeView(width, height, error));
    ASSERT_TRUE(view) << error;
    InstallHighlightMaterial();
}

// Points every flat pane of `view` at the level's origin, `zoom` thousand units across.
inline void CentreFlatPanes(CSceneView& view, float zoom) {
    for (ViewPane& pane : view.m_panes)
        if (pane.nProjection != PROJ_PERSPECTIVE) {
            pane.vEye[0] = pane.vEye[1] = pane.vEye[2] = 0;
            pane.fZoom = zoom;
            view.SetupViewMatrix(pane);
            view.SetupProjection(pane);
        }
}

// The pane's background, its grid lines, and the pane tool's highlight material (yellow).
inline bool BackgroundPixel(QRgb c) {
    return (c & 0xFFFFFF) == 0xC0C0C0;
}
inline bool GridLinePixel(QRgb c) {
    return (c & 0xFFFFFF) == 0x808080;
}
inline bool HighlightPixel(QRgb c) {
    return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 100;
}

} // namespace renderpanes
