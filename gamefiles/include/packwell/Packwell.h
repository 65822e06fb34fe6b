#pragma once

// Packwell: the game-file helper library. RIF compression ("REBCRIF1" containers), RIM images
// (IFF ILBM), FFL archives with their index "fastfile\ffinfo.txt", the game folder, and the
// last-error store with its English and German texts. Every entry point is plain C; the editor
// binds them through PACKWELLEXPORT (InitHelperDLL), the texture studio by name.
//
// Records that hold pointers (the function table, FFLFILE, FFLFILEINFO, handles and archive
// positions) are at the native pointer width of the build; the file formats stay byte-exact.

#include <cstdint>
#include <platform/PlatformApi.h>
#include <platform/WinTypes.h>

// ---------------------------------------------------------------------------------------------
// Handles and records

struct RIMChunk;
typedef RIMChunk* HRIM; // a RIM chunk tree
#define INVALID_HRIM (reinterpret_cast<HRIM>(static_cast<intptr_t>(-1)))

class CFFLArchive;
typedef CFFLArchive* HFFL; // an open FFL archive
#define INVALID_HFFL (reinterpret_cast<HFFL>(static_cast<intptr_t>(-1)))
typedef uintptr_t FFLPOSITION; // an entry of an archive, 0 = none

// One picture of a RIM file (28 bytes).
struct RIMIMAGEINFO {
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwPlanes;
    BYTE bMasked;       // masking != 0
    BYTE bHasMaskPlane; // masking bit 0
    BYTE reserved[2];
    DWORD dwTransparentColor; // 0x00BBGGRR, only when masked
    DWORD dwColors;
    DWORD dwReserved;
};

// What GetRIMFileInfo reports and CreateRIM builds from (104 bytes; the caller sets dwSize).
struct RIMFILEINFO {
    DWORD dwSize; // 104
    DWORD dwDataSize;
    DWORD dwImages; // every image found; only the first three have a record
    DWORD dwTran1;  // read by CreateRIM only
    DWORD dwTran2;  // read by CreateRIM only
    RIMIMAGEINFO images[3];
};
static_assert(sizeof(RIMIMAGEINFO) == 28 && sizeof(RIMFILEINFO) == 104);

#define RIM_GET_PALETTE 0x10000u
#define RIM_GET_RGB 0x20000u
#define RIM_GET_BITMAP 0x40000u

// The bitmap RIM_GET_BITMAP hands out in place of a Windows DIB section: one block holding the
// header and the 24-bit pixels (B, G, R), rows top-down, each row lPitch bytes (a multiple of 4).
// The caller owns it and frees it with ReleaseMemory.
struct RIMBITMAP {
    DWORD biSize; // 40, as the DIB header it stands for
    LONG biWidth;
    LONG biHeight;       // negative: top-down rows
    WORD biPlanes;       // 1
    WORD biBitCount;     // 24
    DWORD biCompression; // 0
    DWORD biClrUsed;
    DWORD biClrImportant;
    LONG lPitch; // bytes per row
    BYTE* pBits; // the first (top) row, inside this block
};
typedef RIMBITMAP* HRIMBITMAP;

// An archive entry with its data (GetNextFFLFile).
struct FFLFILE {
    char* pszName;
    DWORD dwSize;
    void* pData;
};
// An archive entry without its data (GetNextFFLFileInfo).
struct FFLFILEINFO {
    char* pszName;
    DWORD dwSize;
    void* hEntry;
};

// GetLastErrorInfo's record (133 bytes).
#pragma pack(push, 1)
struct PACKWELLERRORINFO {
    DWORD dwCode;
    char szText[129];
};
#pragma pack(pop)
static_assert(sizeof(PACKWELLERRORINFO) == 133);

// ---------------------------------------------------------------------------------------------
// Entry point types, in the order of the function table

