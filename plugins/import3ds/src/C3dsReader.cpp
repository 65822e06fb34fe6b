/*
 * Reads a 3D Studio file top-down: read() checks the main chunk header and hands its body to
 * ReadMain, which descends through the editor, object, mesh, light and material chunks. Each level
 * walks its own sub-chunks with NextChunk and skips ids it does not know. Records are built on the
 * stack, then appended to the session. Their arrays come from the session's arena, and their names
 * point into the session's copy of the file. A damaged or too-new file is raised as an exception
 * and turned into the session's error code in read().
 */
#include "C3dsReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

using platform::ByteReader;

namespace {

// A file that does not hold what its chunks claim.
class DamagedFile : public std::runtime_error {
public:
    explicit DamagedFile(const char* what) : std::runtime_error(what) {}
};

// A version above 3.
class WrongVersion : public std::exception {};

// A file point (x, y, z) in the editor's axes: (-x, -z, -y).
inline void ReadPoint(ByteReader& r, float* out) {
    // The three floats are read in file order before being reordered; for example, file (1, 2, 3)
    // becomes (-1, -3, -2).
    const float x = r.f32le();
    const float y = r.f32le();
    const float z = r.f32le();
    out[0] = -x;
    out[1] = -z;
    out[2] = -y;
}

} // namespace

bool C3dsReader::read() {
    try {
        ByteReader file(m_session.fileData(), m_session.fileSize());
        // Six bytes are a chunk header: a two-byte id and a four-byte length. The size test comes
        // first, so the id is only read when a whole header is present.
        if (file.size() < 6 || file.u16le() != CHUNK_MAIN) {
            m_session.setError(IMPORT_ERROR_NOT_3DS);
            return false;
        }
        const std::uint32_t length = file.u32le();
        // The length counts its own header, so a length of exactly 6 gives an empty body and an
        // empty scene that still counts as read. Bytes past the main chunk's length are ignored.
        if (length < 6 || length > file.size())
            throw DamagedFile("main chunk length");
        ReadMain(file.slice(6, length - 6));
        return true;
    } catch (const WrongVersion&) {
        m_session.setError(IMPORT_ERROR_VERSION);
    } catch (const std::exception&) {
        // A damaged file (or one too large for memory) counts as no readable 3DS file.
        m_session.setError(IMPORT_ERROR_NOT_3DS);
    }
    return false;
}

std::uint8_t C3dsReader::FloatComponent(float value) {
    // The range test is done in double before the int32 cast, because that cast is undefined for
    // out-of-range values. A NaN fails both comparisons and gives 0. For example, 0.5 gives 127,
    // 1.5 gives 382 & 0xFF = 126, and -0.5 gives -127, whose low byte is 129.
    const double scaled = static_cast<double>(value) * 255.0;
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0))
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFF);
}

bool C3dsReader::NextChunk(ByteReader& parent, Chunk& out) {
    // A few stray bytes after the last sub-chunk are not a chunk; the walk ends there.
    if (parent.remaining() < 6)
        return false;
    out.id = parent.u16le();
    const std::uint32_t length = parent.u32le();
    // The length < 6 test comes first, so that length - 6 cannot wrap around before it is compared
    // with the bytes left.
    if (length < 6 || length - 6 > parent.remaining())
        throw DamagedFile("chunk length");
    out.body = parent.sub(length - 6);
    return true;
}

char* C3dsReader::TakeName(ByteReader& r) {
    // The search is bounded by the bytes left in this reader, so a name must end inside its own
    // chunk. An empty name is a pointer to its terminator.
    const void* end = std::memchr(r.current(), 0, r.remaining());
    if (!end)
        throw DamagedFile("name without terminator");
    // The name is addressed through the session's buffer to get a writable char*. It stays valid
    // until the session is freed.
    const std::size_t offset = static_cast<std::size_t>(r.current() - m_session.fileData());
    char* name = reinterpret_cast<char*>(m_session.fileData() + offset);
    // The +1 moves past the terminator, so the next read starts after the name.
    r.skip(static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - r.current()) + 1);
    return name;
}

