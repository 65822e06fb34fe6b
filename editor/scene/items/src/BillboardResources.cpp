/*
 * Shares device objects among billboards: one texture for each device, icon surface and mip count,
 * and one vertex buffer for each device and exact set of vertex bytes. Acquire looks the key up
 * under a mutex, makes the object on first use and counts one more user. Release finds the entry
 * from the object pointer and drops a user; the last user releases the object and erases both
 * index entries. Release always clears the caller's pointer. The two count functions report how
 * many entries are still alive.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <scene/items/BillboardResources.h>
#include <string>
#include <tuple>
#include <unordered_map>

namespace {

// Each entry holds the one reference to its object and counts the billboards using it; the last
// one's release drops the entry and the object. (The object's own count cannot tell: a device
// that has the texture bound holds a reference too.) The device cannot go meanwhile: every
// billboard using an entry holds a reference to it.
struct TextureKey {
    IDirect3DDevice7* device;
    IDirectDrawSurface7* icon;
    std::uint32_t mipLevels;
    bool operator<(const TextureKey& other) const {
        return std::tie(device, icon, mipLevels) < std::tie(other.device, other.icon, other.mipLevels);
    }
};
struct QuadKey {
    IDirect3DDevice7* device;
    // Quads match only when every byte is equal, so the same floats with different bit patterns,
    // such as 0.0 and -0.0, make separate buffers.
    std::string vertices; // the bytes of the vertices
    bool operator<(const QuadKey& other) const {
        return std::tie(device, vertices) < std::tie(other.device, other.vertices);
    }
};

template <class Key, class Pointer> struct Shared {
    struct Entry {
        Pointer* object = nullptr;
        std::size_t users = 0;
    };
    std::map<Key, Entry> byKey;
    // Leads from an object back to its entry. Map iterators stay valid while other entries are
    // added or erased.
    std::unordered_map<const void*, typename std::map<Key, Entry>::iterator> byObject;
};

// Never destroyed: a billboard let go during the program's exit still finds its entry.
struct Tables {
    std::mutex mutex;
    Shared<TextureKey, IDirectDrawSurface7> textures;
    Shared<QuadKey, IDirect3DVertexBuffer7> quads;
};
Tables& tables() {
    // Allocated once and never freed, so the tables outlive static destructors.
    static Tables* const all = new Tables;
    return *all;
}

IDirectDrawSurface7* MakeTexture(IDirect3DDevice7* device, IDirectDrawSurface7* icon,
                                 std::uint32_t mipLevels) {
    // Mip count 0 asks for no mip chain. Width, height, format and levels are passed by pointer,
    // so D3DX may change them.
    DWORD flags = mipLevels == 0 ? D3DX_TEXTURE_NOMIPMAP : 0;
    DWORD width = 128, height = 128, levels = mipLevels;
    D3DX_SURFACEFORMAT format = D3DX_SF_A4R4G4B4;
    IDirectDrawSurface7* texture = nullptr;
    if (FAILED(D3DXCreateTexture(device, &flags, &width, &height, &format, nullptr, &texture, &levels)))
        return nullptr;
    // An unknown type leaves the texture unfilled; the result is not needed.
    D3DXLoadTextureFromSurface(device, texture, D3DX_DEFAULT, icon, nullptr, nullptr, D3DX_FT_LINEAR);
    return texture;
}

IDirect3DVertexBuffer7* MakeQuad(IDirect3DDevice7* device, const D3DVERTEX* vertices, std::uint32_t count) {
    IDirect3D7* d3d = nullptr;
    if (FAILED(device->GetDirect3D(&d3d)) || !d3d)
        return nullptr;
    IDirect3DVertexBuffer7* buffer = nullptr;
    // A system-memory, write-only buffer of count vertices with position, normal and one texture
    // coordinate.
    D3DVERTEXBUFFERDESC desc{16, D3DVBCAPS_SYSTEMMEMORY | D3DVBCAPS_WRITEONLY,
                             D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, count};
    if (FAILED(d3d->CreateVertexBuffer(&desc, &buffer, 0)))
        buffer = nullptr;
    if (buffer) {
        void* data = nullptr;
        DWORD size = 0;
        if (SUCCEEDED(buffer->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, &size)) &&
            data) {
            // Copies no more than the locked size, even when the vertex bytes are longer.
            std::memcpy(data, vertices, std::min<std::size_t>(size, count * sizeof(D3DVERTEX)));
            buffer->Unlock();
        }
    }
    // Drops the reference that GetDirect3D added.
    d3d->Release();
    return buffer;
}

template <class Key, class Pointer, class Make>
Pointer* Acquire(Shared<Key, Pointer>& shared, Key key, const Make& make) {
    std::lock_guard lock(tables().mutex);
    auto it = shared.byKey.find(key);
    if (it == shared.byKey.end()) {
        // make runs with the mutex held. A failure stores no entry, so the next Acquire tries
        // again.
        Pointer* object = make();
        if (!object)
            return nullptr;
        it = shared.byKey.emplace(std::move(key), typename Shared<Key, Pointer>::Entry{object, 0}).first;
        shared.byObject.emplace(object, it);
    }
    // A new entry starts at 0 users and so leaves here with 1.
    ++it->second.users;
    return it->second.object;
}

template <class Key, class Pointer> void Release(Shared<Key, Pointer>& shared, Pointer*& pointer) {
    if (!pointer)
        return;
    std::lock_guard lock(tables().mutex);
    const auto found = shared.byObject.find(pointer);
    // A pointer not found in the table is only cleared, never released.
    if (found != shared.byObject.end() && --found->second->second.users == 0) {
        pointer->Release();
        shared.byKey.erase(found->second);
        shared.byObject.erase(found);
    }
    pointer = nullptr;
}

} // namespace

IDirectDrawSurface7* AcquireBillboardTexture(IDirect3DDevice7* device, IDirectDrawSurface7* icon,
                                             std::uint32_t mipLevels) {
    if (!device)
        return nullptr;
    return Acquire(tables().textures, TextureKey{device, icon, mipLevels},
                   [&] { return MakeTexture(device, icon, mipLevels); });
}

IDirect3DVertexBuffer7* AcquireBillboardQuad(IDirect3DDevice7* device, const D3DVERTEX* vertices,
                                             std::uint32_t count) {
    if (!device || !vertices || !count)
        return nullptr;
    // The key holds count × sizeof(D3DVERTEX) bytes copied from the vertices.
    QuadKey key{device, std::string(reinterpret_cast<const char*>(vertices), count * sizeof(D3DVERTEX))};
    return Acquire(tables().quads, std::move(key), [&] { return MakeQuad(device, vertices, count); });
}

void ReleaseBillboardTexture(IDirectDrawSurface7*& texture) {
    Release(tables().textures, texture);
}

void ReleaseBillboardQuad(IDirect3DVertexBuffer7*& quad) {
    Release(tables().quads, quad);
}

std::size_t SharedBillboardTextureCount() {
    std::lock_guard lock(tables().mutex);
    return tables().textures.byKey.size();
}

std::size_t SharedBillboardQuadCount() {
    std::lock_guard lock(tables().mutex);
    return tables().quads.byKey.size();
}
