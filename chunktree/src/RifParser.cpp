#include "RifParser.h"

#include "FolderTable.h"
#include "Memory.h"
#include "RifItem.h"

#include <cstring>
#include <new>
#include <platform/ByteReader.h>
#include <platform/DebugOutput.h>
#include <vector>

namespace treeloom {

namespace {

const char kCorruptChunk[] = "ERROR: CRebRif::ParseRif() -> the Rif is corrupt!\n";
const char kCorruptFolder[] = "ERROR: the Rif is corrupt!\n";
const char kChildFailed[] = "ERROR: memory allocation failure!\n";

// Every folder still open gives up in turn, whatever the cause below it.
void reportOpenFolders(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        OutputDebugStringA(kChildFailed);
}

// First walk: checks and counts, and says what is wrong.
struct ChunkCounter {
    struct Node {};
    std::size_t items = 0;
    std::size_t extent = 0; // the furthest chunk end: a last child may overrun its folders

    Node create(std::size_t offset, std::uint32_t length, bool) {
        ++items;
        if (offset + length > extent)
            extent = offset + length;
        return {};
    }
    void append(Node, Node, Node) {}
    void root(Node) {}
    void corruptChunk(std::size_t openFolders) {
        OutputDebugStringA(kCorruptChunk);
        reportOpenFolders(openFolders);
    }
    void corruptFolder(std::size_t enclosingFolders) {
        OutputDebugStringA(kCorruptFolder);
        reportOpenFolders(enclosingFolders);
    }
};

// Second walk: places the items in the block, in file order.
struct TreeBuilder {
    using Node = RIFITEM*;
    TreeBlock* block;
    RIFITEM* next;            // the next free item slot
    const std::uint8_t* copy; // the block's copy of the chunk bytes
    RIFITEM* result = nullptr;

    Node create(std::size_t offset, std::uint32_t length, bool isFolder) {
        const char* identifier = reinterpret_cast<const char*>(copy + offset);
        RIFITEM* item = new (next++) RIFITEM{};
        copyName(item->name, identifier);
        std::memcpy(item->identifier, identifier, sizeof item->identifier);
        item->isFolder = isFolder ? 1 : 0;
        item->block = block;
        if (!isFolder && length > kHeaderSize) {
            item->data = const_cast<std::uint8_t*>(copy + offset + kHeaderSize);
            item->dataSize = length - static_cast<std::uint32_t>(kHeaderSize);
        }
        return item;
    }
    void append(Node folder, Node lastChild, Node child) {
        if (lastChild)
            lastChild->next = child;
        else
            folder->firstChild = child;
        folder->lastChild = child;
        child->prev = lastChild;
        child->parent = folder;
    }
    void root(Node item) { result = item; }
    void corruptChunk(std::size_t) {}
    void corruptFolder(std::size_t) {}
};

} // namespace

template <typename Builder> bool RifParser::walk(Builder& builder) {
    using Node = typename Builder::Node;
    struct OpenFolder {
        std::size_t end; // the folder's declared end
        Node folder;
        Node lastChild;
    };
    std::vector<OpenFolder> open;
    std::size_t offset = 0;
    while (true) {
        if (offset > m_length || m_length - offset < kHeaderSize) {
            builder.corruptChunk(open.size());
            return false;
        }
        const std::uint8_t* chunk = m_buffer + offset;
        const std::uint32_t length = platform::loadU32le(chunk + 8);
        if (length < kHeaderSize || length > m_length - offset) {
            builder.corruptChunk(open.size());
            return false;
        }
        const bool isFolder = isFolderIdentifier(chunk);
        Node node = builder.create(offset, length, isFolder);
        std::size_t end = offset + length;
        if (isFolder && length > kHeaderSize) {
            open.push_back(OpenFolder{end, node, Node{}});
            offset += kHeaderSize;
            continue;
        }
        // Hand finished items up to their folders; a folder is finished when its
        // children reach its declared end. The end handed up is the last child's end,
        // which may lie past the folder's own when that child overran it.
        while (!open.empty()) {
            OpenFolder& top = open.back();
            builder.append(top.folder, top.lastChild, node);
            top.lastChild = node;
            const std::size_t remaining = end < top.end ? top.end - end : 0;
            if (remaining >= kHeaderSize)
                break;
            if (remaining > 0) {
                builder.corruptFolder(open.size() - 1);
                return false;
            }
            node = top.folder;
            open.pop_back();
        }
        if (open.empty()) {
            builder.root(node);
            return true;
        }
        offset = end;
    }
}

RIFITEM* RifParser::parse() {
    if (!m_buffer)
        return nullptr;
    try {
        ChunkCounter counter;
        if (!walk(counter))
            return nullptr;
        return build(counter.items, counter.extent);
    } catch (const std::bad_alloc&) {
        OutputDebugStringA(kCreateFailed);
        return nullptr;
    }
}

RIFITEM* RifParser::build(std::size_t items, std::size_t extent) {
    const std::size_t itemsOffset =
        (sizeof(TreeBlock) + alignof(RIFITEM) - 1) / alignof(RIFITEM) * alignof(RIFITEM);
    const std::size_t copyOffset = itemsOffset + items * sizeof(RIFITEM);
    void* memory = allocateLarge(copyOffset + extent);
    if (!memory) {
        OutputDebugStringA(kCreateFailed);
        return nullptr;
    }
    auto* bytes = static_cast<std::uint8_t*>(memory);
    auto* block = new (memory) TreeBlock{};
    block->liveItems.store(items, std::memory_order_relaxed);
    std::memcpy(bytes + copyOffset, m_buffer, extent);

    TreeBuilder builder{block, reinterpret_cast<RIFITEM*>(bytes + itemsOffset), bytes + copyOffset};
    // The first walk accepted these bytes, so the second, over the copy, takes the same
    // path; it is checked all the same.
    RifParser copyParser(bytes + copyOffset, extent);
    if (!copyParser.walk(builder)) {
        releaseLarge(memory);
        return nullptr;
    }
    return builder.result;
}

} // namespace treeloom
