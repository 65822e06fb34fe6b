// Feeds arbitrary names to confinePath over a small folder with links inside and out, and checks
// that whatever it accepts really lies inside the folder, and that a batch of lookups (which
// reads each folder once) answers exactly as a lookup alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_root;
fs::path g_folder;

void removeFixture() {
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

void makeFixture() {
    std::string pattern = (fs::temp_directory_path() / "qm-paths-fuzz-XXXXXX").native();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = fs::canonical(pattern);
    g_folder = g_root / "game";
    fs::create_directories(g_folder / "graphics" / "Sub");
    fs::create_directories(g_folder / "Graphics");
    fs::create_directories(g_root / "outside" / "deep");
    fs::create_directories(g_root / "game2");
    std::ofstream(g_folder / "graphics" / "wall.rim") << "x";
    std::ofstream(g_folder / "graphics" / "Sub" / "floor.rim") << "x";
    std::ofstream(g_folder / "graphics" / "Cr\xc3\xbcte.rim") << "x";
    std::ofstream(g_folder / "graphics" / "CR\xc3\xbcTE.rim") << "x";
    std::ofstream(g_folder / "graphics" / "B\xe4r.rim") << "x";
    std::ofstream(g_root / "outside" / "secret.txt") << "x";
    fs::create_directory_symlink("Sub", g_folder / "graphics" / "inner");
    fs::create_directory_symlink("..", g_folder / "graphics" / "up");
    fs::create_directory_symlink("../../outside", g_folder / "graphics" / "out");
    fs::create_directory_symlink("../game2", g_folder / "sib");
    fs::create_directory_symlink("/", g_folder / "rootlink");
    fs::create_symlink("../outside/secret.txt", g_folder / "secret.rim");
    fs::create_symlink("../outside/new.rim", g_folder / "dangle.rim");
    fs::create_symlink("loop", g_folder / "loop");
    std::atexit(removeFixture);
}

// Where a path leads, independently of the code under test: the kernel's answer for the part
// that exists, then the rest as text. A dangling link on the way has no answer: the fixture
// holds only one, and it points out.
bool leadsInside(const fs::path& path, const fs::path& root) {
    const fs::path relative = path.lexically_relative(g_folder);
    if (relative.empty() || *relative.begin() == "..")
        return false;
    fs::path prefix = g_folder;
    for (const fs::path& part : relative) {
        if (part == "..")
            return false;
        prefix /= part;
        std::error_code ec;
        if (fs::exists(prefix, ec)) {
            const std::string real = fs::canonical(prefix, ec).native();
            if (ec || (real != root.native() && real.rfind(root.native() + "/", 0) != 0))
                return false;
        } else if (fs::is_symlink(fs::symlink_status(prefix, ec))) {
            return false;
        } else {
            return true; // nothing exists below a missing part
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_root.empty())
        makeFixture();
    const std::string name(reinterpret_cast<const char*>(data), size);
    const platform::ConfinedPath result = platform::confinePath(g_folder, name);
    {
        platform::PathLookupBatch batch;
        const platform::ConfinedPath batched = platform::confinePath(g_folder, name);
        if (batched.refusal() != result.refusal() || batched.path() != result.path() ||
            batched.message() != result.message()) {
            std::fprintf(stderr, "a batch answers otherwise: %s -> %s\n", name.c_str(),
                         batched.path().c_str());
            std::abort();
        }
    }
    if (!result.ok()) {
        if (result.path() != fs::path() || result.message().empty())
            std::abort();
        return 0;
    }
    if (name.find('\0') != std::string::npos || platform::classifyPath(name) != platform::PathKind::Relative)
        std::abort();
    if (!leadsInside(result.path(), g_folder)) {
        std::fprintf(stderr, "accepted a name that leads out: %s -> %s\n", name.c_str(),
                     result.path().c_str());
        std::abort();
    }
    return 0;
}
