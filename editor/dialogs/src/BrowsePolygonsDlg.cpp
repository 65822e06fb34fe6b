/*
 * Shows, read-only, every polygon of one object's shape. For each polygon it lists its texture and
 * its visibility, lighting, translucency and double-sided flags. Each vertex shows its world
 * position, normal and texture coordinates, and animated polygons add their sequences and frames.
 * The constructor switches the actions off, so the tree is only for reading. Every index into the
 * shape's and polygon's arrays is bounds-checked, and missing values show as zeros.
 */
#include <QTreeWidget>
#include <cmath>
#include <dialogs/BrowsePolygonsDlg.h>
#include <platform/GameTextQt.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/ZorObject2.h>

namespace dialogs {

namespace {

// Looks the id up in the object's texture list. A missing list or an unknown id shows as "NO
// TEXTURE USED".
QString textureName(const CZorObject2* object, std::uint32_t id) {
    const CZorTexture* texture = object->m_pTextureList ? object->m_pTextureList->FindById(id) : nullptr;
    return texture ? platform::gameTextToQString(texture->m_strName) : QString("NO TEXTURE USED");
}

// A number as the pattern shows it; one that is no finite number (a level may hold such) shows
// as an empty field, never as "nan" or "inf".
QString shown(const char* pattern, float value) {
    // Example: shown("%6.2f", 3.14159f) gives "  3.14", with the field padded to six characters.
    return std::isfinite(value) ? QString::asprintf(pattern, double(value)) : QString();
}

// Multiplies a row vector by the matrix: v times the upper 3x3 block, plus w times the translation
// row, with no perspective divide. A point passes w=1 and picks up the translation; a normal
// passes w=0 and does not. Example: with an identity matrix whose translation row is (10, 0, 0),
// the point (1, 2, 3) becomes (11, 2, 3) while a normal is unchanged.
void transform(const D3DXMATRIX& m, const float v[3], float w, float out[3]) {
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + w * m.m[3][c];
}

void addAnimation(QTreeWidgetItem* item, const CZorObject2* object, const CZorPolygon2* polygon) {
    auto* anim = CBrowseItemsDlg::AddItem(
        item, QString::asprintf("%d Animation Sequences", int(polygon->m_dwSequenceCount)));
    CBrowseItemsDlg::AddItem(anim, QString::asprintf("Animation ID : %ld", long(polygon->m_dwAnimId)));
    CBrowseItemsDlg::AddItem(anim, QString::asprintf("Animation ID2: %ld", long(polygon->m_dwAnimId2)));
    // The top bit of m_dwAnimFlags marks a triggered animation; without it the animation is listed
    // as continuous.
    CBrowseItemsDlg::AddItem(anim, (polygon->m_dwAnimFlags & 0x80000000u) ? "Animation is trigered"
                                                                          : "Continous animation");
    CBrowseItemsDlg::AddItem(
        anim, QString::asprintf("Overall animation length : %ld msec", long(polygon->m_dwTotalTime)));
    for (std::uint32_t s = 0; s < polygon->m_dwSequenceCount; ++s) {
        const TEXANIMSEQUENCE& sequence = polygon->m_pSequences[s];
        auto* seq = CBrowseItemsDlg::AddItem(anim, QString::asprintf("Animation sequence %d", int(s)));
        CBrowseItemsDlg::AddItem(seq, QString::asprintf("Number of Frames : %d", int(sequence.dwFrameCount)));
        CBrowseItemsDlg::AddItem(seq, QString::asprintf("Animation speed : %d", int(sequence.dwRate)));
        CBrowseItemsDlg::AddItem(
            seq, QString::asprintf("Animation flags : 0x%08lx", (unsigned long)sequence.dwFlags));
        // Frames are listed only when the sequence has a frame array. A null pFrames leaves just
        // the sequence's counts and flags.
        for (std::uint32_t f = 0; f < sequence.dwFrameCount && sequence.pFrames; ++f) {
            const TEXANIMFRAME& frame = sequence.pFrames[f];
            auto* fr = CBrowseItemsDlg::AddItem(seq, QString::asprintf("Frame #%d", int(f)));
            CBrowseItemsDlg::AddItem(fr, "Frame Texture : " + textureName(object, frame.dwTextureId));
            // Texels are listed for at most the first six vertices, and fewer if the polygon has
            // fewer vertices.
            for (std::uint32_t v = 0; v < polygon->m_nVertexCount && v < 6; ++v)
                CBrowseItemsDlg::AddItem(fr, QString::asprintf("Texel %d : <", int(v)) +
                                                 shown("%f", frame.uv[v][0]) + "," +
                                                 shown("%f", frame.uv[v][1]) + ">");
        }
    }
}

} // namespace

CBrowsePolygonsDlg::CBrowsePolygonsDlg(QWidget* parent, CZorObject2* object)
    : CBrowseItemsDlg(parent, "Browse Polygons", "Available Polygons"), m_pObject(object) {
    setObjectName("BrowsePolygonsDlg");
    // Polygon rows carry no data anyway; this also keeps the buttons disabled whatever row is
    // chosen.
    m_bActionsOffered = false;
}

void CBrowsePolygonsDlg::OnInitDialog() {
    CBrowseItemsDlg::OnInitDialog();
    if (!m_pObject)
        return;
    // The root's icon depends on whether the object is a module.
    auto* root = AddRoot(Tree(), "Polygons in Object", m_pObject->IsModule() ? "browseobjects" : "object");
    AddItem(root, QString("Assoc. Object : <%1>")
                      .arg(platform::gameTextToQString(m_pObject->GetName() ? m_pObject->GetName() : "")));
    CZorShape* shape = m_pObject->m_pShape;
    // A missing shape shows as shape 0, and the tree then ends after the two header rows.
    AddItem(root, QString::asprintf("Assoc. Shape : <%d>", shape ? int(shape->m_dwShapeId) : 0));
    if (!shape)
        return;
    int index = 0;
    // Polygons are numbered from 0 in linked-list order.
    for (CZorPolygon2* polygon = shape->m_pPolygons; polygon; polygon = polygon->m_pNext, ++index) {
        auto* item = AddItem(root, QString::asprintf("Polygon %d", index), nullptr, "polygon");
        AddItem(item, "Used Texture : " + textureName(m_pObject, polygon->m_nTextureId));
        const std::uint32_t flags = polygon->m_dwFlags;
        AddItem(item, (flags & POLYFLAG_INVISIBLE) ? "Polygon is invisible" : "Polygon is visible");
        if (flags & POLYFLAG_NOLIGHTING)
            AddItem(item, "Polygon is not affected by lighting");
        AddItem(item, (flags & POLYFLAG_TRANSLUCENT) ? "Polygon is translucent" : "Polygon is opaque");
        if (flags & POLYFLAG_DOUBLESIDED)
            AddItem(item, "Polygon is double sided");
        auto* vertices = AddItem(item, QString::asprintf("%d Vertices", int(polygon->m_nVertexCount)));
        // Stops at the smaller of the stated vertex count and the size of the index array.
        for (std::uint32_t v = 0; v < polygon->m_nVertexCount && v < polygon->m_Indices.size(); ++v) {
            const std::uint32_t at = polygon->m_Indices[v];
            auto* vertex = AddItem(vertices, QString::asprintf("Vertex %d", int(v)), nullptr, "point");
            float world[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
            // A shape index selects three floats starting at 3*at; for example, at=4 needs an
            // array of more than 14 floats. An index past the end leaves the zero vector shown.
            if (3 * at + 2 < shape->m_Vertices.size())
                transform(m_pObject->m_mWorld, &shape->m_Vertices[3 * at], 1.0f, world);
            if (3 * at + 2 < shape->m_Normals.size())
                transform(m_pObject->m_mWorld, &shape->m_Normals[3 * at], 0.0f, normal);
            auto triple = [](const char* label, const float p[3]) {
                return QString(label) + " : <" + shown("%6.2f", p[0]) + ", " + shown("%6.2f", p[1]) + ", " +
                       shown("%6.2f", p[2]) + ">";
            };
            AddItem(vertex, triple("Vector", world));
            AddItem(vertex, triple("Normal", normal));
            // Texture coordinates belong to the polygon's own vertex v, not the shape index, and
            // are read as the pair 2v and 2v+1. A missing pair shows as 0.00.
            const float u = 2 * v + 1 < polygon->m_TexCoords.size() ? polygon->m_TexCoords[2 * v] : 0.0f;
            const float t = 2 * v + 1 < polygon->m_TexCoords.size() ? polygon->m_TexCoords[2 * v + 1] : 0.0f;
            AddItem(vertex, "Texel  : <" + shown("%3.2f", u) + ", " + shown("%3.2f", t) + ">");
        }
        if (polygon->IsAnimated())
            addAnimation(item, m_pObject, polygon);
    }
}

} // namespace dialogs
