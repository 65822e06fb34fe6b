#include "ImportSession.h"

#include "C3dsReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <platform/RegularFile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The plug-in's string table.
constexpr const char* kErrorTexts[] = {
    nullptr,
    "This is no 3Ds file !!!",
    "Wrong 3Ds Version number (only V3- allowed)",
};

// Edges so long that the float cross product or its squared length passes the largest float
// (files whose coordinates run to 1e10 and beyond, scaled down later by the host) still have a
// direction: the same normal worked out in double. Vertices that are no finite numbers give a
// zero normal; the host refuses such meshes by their vertices.
void FaceNormalInDouble(const float* a, const float* b, const float* c, float normal[3]) {
    const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double e2[3] = {double(c[0]) - b[0], double(c[1]) - b[1], double(c[2]) - b[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k)
        normal[k] = length > 0 ? static_cast<float>(n[k] / length) : 0.0f;
}

} // namespace

IMPORTSESSION::IMPORTSESSION(BulkBuffer fileData, std::size_t fileSize)
    : m_fileData(std::move(fileData)), m_fileSize(m_fileData ? fileSize : 0) {}

std::unique_ptr<IMPORTSESSION> IMPORTSESSION::fromBytes(const void* data, std::size_t size) {
    BulkBuffer copy(size ? size : 1);
    if (size)
        std::memcpy(copy.data(), data, size);
    return std::make_unique<IMPORTSESSION>(std::move(copy), size);
}

IMPORTSESSION::~IMPORTSESSION() = default;

std::unique_ptr<IMPORTSESSION> IMPORTSESSION::open(const char* path) {
    if (!path || !*path)
        return nullptr;
    // Non-blocking, so that naming a pipe does not hang the editor; only a regular file
    // (not a folder, a pipe or a device) is read.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // A file beyond the bound every reader of outside files keeps is no model to import.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        std::uint64_t(info.st_size) > platform::kMaxInputFileBytes)
        return nullptr;
    const auto size = static_cast<std::size_t>(info.st_size);
    BulkBuffer buffer(size ? size : 1);
    auto* bytes = buffer.as<std::uint8_t>();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return nullptr; // an error, or the file shrank while being read
        done += static_cast<std::size_t>(n);
    }
    return std::make_unique<IMPORTSESSION>(std::move(buffer), size);
}

IMPORTSCENE* IMPORTSESSION::importScene() {
    if (m_state == State::Open) {
        const bool ok = C3dsReader(*this).read();
        publish();
        if (ok) {
            finish();
            m_state = State::Imported;
        } else {
            m_state = State::Failed;
        }
    }
    return m_state == State::Imported ? &m_scene : nullptr;
}

const char* IMPORTSESSION::errorText(DWORD code) {
    return code < std::size(kErrorTexts) ? kErrorTexts[code] : nullptr;
}

DWORD IMPORTSESSION::copyErrorText(char* buffer, DWORD length) const {
    if (buffer && length) {
        std::memset(buffer, 0, length);
        if (const char* text = errorText(m_error)) {
            const std::size_t n = std::min<std::size_t>(std::strlen(text), length - 1);
            std::memcpy(buffer, text, n);
        }
    }
    return m_error;
}

// The scene points at the records built so far, also after a failed parse.
void IMPORTSESSION::publish() {
    m_scene.meshCount = static_cast<DWORD>(m_meshes.size());
    m_scene.lightCount = static_cast<DWORD>(m_lights.size());
    m_scene.materialCount = static_cast<DWORD>(m_materials.size());
    m_scene.meshes = m_meshes.empty() ? nullptr : m_meshes.data();
    m_scene.lights = m_lights.empty() ? nullptr : m_lights.data();
    m_scene.materials = m_materials.empty() ? nullptr : m_materials.data();
}

void IMPORTSESSION::finish() {
    m_scene.version = 1;
    m_scene.ambient = m_ambient;
    m_scene.masterScale = m_masterScale;
    for (IMPORTMESH& mesh : m_meshes) {
        const float* v = mesh.vertices;
        for (DWORD f = 0; f < mesh.faceCount; ++f) {
            IMPORTFACE& face = mesh.faces[f];
            // The reader has checked every index against the vertex count.
            const float* a = v + 3 * face.vertex[0];
            const float* b = v + 3 * face.vertex[1];
            const float* c = v + 3 * face.vertex[2];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
            face.normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
            face.normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
            face.normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
            const float* n = face.normal;
            if (std::isfinite(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]))
                NormalizeFaceNormal(face.normal);
            else
                FaceNormalInDouble(a, b, c, face.normal);
        }
    }
}

void NormalizeFaceNormal(float v[3]) {
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (std::fabs(squared - 1.0f) < 0.00001f)
        return;
    if (squared <= 1e-10f) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    const float length = std::sqrt(squared);
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}
