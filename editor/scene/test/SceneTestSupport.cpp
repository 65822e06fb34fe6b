/*
 * Implements the shared test helpers on the function slots that BindLibraries fills: the g_pfn
 * entries for creating, inserting, compiling, parsing and reading chunk trees, and Packwell's
 * table for RIM images. Apart from TreeDeleter, the helpers call their slots unchecked, so
 * BindLibraries must have succeeded first. BuildShape packs a ShapeSpec with ByteWriter into
 * leaves of a REBSHAPE or SUBSHAPE folder in a fixed order, applying the spec's omit and replace
 * lists per leaf and recursing for morph sub-shapes. Compile, Parse, ChildPayload, DescribeTree
 * and PayloadBytes turn such trees into bytes and back and into text for comparison.
 */
#include "SceneTestSupport.h"

#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <fstream>
#include <packwell/Packwell.h>
#include <platform/ByteWriter.h>
#include <platform/Direct3D.h>
#include <platform/GfxSupport.h>

namespace scenetest {

const PACKWELLEXPORT& PackwellTable() {
    return bindings::BoundPackwellTable();
}

// Every interface pointer stays null when OpenGL is asked for but missing or when a creation step
// fails, and the destructor releases only what was set. The backend is chosen before the objects
// are created; on success it is set back to Recording for whatever is created afterwards.
DeviceRig::DeviceRig(bool openGL, std::uint32_t size) {
    if (openGL && !platform::gfx::openGLAvailable())
        return;
    platform::gfx::setDefaultBackend(openGL ? platform::gfx::BackendKind::OpenGL
                                            : platform::gfx::BackendKind::Recording);
    if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != 0 || !dd)
        return;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = size;
    desc.dwHeight = size;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    if (dd->CreateSurface(&desc, &target, nullptr) != 0)
        return;
    if (dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)) != 0)
        return;
    // A failure here leaves device null while the other three objects stay set.
    d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
}

// Releases in the reverse order of creation: device, then Direct3D, then the surface, then
// DirectDraw.
DeviceRig::~DeviceRig() {
    for (IUnknown* p : {static_cast<IUnknown*>(device), static_cast<IUnknown*>(d3d),
                        static_cast<IUnknown*>(target), static_cast<IUnknown*>(dd)})
        if (p)
            p->Release();
}

bool BindLibraries() {
    return bindings::BindGameLibraries();
}

// Does nothing for a null tree or when the library is not bound.
void TreeDeleter::operator()(RIFITEM* item) const {
    if (item && g_pfnDeleteRifItem)
        g_pfnDeleteRifItem(item);
}

