// The demo levels, built through the editor's scene model (shapes from meshes, modules and
// objects, the light set, placed lights, spawn points, sounds and particle generators) and
// saved with the scene's own level writer.

#include "DemoGame.h"
#include "FolderWriter.h"

#include <algorithm>
#include <array>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <meshport/ImportRecords.h>
#include <optional>
#include <packwell/Packwell.h>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/LevelFile.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <stdexcept>
#include <tuple>

namespace demo {

namespace fs = std::filesystem;

namespace {

// The chunk-tree and game-file libraries, bound into the scene's slots from this program's folder.
void bindLevelLibraries() {
    if (!bindings::BindGameLibraries())
        throw std::runtime_error("cannot load and start Treeloom and Packwell beside make-demo-game");
}

struct Vec {
    float x, y, z;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(Vec a) {
    return std::sqrt(dot(a, a));
}

// The game's y axis points down: the levels are described here with heights upwards (a floor
// at 0, a ceiling at +h) and turned over as they are built.
Vec down(Vec a) {
    return {a.x, -a.y, a.z};
}

// Game units per texel: every size of the demo geometry is a multiple of it, so the texture
// coordinates are whole texels and survive the file exactly.
constexpr float kUnitsPerTexel = 8.0f;

// A mesh under construction: triangles in the order they are added, each with its texture.
// Faces are added grouped by texture, so the shape's polygon chain is grouped the way the
// editor keeps it.
class MeshBuilder {
public:
    // A rectangle from corner p along edges u and v, facing `facing` (the side it is seen from),
    // textured with `texture`. Double-sided and see-through rectangles set the face flags.
    void quad(Vec p, Vec u, Vec v, Vec facing, std::uint32_t texture, bool doubleSided = false,
              bool translucent = false) {
        p = down(p);
        u = down(u);
        v = down(v);
        facing = down(facing);
        // Front faces wind clockwise as seen: u x v must point towards the viewer.
        if (dot(cross(u, v), facing) < 0) {
            std::swap(u, v);
        }
        const Vec n = cross(u, v) * (1.0f / length(cross(u, v)));
        const float lu = length(u) / kUnitsPerTexel, lv = length(v) / kUnitsPerTexel;
        const Vec corners[4] = {p, p + u, p + u + v, p + v};
        const float texels[4][2] = {{0, 0}, {lu, 0}, {lu, lv}, {0, lv}};
        const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : triangles) {
            Face face;
            face.texture = texture;
            face.flags = IMPORTFACE_DEFAULT_FLAGS | (doubleSided ? 0x40u : 0u) | (translucent ? 0x20u : 0u);
            face.normal = n;
            for (int c = 0; c < 3; ++c) {
                face.corners[c] = corners[t[c]];
                face.texels[c][0] = texels[t[c]][0];
                face.texels[c][1] = texels[t[c]][1];
            }
            m_faces.push_back(face);
        }
    }

    // An axis-aligned box seen from outside (a crate, a pillar): min corner and size.
    void box(Vec lo, Vec size, std::uint32_t texture) {
        const Vec ex{size.x, 0, 0}, ey{0, size.y, 0}, ez{0, 0, size.z};
        quad(lo, ex, ez, {0, -1, 0}, texture);
        quad(lo + ey, ex, ez, {0, 1, 0}, texture);
        quad(lo, ex, ey, {0, 0, -1}, texture);
        quad(lo + ez, ex, ey, {0, 0, 1}, texture);
        quad(lo, ez, ey, {-1, 0, 0}, texture);
        quad(lo + ex, ez, ey, {1, 0, 0}, texture);
    }

    std::size_t faceCount() const { return m_faces.size(); }

    // A shape with identifier `id` made from the faces, its polygons textured and linked in the
    // order of the faces. The texture sizes come from the list.
    CZorShape* makeShape(std::uint32_t id, const char* name, const CZorTextureList& textures) {
        std::vector<float> vertices, texVertices;
        std::vector<IMPORTFACE> faces(m_faces.size());
        for (std::size_t f = 0; f < m_faces.size(); ++f) {
            const Face& face = m_faces[f];
            const CZorTexture* texture = textures.FindById(face.texture);
            const float w = texture ? float(texture->m_nWidth) : 128.0f;
            const float h = texture ? float(texture->m_nHeight) : 128.0f;
            IMPORTFACE& out = faces[f];
            std::memset(&out, 0, sizeof out);
            out.flags = face.flags;
            for (int c = 0; c < 3; ++c) {
                const auto index = static_cast<DWORD>(vertices.size() / 3);
                vertices.insert(vertices.end(), {face.corners[c].x, face.corners[c].y, face.corners[c].z});
                texVertices.insert(texVertices.end(), {face.texels[c][0] / w, face.texels[c][1] / h});
                out.vertex[c] = out.texIndex[c] = index;
            }
            out.normal[0] = face.normal.x;
            out.normal[1] = face.normal.y;
            out.normal[2] = face.normal.z;
        }
        IMPORTMESH mesh{};
        mesh.flags = IMPORTMESH_DEFAULT_FLAGS;
        mesh.faceCount = static_cast<DWORD>(faces.size());
        mesh.vertexCount = static_cast<DWORD>(vertices.size() / 3);
        mesh.texVertexCount = mesh.vertexCount;
        std::string meshName = name;
        mesh.name = meshName.data();
        mesh.vertices = vertices.data();
        mesh.texVertices = texVertices.data();
        mesh.faces = faces.data();
        mesh.scale = 1.0f;
        auto shape = std::make_unique<CZorShape>(nullptr);
        if (!shape->CreateFromMesh(&mesh, id))
            throw std::runtime_error(std::string("cannot build the shape ") + name);
        shape->SetName(name);
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            p->SetTexture(m_faces.at(p->m_nIndex).texture, &textures);
        // Linked in the order of the faces, which are grouped by texture.
        std::vector<CZorPolygon2*> polygons;
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            polygons.push_back(p);
        std::sort(polygons.begin(), polygons.end(),
                  [](const CZorPolygon2* a, const CZorPolygon2* b) { return a->m_nIndex < b->m_nIndex; });
        shape->m_pPolygons = nullptr;
        for (auto it = polygons.rbegin(); it != polygons.rend(); ++it) {
            (*it)->m_pPrev = nullptr;
            (*it)->m_pNext = shape->m_pPolygons;
            if (shape->m_pPolygons)
                shape->m_pPolygons->m_pPrev = *it;
            shape->m_pPolygons = *it;
        }
        return shape.release();
    }

