// Reads every fixture with Meshport and with lib3ds and checks that both see the same
// geometry, texture coordinates, names and materials (Meshport's vertices after its
// axis map).

#include "C3dsReader.h"
#include "Fixtures.h"
#include "ImportSession.h"
#include "ThreeDsWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <sstream>

using namespace meshport::test;

namespace {

// With this deleter a unique_ptr frees the loaded lib3ds file on every path out of CompareFile,
// including the early returns made by a failed ASSERT.
struct Lib3dsFileDeleter {
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};
using Lib3dsFilePtr = std::unique_ptr<Lib3dsFile, Lib3dsFileDeleter>;

// Counts differences instead of asserting each element, so a large mesh reports its
// first mismatch and a total rather than millions of lines.
class Mismatches {
public:
    // Values are compared with ==, so floats must match exactly. Only the first difference is
    // turned into text; later ones just increase the count.
    template <typename A, typename B> void check(const A& ours, const B& theirs, const std::string& where) {
        if (ours == theirs)
            return;
        if (m_count++ == 0) {
            std::ostringstream s;
            s << where << ": meshport " << ours << ", lib3ds " << theirs;
            m_first = s.str();
        }
    }
    // Reports once per mesh, with the total count and the first difference's location and both
    // values.
    void expectNone(const std::string& what) const {
        EXPECT_EQ(m_count, 0u) << what << ": first difference: " << m_first;
    }

private:
    std::size_t m_count = 0;
    std::string m_first;
};

// A null name becomes an empty string so it can be compared with lib3ds's name and written to a
// stream.
std::string MaterialName(const char* name) {
    return name ? name : "";
}

// The ASSERT macros in this void helper leave only this function. The calling TEST does nothing
// after CompareFile, so a failure still ends the check.
void CompareFile(const std::filesystem::path& path) {
    auto session = IMPORTSESSION::open(path.c_str());
    ASSERT_NE(session, nullptr);
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr) << "error " << session->errorCode();
    Lib3dsFilePtr theirs(lib3ds_file_load(path.c_str()));
    ASSERT_NE(theirs, nullptr);

    // Both scales are compared exactly, so no conversion may happen on the way.
    EXPECT_EQ(scene->masterScale, theirs->master_scale);

    // Meshes: lib3ds keeps meshes without vertices, Meshport drops them.
    DWORD theirMeshes = 0;
    // Only meshes with at least one point are counted, to match the importer's count.
    for (Lib3dsMesh* m = theirs->meshes; m; m = m->next)
        theirMeshes += m->points > 0 ? 1 : 0;
    // This is an ASSERT, not an EXPECT, because the loop below indexes scene->meshes up to
    // meshCount.
    ASSERT_EQ(scene->meshCount, theirMeshes);
    for (DWORD i = 0; i < scene->meshCount; ++i) {
        const IMPORTMESH& ours = scene->meshes[i];
        SCOPED_TRACE(ours.name);
        // Meshes are matched by name because the two readers need not list them in the same order.
        Lib3dsMesh* mesh = lib3ds_file_mesh_by_name(theirs.get(), ours.name);
        ASSERT_NE(mesh, nullptr);
        // These counts must be equal before the loops below index lib3ds's point, texel and face
        // arrays with our counts.
        ASSERT_EQ(ours.vertexCount, mesh->points);
        ASSERT_EQ(ours.faceCount, mesh->faces);
        ASSERT_EQ(ours.texVertexCount, mesh->texels);
        Mismatches diff;
        for (DWORD v = 0; v < ours.vertexCount; ++v) {
            const float* p = mesh->pointL[v].pos;
            const std::string where = "vertex " + std::to_string(v);
            // The importer's axis map negates every axis and swaps y and z. A lib3ds point (1, 2,
            // 3) must read as (−1, −3, −2).
            diff.check(ours.vertices[3 * v], -p[0], where + " x");
            diff.check(ours.vertices[3 * v + 1], -p[2], where + " y");
            diff.check(ours.vertices[3 * v + 2], -p[1], where + " z");
        }
        for (DWORD t = 0; t < ours.texVertexCount; ++t) {
            diff.check(ours.texVertices[2 * t], mesh->texelL[t][0], "texel u " + std::to_string(t));
            diff.check(ours.texVertices[2 * t + 1], mesh->texelL[t][1], "texel v " + std::to_string(t));
        }
        for (DWORD f = 0; f < ours.faceCount; ++f) {
            const IMPORTFACE& face = ours.faces[f];
            const std::string where = "face " + std::to_string(f);
            for (int c = 0; c < 3; ++c)
                diff.check(face.vertex[c], DWORD(mesh->faceL[f].points[c]), where);
            diff.check(MaterialName(face.material), std::string(mesh->faceL[f].material),
                       where + " material");
        }
        diff.expectNone("mesh");
    }

