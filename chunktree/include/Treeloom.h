/*
 * Treeloom: the RIF chunk-tree library.
 *
 * A RIF file is a tree of chunks: an 8-byte identifier, a little-endian u32 length that
 * counts the 12-byte header, then the payload. Whether a chunk is a folder (payload =
 * child chunks) or a leaf (payload = opaque data) is decided by its identifier alone.
 *
 * Treeloom parses such a buffer into a tree of RIFITEMs, lets callers build and edit
 * trees, and compiles a tree back into one buffer. Everything it hands out is freed by
 * it: trees by DeleteRifItem or RemoveRifItem(item, 1), buffers by ReleaseBuffer.
 * Complaints go to the debugger output (OutputDebugStringA); failures are results only.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TREELOOM_BUILD)
#define TREELOOM_API __attribute__((visibility("default")))
#else
#define TREELOOM_API
#endif

/* One node of a chunk tree; opaque, reached only through the entry points. */
typedef struct RIFITEM RIFITEM;
typedef RIFITEM* LPRIFITEM;

/* `after` argument of InsertRifItem that appends the item as the folder's last child. */
#define RIFITEM_LAST ((RIFITEM*)(intptr_t)-1)

/* The children of a REBSHAPE folder that GetRebShapeData reports, in this order. */
enum REBSHAPEDATAINDEX {
    REBSHAPE_SHPHEAD1 = 0,
    REBSHAPE_SHPCENTR,
    REBSHAPE_SHPRAWVT,
    REBSHAPE_SHPVNORM,
    REBSHAPE_SHPPNORM,
    REBSHAPE_SHPPOLYS,
    REBSHAPE_SHPUVCRD,
    REBSHAPE_SHPMRGDT,
    REBSHAPE_SHPEXTFN, /* this and the following: children of the SHPEXTFL folder */
    REBSHAPE_BMPLSTST,
    REBSHAPE_BMNAMEXT,
    REBSHAPE_BMNAMVER,
    REBSHAPE_RIFFNAME,
    REBSHAPE_EXTOBJNM,
    REBSHAPE_ITEM_COUNT
};

typedef struct REBSHAPEDATAITEM {
    uint32_t dwSize; /* bytes of data */
    void* pData;     /* the item's own data, not a copy */
} REBSHAPEDATAITEM;

typedef struct REBSHAPEDATA {
    REBSHAPEDATAITEM Items[REBSHAPE_ITEM_COUNT];
} REBSHAPEDATA;

typedef RIFITEM* (*PFN_ParseRif)(const void* chunk);
typedef void* (*PFN_CompileRif)(RIFITEM* root, uint32_t* size);
typedef void (*PFN_ReleaseBuffer)(void* buffer);
typedef RIFITEM* (*PFN_CreateRifItem)(const char* name, uint8_t isFolder, const void* data, uint32_t size);
typedef void (*PFN_DeleteRifItem)(RIFITEM* item);
typedef void (*PFN_SetRifItemName)(RIFITEM* item, const char* name);
typedef char* (*PFN_GetRifItemName)(RIFITEM* item);
typedef uint8_t (*PFN_SetRifItemData)(RIFITEM* item, const void* data, uint32_t size);
typedef void* (*PFN_GetRifItemData)(RIFITEM* item, uint32_t* size);
typedef uint8_t (*PFN_IsRifItemFolder)(RIFITEM* item);
typedef RIFITEM* (*PFN_GetRifItem)(RIFITEM* item);
typedef uint8_t (*PFN_InsertRifItem)(RIFITEM* item, RIFITEM* folder, RIFITEM* after);
typedef void (*PFN_RemoveRifItem)(RIFITEM* item, uint8_t deleteItem);
typedef RIFITEM* (*PFN_FindFirstRifItem)(RIFITEM* folder, const char* name);
typedef RIFITEM* (*PFN_FindNextRifItem)(RIFITEM* item);
typedef uint8_t (*PFN_GetRebShapeData)(RIFITEM* item, REBSHAPEDATA* out);
typedef RIFITEM* (*PFN_ParseRifBuffer)(const void* buffer, size_t length);

