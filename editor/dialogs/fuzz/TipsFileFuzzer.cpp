// Any bytes as "tips.txt": reading tips never loops without end and never reads out of bounds,
// and every tip shown is a piece of the file, shorter than a line buffer, without its line end,
// and never a line that begins with a blank, a tab, a line end or ";".

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    const std::string file(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < 8 && tips.GetNextTipString(); ++i) {
        const std::string tip = tips.DisplayTip();
        if (tip.size() >= CTipsFile::kMaxLine || tip.find('\n') != std::string::npos ||
            (!tip.empty() && tip.back() == '\r') || file.find(tip) == std::string::npos ||
            (!tip.empty() && std::strchr(" \t;", tip[0])))
            std::abort();
    }
    return 0;
}
