#pragma once

// What crosses between the editor and an import plug-in: the plug-in's descriptor, its
// session entry points and the records of an imported scene. The records hold pointers,
// so they are laid out at this build's native width; on a 32-bit build they have the
// sizes the plug-in interface was designed with (checked below).
//
// Every pointer in an IMPORTSCENE points into memory owned by the import session and
// dies when the session is closed.

#include <cstddef>
#include <platform/WinTypes.h>

// The plug-in's data export "ExportStruct": seven words describing the filter.
struct ExportStruct {
    DWORD version;           // interface version
    const char* name;        // filter name
    DWORD flags;             // FILTER_CAN_EXPORT, FILTER_CAN_IMPORT; the host ignores the rest
    const char* description; // file dialog description, "3D Studio files (*.3ds)"
    const char* pattern;     // file pattern, "*.3ds"
    const char* creator;     // creator line shown as the filter's author
    const char* versionText; // "Version 1.00"
};

constexpr DWORD FILTER_CAN_EXPORT = 0x1;
constexpr DWORD FILTER_CAN_IMPORT = 0x2;

struct IMPORTFACE {
    DWORD flags;          // IMPORTFACE_DEFAULT_FLAGS
    DWORD vertex[3];      // vertex indices a, b, c
    DWORD normalIndex[3]; // 0
    DWORD texIndex[3];    // texture-vertex indices, equal to the vertex indices
    DWORD reserved[3];    // 0
    char* material;       // first material group listing the face, or NULL
    float normal[3];      // unit normal of (b - a) x (c - b); zero when degenerate
};

struct IMPORTMESH {
    DWORD flags; // IMPORTMESH_DEFAULT_FLAGS, plus IMPORTMESH_HIDDEN
    DWORD faceCount;
    DWORD vertexCount;
    DWORD reserved; // 0
    DWORD texVertexCount;
    char* name;
    float* vertices;      // x, y, z per vertex, in the editor's axes
    float* vertexNormals; // NULL
    float* texVertices;   // u, v per texture vertex, or NULL
    IMPORTFACE* faces;
    float position[3];  // 0, 0, 0
    DWORD reserved2[3]; // 0; with scale read by the editor as an orientation quaternion
    float scale;        // 1.0
};

struct IMPORTLIGHT {
    DWORD flags; // IMPORTLIGHT_HAS_COLOUR, IMPORTLIGHT_OFF
    DWORD reserved;
    float position[3];  // in the editor's axes
    float direction[3]; // -0.0 each
    float range;        // 0
    DWORD colour;       // 0x00BBGGRR, 0 when absent
    DWORD reserved2[2];
};

struct IMPORTMATERIAL {
    DWORD flags; // which of the fields below hold a value (IMPORTMATERIAL_*)
    char* name;  // always valid (may be NULL)
    DWORD diffuse;
    DWORD ambient;
    DWORD specular;
    DWORD reserved;
    char* textureMap;
    float vScale;
    float uScale;
    float uOffset;
    float vOffset;
    float angle;
};

struct IMPORTSCENE {
    DWORD version; // 1
    DWORD meshCount;
    DWORD lightCount;
    DWORD materialCount;
    IMPORTMESH* meshes;
    IMPORTLIGHT* lights;
    IMPORTMATERIAL* materials;
    DWORD ambient; // 0x00BBGGRR
    float masterScale;
};

constexpr DWORD IMPORTMESH_DEFAULT_FLAGS = 0x0D;
constexpr DWORD IMPORTMESH_HIDDEN = 0x400;
constexpr DWORD IMPORTFACE_DEFAULT_FLAGS = 0x18;
constexpr DWORD IMPORTLIGHT_HAS_COLOUR = 0x1;
constexpr DWORD IMPORTLIGHT_OFF = 0x10;
constexpr DWORD IMPORTMATERIAL_DIFFUSE = 0x1;
constexpr DWORD IMPORTMATERIAL_AMBIENT = 0x2;
constexpr DWORD IMPORTMATERIAL_SPECULAR = 0x4;
constexpr DWORD IMPORTMATERIAL_TEXTURE = 0x10;
constexpr DWORD IMPORTMATERIAL_VSCALE = 0x400;
constexpr DWORD IMPORTMATERIAL_USCALE = 0x800;
constexpr DWORD IMPORTMATERIAL_UOFFSET = 0x1000;
constexpr DWORD IMPORTMATERIAL_VOFFSET = 0x2000;
constexpr DWORD IMPORTMATERIAL_ANGLE = 0x8000;

// An import session is opaque to the host: it only hands it back to the plug-in.
class IMPORTSESSION;

// The session entry points a host looks up by name; the window handle is not used.
using PFN_OPENIMPORTSESSION = IMPORTSESSION* (*)(void* window, const char* path, DWORD reserved);
using PFN_CLOSEIMPORTSESSION = DWORD (*)(IMPORTSESSION* session);
using PFN_IMPORTSCENE = IMPORTSCENE* (*)(IMPORTSESSION* session, DWORD reserved);
using PFN_GETLASTERRORTEXT = DWORD (*)(IMPORTSESSION* session, char* buffer, DWORD length);

// Error codes of an import session.
constexpr DWORD IMPORT_ERROR_NONE = 0;
constexpr DWORD IMPORT_ERROR_NOT_3DS = 1;
constexpr DWORD IMPORT_ERROR_VERSION = 2;

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ExportStruct) == 28);
static_assert(sizeof(IMPORTFACE) == 68);
static_assert(sizeof(IMPORTMESH) == 68);
static_assert(sizeof(IMPORTLIGHT) == 48);
static_assert(sizeof(IMPORTMATERIAL) == 48);
static_assert(sizeof(IMPORTSCENE) == 36);
#endif
static_assert(sizeof(IMPORTLIGHT) == 48, "a light holds no pointer");
