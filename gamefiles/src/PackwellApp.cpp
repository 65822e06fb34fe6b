#include <cstdlib>
#include <cstring>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <platform/LargeBlocks.h>

namespace packwell {

PackwellApp::PackwellApp() : m_ready(true) {}

PackwellApp& PackwellApp::instance() {
    static PackwellApp app;
    return app;
}

namespace {
// The module object comes up with the library, as an application object of the class library
// would; the function-local static above makes the order of start-up irrelevant.
[[maybe_unused]] const bool g_started = (PackwellApp::instance(), true);
} // namespace

void* allocateBlock(std::size_t size) {
    // A decoded level is written whole right after this: fresh small pages would cost more
    // than the decoding itself.
    if (size >= platform::LargeBlocks::kMinimum)
        return platform::LargeBlocks::allocate(size);
    return std::malloc(size ? size : 1);
}

void releaseBlock(void* block) {
    if (!platform::LargeBlocks::release(block))
        std::free(block);
}

char* duplicateString(const char* text, std::size_t length) {
    auto* out = static_cast<char*>(allocateBlock(length + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return out;
}

} // namespace packwell

QM_EXPORT void ReleaseMemory(void* block) {
    packwell::releaseBlock(block);
}
