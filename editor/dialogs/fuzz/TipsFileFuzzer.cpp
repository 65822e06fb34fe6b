// Any bytes as "tips.txt": reading tips never loops without end and never reads out of bounds.

#include <cstdint>
#include <dialogs/TipsFile.h>
#include <filesystem>
#include <fstream>
#include <platform/RegistryStore.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::ScopedMemoryRegistry registry;
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("qm-tips-fuzz-" + std::to_string(::getpid()) + ".txt"))
            .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Profile profile("Brannock Software Development", "Quillmere");
    CTipsFile tips(profile, nullptr);
    tips.Open(path);
    for (int i = 0; i < 8 && tips.GetNextTipString(); ++i)
        (void)tips.DisplayTip();
    return 0;
}
