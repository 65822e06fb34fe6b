#include <cstddef>
#include <cstdint>
#include <hidebank/DdsImage.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const hidebank::DdsImage image = hidebank::DdsImage::decode({data, size});
        // Every level read must have exactly the pixels its size calls for.
        for (const hidebank::DdsLevel& level : image.levels())
            if (level.pixels.size() != std::size_t(level.width) * level.height)
                __builtin_trap();
    } catch (const hidebank::DdsFormatError&) {
    }
    return 0;
}
