// The pane tool's view, opened the same way by every picture test of the tool.
#pragma once

#include "RenderPanes.h"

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

} // namespace renderpanes
