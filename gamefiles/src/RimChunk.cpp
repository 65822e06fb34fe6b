#include <algorithm>
#include <cstdint>
#include <packwell/RimChunk.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>

using namespace packwell;

bool RIMChunk::isGroup() const {
    return id == kIdList || id == kIdForm || id == kIdProp;
}

std::uint32_t RIMChunk::groupType() const {
    if (!isGroup() || data.size() < 4)
        return 0;
    return std::uint32_t(data[0]) << 24 | std::uint32_t(data[1]) << 16 | std::uint32_t(data[2]) << 8 |
           data[3];
}

const RIMChunk* RIMChunk::child(std::uint32_t childId) const {
    for (const auto& c : children)
        if (c->id == childId)
            return c.get();
    return nullptr;
}

RIMChunk* RIMChunk::addChild(std::uint32_t childId, std::vector<std::uint8_t> bytes) {
    auto node = std::make_unique<RIMChunk>();
    node->id = childId;
    node->data = std::move(bytes);
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

namespace packwell {
namespace {

// Reads the chunks of a group's payload (after its type) into `parent`. Every chunk read is kept,
// also when a later one turns out to be damaged: the walk stops there and returns false, and the
// tree holds what came before. A chunk that claims more bytes than its group has is kept with the
// bytes there are, and ends the walk.
bool parseChildren(platform::ByteReader reader, RIMChunk& parent, int depth) {
    if (depth > kMaxRimDepth)
        return false;
    bool first = true;
    while (!reader.atEnd()) {
        if (!reader.canRead(8))
            return false;
        const std::uint32_t id = reader.u32be();
        const std::uint32_t size = reader.u32be();
        if (first && !isKnownRimId(id))
            return false;
        first = false;
        const bool cut = !reader.canRead(size);
        platform::ByteReader payload = reader.sub(cut ? reader.remaining() : size);
        // The pad byte after odd data; a file that ends without it is taken as it is.
        if ((size & 1) && !reader.atEnd())
            reader.skip(1);

        RIMChunk* node = parent.addChild(id, {});
        if (node->isGroup()) {
            const auto type = payload.bytes(std::min<std::size_t>(4, payload.remaining()));
            node->data.assign(type.begin(), type.end());
            if (type.size() < 4 || !parseChildren(payload, *node, depth + 1) || cut)
                return false;
            continue;
        }
        const auto bytes = payload.bytes(payload.remaining());
        node->data.assign(bytes.begin(), bytes.end());
        if (cut || (id == kIdBmhd && bytes.size() < 20) || (id == kIdTran && bytes.size() < 8))
            return false;
    }
    return true;
}

void collectImages(const RIMChunk& node, std::vector<const RIMChunk*>& out) {
    for (const auto& c : node.children) {
        if (c->id == kIdForm && c->groupType() == kIdIlbm && c->child(kIdBmhd)) {
            out.push_back(c.get());
            continue; // pictures do not nest
        }
        if (c->isGroup())
            collectImages(*c, out);
    }
}

bool chunkSize(const RIMChunk& node, std::uint64_t& size) {
    std::uint64_t total = node.data.size();
    for (const auto& c : node.children) {
        std::uint64_t s = 0;
        if (!chunkSize(*c, s))
            return false;
        total += 8 + s + (s & 1);
    }
    size = total;
    return total <= 0xFFFFFFFFu;
}

void writeChunk(const RIMChunk& node, platform::ByteWriter& w) {
    std::uint64_t size = 0;
    chunkSize(node, size);
    w.u32be(node.id);
    w.u32be(static_cast<std::uint32_t>(size));
    w.bytes(node.data.data(), node.data.size());
    for (const auto& c : node.children)
        writeChunk(*c, w);
    if (size & 1)
        w.u8(0);
}

} // namespace

bool isKnownRimId(std::uint32_t id) {
    return id == kIdRoot || id == kIdList || id == kIdForm || id == kIdProp || id == kIdTran ||
           id == kIdBmhd || id == kIdCmap || id == kIdBody;
}

std::unique_ptr<RIMChunk> parseRim(std::span<const std::uint8_t> data, bool* complete) {
    auto root = std::make_unique<RIMChunk>();
    root->id = kIdRoot;
    bool whole = false;
    try {
        whole = parseChildren(platform::ByteReader(data), *root, 0);
    } catch (const platform::ReadError&) {
        whole = false; // what was read before stays
    }
    if (complete)
        *complete = whole && !root->children.empty();
    if (root->children.empty())
        return nullptr;
    return root;
}

std::vector<const RIMChunk*> findRimImages(const RIMChunk& root) {
    std::vector<const RIMChunk*> out;
    collectImages(root, out);
    return out;
}

bool serialiseRim(const RIMChunk& root, std::vector<std::uint8_t>& out) {
    std::uint64_t total = 0;
    for (const auto& c : root.children) {
        std::uint64_t s = 0;
        if (!chunkSize(*c, s))
            return false;
        total += 8 + s + (s & 1);
    }
    if (total > 0xFFFFFFFFu)
        return false;
    platform::ByteWriter w(static_cast<std::size_t>(total));
    for (const auto& c : root.children)
        writeChunk(*c, w);
    out = w.take();
    return true;
}

} // namespace packwell
