/*
 * Serializes a chunk tree into one buffer, depth first, without recursion. A folder's header first
 * gets a placeholder length of 12; its start offset waits on a stack until its children are
 * written, when patchLength writes the true length. Memory failure, in the buffer or the stack,
 * yields NULL with one warning; a chunk past 4 GB yields NULL with another.
 */
#include "RifCompiler.h"

#include "RifItem.h"

#include <new>
#include <platform/DebugOutput.h>
#include <vector>

namespace treeloom {

namespace {
const char kCompileFailed[] = "WARNING (Treeloom.dll): memory allocation failure during compilation!\n";
const char kTooLarge[] =
    "WARNING (Treeloom.dll): the RIF tree is too large to compile (a chunk passes 4 GB)!\n";

struct TooLarge {};
} // namespace

void* RifCompiler::compile(const RIFITEM* root, std::uint32_t& size) {
    size = 0;
    bool written = false;
    try {
        written =
            writeHeader(root, kHeaderSize) && (!root->isFolder || writeChildren(root)) && patchLength(0);
    } catch (const std::bad_alloc&) {
        written = false;
    } catch (const TooLarge&) {
        OutputDebugStringA(kTooLarge);
        return nullptr;
    }
    if (!written) {
        OutputDebugStringA(kCompileFailed);
        return nullptr;
    }
    size = static_cast<std::uint32_t>(m_buffer.Size());
    return m_buffer.Detach();
}

bool RifCompiler::writeHeader(const RIFITEM* item, std::uint32_t length) {
    return m_buffer.Write(item->identifier, sizeof item->identifier) && m_buffer.WriteU32(length);
}

bool RifCompiler::patchLength(std::size_t chunkStart) {
    const std::size_t end = m_buffer.Position();
    const std::size_t length = end - chunkStart;
    // Checked before the narrowing below; the throw ends the whole compile rather than writing a
    // wrong length.
    if (length > UINT32_MAX)
        throw TooLarge{};
    // The length field follows the 8-byte identifier. Example: a folder at offset 100 holding two
    // leaves of 4 data bytes each ends at 144, so 44 is written at 108.
    m_buffer.Seek(chunkStart + 8);
    const bool ok = m_buffer.WriteU32(static_cast<std::uint32_t>(length));
    m_buffer.Seek(end);
    return ok;
}

bool RifCompiler::writeChildren(const RIFITEM* root) {
    struct OpenFolder {
        const RIFITEM* folder;
        std::size_t start;
    };
    std::vector<OpenFolder> open;
    const RIFITEM* item = root->firstChild;
    while (true) {
        if (!item) {
            // The current list of children is done: close its folder.
            if (open.empty())
                return true;
            const OpenFolder done = open.back();
            open.pop_back();
            if (!patchLength(done.start))
                return false;
            // After a folder closes, the walk goes on with its next sibling; if there is none, the
            // next pass closes the parent too.
            item = done.folder->next;
            continue;
        }
        const std::size_t start = m_buffer.Position();
        if (item->isFolder) {
            if (!writeHeader(item, kHeaderSize))
                return false;
            if (item->firstChild) {
                open.push_back(OpenFolder{item, start});
                item = item->firstChild;
                continue;
            }
        } else {
            const std::uint32_t dataSize = item->data ? item->dataSize : 0;
            // Keeps 12 plus the data size from wrapping past 32 bits.
            if (dataSize > UINT32_MAX - kHeaderSize)
                throw TooLarge{};
            if (!writeHeader(item, static_cast<std::uint32_t>(kHeaderSize + dataSize)) ||
                !m_buffer.Write(item->data, dataSize))
                return false;
        }
        item = item->next;
    }
}

} // namespace treeloom