    // The polygons (in shape order) that use a texture, for animating them.
    static std::vector<CZorPolygon2*> polygonsWith(CZorShape* shape, std::uint32_t texture) {
        std::vector<CZorPolygon2*> found;
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            if (p->m_nTextureId == texture)
                found.push_back(p);
        return found;
    }

private:
    struct Face {
        std::uint32_t texture = 0;
        DWORD flags = IMPORTFACE_DEFAULT_FLAGS;
        Vec normal{0, 0, 0};
        Vec corners[3];
        float texels[3][2];
    };
    std::vector<Face> m_faces;
};

// An opening in a wall: from a to b along the wall, from bottom to top.
struct Opening {
    float a, b, bottom, top;
};

// The textures a room is dressed with.
struct Dressing {
    std::uint32_t floor, wall, ceiling;
};

// A room of size (w, h, d) with its corner at the local origin, seen from inside, with openings in
// its four walls (south z = 0, north z = d, west x = 0, east x = w). Wall parts are cut in columns
// around the openings.
void room(MeshBuilder& mesh, float w, float h, float d, const Dressing& dress,
          const std::array<std::vector<Opening>, 4>& openings) {
    mesh.quad({0, 0, 0}, {w, 0, 0}, {0, 0, d}, {0, 1, 0}, dress.floor);
    mesh.quad({0, h, 0}, {w, 0, 0}, {0, 0, d}, {0, -1, 0}, dress.ceiling);
    struct Wall {
        Vec origin, along, inward;
        float length;
    };
    const Wall walls[4] = {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, w},
                           {{0, 0, d}, {1, 0, 0}, {0, 0, -1}, w},
                           {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, d},
                           {{w, 0, 0}, {0, 0, 1}, {-1, 0, 0}, d}};
    for (int i = 0; i < 4; ++i) {
        const Wall& wall = walls[i];
        auto part = [&](float a, float b, float bottom, float top) {
            if (b - a <= 0 || top - bottom <= 0)
                return;
            mesh.quad(wall.origin + wall.along * a + Vec{0, bottom, 0}, wall.along * (b - a),
                      {0, top - bottom, 0}, wall.inward, dress.wall);
        };
        float at = 0;
        for (const Opening& o : openings[i]) {
            part(at, o.a, 0, h);
            part(o.a, o.b, 0, o.bottom);
            part(o.a, o.b, o.top, h);
            at = o.b;
        }
        part(at, wall.length, 0, h);
    }
}

// The texture animation of the water: four frames, four a second, looping.
void animateWater(const std::vector<CZorPolygon2*>& polygons, const std::array<std::uint32_t, 4>& frames) {
    for (CZorPolygon2* p : polygons) {
        auto sequences = std::make_unique<TEXANIMSEQUENCE[]>(1);
        TEXANIMSEQUENCE& seq = sequences[0];
        seq.dwRate = 4u << 16;
        seq.dwFrameCount = static_cast<std::uint32_t>(frames.size());
        seq.pFrames = std::make_unique<TEXANIMFRAME[]>(frames.size());
        const std::uint32_t duration = 250; // 1000 ms / 4 frames a second
        for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f) {
            TEXANIMFRAME& frame = seq.pFrames[f];
            frame.pSequence = &seq;
            frame.dwStartTime = f * duration;
            frame.dwTextureId = frames[f];
            for (std::uint32_t v = 0; v < p->m_nVertexCount && v < 6; ++v) {
                frame.uv[v][0] = p->m_TexCoords[v * 2];
                frame.uv[v][1] = p->m_TexCoords[v * 2 + 1];
            }
        }
        p->m_pSequences = std::move(sequences);
        p->m_dwSequenceCount = 1;
        p->m_dwAnimId = 1;
        p->m_dwTotalTime = seq.dwFrameCount * duration;
        p->m_pCurrentFrame = &seq.pFrames[0];
    }
}

template <class T> void reverseChain(T*& head) {
    T* item = head;
    head = nullptr;
    while (item) {
        T* next = item->m_pNext;
        item->m_pPrev = next;
        item->m_pNext = head;
        head = item;
        item = next;
    }
}

void reverseChains(CZorScene2& s) {
    reverseChain(s.m_pShapes);
    reverseChain(s.m_pModules);
    reverseChain(s.m_pObjects);
    reverseChain(s.m_pSpawnPoints);
    if (s.m_pSoundManager)
        reverseChain(s.m_pSoundManager->m_pObjects);
    reverseChain(s.m_pParticleGenerators);
}

std::vector<CZorPolygon2*> polygonsOf(const CZorShape& shape) {
    std::vector<CZorPolygon2*> polygons;
    for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
        polygons.push_back(p);
    return polygons;
}

void linkPolygons(CZorShape& shape, const std::vector<CZorPolygon2*>& polygons) {
    CZorPolygon2* previous = nullptr;
    for (CZorPolygon2* p : polygons) {
        p->m_pPrev = previous;
        p->m_pNext = nullptr;
        if (previous)
            previous->m_pNext = p;
        previous = p;
    }
    shape.m_pPolygons = polygons.empty() ? nullptr : polygons.front();
}

