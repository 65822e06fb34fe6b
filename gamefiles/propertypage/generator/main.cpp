// quillmere-desktop-files OUTDIR: writes the desktop files the install puts under PREFIX/share
// (the MIME package, the two desktop entries naming the commands in PREFIX/bin, and the icons)
// into OUTDIR, from the same texts `fflprops --register` writes.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <packwell/AtomicFile.h>
#include <propertypage/DesktopFiles.h>
#include <string>
#include <system_error>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{"quillmere-desktop-files",
                                "usage: quillmere-desktop-files OUTDIR\n"
                                "Writes the desktop files of the install (the MIME package, the desktop\n"
                                "entries and the icons) into OUTDIR, as they go under PREFIX/share.\n"
                                "  --help, --version\n"};

// Whole or not at all, as every tool writes: a failure says which file and why.
bool write(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (const std::string refused = toolcli::outputRefused(path.string()); !refused.empty()) {
        std::fprintf(stderr, "quillmere-desktop-files: %s\n", refused.c_str());
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (packwell::writeFileAtomically(path.string(), {bytes, text.size()}, true) !=
        packwell::WriteResult::Written) {
        std::fprintf(stderr, "quillmere-desktop-files: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    if (words.size() != 1)
        return args.fail(words.empty() ? "missing operand OUTDIR" : "too many operands");
    namespace files = propertypage::desktopfiles;
    const std::filesystem::path out = words[0];
    const std::filesystem::path icons = out / "icons/hicolor/scalable";
    const bool ok =
        write(out / "mime/packages/quillmere.xml", files::mimePackage()) &&
        write(out / "applications/quillmere.desktop", files::editorEntry("quillmere")) &&
        write(out / "applications/quillmere-fflprops.desktop", files::viewerEntry("fflprops")) &&
        write(icons / "apps/quillmere.svg", files::applicationIcon()) &&
        write(icons / "mimetypes/application-x-zor-ffl.svg", files::documentIcon("FFL", "#b5651d")) &&
        write(icons / "mimetypes/application-x-zor-rif.svg", files::documentIcon("RIF", "#3d5a80"));
    return ok ? 0 : 1;
}
