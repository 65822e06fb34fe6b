// Feeds arbitrary bytes to the RIM (IFF ILBM) reader and decodes every image it finds in every
// output mode, then serialises the tree.

#include <cstdlib>
#include <packwell/Packwell.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    // A copy of exactly the input's length, so that a read past it is caught.
    std::vector<std::uint8_t> copy(data, data + size);
    HRIM handle = GetRIMFileInfo(copy.empty() ? reinterpret_cast<const std::uint8_t*>("") : copy.data(),
                                 DWORD(copy.size()), &info);
    if (!handle || handle == INVALID_HRIM)
        return 0;
    const LONG images = info.dwImages > 8 ? 8 : LONG(info.dwImages);
    for (LONG image = 0; image <= images + 1; ++image) {
        for (DWORD mode : {RIM_GET_PALETTE, RIM_GET_RGB}) {
            DWORD needed = 0;
            if (!DecompressRIM(handle, image, mode, nullptr, &needed) || needed > (1u << 24))
                continue;
            std::vector<std::uint8_t> out(needed);
            DWORD capacity = needed;
            DecompressRIM(handle, image, mode, out.data(), &capacity);
            if (capacity > needed)
                std::abort();
        }
        HRIMBITMAP bitmap = nullptr;
        DWORD capacity = sizeof bitmap;
        DWORD needed = 0;
        if (DecompressRIM(handle, image, RIM_GET_RGB, nullptr, &needed) && needed <= (1u << 24) &&
            DecompressRIM(handle, image, RIM_GET_BITMAP, &bitmap, &capacity))
            ReleaseMemory(bitmap);
    }
    DWORD serialised = 0;
    ReleaseMemory(CompressRIM(handle, &serialised));
    if (CloseRIMHandle(handle) != 1)
        std::abort();
    return 0;
}