// The editor links each polygon it reads behind the first one of its texture, or at the head for
// a texture it has not met yet: a chain whose textures each stand together opens as it is from
// a file that lists those runs the other way round, each with its first polygon first and the
// rest reversed.
std::vector<CZorPolygon2*> polygonsToOpenAs(const std::vector<CZorPolygon2*>& chain) {
    std::vector<std::vector<CZorPolygon2*>> runs;
    for (CZorPolygon2* p : chain) {
        if (runs.empty() || runs.back().front()->m_nTextureId != p->m_nTextureId)
            runs.emplace_back();
        runs.back().push_back(p);
    }
    std::vector<CZorPolygon2*> order;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        order.push_back(run->front());
        order.insert(order.end(), run->rbegin(), run->rend() - 1);
    }
    return order;
}

// Saves a scene so that the editor opens it with its chains as they stand now. The editor links
// what it reads at the head of each chain, so the file lists shapes, objects, spawn points,
// sound objects and particle generators the other way round, and each shape's polygons in the
// order that its linking turns into theirs.
void saveAsOpened(CZorScene2& scene, const fs::path& path) {
    std::vector<std::pair<CZorShape*, std::vector<CZorPolygon2*>>> built;
    for (CZorShape* shape = scene.m_pShapes; shape; shape = shape->m_pNext) {
        built.emplace_back(shape, polygonsOf(*shape));
        linkPolygons(*shape, polygonsToOpenAs(built.back().second));
    }
    reverseChains(scene);
    const bool saved = scene::SaveLevelFile(scene, path.string());
    reverseChains(scene);
    for (const auto& [shape, polygons] : built)
        linkPolygons(*shape, polygons);
    if (!saved)
        throw std::runtime_error("cannot write the level " + path.string());
}

// Builds a level into a new empty scene and keeps track of what it holds.
class LevelBuilder {
public:
    explicit LevelBuilder(const std::string& rifName) {
        CZorSceneLoader loader(nullptr, nullptr);
        m_scene.reset(loader.CreateEmptyScene());
        m_scene->SetRIFName(rifName);
        m_scene->m_strSoundDir = kSoundFolder;
    }

    CZorScene2& scene() { return *m_scene; }

    std::uint32_t texture(const char* name) { return m_scene->m_pTextures->Add(name, TEXTURE_NEXT_ID); }

    CZorShape* addShape(MeshBuilder& mesh, const char* name) {
        CZorShape* shape = mesh.makeShape(m_nextShapeId++, name, *m_scene->m_pTextures);
        if (!m_lastShape)
            m_scene->m_pShapes = shape;
        else {
            m_lastShape->m_pNext = shape;
            shape->m_pPrev = m_lastShape;
        }
        m_lastShape = shape;
        return shape;
    }

    // A module (its corner at `at`) or a plain object placed at `at`.
    CZorObject2* place(CZorShape* shape, const char* name, Vec at, bool module, std::uint32_t objectId) {
        at = down(at);
        std::string text = name;
        IMPORTMESH record{};
        record.name = text.data();
        record.position[0] = at.x;
        record.position[1] = at.y;
        record.position[2] = at.z;
        record.scale = 1.0f; // the quaternion (0, 0, 0, 1)
        auto* object = new CZorObject2(nullptr, shape, &record, module);
        object->m_dwObjectId = objectId;
        object->m_pTextureList = m_scene->m_pTextures;
        CZorObject2*& head = module ? m_scene->m_pModules : m_scene->m_pObjects;
        if (head)
            AppendObject(head, object);
        else
            head = object;
        ++(module ? m_scene->m_nModules : m_scene->m_nObjects);
        return object;
    }

    CZorObject2* module(std::uint32_t id) {
        return m_scene->m_pModules ? m_scene->m_pModules->FindById(id) : nullptr;
    }

    // Neighbours with their doorways. What each module sees is the detection's to say
    // (detectVisualModules), as in a designer's level.
    void link(const std::vector<std::tuple<std::uint32_t, std::uint32_t, Vec>>& doorways) {
        std::map<std::uint32_t, std::vector<ADJACENTMODULE>> adjacent;
        for (const auto& [a, b, entry] : doorways) {
            const Vec door = down(entry);
            adjacent[a].push_back({b, module(b), 1, {door.x, door.y, door.z}});
            adjacent[b].push_back({a, module(a), 1, {door.x, door.y, door.z}});
        }
        for (auto& [id, entries] : adjacent)
            module(id)->SetAdjacentModules(entries.data(), static_cast<std::uint32_t>(entries.size()));
    }

    void light(Vec at, std::uint32_t colour, float range) {
        at = down(at);
        IMPORTLIGHT record{};
        record.flags = IMPORTLIGHT_HAS_COLOUR;
        record.position[0] = at.x;
        record.position[1] = at.y;
        record.position[2] = at.z;
        record.range = range;
        record.colour = colour;
        m_scene->m_pLightSet->AddImportedLight(&record);
    }

    // A lamp on an object: steady, or flickering between its two colours.
    void lamp(CZorObject2* owner, std::uint32_t up, std::uint32_t down, bool flicker) {
        auto* light = new CZorPlacedObjectLight2(owner);
        light->m_dwBrightness = 0x10000;
        light->m_dwRange = 5000;
        light->m_Light.dvRange = 5000.0f; // the range the file keeps is the device light's
        light->m_dwUpColour = up;
        light->m_dwDownColour = down;
        light->m_dwEngineFlags = 7;
        light->m_dwLocalFlags = 0x11;
        if (flicker) {
            light->m_dwLightType = 2;
            light->m_dwFadeUpTime = 100;
            light->m_dwFadeDownTime = 300;
            light->m_dwUpTime = 900;
            light->m_dwDownTime = 200;
        }
        m_scene->m_pLightSet->RegisterObjectLight(light, owner);
        owner->SetPlacedLight(light);
    }

