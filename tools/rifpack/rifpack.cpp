// rifpack c IN OUT   compresses a file into a "REBCRIF1" container
// rifpack d IN OUT   expands a container again
// Failures print Packwell's error code and text, or the system's reason, and exit with 1.
// OUT may be IN: the input is read whole before anything is written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <platform/RegularFile.h>
#include <string>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{"rifpack",
                                "usage: rifpack c|d IN OUT\n"
                                "Compresses (c) a RIF file into the game's compressed container, or\n"
                                "expands (d) a container again.\n"
                                "  --help, --version\n"};

constexpr char kCompressedMagic[] = "REBCRIF1";

// `cause` is errno as the failing call left it (0 before the call): Packwell keeps the system's
// reason there when a file cannot be read or memory runs out.
int fail(const char* file, const char* what, int cause = 0) {
    PACKWELLERRORINFO info;
    const DWORD code = GetLastErrorInfo(&info);
    if (cause != 0 && code == 0)
        std::fprintf(stderr, "rifpack: %s: %s: %s\n", file, what, std::strerror(cause));
    else if (cause != 0 && code == packwell::kErrorOpenFailed)
        std::fprintf(stderr, "rifpack: %s: %s: %s (error %u: %s)\n", file, what, std::strerror(cause), code,
                     info.szText);
    else
        std::fprintf(stderr, "rifpack: %s: %s: error %u: %s\n", file, what, code,
                     code ? info.szText : "(no error code)");
    return 1;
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
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    if (words.size() != 3)
        return args.fail(words.size() < 3 ? "missing operand" : "too many operands");
    if (words[0] != "c" && words[0] != "d")
        return args.fail("unknown command '" + words[0] + "' (c or d)");
    const char* in = words[1].c_str();
    const char* out = words[2].c_str();
    // Packing in place is what the tool is for (IN is read whole before OUT is written), but
    // OUT must be a file: a folder or a FIFO would be blamed on the input otherwise.
    if (const std::string refused = toolcli::outputRefused(out); !refused.empty()) {
        std::fprintf(stderr, "rifpack: %s\n", refused.c_str());
        return 1;
    }
    if (words[0] == "c") {
        std::string data;
        if (const auto read = platform::readRegularFile(in, data); !read) {
            std::fprintf(stderr, "rifpack: %s\n", read.describe(in).c_str());
            return 1;
        }
        // Packed twice, a level opens nowhere: the editor and the game expand it once.
        if (data.size() >= 8 && std::memcmp(data.data(), kCompressedMagic, 8) == 0) {
            std::fprintf(stderr, "rifpack: %s is already compressed (it starts with \"%s\"): nothing written\n",
                         in, kCompressedMagic);
            return 1;
        }
        if (!data.empty()) {
            if (CompressRIFFile(data.data(), DWORD(data.size()), out, TRUE) >= 0)
                return 0;
            // Everything about the input was settled before the file was made: a failure here is
            // the output's, and errno holds its reason.
            const int cause = errno;
            PACKWELLERRORINFO info;
            if (GetLastErrorInfo(&info) == packwell::kErrorOpenFailed && cause != 0) {
                std::fprintf(stderr, "rifpack: cannot write %s: %s\n", out, std::strerror(cause));
                return 1;
            }
            return fail(in, "compressing");
        }
        // An empty input still makes a container (the file entry point refuses size 0).
        DWORD size = 0;
        void* block = CompressRIF(data.data(), 0, &size);
        if (!block)
            return fail(in, "compressing");
        const bool written = writeOut(out, block, size);
        ReleaseMemory(block);
        return written ? 0 : 1;
    }
    if (const std::string refused = toolcli::inputRefused(in); !refused.empty()) {
        std::fprintf(stderr, "rifpack: %s\n", refused.c_str());
        return 1;
    }
    DWORD size = 0;
    errno = 0;
    void* block = DecompressRIFFile(in, &size);
    if (!block)
        return fail(in, "expanding", errno);
    const bool written = writeOut(out, block, size);
    ReleaseMemory(block);
    return written ? 0 : 1;
}