    // Materials, by name.
    DWORD theirMaterials = 0;
    // Every lib3ds material is counted, including ones no face uses.
    for (Lib3dsMaterial* m = theirs->materials; m; m = m->next)
        ++theirMaterials;
    ASSERT_EQ(scene->materialCount, theirMaterials);
    for (DWORD i = 0; i < scene->materialCount; ++i) {
        const IMPORTMATERIAL& ours = scene->materials[i];
        SCOPED_TRACE(MaterialName(ours.name));
        Lib3dsMaterial* m = lib3ds_file_material_by_name(theirs.get(), ours.name);
        ASSERT_NE(m, nullptr);
        // When the texture flag is clear, lib3ds must also have no map name, so a map the importer
        // dropped is caught.
        if (ours.flags & IMPORTMATERIAL_TEXTURE)
            EXPECT_STREQ(ours.textureMap, m->texture1_map.name);
        else
            EXPECT_STREQ(m->texture1_map.name, "");
        // Scale, offset and angle are compared only when the importer flags them as present,
        // because the writer leaves out unset parameters.
        if (ours.flags & IMPORTMATERIAL_USCALE) {
            EXPECT_EQ(ours.uScale, m->texture1_map.scale[0]);
        }
        if (ours.flags & IMPORTMATERIAL_VSCALE) {
            EXPECT_EQ(ours.vScale, m->texture1_map.scale[1]);
        }
        if (ours.flags & IMPORTMATERIAL_UOFFSET) {
            EXPECT_EQ(ours.uOffset, m->texture1_map.offset[0]);
        }
        if (ours.flags & IMPORTMATERIAL_VOFFSET) {
            EXPECT_EQ(ours.vOffset, m->texture1_map.offset[1]);
        }
        if (ours.flags & IMPORTMATERIAL_ANGLE) {
            EXPECT_EQ(ours.angle, m->texture1_map.rotation);
        }
    }

    // Lights have no name in the import records; they are matched by position.
    DWORD theirLights = 0;
    for (Lib3dsLight* l = theirs->lights; l; l = l->next)
        ++theirLights;
    ASSERT_EQ(scene->lightCount, theirLights);
    for (DWORD i = 0; i < scene->lightCount; ++i) {
        const IMPORTLIGHT& ours = scene->lights[i];
        Lib3dsLight* match = nullptr;
        // Every lib3ds light is scanned, and the last one at the mirrored position wins. The
        // position uses the same axis map as the vertices.
        for (Lib3dsLight* l = theirs->lights; l; l = l->next)
            if (ours.position[0] == -l->position[0] && ours.position[1] == -l->position[2] &&
                ours.position[2] == -l->position[1])
                match = l;
        ASSERT_NE(match, nullptr) << "light " << i;
        // Both sides are reduced to bool, because only whether the light is off matters, not the
        // stored value.
        EXPECT_EQ((ours.flags & IMPORTLIGHT_OFF) != 0, match->off != 0) << match->name;
        if (ours.flags & IMPORTLIGHT_HAS_COLOUR) {
            // The expected colour is built from lib3ds's float components with the reader's own
            // helpers, so this checks which colour was read rather than how it is packed.
            EXPECT_EQ(ours.colour, C3dsReader::MakeColour(C3dsReader::FloatComponent(match->color[0]),
                                                          C3dsReader::FloatComponent(match->color[1]),
                                                          C3dsReader::FloatComponent(match->color[2])))
                << match->name;
        }
    }
}

class Lib3dsComparisonTest : public ::testing::TestWithParam<NamedFixture> {};

} // namespace

TEST_P(Lib3dsComparisonTest, SameContentAsLib3ds) {
    TempFolder folder;
    // Each fixture is written fresh into its own temporary folder and read back from there.
    const auto path = folder.file(GetParam().name + ".3ds");
    Write3dsFile(GetParam().scene, path);
    CompareFile(path);
}

// gtest parameter names may contain only letters, digits and underscores, so each '-' in a fixture
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Fixtures, Lib3dsComparisonTest, ::testing::ValuesIn(WellFormedFixtures()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// One hundred meshes of 65,535 vertices push every 16-bit count to its top.
TEST(Lib3dsComparisonLargeTest, HundredMeshesOfMaximumSize) {
    TempFolder folder;
    const auto path = folder.file("large.3ds");
    Write3dsFile(LargeScene(), path);
    CompareFile(path);
}