// The library's buffer is copied into Bytes and then handed back through g_pfnReleaseBuffer. A
// null result gives empty Bytes, the same as an empty compile.
Bytes Compile(RIFITEM* root) {
    uint32_t size = 0;
    void* data = g_pfnCompileRif(root, &size);
    if (!data)
        return {};
    Bytes out(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    g_pfnReleaseBuffer(data);
    return out;
}

// The parsed root is owned by the returned Tree and freed through TreeDeleter.
Tree Parse(const Bytes& bytes) {
    return Tree(g_pfnParseRifBuffer(bytes.data(), bytes.size()));
}

// Only the first child of that name is read; a missing child and a null payload both give empty
// Bytes.
Bytes ChildPayload(RIFITEM* folder, const char* name) {
    RIFITEM* item = g_pfnFindFirstRifItem(folder, name);
    if (!item)
        return {};
    uint32_t size = 0;
    auto* data = static_cast<std::uint8_t*>(g_pfnGetRifItemData(item, &size));
    return data ? Bytes(data, data + size) : Bytes{};
}

// Recurses depth-first, writing a space after every child, the last included: a folder A with
// leaves B and C, without sizes, gives "A(B C )".
std::string DescribeTree(RIFITEM* item, bool sizes) {
    const char* name = g_pfnGetRifItemName(item);
    std::string text(name, strnlen(name, 8)); // eight bytes, not always ended by a zero
    if (sizes) {
        std::uint32_t size = 0;
        g_pfnGetRifItemData(item, &size);
        text += ":" + std::to_string(size);
    }
    if (RIFITEM* child = g_pfnGetChildRifItem(item)) {
        text += "(";
        for (; child; child = g_pfnGetNextRifItem(child))
            text += DescribeTree(child, sizes) + " ";
        text += ")";
    }
    return text;
}

// Adds each item's own payload size to those of all its descendants, in 64 bits so that many
// 32-bit sizes cannot overflow the sum.
std::uint64_t PayloadBytes(RIFITEM* item) {
    std::uint32_t size = 0;
    g_pfnGetRifItemData(item, &size);
    std::uint64_t total = size;
    for (RIFITEM* child = g_pfnGetChildRifItem(item); child; child = g_pfnGetNextRifItem(child))
        total += PayloadBytes(child);
    return total;
}

// Layout: header word, then for a top-level shape a 16-byte name field, then id, vertex count,
// face count, radius and the six box integers; a top-level shape adds marker, name count and
// zero-ended names, then align(4). For SimpleShape the names run from byte 68 to 94.
Bytes HeaderPayload(const ShapeSpec& s, bool sub) {
    platform::ByteWriter w;
    w.u32le(s.header);
    if (!sub) {
        // The array initialiser zero-fills the ten bytes after "Player".
        char player[16] = "Player";
        w.bytes(player, 16);
    }
    w.u32le(s.id);
    // Vertices are flat x, y, z triples, so the count is size / 3, truncating a partial triple.
    w.u32le(static_cast<std::uint32_t>(s.vertices.size() / 3));
    w.u32le(static_cast<std::uint32_t>(s.faces.size()));
    w.f32le(s.radius);
    for (std::int32_t b : s.box)
        w.i32le(b);
    if (!sub) {
        w.u32le(s.marker);
        w.u32le(static_cast<std::uint32_t>(s.names.size()));
        for (const auto& n : s.names) {
            w.string(n);
            w.u8(0);
        }
        w.align(4);
    }
    return w.take();
}

// Each animation is six words and each sequence five, two of them zero, then its texture numbers
// and signed coordinates. No coordinate count is written, so a reader must derive it from the
// frame count and vertexCount; nothing here makes the vectors agree with them.
Bytes TextAnimPayload(const ShapeSpec& s) {
    platform::ByteWriter w;
    w.u32le(static_cast<std::uint32_t>(s.animations.size()));
    for (const auto& a : s.animations) {
        w.u32le(a.polygon);
        w.u32le(a.id);
        w.u32le(static_cast<std::uint32_t>(a.sequences.size()));
        w.u32le(a.vertexCount);
        w.u32le(a.flags);
        w.u32le(a.id2);
        for (const auto& q : a.sequences) {
            w.u32le(q.rate);
            w.u32le(q.flags);
            w.u32le(static_cast<std::uint32_t>(q.textures.size()));
            w.u32le(0);
            w.u32le(0);
            for (auto t : q.textures)
                w.u32le(t);
            for (auto c : q.coordinates)
                w.i32le(c);
        }
    }
    return w.take();
}

namespace {

// An omitted name adds no chunk and leaves `after` unchanged. When several replace entries share
// the name, the last one wins. Each added chunk becomes the new `after`, so leaves appear in call
// order.
void add(RIFITEM* folder, RIFITEM*& after, const ShapeSpec& s, const char* name, Bytes payload) {
    if (std::find(s.omit.begin(), s.omit.end(), name) != s.omit.end())
        return;
    for (const auto& [n, p] : s.replace) {
        if (n == name)
            payload = p;
    }
    RIFITEM* item = g_pfnCreateRifItem(name, 0, payload.empty() ? nullptr : payload.data(),
                                       static_cast<uint32_t>(payload.size()));
    g_pfnInsertRifItem(item, folder, after);
    after = item;
}

} // namespace

RIFITEM* BuildShape(const ShapeSpec& s, bool sub) {
    // Folders are made here with 1 as the second argument and leaves with 0.
    RIFITEM* folder = g_pfnCreateRifItem(sub ? "SUBSHAPE" : "REBSHAPE", 1, nullptr, 0);
    RIFITEM* after = nullptr;
    add(folder, after, s, sub ? "SUBSHPHD" : "SHPHEAD1", HeaderPayload(s, sub));
    if (s.hasCentre) {
        platform::ByteWriter w;
        for (auto c : s.centre)
            w.i32le(c);
        w.f32le(s.centreRadius);
        add(folder, after, s, "SHPCENTR", w.take());
    }
    {
        platform::ByteWriter w;
        for (auto v : s.vertices)
            w.i32le(v);
        add(folder, after, s, "SHPRAWVT", w.take());
    }
    {
        platform::ByteWriter w;
        for (auto n : s.normals)
            w.f32le(n);
        add(folder, after, s, "SHPVNORM", w.take());
    }
    {
        platform::ByteWriter w;
        for (const auto& f : s.faces) {
            w.u32le(f.type);
            w.u32le(f.normal);
            w.u32le(f.flags);
            w.u16le(f.texture);
            w.u16le(f.uvSet);
            // Every face takes five vertex words; unused slots are 0xFFFFFFFF and vertices past
            // the fifth are dropped, so {3, 2, 4} is written as 3, 2, 4, 0xFFFFFFFF, 0xFFFFFFFF.
            std::uint32_t words[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
            for (std::size_t i = 0; i < f.vertices.size() && i < 5; ++i)
                words[i] = f.vertices[i];
            for (auto word : words)
                w.u32le(word);
        }
        add(folder, after, s, "SHPPOLYS", w.take());
    }
    {
        platform::ByteWriter w;
        for (auto n : s.polygonNormals)
            w.f32le(n);
        add(folder, after, s, "SHPPNORM", w.take());
    }
    {
        platform::ByteWriter w;
        w.u32le(static_cast<std::uint32_t>(s.uvSets.size()));
        for (const auto& set : s.uvSets) {
            // Each set writes its pair count: SimpleShape's first set of 8 floats writes 4.
            w.u32le(static_cast<std::uint32_t>(set.size() / 2));
            for (auto f : set)
                w.f32le(f);
        }
        add(folder, after, s, "SHPUVCRD", w.take());
    }
    if (!s.animations.empty())
        add(folder, after, s, "TEXTANIM", TextAnimPayload(s));
    // The morph folder and its FRMMORPH leaf bypass add, so omit and replace cannot touch them.
    // FRMMORPH goes in with a null `after`, as add does for a first child, and each sub-shape is
    // appended after it.
    if (s.hasMorph) {
        RIFITEM* morph = g_pfnCreateRifItem("SHPMORPH", 1, nullptr, 0);
        platform::ByteWriter w;
        w.u32le(s.morphA);
        w.u32le(s.morphB);
        // A non-zero override writes a count that can disagree with the pairs; zero means the real
        // count, so a count of zero cannot be forced.
        w.u32le(s.morphCountOverride ? s.morphCountOverride
                                     : static_cast<std::uint32_t>(s.morphPairs.size() / 2));
        // Stepping by two with i + 1 < size drops an odd trailing value; each pair gets a third
        // word of 0.
        for (std::size_t i = 0; i + 1 < s.morphPairs.size(); i += 2) {
            w.u32le(s.morphPairs[i]);
            w.u32le(s.morphPairs[i + 1]);
            w.u32le(0);
        }
        Bytes f = w.take();
        g_pfnInsertRifItem(g_pfnCreateRifItem("FRMMORPH", 0, f.data(), static_cast<uint32_t>(f.size())),
                           morph, nullptr);
        for (const auto& sub : s.subShapes)
            g_pfnInsertRifItem(BuildShape(sub, true), morph, RIFITEM_LAST);
        g_pfnInsertRifItem(morph, folder, after);
        after = morph;
    }
    if (!s.mergePairs.empty()) {
        platform::ByteWriter w;
        for (auto m : s.mergePairs)
            w.u32le(m);
        add(folder, after, s, "SHPMRGDT", w.take());
    }
    // SHPEXTFL also bypasses add and is appended last without moving `after`.
    if (!s.bmpList.empty()) {
        RIFITEM* ext = g_pfnCreateRifItem("SHPEXTFL", 1, nullptr, 0);
        g_pfnInsertRifItem(
            g_pfnCreateRifItem("BMPLSTST", 0, s.bmpList.data(), static_cast<uint32_t>(s.bmpList.size())), ext,
            nullptr);
        g_pfnInsertRifItem(ext, folder, RIFITEM_LAST);
    }
    return folder;
}

// The quad uses vertices 0 to 3 and the triangle shares its edge 3, 2 with vertex 4; the two uv
// sets hold four and three pairs.
ShapeSpec SimpleShape() {
    ShapeSpec s;
    s.marker = 0x1234;
    s.names = {"walls\\brick.rim", "floor.rim"};
    // A unit square of five vertices in the y = 0 plane, all normals up.
    s.vertices = {0, 0, 0, 1000, 0, 0, 1000, 0, 1000, 0, 0, 1000, 500, 0, 1500};
    for (int i = 0; i < 5; ++i)
        s.normals.insert(s.normals.end(), {0.0f, 1.0f, 0.0f});
    s.faces = {FaceSpec{9, 0, 0x22, 1, 0, {0, 1, 2, 3}}, FaceSpec{7, 1, 0x01, 1, 1, {3, 2, 4}}};
    s.polygonNormals = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    s.uvSets = {{0.0f, 0.0f, 64.0f, 0.0f, 64.0f, 32.5f, 0.0f, 32.5f}, {1.0f, 2.0f, 3.0f, 4.0f, -5.0f, 6.0f}};
    return s;
}

// A 16-bit count, so 65536 entries would be written as 0, then a zero half-word; each entry is
// four words, width and height as half-words, and its zero-ended name, then align(4).
Bytes TextureListPayload(const std::vector<ListEntry>& entries) {
    platform::ByteWriter w;
    w.u16le(static_cast<std::uint16_t>(entries.size()));
    w.u16le(0);
    for (const auto& e : entries) {
        w.u32le(0x01000000u);
        w.u32le(e.number);
        w.u32le(1);
        w.u32le(6);
        w.u16le(e.width);
        w.u16le(e.height);
        w.string(e.name);
        w.u8(0);
        w.align(4);
    }
    return w.take();
}

// False when Packwell lacks CreateRIM or CompressRIM, when creation or compression fails, or when
// the write fails. Pixels are 3 bytes of i * 7 wrapping at 256, so 5 x 3 makes 45 bytes.
bool WriteRimFile(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
    const PACKWELLEXPORT& pw = PackwellTable();
    if (!pw.pfnCreateRIM || !pw.pfnCompressRIM)
        return false;
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 7);
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    info.dwImages = 1;
    info.images[0].dwWidth = width;
    info.images[0].dwHeight = height;
    info.images[0].dwPlanes = 8;
    HRIM rim = pw.pfnCreateRIM(&info, rgb.data(), static_cast<DWORD>(rgb.size()));
    if (!rim)
        return false;
    DWORD size = 0;
    void* bytes = pw.pfnCompressRIM(rim, &size);
    bool written = false;
    if (bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), size);
        // The stream's state after the write decides the result; the buffer is released and the
        // handle closed either way.
        written = bool(out);
        pw.pfnReleaseMemory(bytes);
    }
    pw.pfnCloseRIMHandle(rim);
    return written;
}

} // namespace scenetest
