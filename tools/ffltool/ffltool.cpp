// ffltool create OUT.ffl FILES...   an archive of the files, each named by its path as given
//                                   (with "\" between the parts, as the game writes them)
// ffltool list FILE                 size and name of every entry
// ffltool extract FILE NAME OUT     the first entry named NAME (any letter case, "/" or "\")
// Failures print Packwell's error code and text, with the system's reason when there is one,
// and exit with 1.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <packwell/Packwell.h>
#include <platform/DebugOutput.h>
#include <platform/RegularFile.h>
#include <string>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{
    "ffltool", "usage: ffltool create OUT.ffl FILES...\n"
               "       ffltool list FILE\n"
               "       ffltool extract FILE NAME OUT\n"
               "Writes, lists or unpacks FFL archives.\n"
               "  create   an archive of the files, each named by its path as given\n"
               "  list     size and name of every entry\n"
               "  extract  the first entry named NAME (any letter case, \"/\" or \"\\\") into OUT\n"
               "  --help, --version\n"};

// `cause` is errno as the failing call left it (0 before the call): Packwell keeps the system's
// reason there when a file could not be opened, read or written, or memory ran out.
int fail(const char* file, const std::string& what, int cause = 0) {
    PACKWELLERRORINFO info;
    const DWORD code = GetLastErrorInfo(&info);
    const char* text = code ? info.szText : "(no error code)";
    if (cause != 0)
        std::fprintf(stderr, "ffltool: %s: %s: %s (error %u: %s)\n", file, what.c_str(), std::strerror(cause), code,
                     text);
    else
        std::fprintf(stderr, "ffltool: %s: %s: error %u: %s\n", file, what.c_str(), code, text);
    return 1;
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
    if (const std::string refused = toolcli::inputRefused(path); !refused.empty()) {
        std::fprintf(stderr, "ffltool: %s\n", refused.c_str());
        return nullptr;
    }
    errno = 0;
    HFFL archive = CreateFFLFile(path, TRUE);
    const int cause = errno;
    if (archive == INVALID_HFFL || !archive) {
        fail(path, "opening", cause);
        return nullptr;
    }
    PACKWELLERRORINFO after;
    if (GetLastErrorInfo(&after) != 0) {
        fail(path, "reading", cause);
        CloseFFLFile(archive);
        return nullptr;
    }
    return archive;
}

int create(int count, char** files, const char* out) {
    HFFL archive = CreateFFLFile(out, FALSE);
    if (archive == INVALID_HFFL || !archive)
        return fail(out, "creating");
    for (int i = 0; i < count; ++i) {
        std::string data;
        if (const auto read = platform::readRegularFile(files[i], data); !read) {
            std::fprintf(stderr, "ffltool: %s\n", read.describe(files[i]).c_str());
            // Not closed: closing would write the files added so far over OUT. The handle goes
            // with the process.
            return 1;
        }
        std::string name = files[i];
        for (char& c : name)
            if (c == '/')
                c = '\\';
        // Empty files cannot be added: AddData refuses size 0.
        errno = 0;
        if (!AddData(archive, name.c_str(), data.data(), DWORD(data.size()))) {
            fail(files[i], "adding", errno);
            return 1;
        }
    }
    errno = 0;
    if (CloseFFLFile(archive))
        return 0;
    return fail(out, "writing", errno);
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
        const int cause = errno;
        if (gameName(file.pszName) != wanted)
            continue;
        if (!file.pData && file.dwSize == 0 && GetLastErrorInfo(nullptr) != 0) {
            result = fail(path, std::string("reading the entry ") + name, cause);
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
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    const std::string command = words.empty() ? std::string() : words[0];
    const std::size_t count = words.size();
    if (command == "create" && count == 2)
        return args.fail("'create' needs the files to put into " + words[1]);
    if (command == "list" && count == 2)
        return list(words[1].c_str());
    if ((command == "create" && count >= 3) || (command == "extract" && count == 4)) {
        // The archive made from files, or the entry taken out of an archive, never replaces them.
        const bool creating = command == "create";
        const std::string& out = creating ? words[1] : words[3];
        const std::vector<std::string> inputs =
            creating ? std::vector<std::string>(words.begin() + 2, words.end()) : std::vector<std::string>{words[1]};
        if (const std::string same = toolcli::outputIsAnInput(out, inputs); !same.empty())
            return args.fail(same);
        if (const std::string refused = toolcli::outputRefused(out); !refused.empty()) {
            std::fprintf(stderr, "ffltool: %s\n", refused.c_str());
            return 1;
        }
        if (!creating)
            return extract(words[1].c_str(), words[2].c_str(), out.c_str());
        std::vector<char*> files;
        for (std::size_t i = 2; i < count; ++i)
            files.push_back(const_cast<char*>(words[i].c_str()));
        return create(int(files.size()), files.data(), out.c_str());
    }
    if (command.empty())
        return args.fail("missing command");
    if (command != "create" && command != "list" && command != "extract")
        return args.fail("unknown command '" + command + "'");
    return args.fail("wrong number of operands for '" + command + "'");
}
