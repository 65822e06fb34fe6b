// quillmere-desktop-files OUTDIR: writes the desktop files the install puts under PREFIX/share
// (the MIME package, the two desktop entries naming the commands in PREFIX/bin, and the icons)
// into OUTDIR, from the same texts `fflprops --register` writes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <propertypage/DesktopFiles.h>
#include <string>
#include <system_error>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{"quillmere-desktop-files",
                                "usage: quillmere-desktop-files OUTDIR\n"
                                "Writes the desktop files of the install (the MIME package, the desktop\n"
                                "entries and the icons) into OUTDIR, as they go under PREFIX/share.\n"
                                "  --help, --version\n"};

bool write(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "quillmere-desktop-files: cannot write %s\n", path.c_str());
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
