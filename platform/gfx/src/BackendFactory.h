#pragma once

#include "Backend.h"

#include <memory>
#include <platform/GfxSupport.h>

namespace platform::gfx {

// A new backend of the given kind; NULL when it cannot work here (no OpenGL).
std::shared_ptr<Backend> createBackend(BackendKind kind);
std::shared_ptr<Backend> createRecordingBackend();
std::shared_ptr<Backend> createOpenGLBackend(std::string* reason);

} // namespace platform::gfx
