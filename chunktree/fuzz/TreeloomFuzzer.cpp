// Parses arbitrary bytes, compiles what parses, and checks that the compiled form is a
// fixed point: it parses again and compiles to the same bytes.

#include <Treeloom.h>
#include <cstdlib>
#include <cstring>
#include <platform/ByteReader.h>
#include <platform/DebugOutput.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setDebugSink([](std::string_view) {});
    return 0;
}

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RIFITEM* root = ParseRifBuffer(data, size);
    if (size >= 12 && platform::loadU32le(data + 8) <= size) {
        // The length-less entry point reads no further than the root's own length, so
        // it accepts nothing the bounded parse refuses.
        RIFITEM* bounded = ParseRif(data);
        check(!bounded || root);
        DeleteRifItem(bounded);
    }
    if (!root)
        return 0;

    uint32_t firstSize = 0;
    void* first = CompileRif(root, &firstSize);
    check(first != nullptr && firstSize >= 12);
    DeleteRifItem(root);

    RIFITEM* again = ParseRifBuffer(first, firstSize);
    check(again != nullptr);
    uint32_t secondSize = 0;
    void* second = CompileRif(again, &secondSize);
    check(second != nullptr && secondSize == firstSize && std::memcmp(first, second, firstSize) == 0);

    RemoveRifItem(GetChildRifItem(again), 1);
    DeleteRifItem(again);
    ReleaseBuffer(first);
    ReleaseBuffer(second);
    return 0;
}
