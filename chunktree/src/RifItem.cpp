/*
 * Creates, edits, links and frees the chunk tree's items. An item from createItem is one
 * allocation, with any data right behind it. An item from a parsed tree lives in a shared block,
 * which is freed by counting down the block's live items. Data set later is a separate allocation
 * marked by ownsData, so freeing checks that flag and the block pointer, not where data points.
 * Linking keeps each folder's firstChild and lastChild in step with the prev and next chain.
 */
#include "RifItem.h"

#include "Memory.h"

#include <cstring>
#include <new>
#include <platform/DebugOutput.h>

namespace treeloom {

void copyName(char (&dest)[8], const char* name) {
    // Zeroing first keeps the name padded: "AB" leaves six zero bytes, and a NULL name leaves all
    // eight bytes zero.
    std::memset(dest, 0, sizeof dest);
    if (!name)
        return;
    // An eight-character name fills dest with no terminator, and a ninth character is dropped.
    for (std::size_t i = 0; i < sizeof dest && name[i]; ++i)
        dest[i] = name[i];
}

namespace {

void freeData(RIFITEM* item) {
    // Data that is not owned sits inside the item's or the tree block's allocation and is freed
    // with that allocation.
    if (item->ownsData)
        release(item->data);
    item->data = nullptr;
    item->dataSize = 0;
    item->ownsData = 0;
}

void freeItem(RIFITEM* item) {
    freeData(item);
    if (TreeBlock* block = item->block) {
        // fetch_sub returns the count before the decrement, so 1 means this was the block's last
        // live item; only then are the block and all its item slots released.
        if (block->liveItems.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            block->~TreeBlock();
            releaseLarge(block);
        }
        return;
    }
    release(item);
}

} // namespace

RIFITEM* createItem(const char* name, const char* identifier, bool isFolder, const void* data,
                    std::uint32_t size) {
    // A folder never keeps data, and a NULL pointer or a zero size gives a leaf without data.
    const bool withData = !isFolder && data && size;
    void* block = allocate(sizeof(RIFITEM) + (withData ? size : 0));
    if (!block)
        return nullptr;
    auto* item = new (block) RIFITEM{};
    copyName(item->name, name);
    if (identifier)
        std::memcpy(item->identifier, identifier, sizeof item->identifier);
    else
        std::memcpy(item->identifier, item->name, sizeof item->identifier);
    item->isFolder = isFolder ? 1 : 0;
    if (withData) {
        // The data sits right behind the item in the same allocation, so ownsData stays 0 and
        // freeItem's single release frees both.
        item->data = reinterpret_cast<std::uint8_t*>(item + 1);
        std::memcpy(item->data, data, size);
        item->dataSize = size;
    }
    return item;
}

void deleteTree(RIFITEM* item) {
    if (!item)
        return;
    // Walk the subtree as one chain: each item's children are spliced in right behind
    // it before it is freed, so depth costs no stack and the walk is linear.
    RIFITEM* pending = item->firstChild;
    freeItem(item);
    // Example: root R with children A and B, where A holds C. The walk frees R, then A while
    // splicing C in before B (C->next = B), then C, then B; R's own siblings are never reached.
    while (pending) {
        RIFITEM* current = pending;
        RIFITEM* after = current->next;
        if (RIFITEM* child = current->firstChild) {
            // The kept last child saves a pass along the children; the walk on from it only
            // matters for a tree linked against InsertRifItem's limits.
            RIFITEM* last = current->lastChild ? current->lastChild : child;
            while (last->next)
                last = last->next;
            last->next = after;
            after = child;
        }
        freeItem(current);
        pending = after;
    }
}

bool setItemData(RIFITEM* item, const void* data, std::uint32_t size) {
    // The old data is dropped first, so a refused folder or a failed allocation leaves the item
    // with no data.
    freeData(item);
    if (!data || !size)
        return true;
    if (item->isFolder)
        return false;
    void* copy = allocate(size);
    if (!copy) {
        OutputDebugStringA(kSetDataFailed);
        return false;
    }
    std::memcpy(copy, data, size);
    item->data = static_cast<std::uint8_t*>(copy);
    item->dataSize = size;
    // The copy is a block of its own, released by freeData, whether the item came from createItem
    // or from a parse.
    item->ownsData = 1;
    return true;
}

void setItemName(RIFITEM* item, const char* name) {
    copyName(item->name, name);
    // Renaming also resets the raw identifier to the padded name, so identifier bytes kept from a
    // parse are lost.
    std::memcpy(item->identifier, item->name, sizeof item->identifier);
}

bool insertItem(RIFITEM* item, RIFITEM* folder, RIFITEM* after) {
    if (!item || !folder || !folder->isFolder)
        return false;
    item->parent = folder;
    if (after == RIFITEM_LAST)
        after = folder->lastChild; // NULL for an empty folder: the item becomes its only child
    // A NULL after means the item goes in as the first child.
    if (!after) {
        item->prev = nullptr;
        item->next = folder->firstChild;
        if (item->next)
            item->next->prev = item;
        else
            folder->lastChild = item;
        folder->firstChild = item;
        return true;
    }
    item->prev = after;
    item->next = after->next;
    if (item->next)
        item->next->prev = item;
    else if (after->parent == folder)
        folder->lastChild = item;
    after->next = item;
    return true;
}

// Leaves the item's own parent, prev and next as they were.
void unlinkItem(RIFITEM* item) {
    if (item->parent && item->parent->firstChild == item)
        item->parent->firstChild = item->next;
    if (item->parent && item->parent->lastChild == item)
        item->parent->lastChild = item->prev;
    if (item->prev)
        item->prev->next = item->next;
    if (item->next)
        item->next->prev = item->prev;
}

} // namespace treeloom
