// Feeds arbitrary bytes to the FFL archive reader (as an archive image in memory) and walks the
// entries it accepts, then builds the archive again from them.

#include <cstdlib>
#include <packwell/FflArchive.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> copy(data, data + size);
    CFFLArchive archive("/nonexistent/fuzz.ffl");
    if (archive.readImage(copy) != 0) {
        if (!archive.entries().empty() || archive.writable())
            std::abort();
        return 0;
    }
    std::size_t total = 0;
    for (const auto& e : archive.entries()) {
        if (!e->loaded || e->data.size() != e->size)
            std::abort();
        total += e->name.size() + e->data.size();
    }
    // What was read writes back to an archive that reads the same.
    std::vector<std::uint8_t> image;
    if (total < (1u << 20) && archive.buildImage(image)) {
        CFFLArchive again("/nonexistent/again.ffl");
        if (again.readImage(image) != 0 || again.entries().size() != archive.entries().size())
            std::abort();
        for (std::size_t i = 0; i < archive.entries().size(); ++i)
            if (again.entries()[i]->data != archive.entries()[i]->data ||
                again.entries()[i]->name != archive.entries()[i]->name)
                std::abort();
    }
    return 0;
}
