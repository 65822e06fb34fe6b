// The library's C entry points: thin, NULL-tolerant wrappers over the tree code.

#include "Memory.h"
#include "RifCompiler.h"
#include "RifItem.h"
#include "RifParser.h"
#include "TreeloomState.h"

#include <Treeloom.h>
#include <cstring>
#include <platform/ByteReader.h>
#include <platform/DebugOutput.h>
#include <platform/ModuleLoader.h>

using namespace treeloom;

namespace treeloom {
// Read by TreeloomInit, which refuses to fill the table while this is false; nothing in this file
// sets it.
bool g_moduleAttached = false;
}

RIFITEM* ParseRif(const void* chunk) {
    if (!chunk)
        return nullptr;
    // Without a buffer length, the root chunk's own length is the bound.
    const std::uint32_t length = platform::loadU32le(static_cast<const std::uint8_t*>(chunk) + 8);
    // A header length below 12 is raised to 12, so the bound always covers the header that carries
    // it; a chunk claiming 5 bytes is parsed within 12.
    return ParseRifBuffer(chunk, length < kHeaderSize ? kHeaderSize : length);
}

RIFITEM* ParseRifBuffer(const void* buffer, size_t length) {
    return RifParser(static_cast<const std::uint8_t*>(buffer), length).parse();
}

void* CompileRif(RIFITEM* root, uint32_t* size) {
    // The size is cleared before anything can fail, so a NULL root or a failed compile leaves the
    // caller a 0 beside the NULL result.
    if (size)
        *size = 0;
    if (!root)
        return nullptr;
    std::uint32_t compiled = 0;
    void* buffer = RifCompiler().compile(root, compiled);
    if (size)
        *size = compiled;
    return buffer;
}

void ReleaseBuffer(void* buffer) {
    releaseLarge(buffer);
}

RIFITEM* CreateRifItem(const char* name, uint8_t isFolder, const void* data, uint32_t size) {
    RIFITEM* item = createItem(name, nullptr, isFolder != 0, data, size);
    if (!item)
        OutputDebugStringA(kCreateFailed);
    return item;
}

void DeleteRifItem(RIFITEM* item) {
    deleteTree(item);
}

void SetRifItemName(RIFITEM* item, const char* name) {
    if (item)
        setItemName(item, name);
}

char* GetRifItemName(RIFITEM* item) {
    return item ? item->name : nullptr;
}

uint8_t SetRifItemData(RIFITEM* item, const void* data, uint32_t size) {
    return item && setItemData(item, data, size) ? 1 : 0;
}

void* GetRifItemData(RIFITEM* item, uint32_t* size) {
    if (!item)
        return nullptr;
    if (size)
        *size = item->dataSize;
    return item->data;
}

uint8_t IsRifItemFolder(RIFITEM* item) {
    return item ? item->isFolder : 0;
}
RIFITEM* GetParentRifItem(RIFITEM* item) {
    return item ? item->parent : nullptr;
}
RIFITEM* GetChildRifItem(RIFITEM* item) {
    return item ? item->firstChild : nullptr;
}
RIFITEM* GetNextRifItem(RIFITEM* item) {
    return item ? item->next : nullptr;
}
RIFITEM* GetPrevRifItem(RIFITEM* item) {
    return item ? item->prev : nullptr;
}

uint8_t InsertRifItem(RIFITEM* item, RIFITEM* folder, RIFITEM* after) {
    return insertItem(item, folder, after) ? 1 : 0;
}

void RemoveRifItem(RIFITEM* item, uint8_t deleteItem) {
    if (!item)
        return;
    // The item leaves its parent's list first; when it is kept, its own links are cleared
    // afterwards so it stands as a root of its own, still holding its children.
    unlinkItem(item);
    if (deleteItem) {
        deleteTree(item);
        return;
    }
    item->parent = item->next = item->prev = nullptr;
}

