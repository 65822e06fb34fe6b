#include <algorithm>
#include <cmath>
#include <platform/D3DX.h>
#include <platform/GamePaths.h>
#include <scene/LevelRange.h>
#include <scene/TextureFit.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/CoordinateSetGuard.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <unordered_set>
#include <vector>

namespace {

// Clears the busy flag however the operation ends.
class BusyScope {
public:
    explicit BusyScope(CZorScene2& scene) : m_scene(scene) { m_scene.m_bBusy = 1; }
    ~BusyScope() { m_scene.m_bBusy = 0; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CZorScene2& m_scene;
};

struct SelectedPolygon {
    CZorPolygon2* polygon;
    CZorObject2* owner;
};

// The polygon nodes with polygon and owner, each polygon once, in list order.
std::vector<SelectedPolygon> SelectedPolygons(const CZorScene2& scene) {
    std::vector<SelectedPolygon> out;
    std::unordered_set<const CZorPolygon2*> seen;
    for (CSelectionItem* node = scene.m_pSelection; node; node = node->m_pNext) {
        if (node->GetType() != SELITEM_POLYGON || !node->m_pItem || !node->GetOwner())
            continue;
        auto* polygon = static_cast<CZorPolygon2*>(node->m_pItem);
        if (seen.insert(polygon).second)
            out.push_back({polygon, node->GetOwner()});
    }
    return out;
}

void RebuildOwners(const std::vector<SelectedPolygon>& polygons) {
    std::unordered_set<CZorObject2*> done;
    for (const auto& p : polygons)
        if (done.insert(p.owner).second)
            p.owner->BuildVertexBuffer();
}

// The object's world matrix as its vertex-buffer build makes it: rotation about the shape's
// centre, then the position. Computed here because the object keeps it only with a device.
D3DXMATRIX WorldMatrixOf(const CZorObject2& object) {
    D3DXVECTOR3 centre(0, 0, 0);
    if (object.m_pShape)
        centre = D3DXVECTOR3(object.m_pShape->m_vCentre[0], object.m_pShape->m_vCentre[1],
                             object.m_pShape->m_vCentre[2]);
    const D3DXQUATERNION rotation(object.m_qOrientation[0], object.m_qOrientation[1],
                                  object.m_qOrientation[2], object.m_qOrientation[3]);
    const D3DXVECTOR3 translation(object.m_vPosition[0], object.m_vPosition[1], object.m_vPosition[2]);
    D3DXMATRIX world;
    D3DXMatrixTransformation(&world, nullptr, nullptr, nullptr, &centre, &rotation, &translation);
    return world;
}

D3DXVECTOR3 WorldVertex(const SelectedPolygon& p, std::uint32_t i, const D3DXMATRIX& world) {
    // Read in place: the shape's vertices are never copied per corner.
    const CZorShape* shape = p.polygon->m_pShape;
    const std::size_t index = p.polygon->m_Indices[i];
    D3DXVECTOR3 local(0, 0, 0);
    if (shape && index * 3 + 2 < shape->m_Vertices.size()) {
        const float* v = shape->m_Vertices.data() + index * 3;
        local = D3DXVECTOR3(v[0], v[1], v[2]);
    }
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &local, &world);
    return out;
}

// The rotation that turns the plane normal n onto -z. Where the cross product with -z
// vanishes (n along the z axis) the axis is undefined: -z needs no turn, +z a half turn about x.
D3DXMATRIX PlaneRotation(const float n[3]) {
    D3DXMATRIX r;
    D3DXMatrixIdentity(&r);
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 1e-6f))
        return r; // no usable normal: map onto x and y as they are
    const D3DXVECTOR3 unit(n[0] / length, n[1] / length, n[2] / length);
    D3DXVECTOR3 axis(unit.y, -unit.x, 0);
    float angle = std::acos(std::clamp(-unit.z, -1.0f, 1.0f));
    if (std::sqrt(axis.x * axis.x + axis.y * axis.y) < 1e-6f) {
        if (unit.z < 0)
            return r;
        axis = D3DXVECTOR3(1, 0, 0);
        angle = 3.14159265f;
    }
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, angle);
    D3DXMatrixRotationQuaternion(&r, &q);
    return r;
}

