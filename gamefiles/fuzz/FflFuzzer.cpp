// Feeds arbitrary bytes to the FFL archive reader (as an archive image in memory) and walks the
// entries it accepts, then builds the archive again from them. Entries may overlap or cover the
// same data; each must point into the archive's one image, never into a copy of its own.

#include <algorithm>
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
    const auto image = archive.image();
    if (image.size() != size)
        std::abort();
    std::size_t total = 0;
    for (const auto& e : archive.entries()) {
        if (!e->loaded || !e->data.empty())
            std::abort();
        // The entry's bytes are the image's at its offset, inside the image.
        if (e->bytes() < image.data() || e->bytes() + e->size > image.data() + image.size() ||
            std::size_t(e->bytes() - image.data()) != e->fileOffset)
            std::abort();
        total += e->name.size() + e->size;
    }
    // What was read writes back to an archive that reads the same.
    std::vector<std::uint8_t> built;
    if (total < (1u << 20) && archive.buildImage(built)) {
        CFFLArchive again("/nonexistent/again.ffl");
        if (again.readImage(built) != 0 || again.entries().size() != archive.entries().size())
            std::abort();
        for (std::size_t i = 0; i < archive.entries().size(); ++i) {
            const CFFLEntry& a = *archive.entries()[i];
            const CFFLEntry& b = *again.entries()[i];
            if (a.name != b.name || a.size != b.size || !std::equal(a.bytes(), a.bytes() + a.size, b.bytes()))
                std::abort();
        }
    }
    return 0;
}