typedef HFFL (*PFN_CreateFFLFile)(const char* name, BOOL openExisting);
typedef DWORD (*PFN_CloseFFLFile)(HFFL archive);
typedef DWORD (*PFN_AddData)(HFFL archive, const char* name, const void* data, DWORD size);
typedef FFLPOSITION (*PFN_GetFirstFFLFilePosition)(HFFL archive);
typedef DWORD (*PFN_GetNextFFLFile)(FFLPOSITION* position, FFLFILE* file);
typedef DWORD (*PFN_GetNextFFLFileInfo)(FFLPOSITION* position, FFLFILEINFO* info);
typedef void* (*PFN_DecompressRIF)(const void* block, DWORD* size);
typedef void* (*PFN_DecompressRIFFile)(const char* path, DWORD* size);
typedef void* (*PFN_CompressRIF)(const void* data, LONG size, DWORD* outSize);
typedef LONG (*PFN_CompressRIFFile)(const void* data, DWORD size, const char* path, BOOL overwrite);
typedef void* (*PFN_CompressRIM)(HRIM handle, DWORD* size);
typedef DWORD (*PFN_DecompressRIM)(HRIM handle, LONG image, DWORD mode, void* output, DWORD* size);
typedef HRIM (*PFN_GetRIMFileInfo)(const void* data, DWORD size, RIMFILEINFO* info);
typedef DWORD (*PFN_CloseRIMHandle)(HRIM handle);
typedef HRIM (*PFN_CreateRIM)(const RIMFILEINFO* info, const void* pixels, DWORD size);
typedef DWORD (*PFN_GetLastErrorInfo)(PACKWELLERRORINFO* info);
typedef void (*PFN_ReleaseMemory)(void* block);
typedef DWORD (*PFN_GetZorFolder)(char* buffer, DWORD* size);
typedef char* (*PFN_GetFFLArchiveName)(const char* keyPath);

// The function table. dwSize selects the variant by entry count: the full table (92 on the
// original 32-bit build) is PACKWELLEXPORT_SIZE(22) here; dropping GetFFLArchiveName gives the
// "88" variant, dropping GetZorFolder too the "84" one; the "76" variant has an order of its own
// (PACKWELLEXPORT76). A size between those of the 76 and 92 variants that matches none of them
// is refused (see InitHelperDLL).
struct PACKWELLEXPORT {
    uintptr_t dwSize;
    uintptr_t dwVersion; // 0x17030001
    uintptr_t dwReserved;
    PFN_CreateFFLFile pfnCreateFFLFile;
    PFN_CloseFFLFile pfnCloseFFLFile;
    PFN_AddData pfnAddData;
    PFN_GetFirstFFLFilePosition pfnGetFirstFFLFilePosition;
    PFN_GetNextFFLFile pfnGetNextFFLFile;
    PFN_GetFirstFFLFilePosition pfnGetFirstFFLFileInfoPosition;
    PFN_GetNextFFLFileInfo pfnGetNextFFLFileInfo;
    PFN_DecompressRIF pfnDecompressRIF;
    PFN_DecompressRIFFile pfnDecompressRIFFile;
    PFN_CompressRIF pfnCompressRIF;
    PFN_CompressRIFFile pfnCompressRIFFile;
    PFN_CompressRIM pfnCompressRIM;
    PFN_DecompressRIM pfnDecompressRIM;
    PFN_GetRIMFileInfo pfnGetRIMFileInfo;
    PFN_CloseRIMHandle pfnCloseRIMHandle;
    PFN_CreateRIM pfnCreateRIM;
    PFN_GetLastErrorInfo pfnGetLastErrorInfo;
    PFN_ReleaseMemory pfnReleaseMemory;
    PFN_GetZorFolder pfnGetZorFolder;
    PFN_GetFFLArchiveName pfnGetFFLArchiveName;
};

// The short variant without the two file-information entries.
struct PACKWELLEXPORT76 {
    uintptr_t dwSize;
    uintptr_t dwVersion;
    uintptr_t dwReserved;
    PFN_CreateFFLFile pfnCreateFFLFile;
    PFN_CloseFFLFile pfnCloseFFLFile;
    PFN_AddData pfnAddData;
    PFN_GetFirstFFLFilePosition pfnGetFirstFFLFilePosition;
    PFN_GetNextFFLFile pfnGetNextFFLFile;
    PFN_DecompressRIF pfnDecompressRIF;
    PFN_DecompressRIFFile pfnDecompressRIFFile;
    PFN_CompressRIF pfnCompressRIF;
    PFN_CompressRIFFile pfnCompressRIFFile;
    PFN_CompressRIM pfnCompressRIM;
    PFN_DecompressRIM pfnDecompressRIM;
    PFN_GetRIMFileInfo pfnGetRIMFileInfo;
    PFN_CloseRIMHandle pfnCloseRIMHandle;
    PFN_CreateRIM pfnCreateRIM;
    PFN_GetLastErrorInfo pfnGetLastErrorInfo;
    PFN_ReleaseMemory pfnReleaseMemory;
};

