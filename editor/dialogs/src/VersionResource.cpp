/*
 * Builds and reads a version record laid out like a VS_VERSION_INFO block: a header, the 52-byte
 * fixed record with the program's version, and one "SpecialBuild" string. BuildVersionBlock writes
 * the record from a ProgramVersion, and ProgramVersionBlock keeps one built from the compile-time
 * version macros. The readers scan a block in 4-byte steps, looking either for the fixed record's
 * signature or for the string's key. They catch the reader's ReadError, so a short or truncated
 * block yields 0, false or an empty string instead of throwing.
 */
#include <dialogs/VersionResource.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>

#ifndef QM_SPECIAL_BUILD
#define QM_SPECIAL_BUILD ""
#endif

namespace {

// Each char is widened from its own byte, so only ASCII keys read back unchanged. A zero unit ends
// the key.
void writeWideKey(platform::ByteWriter& out, const std::string& key) {
    for (char c : key)
        out.u16le(static_cast<std::uint8_t>(c));
    out.u16le(0);
}

// Aligns on the writer's size, which matches the block's own alignment because the block starts at
// offset 0.
void padTo4(platform::ByteWriter& out) {
    while (out.size() % 4)
        out.u8(0);
}

const char* const kSpecialBuildKey = "SpecialBuild";

} // namespace

ProgramVersion CurrentProgramVersion() {
    ProgramVersion v;
    v.major = QM_VERSION_MAJOR;
    v.minor = QM_VERSION_MINOR;
    v.patch = QM_VERSION_PATCH;
    v.build = QM_BUILD_NUMBER;
    v.specialBuild = QM_SPECIAL_BUILD;
    return v;
}

// For an empty specialBuild the block is 124 bytes. The 6-byte header plus the 32-byte key make
// 38, padded to 40. The 52-byte fixed record brings it to 92, and 26 bytes for "SpecialBuild"
// bring it to 118, padded to 120. The 2 bytes of the empty value make 122, padded to 124.
std::vector<std::uint8_t> BuildVersionBlock(const ProgramVersion& version) {
    platform::ByteWriter out;
    out.u16le(0);  // total length, patched below
    out.u16le(52); // the fixed record's length
    out.u16le(0);  // binary
    writeWideKey(out, "VS_VERSION_INFO");
    padTo4(out);
    // Example: version 2.0.0 build 3834 gives ms 0x00020000 and ls 3834. The same pair fills both
    // the file version and the product version.
    const DWORD ms = (DWORD(version.major) << 16) | version.minor;
    const DWORD ls = (DWORD(version.patch) << 16) | version.build;
    const DWORD fields[13] = {kFixedInfoSignature, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 1, 0, 0, 0};
    for (DWORD f : fields)
        out.u32le(f);
    // One string: the key, then the value, both as wide text (enough for our own reader).
    writeWideKey(out, kSpecialBuildKey);
    padTo4(out);
    writeWideKey(out, version.specialBuild);
    padTo4(out);
    std::vector<std::uint8_t> bytes = out.take();
    // The length field holds 16 bits, and the cast keeps only the low 16 bits of a larger size.
    const auto total = static_cast<std::uint16_t>(bytes.size());
    bytes[0] = static_cast<std::uint8_t>(total & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(total >> 8);
    return bytes;
}

const std::vector<std::uint8_t>& ProgramVersionBlock() {
    // Built once, on the first call, and shared by every later caller.
    static const std::vector<std::uint8_t> block = BuildVersionBlock(CurrentProgramVersion());
    return block;
}

bool FindFixedFileInfo(const std::uint8_t* block, std::size_t size, VS_FIXEDFILEINFO& info) {
    if (!block)
        return false;
    try {
        platform::ByteReader in(block, size);
        // The block's start counts as aligned: the search walks 4-byte steps from there.
        for (std::size_t at = 0; at + 52 <= size; at += 4) {
            in.seek(at);
            if (in.u32le() != kFixedInfoSignature)
                continue;
            in.seek(at);
            DWORD* fields[13] = {&info.dwSignature,     &info.dwStrucVersion,     &info.dwFileVersionMS,
                                 &info.dwFileVersionLS, &info.dwProductVersionMS, &info.dwProductVersionLS,
                                 &info.dwFileFlagsMask, &info.dwFileFlags,        &info.dwFileOS,
                                 &info.dwFileType,      &info.dwFileSubtype,      &info.dwFileDateMS,
                                 &info.dwFileDateLS};
            for (DWORD* f : fields)
                *f = in.u32le();
            return true;
        }
    } catch (const platform::ReadError&) {
    }
    return false;
}

int BuildNumberFromBlock(const std::uint8_t* block, std::size_t size) {
    VS_FIXEDFILEINFO info;
    if (!FindFixedFileInfo(block, size, info))
        return 0;
    // The build is the low 16 bits of the product version's low word, or 0 when no fixed record is
    // found.
    return static_cast<int>(info.dwProductVersionLS & 0xFFFF);
}

bool ProductVersionFromBlock(const std::uint8_t* block, std::size_t size, ProgramVersion& version) {
    VS_FIXEDFILEINFO info;
    if (!FindFixedFileInfo(block, size, info))
        return false;
    // Only the four numbers are set; specialBuild keeps whatever the caller had in it.
    version.major = static_cast<WORD>(info.dwProductVersionMS >> 16);
    version.minor = static_cast<WORD>(info.dwProductVersionMS & 0xFFFF);
    version.patch = static_cast<WORD>(info.dwProductVersionLS >> 16);
    version.build = static_cast<WORD>(info.dwProductVersionLS & 0xFFFF);
    return true;
}

std::string SpecialBuildFromBlock(const std::uint8_t* block, std::size_t size) {
    if (!block)
        return {};
    try {
        platform::ByteReader in(block, size);
        // Reads UTF-16 units up to a zero unit, turning each unit above 0x7F into '?'. A missing
        // terminator runs past the end and ends in ReadError.
        auto readWide = [&in]() {
            std::string text;
            for (;;) {
                const std::uint16_t c = in.u16le();
                if (c == 0)
                    break;
                text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            }
            return text;
        };
        for (std::size_t at = 0; at + 2 <= size; at += 4) {
            in.seek(at);
            if (readWide() != kSpecialBuildKey)
                continue;
            // The value starts at the next 4-byte boundary after the key, as padTo4 laid it out.
            while (in.position() % 4)
                in.skip(1);
            return readWide();
        }
    } catch (const platform::ReadError&) {
    }
    return {};
}
