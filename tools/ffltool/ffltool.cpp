// ffltool create OUT.ffl FILES...   an archive of the files, each named by its path as given
//                                   (with "\" between the parts, as the game writes them)
// ffltool list FILE                 size and name of every entry
// ffltool extract FILE NAME OUT     the first entry named NAME (any letter case, "/" or "\")
// Failures print Packwell's error code and text and exit with 1.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <packwell/Packwell.h>
#include <platform/DebugOutput.h>
#include <platform/RegularFile.h>
#include <string>

namespace {

int fail(const char* what) {
    PACKWELLERRORINFO info;
    const DWORD code = GetLastErrorInfo(&info);
    std::fprintf(stderr, "ffltool: %s: error %u: %s\n", what, code, code ? info.szText : "(no error code)");
    return 1;
}

int usage() {
    std::fprintf(stderr, "usage: ffltool create OUT.ffl FILES...\n"
                         "       ffltool list FILE\n"
                         "       ffltool extract FILE NAME OUT\n");
    return 2;
}

std::string gameName(std::string name) {
    for (char& c : name) {
        if (c == '/')
            c = '\\';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

// Opens an existing archive; an archive that is not one is reported, not listed as empty.
HFFL openArchive(const char* path) {
    // The archive entry points never clear the last error; nothing has set one before this call
    // in this program, so any code afterwards is the open's own.
    HFFL archive = CreateFFLFile(path, TRUE);
    if (archive == INVALID_HFFL || !archive) {
        fail("opening");
        return nullptr;
    }
    PACKWELLERRORINFO after;
    if (GetLastErrorInfo(&after) != 0) {
        fail("reading");
        CloseFFLFile(archive);
        return nullptr;
    }
    return archive;
}

int create(int count, char** files, const char* out) {
    HFFL archive = CreateFFLFile(out, FALSE);
    if (archive == INVALID_HFFL || !archive)
        return fail("creating");
    for (int i = 0; i < count; ++i) {
        std::string data;
        if (const auto read = platform::readRegularFile(files[i], data); !read) {
            std::fprintf(stderr, "ffltool: %s\n", read.describe(files[i]).c_str());
            // Closing an unchanged archive writes nothing.
            CloseFFLFile(archive);
            return 1;
        }
        std::string name = files[i];
        for (char& c : name)
            if (c == '/')
                c = '\\';
        // Empty files cannot be added: AddData refuses size 0.
        if (!AddData(archive, name.c_str(), data.data(), DWORD(data.size()))) {
            fail(files[i]);
            return 1;
        }
    }
    return CloseFFLFile(archive) ? 0 : fail("writing");
}

int list(const char* path) {
    HFFL archive = openArchive(path);
    if (!archive)
        return 1;
    FFLPOSITION position = GetFirstFFLFileInfoPosition(archive);
    FFLFILEINFO info;
    while (GetNextFFLFileInfo(&position, &info))
        // The names come from the archive: control characters are shown, not sent to the terminal.
        std::printf("%10u  %s\n", info.dwSize, platform::escapeControlCharacters(info.pszName).c_str());
    CloseFFLFile(archive);
    return 0;
}

int extract(const char* path, const char* name, const char* out) {
    HFFL archive = openArchive(path);
    if (!archive)
        return 1;
    const std::string wanted = gameName(name);
    FFLPOSITION position = GetFirstFFLFilePosition(archive);
    FFLFILE file;
    int result = -1;
    while (result < 0 && GetNextFFLFile(&position, &file)) {
        if (gameName(file.pszName) != wanted)
            continue;
        if (!file.pData && file.dwSize == 0 && GetLastErrorInfo(nullptr) != 0) {
            result = fail("reading the entry");
            break;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(file.pData);
        result =
            packwell::writeFileAtomically(out, {bytes, file.dwSize}, true) == packwell::WriteResult::Written
                ? 0
                : 1;
        if (result)
            std::fprintf(stderr, "ffltool: cannot write %s: %s\n", out, std::strerror(errno));
    }
    CloseFFLFile(archive);
    if (result < 0) {
        std::fprintf(stderr, "ffltool: %s has no entry %s\n", path, name);
        return 1;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "create") == 0)
        return create(argc - 3, argv + 3, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return list(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "extract") == 0)
        return extract(argv[2], argv[3], argv[4]);
    return usage();
}
