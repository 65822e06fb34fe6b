#pragma once

#include "ImportSession.h"

#include <cstdint>
#include <platform/ByteReader.h>

// Walks the chunks of a 3D Studio file held by an import session and appends its meshes,
// lights and materials to the session. Every chunk is read through a reader bounded by
// its own length, and every length, count and index is checked before it is used: a
// damaged file ends the import with an error code, never with a read outside the file.
class C3dsReader {
public:
    explicit C3dsReader(IMPORTSESSION& session) : m_session(session) {}

    // True when the whole file was read; otherwise the session holds the error code.
    bool read();

    // Chunk identifiers the reader understands.
    enum : std::uint16_t {
        CHUNK_MAIN = 0x4D4D,
        CHUNK_VERSION = 0x0002,
        CHUNK_EDITOR = 0x3D3D,
        CHUNK_MASTER_SCALE = 0x0100,
        CHUNK_AMBIENT = 0x2100,
        CHUNK_OBJECT = 0x4000,
        CHUNK_OBJECT_HIDDEN = 0x4010,
        CHUNK_TRIMESH = 0x4100,
        CHUNK_VERTICES = 0x4110,
        CHUNK_FACES = 0x4120,
        CHUNK_FACE_MATERIAL = 0x4130,
        CHUNK_TEX_VERTICES = 0x4140,
        CHUNK_LIGHT = 0x4600,
        CHUNK_LIGHT_OFF = 0x4620,
        CHUNK_MATERIAL = 0xAFFF,
        CHUNK_MAT_NAME = 0xA000,
        CHUNK_MAT_AMBIENT = 0xA010,
        CHUNK_MAT_DIFFUSE = 0xA020,
        CHUNK_MAT_SPECULAR = 0xA030,
        CHUNK_MAT_TEXMAP = 0xA200,
        CHUNK_MAP_NAME = 0xA300,
        CHUNK_MAP_USCALE = 0xA354,
        CHUNK_MAP_VSCALE = 0xA356,
        CHUNK_MAP_UOFFSET = 0xA358,
        CHUNK_MAP_VOFFSET = 0xA35A,
        CHUNK_MAP_ANGLE = 0xA35C,
        CHUNK_COLOR_F = 0x0010,
        CHUNK_COLOR_24 = 0x0011,
        CHUNK_LIN_COLOR_24 = 0x0012,
        CHUNK_LIN_COLOR_F = 0x0013,
    };

    // A colour component given as a float, as the file's colour chunks hold it: times 255,
    // truncated, low byte kept. Values no 32-bit integer holds (and NaN) give 0, as the
    // processor's truncating conversion would.
    static std::uint8_t FloatComponent(float value);
    static DWORD MakeColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return DWORD(r) | DWORD(g) << 8 | DWORD(b) << 16;
    }

private:
    struct Chunk {
        std::uint16_t id;
        platform::ByteReader body;
    };

    // The next sub-chunk of `parent`; false when fewer than a header's bytes are left.
    static bool NextChunk(platform::ByteReader& parent, Chunk& out);
    // A zero-terminated name inside the file data; the reader moves past its terminator.
    char* TakeName(platform::ByteReader& r);
    // Reads a colour chunk; false (and nothing read) when `chunk` is not one.
    static bool ReadColour(Chunk& chunk, DWORD& colour);
    // The colour of the first sub-chunk of `r`, when that is a colour chunk.
    static bool ReadLeadingColour(platform::ByteReader r, DWORD& colour);

    void ReadMain(platform::ByteReader r);
    void ReadEditor(platform::ByteReader r);
    void ReadObject(platform::ByteReader r);
    void ReadMesh(platform::ByteReader r, char* name, DWORD flags);
    void ReadFaces(platform::ByteReader r, IMPORTMESH& mesh);
    void ReadLight(platform::ByteReader r);
    void ReadMaterial(platform::ByteReader r);
    void ReadTextureMap(platform::ByteReader r, IMPORTMATERIAL& material);

    IMPORTSESSION& m_session;
};
