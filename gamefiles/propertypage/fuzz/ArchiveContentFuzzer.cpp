// Any bytes as an ".ffl" file shown on the Content page: the page is read without a crash, its
// every size stays within the file, and a file that is not understood lists nothing but says so.

#include <cstdint>
#include <cstdlib>
#include <propertypage/ArchiveContent.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz.ffl", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    const auto page = propertypage::ArchiveContent::read("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    // Entries may share data, so each size alone is bounded by the file.
    for (const auto& row : page.rows())
        if (row.size > size)
            std::abort();
    if (!page.problem().empty() && page.count() != 0)
        std::abort();
    return 0;
}