RIFITEM* FindFirstRifItem(RIFITEM* folder, const char* name) {
    if (!folder || !name || !*name)
        return nullptr;
    // The query is the name's first eight characters with a-z raised to A-Z and zero bytes after a
    // shorter name, so "obin" looks for OBIN followed by four zero bytes, and anything past eight
    // characters is ignored.
    char query[8] = {};
    for (std::size_t i = 0; i < sizeof query && name[i]; ++i) {
        const char c = name[i];
        query[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // Only direct children are searched, in list order; the first whose eight name bytes equal the
    // query wins.
    for (RIFITEM* child = folder->firstChild; child; child = child->next)
        if (std::memcmp(child->name, query, sizeof query) == 0)
            return child;
    return nullptr;
}

RIFITEM* FindNextRifItem(RIFITEM* item) {
    if (!item)
        return nullptr;
    // Matches the item's own name bytes exactly, without case folding, among the siblings after
    // it, so repeated calls walk every same-named sibling.
    for (RIFITEM* sibling = item->next; sibling; sibling = sibling->next)
        if (std::memcmp(sibling->name, item->name, sizeof item->name) == 0)
            return sibling;
    return nullptr;
}

uint8_t GetRebShapeData(RIFITEM* item, REBSHAPEDATA* out) {
    return getRebShapeData(item, out) ? 1 : 0;
}

uint8_t TreeloomInit(TREELOOMEXPORT* table) {
    if (!g_moduleAttached) {
        OutputDebugStringA("ERROR: The library has not been loaded properly.\n");
        OutputDebugStringA("(there's no valid HINSTANCE in here)\n");
        return 0;
    }
    // dwSize must equal this build's sizeof(TREELOOMEXPORT) exactly, so a table of any other
    // layout is refused before anything is written to it.
    if (!table || table->dwSize != sizeof(TREELOOMEXPORT)) {
        OutputDebugStringA("ERROR: Invalid parameter in Treeloom.dll: TreeloomInit(...)\n");
        OutputDebugStringA("please pass a valid pointer to a an existing TREELOOMEXPORT structure\n");
        OutputDebugStringA("which has been properly initialized. (dwSize = sizeof(TREELOOMEXPORT))\n");
        return 0;
    }
    // The version is written before the lookups, so a table whose entries fail still carries it.
    table->dwVersion = TREELOOM_VERSION;

    // Each entry is the library's own export of that name, looked up on its own module.
    static const char* const kNames[TREELOOM_ENTRY_COUNT] = {
        "ParseRif",         "CompileRif",       "ReleaseBuffer",   "CreateRifItem",   "DeleteRifItem",
        "SetRifItemName",   "GetRifItemName",   "SetRifItemData",  "GetRifItemData",  "IsRifItemFolder",
        "GetParentRifItem", "GetChildRifItem",  "GetNextRifItem",  "GetPrevRifItem",  "InsertRifItem",
        "RemoveRifItem",    "FindFirstRifItem", "FindNextRifItem", "GetRebShapeData", "ParseRifBuffer",
    };
    void* entries[TREELOOM_ENTRY_COUNT] = {};
    bool complete = true;
    HMODULE self = platform::moduleContaining(reinterpret_cast<const void*>(&TreeloomInit));
    for (int i = 0; i < TREELOOM_ENTRY_COUNT; ++i) {
        // A missing module or name leaves that entry NULL and marks the table incomplete; the loop
        // still looks up the rest.
        entries[i] = self ? GetProcAddress(self, kNames[i]) : nullptr;
        complete = complete && entries[i];
    }
    // The module error is taken before FreeLibrary, so later module calls cannot replace the one
    // the lookups left.
    const std::string lastError = platform::lastModuleError();
    if (self)
        FreeLibrary(self);
    // The entries follow the two words, in the order of kNames.
    static_assert(sizeof(TREELOOMEXPORT) == 2 * sizeof(uint32_t) + TREELOOM_ENTRY_COUNT * sizeof(void*));
    // All twenty entries are copied even when some are NULL, starting just past dwSize and
    // dwVersion.
    std::memcpy(reinterpret_cast<char*>(table) + 2 * sizeof(uint32_t), entries, sizeof entries);
    if (!complete) {
        OutputDebugStringA("ERROR: Initialization failure in Treeloom.dll: TreeloomInit(...)\n");
        OutputDebugStringA("  GetProcAddress(...) returned NULL for one or more exported functions:\n  ");
        OutputDebugStringA((lastError + "\n").c_str());
        return 0;
    }
    OutputDebugStringA("Treeloom.dll initialized successfully.\n");
    return 1;
}