bool C3dsReader::ReadColour(Chunk& chunk, DWORD& colour) {
    // Gamma and linear colour variants are read alike. For any other id, colour is left untouched.
    switch (chunk.id) {
    case CHUNK_COLOR_F:
    case CHUNK_LIN_COLOR_F: {
        const float r = chunk.body.f32le();
        const float g = chunk.body.f32le();
        const float b = chunk.body.f32le();
        colour = MakeColour(FloatComponent(r), FloatComponent(g), FloatComponent(b));
        return true;
    }
    case CHUNK_COLOR_24:
    case CHUNK_LIN_COLOR_24: {
        const std::uint8_t r = chunk.body.u8();
        const std::uint8_t g = chunk.body.u8();
        const std::uint8_t b = chunk.body.u8();
        colour = MakeColour(r, g, b);
        return true;
    }
    default:
        return false;
    }
}

bool C3dsReader::ReadLeadingColour(ByteReader r, DWORD& colour) {
    Chunk chunk;
    // Only the first sub-chunk is looked at; a colour chunk that comes after some other chunk is
    // not found.
    return NextChunk(r, chunk) && ReadColour(chunk, colour);
}

void C3dsReader::ReadMain(ByteReader r) {
    Chunk chunk;
    while (NextChunk(r, chunk)) {
        if (chunk.id == CHUNK_VERSION) {
            // A version chunk can follow the editor chunk, whose records are then already
            // appended. The throw still makes read() return false.
            if (chunk.body.u32le() > 3)
                throw WrongVersion();
        } else if (chunk.id == CHUNK_EDITOR) {
            ReadEditor(chunk.body);
        }
    }
}

void C3dsReader::ReadEditor(ByteReader r) {
    Chunk chunk;
    while (NextChunk(r, chunk)) {
        switch (chunk.id) {
        case CHUNK_MASTER_SCALE:
            // When the chunk occurs more than once, the last value wins.
            m_session.setMasterScale(chunk.body.f32le());
            break;
        case CHUNK_AMBIENT: {
            DWORD colour = 0;
            if (ReadLeadingColour(chunk.body, colour))
                m_session.setAmbient(colour);
            break;
        }
        case CHUNK_OBJECT:
            ReadObject(chunk.body);
            break;
        case CHUNK_MATERIAL:
            ReadMaterial(chunk.body);
            break;
        default:
            break;
        }
    }
}

void C3dsReader::ReadObject(ByteReader r) {
    // The object body starts with its name, before any sub-chunk. Every mesh of the object shares
    // this one pointer.
    char* name = TakeName(r);
    DWORD flags = IMPORTMESH_DEFAULT_FLAGS;
    Chunk chunk;
    while (NextChunk(r, chunk)) {
        switch (chunk.id) {
        case CHUNK_OBJECT_HIDDEN:
            // Marks the meshes that follow it in this object.
            flags |= IMPORTMESH_HIDDEN;
            break;
        case CHUNK_TRIMESH:
            ReadMesh(chunk.body, name, flags);
            break;
        case CHUNK_LIGHT:
            ReadLight(chunk.body);
            break;
        default:
            break;
        }
    }
}