// Coordinates still in the texels of the file (a texture the level does not list) become
// normalised to the polygon's texture size first, so every operation works in 0..1 space and
// the writer scales them back. Below type 7 a load never scales them: the operations work on
// them as they stand, and they are written and read back so.
void NormaliseCoordinates(CZorPolygon2& polygon) {
    if (polygon.HasTexelCoordinates() && polygon.m_dwType >= 7)
        polygon.LinkTextureSize(polygon.m_nTexWidth, polygon.m_nTexHeight);
}

template <class Op> CoordinateEdit ForEachCoordinate(CZorScene2& scene, const char* caption, Op op) {
    BusyScope busy(scene);
    const auto polygons = SelectedPolygons(scene);
    CoordinateSetGuard sets(scene);
    for (const auto& p : polygons)
        NormaliseCoordinates(*p.polygon);
    // A pair the operation would make no finite number of (a scale past the largest float, a
    // coordinate that already is none), or one whose texels would pass the largest float when
    // written, keeps the value it had, and is counted.
    CoordinateEdit edit;
    for (const auto& p : polygons)
        for (std::uint32_t i = 0; i < p.polygon->m_nVertexCount && 2 * i + 1 < p.polygon->m_TexCoords.size();
             ++i) {
            float u = p.polygon->m_TexCoords[2 * i];
            float v = p.polygon->m_TexCoords[2 * i + 1];
            op(u, v);
            if (scene::TexelCoordinateFits(*p.polygon, 2 * i, u) &&
                scene::TexelCoordinateFits(*p.polygon, 2 * i + 1, v)) {
                p.polygon->m_TexCoords[2 * i] = u;
                p.polygon->m_TexCoords[2 * i + 1] = v;
            } else {
                ++edit.pairsKept;
            }
        }
    RebuildOwners(polygons);
    if (!sets.Keep(caption))
        return {};
    edit.polygons = static_cast<std::uint32_t>(polygons.size());
    return edit;
}

} // namespace

std::uint32_t AssignPlanarTexture(CZorScene2& scene, std::uint32_t textureId) {
    BusyScope busy(scene);
    const auto polygons = SelectedPolygons(scene);
    if (polygons.empty())
        return 0;
    CoordinateSetGuard sets(scene);
    std::vector<std::vector<D3DXVECTOR3>> world(polygons.size());
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        polygons[k].polygon->SetTexture(textureId, scene.m_pTextures);
        const D3DXMATRIX m = WorldMatrixOf(*polygons[k].owner);
        for (std::uint32_t i = 0; i < polygons[k].polygon->m_nVertexCount; ++i)
            world[k].push_back(WorldVertex(polygons[k], i, m));
    }
    const CZorPolygon2& first = *polygons.front().polygon;
    const D3DXVECTOR3 p0 = world.front().empty() ? D3DXVECTOR3(0, 0, 0) : world.front().front();
    D3DXMATRIX translate, mapping;
    D3DXMatrixTranslation(&translate, -p0.x, -p0.y, -p0.z);
    const D3DXMATRIX rotation = PlaneRotation(first.m_vNormal);
    D3DXMatrixMultiply(&mapping, &translate, &rotation);

    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (auto& points : world)
        for (D3DXVECTOR3& point : points) {
            D3DXVECTOR3 mapped;
            D3DXVec3TransformCoord(&mapped, &point, &mapping);
            point = mapped;
            minX = std::min(minX, mapped.x);
            maxX = std::max(maxX, mapped.x);
            minY = std::min(minY, mapped.y);
            maxY = std::max(maxY, mapped.y);
        }
    const float width = maxX - minX;
    const float height = maxY - minY;
    // A selection without extent along an axis (a line, a point) maps that axis to 0 rather
    // than dividing by zero.
    auto normalise = [](float value, float low, float span) {
        return span > 0 ? (value - low) / span : 0.0f;
    };
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        CZorPolygon2& polygon = *polygons[k].polygon;
        std::vector<float> coords;
        for (const D3DXVECTOR3& point : world[k]) {
            coords.push_back(normalise(point.x, minX, width));
            coords.push_back(normalise(point.y, minY, height));
        }
        NormaliseCoordinates(polygon);
        // A polygon whose corners have no finite place (an object that cannot be drawn) keeps
        // the coordinates it had.
        if (std::all_of(coords.begin(), coords.end(), [](float c) { return std::isfinite(c); }))
            polygon.m_TexCoords.assign(coords.begin(), coords.end());
    }
    RebuildOwners(polygons);
    if (!sets.Keep("Assign Texture"))
        return 0;
    return static_cast<std::uint32_t>(polygons.size());
}

