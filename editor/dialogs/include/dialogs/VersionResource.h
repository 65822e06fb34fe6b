#pragma once

// The program's version information. Linux executables carry no version resource, so the
// program builds the same block in memory from its build settings: a version-info header,
// the fixed-information record and the "SpecialBuild" text. The splash and the application
// read it the way they would read the file's resource.

#include <cstddef>
#include <cstdint>
#include <platform/WinTypes.h>
#include <string>
#include <vector>

struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0; // 0xFEEF04BD
    DWORD dwStrucVersion = 0;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};

inline constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

struct ProgramVersion {
    WORD major = 0, minor = 0, patch = 0, build = 0;
    std::string specialBuild;
};

// The version this program was built as.
ProgramVersion CurrentProgramVersion();
// A version-info block for a version (the layout of a Windows version resource: header,
// "VS_VERSION_INFO", padding, the fixed record, then a string table holding "SpecialBuild").
std::vector<std::uint8_t> BuildVersionBlock(const ProgramVersion& version);
// The program's own block.
const std::vector<std::uint8_t>& ProgramVersionBlock();

// The fixed record found in a block: the first 4-byte aligned signature, read field by
// field. False when the block holds none (or too little after it).
bool FindFixedFileInfo(const std::uint8_t* block, std::size_t size, VS_FIXEDFILEINFO& info);
// The splash's build number: the low word of the product version's least significant double
// word; 0 when the block has no fixed record.
int BuildNumberFromBlock(const std::uint8_t* block, std::size_t size);
// The product version of a block's fixed record (major and minor from its most significant
// double word, patch and build from its least significant one). False when the block has no
// fixed record; the version is then left as it was.
bool ProductVersionFromBlock(const std::uint8_t* block, std::size_t size, ProgramVersion& version);
// The "SpecialBuild" text of a block made by BuildVersionBlock; empty when absent.
std::string SpecialBuildFromBlock(const std::uint8_t* block, std::size_t size);