void C3dsReader::ReadMesh(ByteReader r, char* name, DWORD flags) {
    // Value-initialisation zeroes the reserved fields, position, texture data and counts.
    IMPORTMESH mesh{};
    mesh.flags = flags;
    mesh.name = name;
    mesh.scale = 1.0f;

    Chunk chunk;
    while (NextChunk(r, chunk)) {
        switch (chunk.id) {
        case CHUNK_VERTICES: {
            // The points are read through a reader of exactly count * 12 bytes. A second vertex
            // chunk replaces the first, whose array stays in the arena.
            const std::uint16_t count = chunk.body.u16le();
            ByteReader points = chunk.body.sub(std::size_t(count) * 12);
            float* vertices = m_session.arena().allocateArray<float>(std::size_t(count) * 3);
            for (std::size_t i = 0; i < count; ++i)
                ReadPoint(points, vertices + 3 * i);
            mesh.vertices = vertices;
            mesh.vertexCount = count;
            break;
        }
        case CHUNK_FACES:
            ReadFaces(chunk.body, mesh);
            break;
        case CHUNK_TEX_VERTICES: {
            const std::uint16_t count = chunk.body.u16le();
            // Eight bytes per texture vertex: u then v.
            ByteReader uv = chunk.body.sub(std::size_t(count) * 8);
            float* texVertices = m_session.arena().allocateArray<float>(std::size_t(count) * 2);
            for (std::size_t i = 0; i < 2 * std::size_t(count); ++i)
                texVertices[i] = uv.f32le();
            mesh.texVertices = texVertices;
            mesh.texVertexCount = count;
            break;
        }
        default:
            break;
        }
    }

    // A mesh with faces but no vertex chunk is dropped here as well.
    if (mesh.vertexCount == 0)
        return; // dropped (its arrays go with the session)

    // The indices are checked only after every sub-chunk is read, because the face chunk may come
    // before the vertex chunk.
    for (DWORD f = 0; f < mesh.faceCount; ++f) {
        const IMPORTFACE& face = mesh.faces[f];
        if (face.vertex[0] >= mesh.vertexCount || face.vertex[1] >= mesh.vertexCount ||
            face.vertex[2] >= mesh.vertexCount)
            throw DamagedFile("face vertex index");
    }
    // Faces find their texture vertices by their vertex indices; when the file gives fewer
    // texture vertices than vertices, the missing ones are (0, 0) rather than whatever lies
    // past the array.
    if (mesh.texVertices && mesh.texVertexCount < mesh.vertexCount) {
        // For example, 4 vertices with 2 texture vertices give 8 floats: 4 are copied and the last
        // 4 are zero.
        float* uv = m_session.arena().allocateArray<float>(std::size_t(mesh.vertexCount) * 2);
        const std::size_t given = std::size_t(mesh.texVertexCount) * 2;
        std::memcpy(uv, mesh.texVertices, given * sizeof(float));
        std::fill(uv + given, uv + std::size_t(mesh.vertexCount) * 2, 0.0f);
        mesh.texVertices = uv;
        mesh.texVertexCount = mesh.vertexCount;
    }
    m_session.appendMesh(mesh);
}

void C3dsReader::ReadFaces(ByteReader r, IMPORTMESH& mesh) {
    const std::uint16_t count = r.u16le();
    // Each face takes eight bytes: three vertex indices and a flags word.
    ByteReader list = r.sub(std::size_t(count) * 8);
    IMPORTFACE* faces = m_session.arena().allocateArray<IMPORTFACE>(count);
    for (std::size_t i = 0; i < count; ++i) {
        IMPORTFACE& face = faces[i];
        face.flags = IMPORTFACE_DEFAULT_FLAGS;
        for (int c = 0; c < 3; ++c) {
            // The indices are not checked yet, since the vertex count may still be unknown;
            // ReadMesh checks them.
            face.vertex[c] = list.u16le();
            face.texIndex[c] = face.vertex[c];
            face.normalIndex[c] = 0;
            face.reserved[c] = 0;
            face.normal[c] = 0.0f;
        }
        list.u16le(); // the file's face flags are not kept
        face.material = nullptr;
    }
    mesh.faces = faces;
    mesh.faceCount = count;

    // The material groups follow the face list inside this chunk. A face keeps the first
    // group that lists it.
    Chunk chunk;
    // r now stands after the face list, so this walk sees only the sub-chunks that follow it.
    while (NextChunk(r, chunk)) {
        if (chunk.id != CHUNK_FACE_MATERIAL)
            continue;
        char* material = TakeName(chunk.body);
        const std::uint16_t n = chunk.body.u16le();
        ByteReader indices = chunk.body.sub(std::size_t(n) * 2);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint16_t index = indices.u16le();
            // The index is checked against this chunk's face count, so the write below stays
            // inside faces.
            if (index >= count)
                throw DamagedFile("material group face index");
            if (!mesh.faces[index].material)
                mesh.faces[index].material = material;
        }
    }
}

