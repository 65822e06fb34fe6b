// rifpack c IN OUT   compresses a file into a "REBCRIF1" container
// rifpack d IN OUT   expands a container again
// Failures print Packwell's error code and text and exit with 1.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <packwell/Packwell.h>
#include <platform/RegularFile.h>
#include <string>

namespace {

int fail(const char* what) {
    PACKWELLERRORINFO info;
    const DWORD code = GetLastErrorInfo(&info);
    std::fprintf(stderr, "rifpack: %s: error %u: %s\n", what, code, code ? info.szText : "(no error code)");
    return 1;
}

int usage() {
    std::fprintf(stderr, "usage: rifpack c|d IN OUT\n");
    return 2;
}

bool writeOut(const char* path, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (packwell::writeFileAtomically(path, {bytes, size}, true) == packwell::WriteResult::Written)
        return true;
    std::fprintf(stderr, "rifpack: cannot write %s: %s\n", path, std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strlen(argv[1]) != 1)
        return usage();
    const char* in = argv[2];
    const char* out = argv[3];
    if (argv[1][0] == 'c') {
        std::string data;
        if (const auto read = platform::readRegularFile(in, data); !read) {
            std::fprintf(stderr, "rifpack: %s\n", read.describe(in).c_str());
            return 1;
        }
        if (!data.empty())
            return CompressRIFFile(data.data(), DWORD(data.size()), out, TRUE) < 0 ? fail("compressing") : 0;
        // An empty input still makes a container (the file entry point refuses size 0).
        DWORD size = 0;
        void* block = CompressRIF(data.data(), 0, &size);
        if (!block)
            return fail("compressing");
        const bool written = writeOut(out, block, size);
        ReleaseMemory(block);
        return written ? 0 : 1;
    }
    if (argv[1][0] == 'd') {
        DWORD size = 0;
        void* block = DecompressRIFFile(in, &size);
        if (!block)
            return fail("expanding");
        const bool written = writeOut(out, block, size);
        ReleaseMemory(block);
        return written ? 0 : 1;
    }
    return usage();
}