    // A spawn point: NPC type 0 is a player start of the kind the flags name (0x800, 0x1000, 0x2000).
    void spawn(const char* name, Vec at, std::uint32_t npcType, std::uint32_t flags, bool extended = false) {
        at = down(at);
        auto* point = new CZorSpawnPoint2();
        point->m_dwNpcType = npcType;
        point->m_dwFlags = flags;
        point->m_dwTextureChoice = npcType % 3;
        point->SetName(name);
        point->m_vPosition[0] = at.x;
        point->m_vPosition[1] = at.y;
        point->m_vPosition[2] = at.z;
        point->RecalcBounds();
        point->CreateBillboard(nullptr);
        if (extended) {
            point->m_bHasExtension = true;
            for (std::size_t i = 0; i < kGenExSetBytes; ++i)
                point->m_Extension[i] = static_cast<std::uint8_t>(i % 5 == 0 ? 1 : 0);
        }
        append(m_scene->m_pSpawnPoints, point);
    }

    // A sound object (no sound device: the record is kept and saved all the same).
    void sound(const char* name, const char* wave, Vec at, std::int32_t minDistance, std::int32_t maxDistance,
               bool once) {
        at = down(at);
        auto* object = new CZorSoundObject();
        const float position[3] = {at.x, at.y, at.z};
        object->CBillboard::Create(nullptr, position, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
        object->m_dwFlags = once ? SOUNDOBJ_PLAYONCE : 0;
        object->m_dwVolume = 100;
        object->m_dwPitch = 768;
        object->SetName(name);
        object->CZorSoundSource::Create(nullptr, kSoundFolder, wave, !once);
        object->SetVolumePitch(100, 768);
        object->SetParams(position, maxDistance, minDistance, 0);
        m_sounds.push_back(object);
    }

    // A particle generator, optionally with its own sound.
    void generator(const char* name, Vec at, std::uint32_t type, const char* wave) {
        at = down(at);
        auto* g = new CZorParticleGenerator();
        const float position[3] = {at.x, at.y, at.z};
        g->Init(nullptr, name, position);
        g->m_dwParticleType = type;
        g->m_dwTime = 2000;
        g->m_dwSpeed = 300;
        g->m_dwQuantity = 12;
        if (wave) {
            g->m_bHasSound = true;
            g->m_dwSoundVolume = 90;
            g->m_dwSoundPitch = 768;
            g->m_dwSoundFlags = PARGEN_SOUND_LOOP;
            g->CZorSoundSource::Create(nullptr, kSoundFolder, wave, true);
            g->SetVolumePitch(90, 768);
            g->SetParams(position, 6000, 500, 0);
        }
        append(m_scene->m_pParticleGenerators, g);
    }

    void playerStart(Vec at, int quarterTurns) {
        at = down(at);
        CZorScene2& s = *m_scene;
        s.m_vPlayerStart[0] = at.x;
        s.m_vPlayerStart[1] = at.y;
        s.m_vPlayerStart[2] = at.z;
        // A turn about the vertical axis by whole quarters, so the written integers hold it exactly.
        const int c[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        const int q = ((quarterTurns % 4) + 4) % 4;
        s.m_matPlayerStart.m[0][0] = float(c[q]);
        s.m_matPlayerStart.m[0][2] = float(-sn[q]);
        s.m_matPlayerStart.m[2][0] = float(sn[q]);
        s.m_matPlayerStart.m[2][2] = float(c[q]);
        std::memcpy(s.m_vCameraPos, s.m_vPlayerStart, sizeof s.m_vCameraPos);
    }

    // Writes the level so that it opens in the order it was built (see saveAsOpened).
    void save(const fs::path& path) {
        // The sound manager links objects at its head: hand them over last to first.
        for (auto it = m_sounds.rbegin(); it != m_sounds.rend(); ++it)
            m_scene->m_pSoundManager->AddObject(*it);
        m_sounds.clear();
        m_scene->m_pCurrentModule = nullptr;
        for (CZorObject2* m = m_scene->m_pModules; m; m = m->m_pNext)
            if (m->m_dwFlags & OBJFLAG_BASE)
                m_scene->m_pCurrentModule = m;
        m_scene->m_bHasModules = m_scene->m_pModules ? 1 : 0;
        m_scene->RebuildVisibilitySpheres();
        saveAsOpened(*m_scene, path);
    }

    ~LevelBuilder() {
        for (CZorSoundObject* o : m_sounds)
            delete o;
    }

private:
    template <class T> static void append(T*& head, T* item) {
        T* last = head;
        while (last && last->m_pNext)
            last = last->m_pNext;
        if (last) {
            last->m_pNext = item;
            item->m_pPrev = last;
        } else {
            head = item;
        }
    }

    std::unique_ptr<CZorScene2> m_scene;
    CZorShape* m_lastShape = nullptr;
    std::uint32_t m_nextShapeId = 1;
    std::vector<CZorSoundObject*> m_sounds;
};

struct DemoTextures {
    std::uint32_t brick, concrete, tiles, planks, plate, grating, window;
    std::array<std::uint32_t, 4> water;
};

DemoTextures addTextures(LevelBuilder& level) {
    DemoTextures t{};
    t.brick = level.texture("walls\\brick.rim");
    t.concrete = level.texture("walls\\concrete.rim");
    t.tiles = level.texture("floors\\tiles.rim");
    t.planks = level.texture("floors\\planks.rim");
    t.plate = level.texture("metal\\plate.rim");
    t.grating = level.texture("metal\\grating.rim");
    t.window = level.texture("glass\\window.rim");
    for (int i = 0; i < 4; ++i)
        t.water[i] = level.texture(("anim\\water" + std::to_string(i + 1) + ".rim").c_str());
    return t;
}

// Gives every module of the saved level the visual-module list that Scene > Generate Visual
// Modules finds for it, so that game mode draws in the demo what it draws in a designer's level.
void detectVisualModules(const fs::path& path) {
    scene::LevelRead saved = scene::ReadLevelFile(path.string());
    if (!saved)
        throw std::runtime_error("cannot read back the level " + path.string() + ": " + saved.reason);
    VisibilityDetector detector(*saved.scene, kDemoVisualRange);
    if (!detector.RunReference())
        throw std::runtime_error("cannot compute the visual modules of " + path.string());
    detector.Apply(*saved.scene);
    saveAsOpened(*saved.scene, path);
}

// The station: a hall, a corridor, a pump room with a pool and a window, and a store room,
// joined by doorways. Sizes in game units (2000 is a person's height).
void writeStation(const fs::path& path) {
    LevelBuilder level("station.rif");
    const DemoTextures t = addTextures(level);
    CZorScene2& scene = level.scene();
    // The ambient level is 16.16 fixed point: 0x2000 is an eighth of full light, dark enough
    // that the lights and the shadows of the lighting pass show.
    scene.m_pLightSet->m_dwAmbience = kDemoAmbience;
    scene.m_pSoundManager->m_dwEnvironment = 5;
    scene.m_pSoundManager->m_fReverbMix = 0.25f;

    // Hall: 8000 x 4000 x 8000, a doorway east into the corridor.
    MeshBuilder hall;
    room(hall, 8000, 4000, 8000, {t.tiles, t.brick, t.concrete}, {{{}, {}, {}, {{3000, 5000, 0, 3000}}}});
    // Corridor: 8000 long, 2000 wide, 3000 high, doorways at both ends.
    MeshBuilder corridor;
    room(corridor, 8000, 3000, 2000, {t.grating, t.concrete, t.plate},
         {{{}, {}, {{0, 2000, 0, 3000}}, {{0, 2000, 0, 3000}}}});
    // Pump room: 8000 x 5000 x 8000, a pool of animated water, a window south, doorways west and north.
    MeshBuilder pump;
    room(pump, 8000, 5000, 8000, {t.planks, t.brick, t.plate},
         {{{{3000, 5000, 1500, 3500}}, {{3000, 5000, 0, 3000}}, {{3000, 5000, 0, 3000}}, {}}});
    pump.quad({3000, 1500, 0}, {2000, 0, 0}, {0, 2000, 0}, {0, 0, 1}, t.window, true, true);
    pump.quad({2000, 16, 2000}, {4000, 0, 0}, {0, 0, 4000}, {0, 1, 0}, t.water[0]);
    // Store: 8000 x 3000 x 4000, a doorway south back into the pump room.
    MeshBuilder store;
    room(store, 8000, 3000, 4000, {t.tiles, t.plate, t.concrete}, {{{{3000, 5000, 0, 3000}}, {}, {}, {}}});

    CZorShape* hallShape = level.addShape(hall, "Hall");
    CZorShape* corridorShape = level.addShape(corridor, "Corridor");
    CZorShape* pumpShape = level.addShape(pump, "PumpRoom");
    animateWater(MeshBuilder::polygonsWith(pumpShape, t.water[0]), t.water);
    CZorShape* storeShape = level.addShape(store, "Store");
    MeshBuilder crate;
    crate.box({0, 0, 0}, {1000, 1000, 1000}, t.planks);
    CZorShape* crateShape = level.addShape(crate, "Crate");
    MeshBuilder pillar;
    pillar.box({0, 0, 0}, {600, 4000, 600}, t.concrete);
    CZorShape* pillarShape = level.addShape(pillar, "Pillar");
    MeshBuilder lampMesh;
    lampMesh.box({0, 0, 0}, {400, 400, 400}, t.grating);
    CZorShape* lampShape = level.addShape(lampMesh, "Lamp");

    CZorObject2* hallModule = level.place(hallShape, "Hall", {0, 0, 0}, true, 1);
    hallModule->m_dwFlags |= OBJFLAG_BASE;
    hallModule->m_nAcousticA = 2;
    hallModule->m_fAcousticB = 1.5f;
    level.place(corridorShape, "Corridor", {8000, 0, 3000}, true, 2)->m_nAcousticA = 1;
    CZorObject2* pumpModule = level.place(pumpShape, "PumpRoom", {16000, 0, 0}, true, 3);
    pumpModule->m_nAcousticA = 5;
    pumpModule->m_fAcousticB = 0.75f;
    CZorObject2* storeModule = level.place(storeShape, "Store", {16000, 0, 8000}, true, 4);
    storeModule->m_dwModuleFlags = MODULE_FLAG_DRAW_SKY;
    level.link({{1, 2, {8000, 0, 4000}}, {2, 3, {16000, 0, 4000}}, {3, 4, {20000, 0, 8000}}});

    // Objects: crates, pillars and lamps; one crate is turned and pre-lit.
    CZorObject2* crate1 = level.place(crateShape, "Crate 1", {1000, 0, 1000}, false, 101);
    level.place(crateShape, "Crate 2", {1000, 0, 2200}, false, 102);
    CZorObject2* crate3 = level.place(crateShape, "Crate 3", {18000, 0, 9000}, false, 103);
    crate3->m_qOrientation[1] = std::sin(0.25f * 3.14159265f);
    crate3->m_qOrientation[3] = std::cos(0.25f * 3.14159265f);
    {
        std::vector<std::uint32_t> colours(crateShape->m_nVertexCount);
        for (std::size_t i = 0; i < colours.size(); ++i)
            colours[i] = 0xFF000000u | (0x40u + std::uint32_t(i * 4 % 0x80)) * 0x010101u;
        crate1->SetVertexIntensities(colours.data(), static_cast<std::uint32_t>(colours.size()));
    }
    level.place(pillarShape, "Pillar West", {2000, 0, 5000}, false, 111);
    level.place(pillarShape, "Pillar East", {5400, 0, 5000}, false, 112);
    CZorObject2* lamp1 = level.place(lampShape, "Lamp Hall", {3800, 3400, 3800}, false, 121);
    CZorObject2* lamp2 = level.place(lampShape, "Lamp Pump", {19800, 4400, 3800}, false, 122);
    CZorObject2* lamp3 = level.place(lampShape, "Lamp Store", {19800, 2400, 9800}, false, 123);
    level.lamp(lamp1, 0xFFFFE0C0u, 0xFF000000u, false);
    level.lamp(lamp2, 0xFFC0E0FFu, 0xFF203040u, true);
    level.lamp(lamp3, 0xFFFFFFFFu, 0xFF000000u, false);

    level.light({4000, 3500, 4000}, 0x00C0D0FF, 9000);
    level.light({12000, 2500, 4000}, 0x0080A0C0, 5000);
    level.light({20000, 4500, 4000}, 0x00FFC080, 9000);
    level.light({20000, 2500, 10000}, 0x00FFFFFF, 6000);

    level.spawn("Marine Start", {2000, 0, 6000}, 0, 0x800);
    level.spawn("Vessid Start", {6000, 0, 6000}, 0, 0x1000);
    level.spawn("Tharok Start", {20000, 0, 10500}, 0, 0x2000);
    level.spawn("Drone Nest", {20000, 0, 6000}, 3, 0, true);
    level.spawn("Sentry", {12000, 0, 4000}, 5, 0);
    level.spawn("Crawler", {6000, 0, 1500}, 1, 0);

    level.sound("Hall Hum", "hum.wav", {4000, 3000, 4000}, 500, 8000, false);
    level.sound("Corridor Machine", "machine.wav", {12000, 1500, 4000}, 300, 6000, false);
    level.sound("Pool Drip", "drip.wav", {20000, 200, 4000}, 200, 3000, true);
    level.generator("Pool Steam", {20000, 100, 4000}, 1, "drip.wav");
    level.generator("Store Sparks", {17000, 2500, 11500}, 0, nullptr);

    level.playerStart({2000, 1000, 4000}, 1);
    const std::uint8_t environment[kEnvironmentDataBytes] = {24, 0, 0, 0, 40,   0, 0, 0, 60, 0, 0, 0,
                                                             90, 0, 0, 0, 0x7F, 0, 0, 0, 3,  0, 0, 0};
    scene.SetEnvironmentData(environment);
    const std::uint8_t generators[kGlobalGenDataBytes] = {8, 0, 0,  0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                                          0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    scene.SetGlobalGenData(generators);
    level.save(path);
    detectVisualModules(path);
}

// The cellar: one room and an alcove behind a doorway, a crate, a light, a spawn point, a sound
// and a turned player start inside the room, at eye height: the room's origin is its corner, where
// the camera would see the room in one quarter of the picture only, behind walls seen edge-on.
void writeCellar(const fs::path& path) {
    LevelBuilder level("cellar.rif");
    const DemoTextures t = addTextures(level);
    level.scene().m_pLightSet->m_dwAmbience = kDemoAmbience / 2;
    MeshBuilder cellar;
    room(cellar, 6000, 3000, 6000, {t.planks, t.brick, t.concrete}, {{{}, {{2000, 4000, 0, 2400}}, {}, {}}});
    MeshBuilder alcove;
    room(alcove, 4000, 2400, 2000, {t.tiles, t.brick, t.concrete}, {{{{1000, 3000, 0, 2400}}, {}, {}, {}}});
    MeshBuilder crate;
    crate.box({0, 0, 0}, {800, 800, 800}, t.plate);
    CZorShape* cellarShape = level.addShape(cellar, "Cellar");
    CZorShape* alcoveShape = level.addShape(alcove, "Alcove");
    CZorShape* crateShape = level.addShape(crate, "Crate");
    CZorObject2* main = level.place(cellarShape, "Cellar", {0, 0, 0}, true, 1);
    main->m_dwFlags |= OBJFLAG_BASE;
    level.place(alcoveShape, "Alcove", {1000, 0, 6000}, true, 2)->m_nAcousticA = 4;
    level.link({{1, 2, {3000, 0, 6000}}});
    CZorObject2* box = level.place(crateShape, "Crate", {4000, 0, 1000}, false, 101);
    level.lamp(box, 0xFFFFD0A0u, 0xFF000000u, false);
    level.light({3000, 2500, 3000}, 0x00FFE0C0, 7000);
    level.spawn("Marine Start", {1000, 0, 1000}, 0, 0x800);
    level.spawn("Rat", {2000, 0, 7000}, 2, 0);
    level.sound("Cellar Hum", "hum.wav", {3000, 2000, 3000}, 200, 5000, false);
    level.playerStart({2000, 1500, 2000}, 2);
    level.save(path);
    detectVisualModules(path);
}

// The outpost: a level at the game's scale, about 76,000 by 34,000 units. A yard opens east
// into a corridor and a hangar, the hangar through a wide opening into a depot; north of the
// yard a passage and a long hall lead to a pump house behind a solid wall from the depot.
void writeOutpost(const fs::path& path) {
    LevelBuilder level("outpost.rif");
    const DemoTextures t = addTextures(level);
    CZorScene2& scene = level.scene();
    scene.m_pLightSet->m_dwAmbience = kDemoAmbience;
    scene.m_pSoundManager->m_dwEnvironment = 3;
    scene.m_pSoundManager->m_fReverbMix = 0.3f;
    using O = std::vector<Opening>;

    // Yard: 24000 square, 6000 high; a doorway east to the corridor, one north to the passage.
    MeshBuilder yard;
    room(yard, 24000, 6000, 24000, {t.tiles, t.concrete, t.plate},
         {{O{}, O{{10000, 13000, 0, 3000}}, O{}, O{{10500, 13500, 0, 3000}}}});
    // Corridor: 16000 long, 3000 wide and high, open at both ends.
    MeshBuilder corridor;
    room(corridor, 16000, 3000, 3000, {t.grating, t.concrete, t.plate},
         {{O{}, O{}, O{{0, 3000, 0, 3000}}, O{{0, 3000, 0, 3000}}}});
    // Hangar: 20000 square, 8000 high; the corridor's doorway west, a wide opening east.
    MeshBuilder hangar;
    room(hangar, 20000, 8000, 20000, {t.concrete, t.brick, t.plate},
         {{O{}, O{}, O{{8500, 11500, 0, 3000}}, O{{4000, 16000, 0, 6000}}}});
    // Depot: 16000 by 20000, 8000 high; the hangar's opening west, a solid wall north.
    MeshBuilder depot;
    room(depot, 16000, 8000, 20000, {t.planks, t.brick, t.concrete},
         {{O{}, O{}, O{{4000, 16000, 0, 6000}}, O{}}});
    // Passage: 3000 wide, 9000 long, north from the yard and turning east.
    MeshBuilder passage;
    room(passage, 3000, 3000, 9000, {t.grating, t.concrete, t.concrete},
         {{O{{0, 3000, 0, 3000}}, O{}, O{}, O{{6000, 9000, 0, 3000}}}});
    // Long hall: 47000 long, 3000 deep, 4000 high, open at both ends, with a window north.
    MeshBuilder hall;
    room(hall, 47000, 4000, 3000, {t.tiles, t.brick, t.concrete},
         {{O{}, O{{22000, 25000, 1500, 3500}}, O{{0, 3000, 0, 3000}}, O{{0, 3000, 0, 3000}}}});
    hall.quad({22000, 1500, 3000}, {3000, 0, 0}, {0, 2000, 0}, {0, 0, -1}, t.window, true, true);
    // Pump house: 16000 by 12000, 5000 high; a doorway west from the long hall, a pool. A wall
    // 1000 thick stands between it and the depot.
    MeshBuilder pump;
    room(pump, 16000, 5000, 12000, {t.planks, t.brick, t.plate},
         {{O{}, O{}, O{{7000, 10000, 0, 3000}}, O{}}});
    pump.quad({5000, 16, 3000}, {6000, 0, 0}, {0, 0, 5000}, {0, 1, 0}, t.water[0]);

    CZorShape* yardShape = level.addShape(yard, "Yard");
    CZorShape* corridorShape = level.addShape(corridor, "Corridor");
    CZorShape* hangarShape = level.addShape(hangar, "Hangar");
    CZorShape* depotShape = level.addShape(depot, "Depot");
    CZorShape* passageShape = level.addShape(passage, "Passage");
    CZorShape* hallShape = level.addShape(hall, "LongHall");
    CZorShape* pumpShape = level.addShape(pump, "PumpHouse");
    animateWater(MeshBuilder::polygonsWith(pumpShape, t.water[0]), t.water);
    MeshBuilder crate;
    crate.box({0, 0, 0}, {1200, 1200, 1200}, t.planks);
    CZorShape* crateShape = level.addShape(crate, "Crate");
    MeshBuilder pillar;
    pillar.box({0, 0, 0}, {1000, 8000, 1000}, t.concrete);
    CZorShape* pillarShape = level.addShape(pillar, "Pillar");
    MeshBuilder tank;
    tank.box({0, 0, 0}, {3000, 4000, 3000}, t.plate);
    CZorShape* tankShape = level.addShape(tank, "Tank");
    MeshBuilder lampMesh;
    lampMesh.box({0, 0, 0}, {400, 400, 400}, t.grating);
    CZorShape* lampShape = level.addShape(lampMesh, "Lamp");

    CZorObject2* yardModule = level.place(yardShape, "Yard", {0, 0, 0}, true, 1);
    yardModule->m_dwFlags |= OBJFLAG_BASE;
    yardModule->m_dwModuleFlags = MODULE_FLAG_DRAW_SKY;
    yardModule->m_nAcousticA = 3;
    level.place(corridorShape, "Corridor", {24000, 0, 10500}, true, 2)->m_nAcousticA = 1;
    CZorObject2* hangarModule = level.place(hangarShape, "Hangar", {40000, 0, 2000}, true, 3);
    hangarModule->m_nAcousticA = 6;
    hangarModule->m_fAcousticB = 1.75f;
    level.place(depotShape, "Depot", {60000, 0, 2000}, true, 4)->m_nAcousticA = 5;
    level.place(passageShape, "Passage", {10000, 0, 24000}, true, 5)->m_nAcousticA = 1;
    level.place(hallShape, "LongHall", {13000, 0, 30000}, true, 6)->m_nAcousticA = 2;
    CZorObject2* pumpModule = level.place(pumpShape, "PumpHouse", {60000, 0, 23000}, true, 7);
    pumpModule->m_nAcousticA = 4;
    pumpModule->m_fAcousticB = 0.5f;
    level.link({{1, 2, {24000, 0, 12000}},
                {2, 3, {40000, 0, 12000}},
                {3, 4, {60000, 0, 12000}},
                {1, 5, {11500, 0, 24000}},
                {5, 6, {13000, 0, 31500}},
                {6, 7, {60000, 0, 31500}}});

    int crates = 0;
    for (const Vec at : {Vec{2000, 0, 2000}, Vec{3400, 0, 2000}, Vec{2000, 0, 3400}, Vec{64000, 0, 4000},
                         Vec{65400, 0, 4000}, Vec{72000, 0, 16000}}) {
        // "Crate 1" has the id 100.
        level.place(crateShape, ("Crate " + std::to_string(crates + 1)).c_str(), at, false, 100 + crates);
        ++crates;
    }
    int pillars = 0;
    for (const Vec at :
         {Vec{45000, 0, 7000}, Vec{54000, 0, 7000}, Vec{45000, 0, 16000}, Vec{54000, 0, 16000}}) {
        level.place(pillarShape, ("Pillar " + std::to_string(pillars + 1)).c_str(), at, false, 110 + pillars);
        ++pillars;
    }
    level.place(tankShape, "Tank West", {62000, 0, 29000}, false, 121);
    level.place(tankShape, "Tank East", {71000, 0, 29000}, false, 122);
    struct LampAt {
        const char* name;
        Vec at;
        std::uint32_t up, down;
        bool flicker;
    };
    const LampAt lamps[] = {{"Lamp Yard", {11800, 5400, 11800}, 0xFFFFE0C0u, 0xFF000000u, false},
                            {"Lamp Hangar", {49800, 7400, 11800}, 0xFFC0E0FFu, 0xFF203040u, true},
                            {"Lamp Depot", {67800, 7400, 11800}, 0xFFFFFFFFu, 0xFF000000u, false},
                            {"Lamp Pump", {67800, 4400, 27800}, 0xFFFFD0A0u, 0xFF000000u, false}};
    std::uint32_t lampId = 131;
    for (const LampAt& l : lamps)
        level.lamp(level.place(lampShape, l.name, l.at, false, lampId++), l.up, l.down, l.flicker);

    // Each reaches across its room, so that a lighting pass leaves the rooms lit with the
    // shadows of their pillars, crates and tanks.
    level.light({12000, 5000, 12000}, 0x00FFE8C8, 30000);
    level.light({32000, 2500, 12000}, 0x0080A0C0, 16000);
    level.light({50000, 7000, 6000}, 0x00C0D0FF, 26000);
    level.light({50000, 7000, 18000}, 0x00C0D0FF, 26000);
    level.light({68000, 7000, 12000}, 0x00FFC080, 28000);
    level.light({11500, 2500, 28000}, 0x00FFFFFF, 12000);
    level.light({25000, 3500, 31500}, 0x00A0C0A0, 24000);
    level.light({48000, 3500, 31500}, 0x00A0C0A0, 24000);
    level.light({68000, 4500, 28000}, 0x00FFD0A0, 22000);

    level.spawn("Marine Start", {4000, 0, 12000}, 0, 0x800);
    level.spawn("Vessid Start", {50000, 0, 12000}, 0, 0x1000);
    level.spawn("Tharok Start", {70000, 0, 8000}, 0, 0x2000);
    level.spawn("Drone Nest", {72000, 0, 30000}, 3, 0, true);
    level.spawn("Sentry", {32000, 0, 12000}, 5, 0);
    level.spawn("Crawler", {36000, 0, 31500}, 1, 0);
    level.spawn("Rat", {11500, 0, 30000}, 2, 0);

    level.sound("Hangar Hum", "hum.wav", {50000, 6000, 12000}, 800, 16000, false);
    level.sound("Pump Machine", "machine.wav", {66000, 2000, 30000}, 500, 10000, false);
    level.sound("Depot Drip", "drip.wav", {74000, 7000, 20000}, 300, 5000, true);
    level.generator("Pool Steam", {68000, 100, 27500}, 1, "drip.wav");
    level.generator("Hangar Sparks", {59000, 6000, 3000}, 0, nullptr);

    // In the hangar's south-west corner near the middle of the level, so that the flat panes,
    // centred on the camera, show the whole outpost, and the first view looks down the hangar
    // past its pillars.
    level.playerStart({42000, 1700, 3000}, 0);
    const std::uint8_t environment[kEnvironmentDataBytes] = {24, 0, 0, 0, 40,   0, 0, 0, 60, 0, 0, 0,
                                                             90, 0, 0, 0, 0x7F, 0, 0, 0, 3,  0, 0, 0};
    scene.SetEnvironmentData(environment);
    level.save(path);
    detectVisualModules(path);
}

} // namespace

std::vector<std::string> demoLevels() {
    return {kStartLevel, "station.rif", "cellar.rif"};
}

void writeDemoLevels(const fs::path& folder, FolderRecord* record, FolderWriter* writer) {
    bindLevelLibraries();
    std::optional<FolderWriter> own;
    if (!writer)
        writer = &own.emplace(folder);
    // The textures the levels name are read from this folder, so the levels record their sizes.
    const std::string previous = GetSceneGameFolder();
    SetSceneGameFolder(folder.string());
    try {
        const std::pair<const char*, void (*)(const fs::path&)> levels[] = {
            {kStartLevel, writeOutpost}, {"station.rif", writeStation}, {"cellar.rif", writeCellar}};
        for (const auto& [name, write] : levels) {
            const fs::path path = folder / kLevelFolder / name;
            writer->refuseLinks(path);
            if (record && !record->mayWrite(path))
                continue;
            // Built and read back in the staging folder, then moved into place whole.
            const fs::path staged = writer->staged(path);
            write(staged);
            writer->publish(staged, path);
            if (record)
                record->wrote(path);
        }
    } catch (...) {
        SetSceneGameFolder(previous);
        throw;
    }
    SetSceneGameFolder(previous);
}

} // namespace demo
