#pragma once

#include "BulkBuffer.h"
#include "RecordArena.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <meshport/ImportRecords.h>
#include <vector>

// One import: the whole file in memory, the records read from it and the last error.
// The host only ever sees a pointer to it; everything the records point at is owned
// here and freed with the session.
class IMPORTSESSION {
public:
    IMPORTSESSION(BulkBuffer fileData, std::size_t fileSize);
    virtual ~IMPORTSESSION();
    IMPORTSESSION(const IMPORTSESSION&) = delete;
    IMPORTSESSION& operator=(const IMPORTSESSION&) = delete;

    // The session for a file on disk, or nullptr when it cannot be read.
    static std::unique_ptr<IMPORTSESSION> open(const char* path);
    // The session for a copy of bytes already in memory.
    static std::unique_ptr<IMPORTSESSION> fromBytes(const void* data, std::size_t size);

    // Parses the file and finishes the scene the first time; later calls hand back the
    // same result, so the records (which the host changes in place) are built once.
    IMPORTSCENE* importScene();

    DWORD errorCode() const { return m_error; }
    // The text of an error code, or nullptr for a code without one.
    static const char* errorText(DWORD code);
    // Zero-fills buffer[0..length) and copies the text of the current error, cut to fit.
    DWORD copyErrorText(char* buffer, DWORD length) const;

    // For the reader.
    std::uint8_t* fileData() { return m_fileData.as<std::uint8_t>(); }
    std::size_t fileSize() const { return m_fileSize; }
    void setError(DWORD code) { m_error = code; }
    void setAmbient(DWORD colour) { m_ambient = colour; }
    void setMasterScale(float scale) { m_masterScale = scale; }
    void appendMesh(const IMPORTMESH& mesh) { m_meshes.push_back(mesh); }
    void appendLight(const IMPORTLIGHT& light) { m_lights.push_back(light); }
    void appendMaterial(const IMPORTMATERIAL& material) { m_materials.push_back(material); }
    // Where the arrays the records point at live.
    RecordArena& arena() { return m_arena; }

    const IMPORTSCENE& scene() const { return m_scene; }
    DWORD ambient() const { return m_ambient; }
    float masterScale() const { return m_masterScale; }

private:
    enum class State { Open, Imported, Failed };

    void publish();
    void finish();

    // In the order the design gives them.
    BulkBuffer m_fileData;
    DWORD m_error = IMPORT_ERROR_NONE;
    IMPORTSCENE m_scene{};
    DWORD m_ambient = 0;
    float m_masterScale = 1.0f;

    std::size_t m_fileSize = 0;
    State m_state = State::Open;
    std::vector<IMPORTMESH> m_meshes;
    std::vector<IMPORTLIGHT> m_lights;
    std::vector<IMPORTMATERIAL> m_materials;
    RecordArena m_arena;
};

// The normalisation the editor's maths library applies: a vector whose squared length is
// within 0.00001 of 1 is kept, one whose squared length is at most 1e-10 becomes zero.
void NormalizeFaceNormal(float v[3]);