// The size of a table of n entries (counting dwSize, the version and the reserved word).
#define PACKWELLEXPORT_SIZE(n) ((n) * sizeof(uintptr_t))
#define PACKWELLEXPORT_SIZE_76 PACKWELLEXPORT_SIZE(19)
#define PACKWELLEXPORT_SIZE_84 PACKWELLEXPORT_SIZE(21)
#define PACKWELLEXPORT_SIZE_88 PACKWELLEXPORT_SIZE(22)
#define PACKWELLEXPORT_SIZE_92 PACKWELLEXPORT_SIZE(23)
static_assert(sizeof(PACKWELLEXPORT) == PACKWELLEXPORT_SIZE_92);
static_assert(sizeof(PACKWELLEXPORT76) == PACKWELLEXPORT_SIZE_76);

#define PACKWELL_VERSION 0x17030001u

// Where the game's installer records the game below HKEY_LOCAL_MACHINE (value "Path": the game
// folder, which holds "zor.exe").
#define PACKWELL_GAME_KEY "SOFTWARE\\Zor"
#define PACKWELL_GAME_PATH_VALUE "Path"
// The library's own profile: "Software\<key>\<name>", section "ZorFolder", entry "Current" holds
// the game folder once found or chosen.
#define PACKWELL_REGISTRY_KEY "Brannock Software Development\\Quillmere"
#define PACKWELL_PROFILE_NAME "Packwell"

// ---------------------------------------------------------------------------------------------
// The user interface the library needs (its folder question and one message box) is the host's:
// the editor installs dialogs, a command-line tool a terminal prompt or nothing, a test a script.
// Without a hook nothing blocks: the folder question is answered "cancel" and message texts go
// to the debug output.

struct PACKWELLUIHOOK {
    DWORD dwSize; // sizeof(PACKWELLUIHOOK)
    void* pContext;
    // Asks for a folder of the file system. Returns 1 with the chosen folder in `buffer`
    // (zero-terminated, at most `capacity` bytes with the terminator), 0 when cancelled.
    BOOL (*pfnBrowseForFolder)(void* context, const char* title, char* buffer, DWORD capacity);
    // Shows a message with an OK button.
    void (*pfnMessageBox)(void* context, const char* text, const char* caption);
};

// Installs the host's hook (copied); NULL removes it. Returns 0 for a hook of the wrong size.
QM_EXPORT BOOL SetPackwellUIHook(const PACKWELLUIHOOK* hook);

// ---------------------------------------------------------------------------------------------
// Entry points

QM_EXPORT BOOL InitHelperDLL(void* table);
QM_EXPORT DWORD GetLastErrorInfo(PACKWELLERRORINFO* info);
QM_EXPORT void ReleaseMemory(void* block);
QM_EXPORT DWORD GetZorFolder(char* buffer, DWORD* size);

QM_EXPORT void* CompressRIF(const void* data, LONG size, DWORD* outSize);
QM_EXPORT void* DecompressRIF(const void* block, DWORD* size);
QM_EXPORT LONG CompressRIFFile(const void* data, DWORD size, const char* path, BOOL overwrite);
QM_EXPORT void* DecompressRIFFile(const char* path, DWORD* size);

QM_EXPORT HRIM GetRIMFileInfo(const void* data, DWORD size, RIMFILEINFO* info);
QM_EXPORT DWORD DecompressRIM(HRIM handle, LONG image, DWORD mode, void* output, DWORD* size);
QM_EXPORT void* CompressRIM(HRIM handle, DWORD* size);
QM_EXPORT HRIM CreateRIM(const RIMFILEINFO* info, const void* pixels, DWORD size);
QM_EXPORT DWORD CloseRIMHandle(HRIM handle);

QM_EXPORT HFFL CreateFFLFile(const char* name, BOOL openExisting);
QM_EXPORT DWORD CloseFFLFile(HFFL archive);
QM_EXPORT DWORD AddData(HFFL archive, const char* name, const void* data, DWORD size);
QM_EXPORT FFLPOSITION GetFirstFFLFilePosition(HFFL archive);
QM_EXPORT FFLPOSITION GetFirstFFLFileInfoPosition(HFFL archive);
QM_EXPORT DWORD GetNextFFLFile(FFLPOSITION* position, FFLFILE* file);
QM_EXPORT DWORD GetNextFFLFileInfo(FFLPOSITION* position, FFLFILEINFO* info);
QM_EXPORT char* GetFFLArchiveName(const char* keyPath);
