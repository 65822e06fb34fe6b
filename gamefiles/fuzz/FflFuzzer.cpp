// Feeds arbitrary bytes to the FFL archive reader (as an archive image in memory) and walks the
// entries it accepts, then builds the archive again from them. Entries may overlap or cover the
// same data; each must point into the archive's one image, never into a copy of its own. The
// same bytes, as the start of a file too large to be read whole, go through the reader that
// loads entries on demand.

#include <algorithm>
#include <cstdlib>
#include <packwell/FflArchive.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The input at the start of a sparse file of just over the size read whole: what each entry
// loads on demand must be the file's bytes at its place.
void readOnDemand(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("ffl-fuzz", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size) ||
        ::ftruncate(fd, off_t(CFFLArchive::kWholeFileLimit + size)) != 0)
        std::abort();
    CFFLArchive archive("/proc/self/fd/" + std::to_string(fd));
    if (archive.read() != 0) {
        if (!archive.entries().empty() || archive.writable())
            std::abort();
        return;
    }
    auto expected = [&](std::uint64_t at) { return at < size ? data[at] : std::uint8_t(0); };
    std::uint64_t compared = 0;
    for (const auto& e : archive.entries()) {
        if (!archive.load(*e) || (e->size && !e->bytes()))
            std::abort();
        if (e->size == 0)
            continue;
        // Every byte while the work stays small, the first and the last beyond that.
        const bool whole = compared + e->size <= (8u << 20);
        for (std::uint64_t k = 0; k < e->size; k = whole || k + 1 == e->size ? k + 1 : e->size - 1)
            if (e->bytes()[k] != expected(e->fileOffset + k))
                std::abort();
        compared += whole ? e->size : 2;
    }
    // What was loaded lies in the one image, which is no larger than the file.
    if (archive.image().size() > CFFLArchive::kWholeFileLimit + size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readOnDemand(data, size);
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
