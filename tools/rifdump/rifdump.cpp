// rifdump: prints a RIF chunk tree, or parses and writes it back. Compressed files
// ("REBCRIF1") are expanded first.
//   rifdump FILE                   one line per chunk: identifier, folder or leaf, payload bytes
//   rifdump --data FILE            the same, each leaf's line ending in its payload in hex, so two
//                                  files compare by their whole content
//   rifdump --recompile IN OUT     parse IN and write the compiled tree to OUT
//   rifdump --sample OUT           write a small sample level

#include <Treeloom.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <packwell/AtomicFile.h>
#include <packwell/RifCodec.h>
#include <platform/RegularFile.h>
#include <string>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

// Reads a RIF file whole, expands it when it starts with the compressed container's eight-byte
// signature, and parses it into a chunk tree held by a Tree handle that frees it on every return.
// The plain and --data modes walk that tree without recursion and print one line per chunk, with
// leaf payloads in hex for --data. --recompile compiles the parsed tree back into bytes, and
// --sample compiles a tree built in code; both write to a file beside the target and rename it
// into place. main accepts a single mode and checks the operand count, and for the writing modes
// the output path, before any file is read.
const toolcli::Program kProgram{"rifdump",
                                "usage: rifdump FILE\n"
                                "       rifdump --data FILE\n"
                                "       rifdump --recompile IN OUT\n"
                                "       rifdump --sample OUT\n"
                                "Prints a RIF chunk tree (plain or compressed): one line per chunk with its\n"
                                "identifier, folder or leaf, and payload bytes.\n"
                                "  --data FILE         prints every leaf's payload bytes too\n"
                                "  --recompile IN OUT  parses IN and writes the compiled tree to OUT\n"
                                "  --sample OUT        writes a small sample level to OUT\n"
                                "  --help, --version\n"};

// Nesting shown by indentation; deeper levels are numbered instead, so a hostile file of
// thousands of nested folders cannot make lines of tens of kilobytes.
constexpr int kMaxIndentDepth = 32;

// Lets unique_ptr hand the root item to DeleteRifItem, so every early return in main releases the
// tree.
struct TreeDeleter {
    void operator()(RIFITEM* item) const { DeleteRifItem(item); }
};
using Tree = std::unique_ptr<RIFITEM, TreeDeleter>;

// Frees the block CompileRif returns with ReleaseBuffer when compileTo returns, whether the write
// succeeded or not.
struct BufferDeleter {
    void operator()(void* buffer) const { ReleaseBuffer(buffer); }
};

int fail(const std::string& message) {
    std::fprintf(stderr, "rifdump: %s\n", message.c_str());
    return 1;
}

// Sets error to a message naming the path only when the read fails, and parseFile passes it on
// unchanged.
bool readFile(const char* path, std::vector<char>& out, std::string& error) {
    const platform::FileReadResult read = platform::readRegularFile(path, out);
    if (!read)
        error = "cannot read " + read.describe(path);
    return read.ok();
}

// Only the eight signature characters are compared, not the array's terminating NUL, and a file
// shorter than eight bytes counts as plain.
bool isCompressed(const std::vector<char>& bytes) {
    static const char kMagic[] = "REBCRIF1";
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kMagic, 8) == 0;
}

// Replaces bytes with the expanded content, so parseFile parses the same vector in both cases; on
// failure bytes is left as it was read.
bool expand(const char* path, std::vector<char>& bytes, std::string& error) {
    std::vector<std::uint8_t> plain;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (packwell::decompressRif({data, bytes.size()}, plain) != packwell::RifStatus::Ok) {
        error = std::string(path) + " is a damaged compressed RIF file";
        return false;
    }
    bytes.assign(plain.begin(), plain.end());
    return true;
}

// Writes beside the target and renames, so a failed write leaves an old file intact.
bool writeFile(const char* path, const void* data, std::size_t size, std::string& error) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (packwell::writeFileAtomically(path, {bytes, size}, true) == packwell::WriteResult::Written)
        return true;
    error = std::string("cannot write ") + path + ": " + std::strerror(errno);
    return false;
}

// Returns null with error set for any of three failures: the file cannot be read, the compressed
// container is damaged, or the bytes do not parse as chunks.
Tree parseFile(const char* path, std::string& error) {
    std::vector<char> bytes;
    if (!readFile(path, bytes, error) || (isCompressed(bytes) && !expand(path, bytes, error)))
        return nullptr;
    Tree root(ParseRifBuffer(bytes.data(), bytes.size()));
    if (!root)
        error = std::string(path) + " is not a valid RIF chunk file";
    return root;
}