CoordinateEdit ShiftSelectedUV(CZorScene2& scene, float du, float dv) {
    return ForEachCoordinate(scene, "Shift UV", [&](float& u, float& v) {
        u += du;
        v += dv;
    });
}

CoordinateEdit ScaleSelectedUV(CZorScene2& scene, float su, float sv) {
    return ForEachCoordinate(scene, "Scale UV", [&](float& u, float& v) {
        u *= su;
        v *= sv;
    });
}

CoordinateEdit RotateSelectedUV(CZorScene2& scene, float cu, float cv, float degrees, int direction) {
    const float angle = (direction == 0 ? -degrees : degrees) * 0.01745329f;
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0, 0, angle);
    const D3DXVECTOR3 centre(cu, cv, 0);
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &q, nullptr);
    return ForEachCoordinate(scene, "Rotate UV Coordinates", [&](float& u, float& v) {
        const D3DXVECTOR2 in(u, v);
        D3DXVECTOR2 out;
        D3DXVec2TransformCoord(&out, &in, &m);
        u = out.x;
        v = out.y;
    });
}

std::uint32_t FlipSelectedNormals(CZorScene2& scene) {
    BusyScope busy(scene);
    std::unordered_set<CZorPolygon2*> flipped;
    std::vector<CZorObject2*> owners;
    auto flip = [&](CZorPolygon2* polygon, CZorObject2* owner) {
        if (polygon && flipped.insert(polygon).second)
            polygon->FlipNormal();
        if (owner && std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    };
    for (CSelectionItem* node = scene.m_pSelection; node; node = node->m_pNext) {
        if (node->GetType() == SELITEM_POLYGON) {
            flip(static_cast<CZorPolygon2*>(node->m_pItem), node->GetOwner());
        } else if (node->GetType() == SELITEM_OBJECT && node->m_pItem) {
            auto* object = static_cast<CZorObject2*>(node->m_pItem);
            if (object->m_pShape)
                for (CZorPolygon2* p = object->m_pShape->m_pPolygons; p; p = p->m_pNext)
                    flip(p, nullptr);
            flip(nullptr, object);
        }
    }
    for (CZorObject2* owner : owners)
        owner->BuildVertexBuffer();
    return static_cast<std::uint32_t>(flipped.size());
}

std::uint32_t FlipSelectedPolygonFlag(CZorScene2& scene, std::uint32_t bit) {
    BusyScope busy(scene);
    const auto polygons = SelectedPolygons(scene);
    for (const auto& p : polygons)
        p.polygon->m_dwFlags ^= bit;
    RebuildOwners(polygons);
    return static_cast<std::uint32_t>(polygons.size());
}

std::uint32_t FollowTextureSizes(CZorScene2& scene) {
    BusyScope busy(scene);
    std::uint32_t normalised = 0;
    std::unordered_set<const CZorShape*> changed;
    for (CZorShape* shape = scene.m_pShapes; shape; shape = shape->m_pNext) {
        std::uint32_t texels = 0;
        for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            texels += p->HasTexelCoordinates();
        shape->LinkTextures(scene.m_pTextures);
        for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            texels -= p->HasTexelCoordinates();
        if (texels) {
            normalised += texels;
            changed.insert(shape);
        }
    }
    RebuildObjectsPlacing(scene, changed);
    return normalised;
}

void RebuildObjectsPlacing(CZorScene2& scene, const std::unordered_set<const CZorShape*>& shapes) {
    if (shapes.empty())
        return;
    for (CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (CZorObject2* object = chain; object; object = object->m_pNext)
            if (shapes.count(object->m_pShape))
                object->BuildVertexBuffer();
}

TextureAddition AddTextureIfItFits(CZorScene2& scene, const std::string& name) {
    if (!scene.m_pTextures)
        scene.m_pTextures = new CZorTextureList();
    CZorTextureList& list = *scene.m_pTextures;
    TextureAddition addition;
    if (list.FindByName(name))
        return addition;
    const std::uint32_t before = list.Count();
    const std::uint32_t id = list.Add(name, TEXTURE_NEXT_ID);
    if (list.Count() == before) {
        addition.listFull = true;
        return addition;
    }
    addition.notFitting =
        scene::PolygonsNotFitting(scene.m_pShapes, {{id, scene::TexelSizeOf(list.FindById(id))}});
    if (addition.notFitting)
        list.KeepFirst(before);
    return addition;
}

std::size_t PolygonsNotFittingUnusedRemoval(const CZorScene2& scene) {
    const UnusedTexturesPlan plan = PlanUnusedTextureRemoval(scene.m_pTextures, scene.m_pShapes);
    // A polygon keeps the texture its identifier means, under that texture's new number; one
    // naming a number no texture in use has now takes the texture given that number.
    scene::PictureSizes sizes;
    for (const auto& [texture, id] : plan.kept)
        if (!plan.renumbered.count(id))
            sizes.emplace(id, scene::TexelSizeOf(texture));
    return scene::PolygonsNotFitting(scene.m_pShapes, sizes);
}

std::size_t PolygonsNotFittingReplacement(const CZorShape* shapes, const CZorTextureList& list,
                                          const std::vector<CZorTexture*>& replaced,
                                          const std::string& newName, platform::TexelSize size) {
    if (!shapes || replaced.empty())
        return 0;
    // The list as it will be before the fold: the replaced textures named and sized anew.
    const std::unordered_set<const CZorTexture*> isReplaced(replaced.begin(), replaced.end());
    std::vector<TextureFoldEntry> entries = TextureFoldEntries(list);
    std::vector<platform::TexelSize> sizes;
    std::vector<bool> replacedAt;
    const std::string newKey = platform::caseFoldKey(newName);
    std::size_t i = 0;
    for (const CZorTexture* t = list.First(); t; t = t->m_pNext, ++i) {
        const bool taken = isReplaced.count(t) != 0;
        if (taken)
            entries[i].key = newKey;
        sizes.push_back(taken ? size : scene::TexelSizeOf(t));
        replacedAt.push_back(taken);
    }
    // Where each identifier's polygons end: on the kept texture of a fold, else on the texture
    // the identifier means, which for a replaced one has the new size.
    const TextureFoldPlan plan = PlanTextureFold(entries);
    scene::PictureSizes ending;
    for (const auto& [id, kept] : plan.moves)
        ending.emplace(id, sizes[kept]);
    std::unordered_set<std::uint32_t> held;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (held.insert(entries[k].id).second && replacedAt[k])
            ending.emplace(entries[k].id, size);
    return scene::PolygonsNotFitting(shapes, ending, true);
}

std::uint32_t KeepOneTexturePerPicture(CZorScene2& scene) {
    BusyScope busy(scene);
    std::unordered_set<const CZorShape*> moved;
    const std::uint32_t folded = FoldRepeatedTextures(scene.m_pTextures, scene.m_pShapes, &moved);
    RebuildObjectsPlacing(scene, moved);
    return folded;
}
