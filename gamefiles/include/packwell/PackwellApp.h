#pragma once

#include <cstddef>
#include <packwell/Packwell.h>

// The library's module object: it marks the library ready when the library is loaded, and names
// where the library's own profile lives. Every entry point but InitHelperDLL checks the flag first.

namespace packwell {

class PackwellApp {
public:
    static PackwellApp& instance();

    bool isReady() const { return m_ready; }
    // Tests take the library out of service to check that every entry point refuses at once.
    void setReady(bool ready) { m_ready = ready; }

    // The profile root ("Software\<key>\<profile name>\<section>") of the library.
    static constexpr const char* kRegistryKey = PACKWELL_REGISTRY_KEY;
    static constexpr const char* kProfileName = PACKWELL_PROFILE_NAME;

private:
    PackwellApp();
    bool m_ready = false;
};

inline bool libraryReady() {
    return PackwellApp::instance().isReady();
}

// Blocks handed to callers go back through ReleaseMemory (releaseBlock inside the library):
// small ones come from the C heap, large ones from platform::LargeBlocks.
void* allocateBlock(std::size_t size);
void releaseBlock(void* block);
char* duplicateString(const char* text, std::size_t length);

} // namespace packwell