// Reads at most eight bytes and stops early at a NUL, so a name need not be terminated. A byte
// outside printable ASCII, such as 0x01, becomes \x01; escaped holds those four characters plus
// the terminator.
std::string printable(const char* name) {
    std::string out;
    for (std::size_t i = 0; i < 8 && name[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

// The leading space separates the hex from the size on the dump line. Each byte gives two
// lowercase digits, high nibble first, so the bytes 0x02 0x00 print as " 0200".
std::string hex(const void* data, std::uint32_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<std::size_t>(size) * 2 + 1);
    out += ' ';
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::uint32_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// Preorder walk without recursion. After each line it descends to the first child if there is one;
// otherwise it climbs through parents until one has a next sibling. It stops when the climb
// reaches root, so root's own siblings are never visited, and depth follows every step down and
// up.
void print(RIFITEM* root, bool withData) {
    RIFITEM* item = root;
    int depth = 0;
    while (item) {
        uint32_t size = 0;
        const void* data = GetRifItemData(item, &size);
        // Deep trees keep a readable width: past the cap the depth is written out instead.
        const int indent = 2 * std::min(depth, kMaxIndentDepth);
        // For example, depth 40 gives 64 spaces, the cap's indent, followed by "[40] ".
        const std::string level = depth > kMaxIndentDepth ? "[" + std::to_string(depth) + "] " : "";
        const bool folder = IsRifItemFolder(item);
        // Folders never print hex, even with --data, and a leaf whose data pointer is null prints
        // only its size.
        const std::string bytes = withData && !folder && data ? hex(data, size) : std::string();
        std::printf("%*s%s%s %s %u%s\n", indent, "", level.c_str(), printable(GetRifItemName(item)).c_str(),
                    folder ? "folder" : "leaf", size, bytes.c_str());
        if (GetChildRifItem(item)) {
            item = GetChildRifItem(item);
            ++depth;
            continue;
        }
        // The climb returns to root only after all of root's descendants have been printed; the
        // next line then ends the walk.
        while (item != root && !GetNextRifItem(item)) {
            item = GetParentRifItem(item);
            --depth;
        }
        item = item == root ? nullptr : GetNextRifItem(item);
    }
}

// Returns the exit code: 0 once the compiled bytes are in place, and 1 with a message when
// compiling or writing fails.
int compileTo(RIFITEM* root, const char* path) {
    uint32_t size = 0;
    std::unique_ptr<void, BufferDeleter> compiled(CompileRif(root, &size));
    if (!compiled)
        return fail("cannot compile the tree");
    std::string error;
    if (!writeFile(path, compiled.get(), size, error))
        return fail(error);
    return 0;
}

// Appends the new item as folder's last child, so successive calls keep their order in the tree.
// The default empty string gives an item with no payload, and the length is narrowed to 32 bits.
RIFITEM* add(RIFITEM* folder, const char* name, bool isFolder, const std::string& data = {}) {
    RIFITEM* item = CreateRifItem(name, isFolder ? 1 : 0, data.data(), static_cast<uint32_t>(data.size()));
    InsertRifItem(item, folder, RIFITEM_LAST);
    return item;
}

// Builds a fixed tree under one root folder. Its leaves hold zero bytes of set lengths, one
// four-byte value and one text name, nested up to three folders deep.
Tree sample() {
    Tree root(CreateRifItem("REBINFF2", 1, nullptr, 0));
    add(root.get(), "RIFVERSN", false, std::string("\x02\x00\x00\x00", 4));
    RIFITEM* environment = add(root.get(), "REBENVDT", true);
    add(add(environment, "LIGHTSET", true), "LIGHTHDR", false, std::string(16, '\0'));
    RIFITEM* object = add(root.get(), "RBOBJECT", true);
    add(object, "OBJHEAD1", false, std::string(32, '\0'));
    RIFITEM* shape = add(object, "REBSHAPE", true);
    add(shape, "SHPHEAD1", false, std::string(24, '\0'));
    add(shape, "SHPRAWVT", false, std::string(96, '\0'));
    // The literal becomes a std::string without its terminator, so this payload is eight bytes
    // long.
    add(add(shape, "SHPEXTFL", true), "BMNAMEXT", false, "wall.rim");
    return root;
}

} // namespace

int main(int argc, char** argv) {
    enum Mode { Dump, Data, Recompile, Sample } mode = Dump;
    toolcli::Parser args(kProgram, argc, argv,
                         {{"data", no_argument, nullptr, 'd'},
                          {"recompile", no_argument, nullptr, 'r'},
                          {"sample", no_argument, nullptr, 's'}});
    // Once any option has set a mode, mode is no longer Dump, so a second option is refused, even
    // a repeat of the first.
    for (int opt; (opt = args.next()) != -1;) {
        if (mode != Dump)
            return args.fail("--data, --recompile and --sample exclude each other");
        mode = opt == 'd' ? Data : opt == 'r' ? Recompile : Sample;
    }
    if (args.finished())
        return args.exitCode();
    const std::vector<std::string> files = args.operands();
    // --recompile takes IN and OUT; every other mode takes one file.
    const std::size_t wanted = mode == Recompile ? 2 : 1;
    if (files.size() != wanted)
        return args.fail(files.size() < wanted ? "missing file operand" : "too many operands");
    // --recompile may write over its input (it is read whole first), but only into a file.
    if (mode == Sample || mode == Recompile)
        if (const std::string refused = toolcli::outputRefused(files.back()); !refused.empty())
            return fail(refused);
    // The sample tree is a temporary that lives until compileTo returns, and its Tree then frees
    // it.
    if (mode == Sample)
        return compileTo(sample().get(), files[0].c_str());
    std::string error;
    Tree root = parseFile(files[0].c_str(), error);
    if (!root)
        return fail(error);
    // The tree is compiled exactly as parsed and nothing compresses it again, so a compressed
    // input is written back as CompileRif's output.
    if (mode == Recompile)
        return compileTo(root.get(), files[1].c_str());
    print(root.get(), mode == Data);
    return 0;
}
