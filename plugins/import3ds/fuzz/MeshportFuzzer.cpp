// Feeds arbitrary bytes to the 3D Studio reader, both as a whole file and framed by
// well-formed chunks around it, and checks that whatever it accepts is safe for the editor
// to use.

#include "ImportSession.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <platform/ByteWriter.h>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool InsideFile(IMPORTSESSION& session, const char* text) {
    if (!text)
        return true;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    const std::uint8_t* begin = session.fileData();
    const std::uint8_t* end = begin + session.fileSize();
    return p >= begin && p < end && std::memchr(p, 0, static_cast<std::size_t>(end - p)) != nullptr;
}

void Import(const std::uint8_t* data, std::size_t size) {
    auto session = IMPORTSESSION::fromBytes(data, size);
    IMPORTSCENE* scene = session->importScene();
    Check(session->importScene() == scene);
    if (!scene) {
        Check(session->errorCode() == 1 || session->errorCode() == 2);
        return;
    }
    Check(session->errorCode() == 0);
    volatile float sink = 0;
    for (DWORD m = 0; m < scene->meshCount; ++m) {
        const IMPORTMESH& mesh = scene->meshes[m];
        Check(mesh.vertexCount > 0 && mesh.vertices);
        Check(InsideFile(*session, mesh.name));
        Check(!mesh.texVertices || mesh.texVertexCount >= mesh.vertexCount);
        for (DWORD f = 0; f < mesh.faceCount; ++f) {
            const IMPORTFACE& face = mesh.faces[f];
            for (int c = 0; c < 3; ++c) {
                Check(face.vertex[c] < mesh.vertexCount);
                Check(!mesh.texVertices || face.texIndex[c] < mesh.texVertexCount);
                sink = sink + mesh.vertices[3 * face.vertex[c]];
            }
            Check(InsideFile(*session, face.material));
            // A face of finite corners has a finite normal, however long its edges.
            bool finiteCorners = true;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    finiteCorners = finiteCorners && std::isfinite(mesh.vertices[3 * face.vertex[c] + k]);
            if (finiteCorners)
                for (float n : face.normal)
                    Check(std::isfinite(n));
        }
    }
    for (DWORD i = 0; i < scene->materialCount; ++i) {
        Check(InsideFile(*session, scene->materials[i].name));
        Check(InsideFile(*session, scene->materials[i].textureMap));
    }
    char text[16];
    Check(session->copyErrorText(text, sizeof text) == 0);
}

// The input as the content of nested chunks inside a well-formed main chunk: `ids` from
// the outside in, with a name at the start of the object chunk.
std::vector<std::uint8_t> Framed(const std::uint8_t* data, std::size_t size,
                                 std::initializer_list<std::uint16_t> ids) {
    platform::ByteWriter out(size + 64);
    std::vector<std::size_t> starts;
    out.u16le(0x4D4D);
    out.u32le(0);
    out.u16le(0x0002);
    out.u32le(10);
    out.u32le(3);
    for (std::uint16_t id : ids) {
        starts.push_back(out.size());
        out.u16le(id);
        out.u32le(0);
        if (id == 0x4000)
            out.bytes("F", 2);
    }
    out.bytes(data, size);
    out.patchU32le(2, static_cast<std::uint32_t>(out.size()));
    for (std::size_t start : starts)
        out.patchU32le(start + 2, static_cast<std::uint32_t>(out.size() - start));
    return out.take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Import(data, size);
    // Inside the editor chunk, a triangle mesh and a material, so that the fuzzer spends its
    // time on their contents rather than on finding the frames around them.
    for (const auto& file : {Framed(data, size, {0x3D3D}), Framed(data, size, {0x3D3D, 0x4000, 0x4100}),
                             Framed(data, size, {0x3D3D, 0xAFFF})})
        Import(file.data(), file.size());
    return 0;
}