void C3dsReader::ReadLight(ByteReader r) {
    IMPORTLIGHT light{};
    // The position takes the first twelve bytes of the body; sub-chunks follow it.
    ReadPoint(r, light.position);
    light.direction[0] = light.direction[1] = light.direction[2] = -0.0f;
    light.range = 0.0f;
    Chunk chunk;
    while (NextChunk(r, chunk)) {
        if (chunk.id == CHUNK_LIGHT_OFF) {
            // Any later colour chunk overwrites the colour and sets its flag again.
            light.flags |= IMPORTLIGHT_OFF;
        } else if (ReadColour(chunk, light.colour)) {
            light.flags |= IMPORTLIGHT_HAS_COLOUR;
        }
    }
    m_session.appendLight(light);
}

void C3dsReader::ReadMaterial(ByteReader r) {
    // Zero-initialised, so the flags start empty and a material without a name chunk keeps a null
    // name.
    IMPORTMATERIAL material{};
    Chunk chunk;
    while (NextChunk(r, chunk)) {
        switch (chunk.id) {
        case CHUNK_MAT_NAME:
            material.name = TakeName(chunk.body);
            break;
        case CHUNK_MAT_AMBIENT:
            if (ReadLeadingColour(chunk.body, material.ambient))
                material.flags |= IMPORTMATERIAL_AMBIENT;
            break;
        case CHUNK_MAT_DIFFUSE:
            if (ReadLeadingColour(chunk.body, material.diffuse))
                material.flags |= IMPORTMATERIAL_DIFFUSE;
            break;
        case CHUNK_MAT_SPECULAR:
            if (ReadLeadingColour(chunk.body, material.specular))
                material.flags |= IMPORTMATERIAL_SPECULAR;
            break;
        case CHUNK_MAT_TEXMAP:
            ReadTextureMap(chunk.body, material);
            break;
        default:
            break;
        }
    }
    // A material is appended even when none of its chunks was recognised.
    m_session.appendMaterial(material);
}

void C3dsReader::ReadTextureMap(ByteReader r, IMPORTMATERIAL& material) {
    Chunk chunk;
    while (NextChunk(r, chunk)) {
        switch (chunk.id) {
        case CHUNK_MAP_NAME:
            // The flag bits record which fields were given; a field whose chunk is missing stays
            // zero.
            material.textureMap = TakeName(chunk.body);
            material.flags |= IMPORTMATERIAL_TEXTURE;
            break;
        case CHUNK_MAP_USCALE:
            material.uScale = chunk.body.f32le();
            material.flags |= IMPORTMATERIAL_USCALE;
            break;
        case CHUNK_MAP_VSCALE:
            material.vScale = chunk.body.f32le();
            material.flags |= IMPORTMATERIAL_VSCALE;
            break;
        case CHUNK_MAP_UOFFSET:
            material.uOffset = chunk.body.f32le();
            material.flags |= IMPORTMATERIAL_UOFFSET;
            break;
        case CHUNK_MAP_VOFFSET:
            material.vOffset = chunk.body.f32le();
            material.flags |= IMPORTMATERIAL_VOFFSET;
            break;
        case CHUNK_MAP_ANGLE:
            material.angle = chunk.body.f32le();
            material.flags |= IMPORTMATERIAL_ANGLE;
            break;
        default:
            break;
        }
    }
}