/*
 * The function table filled by TreeloomInit. The caller sets dwSize to
 * sizeof(TREELOOMEXPORT) before the call. The nineteen entries keep their historical
 * order; the bounded parser ParseRifBuffer follows them, and callers that hold the
 * length of their buffer (every caller does) parse through it.
 */
typedef struct TREELOOMEXPORT {
    uint32_t dwSize;
    uint32_t dwVersion;
    PFN_ParseRif pfnParseRif;
    PFN_CompileRif pfnCompileRif;
    PFN_ReleaseBuffer pfnReleaseBuffer;
    PFN_CreateRifItem pfnCreateRifItem;
    PFN_DeleteRifItem pfnDeleteRifItem;
    PFN_SetRifItemName pfnSetRifItemName;
    PFN_GetRifItemName pfnGetRifItemName;
    PFN_SetRifItemData pfnSetRifItemData;
    PFN_GetRifItemData pfnGetRifItemData;
    PFN_IsRifItemFolder pfnIsRifItemFolder;
    PFN_GetRifItem pfnGetParentRifItem;
    PFN_GetRifItem pfnGetChildRifItem;
    PFN_GetRifItem pfnGetNextRifItem;
    PFN_GetRifItem pfnGetPrevRifItem;
    PFN_InsertRifItem pfnInsertRifItem;
    PFN_RemoveRifItem pfnRemoveRifItem;
    PFN_FindFirstRifItem pfnFindFirstRifItem;
    PFN_FindNextRifItem pfnFindNextRifItem;
    PFN_GetRebShapeData pfnGetRebShapeData;
    PFN_ParseRifBuffer pfnParseRifBuffer;
} TREELOOMEXPORT;

#define TREELOOM_VERSION 0x01000201u
#define TREELOOM_ENTRY_COUNT 20

typedef uint8_t (*PFN_TreeloomInit)(TREELOOMEXPORT* table);

TREELOOM_API uint8_t TreeloomInit(TREELOOMEXPORT* table);

/* Parses the chunk at `chunk`, reading no further than the length in its own header. */
TREELOOM_API RIFITEM* ParseRif(const void* chunk);
/* Parses the chunk at the start of a buffer of `length` bytes; never reads past it. */
TREELOOM_API RIFITEM* ParseRifBuffer(const void* buffer, size_t length);
TREELOOM_API void* CompileRif(RIFITEM* root, uint32_t* size);
TREELOOM_API void ReleaseBuffer(void* buffer);
TREELOOM_API RIFITEM* CreateRifItem(const char* name, uint8_t isFolder, const void* data, uint32_t size);
TREELOOM_API void DeleteRifItem(RIFITEM* item);
TREELOOM_API void SetRifItemName(RIFITEM* item, const char* name);
TREELOOM_API char* GetRifItemName(RIFITEM* item);
TREELOOM_API uint8_t SetRifItemData(RIFITEM* item, const void* data, uint32_t size);
TREELOOM_API void* GetRifItemData(RIFITEM* item, uint32_t* size);
TREELOOM_API uint8_t IsRifItemFolder(RIFITEM* item);
TREELOOM_API RIFITEM* GetParentRifItem(RIFITEM* item);
TREELOOM_API RIFITEM* GetChildRifItem(RIFITEM* item);
TREELOOM_API RIFITEM* GetNextRifItem(RIFITEM* item);
TREELOOM_API RIFITEM* GetPrevRifItem(RIFITEM* item);
TREELOOM_API uint8_t InsertRifItem(RIFITEM* item, RIFITEM* folder, RIFITEM* after);
TREELOOM_API void RemoveRifItem(RIFITEM* item, uint8_t deleteItem);
TREELOOM_API RIFITEM* FindFirstRifItem(RIFITEM* folder, const char* name);
TREELOOM_API RIFITEM* FindNextRifItem(RIFITEM* item);
TREELOOM_API uint8_t GetRebShapeData(RIFITEM* item, REBSHAPEDATA* out);

#ifdef __cplusplus
}
#endif
