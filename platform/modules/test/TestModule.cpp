#include <platform/PlatformApi.h>

QM_EXPORT int QmTestModuleAnswer() {
    return 42;
}

// Not exported: the loader must not find it.
extern "C" int QmTestModuleHidden() {
    return 7;
}
