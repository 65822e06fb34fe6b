/*
 * Builds the scene descriptions that tests turn into files with Write3ds: a shared cube mesh and a
 * list of well-formed fixtures, each named for test output. Callers pick fixtures by index, such
 * as the session tests taking entries 0 and 1, so the order of the list matters.
 */
#include "Fixtures.h"

namespace meshport::test {

MeshDesc CubeMesh(float s) {
    MeshDesc mesh;
    // Vertices 0 to 3 form the z = 0 square and 4 to 7 the z = s square, so each pair of faces
    // below covers one side of the cube.
    mesh.vertices = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // Red takes faces 0 to 5 and Blue takes 6 to 11, so each face is in exactly one group.
    mesh.groups = {{"Red", {0, 1, 2, 3, 4, 5}}, {"Blue", {6, 7, 8, 9, 10, 11}}};
    return mesh;
}

std::vector<NamedFixture> WellFormedFixtures() {
    std::vector<NamedFixture> fixtures;

    {
        SceneDesc s;
        MeshDesc tri;
        tri.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
        tri.faces = {{0, 1, 2}};
        s.objects.push_back({"Tri", false, false, tri, std::nullopt});
        fixtures.push_back({"triangle", s});
    }
    {
        SceneDesc s;
        // A float ambient colour, plus one material with every field next to one with only a
        // diffuse byte colour.
        s.masterScale = 2.54f;
        s.ambient = Colour::Floats(0.1f, 0.2f, 0.3f);
        s.materials.push_back({"Red", Colour::Bytes(200, 10, 10), Colour::Floats(1.0f, 0.0f, 0.0f),
                               Colour::Bytes(255, 255, 255),
                               TextureMapDesc{"BRICK.BMP", 2.0f, 3.0f, 0.25f, 0.5f, 45.0f}});
        s.materials.push_back({"Blue", std::nullopt, Colour::Bytes(0, 0, 255), std::nullopt, std::nullopt});
        s.objects.push_back({"Box", false, false, CubeMesh(100.0f), std::nullopt});
        fixtures.push_back({"cube-materials", s});
    }
    {
        // Several objects, one hidden, one with no faces, and lights of every colour kind.
        SceneDesc s;
        s.otherChunks = true;
        s.materials.push_back(
            {"Red", std::nullopt, Colour::Floats(1.0f, 0.5f, 0.0f), std::nullopt, std::nullopt});
        s.materials.push_back({"Blue", std::nullopt, std::nullopt, std::nullopt,
                               TextureMapDesc{"WATER.BMP", std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt}});
        s.objects.push_back({"BoxA", false, false, CubeMesh(10.0f), std::nullopt});
        // A negative size puts the cube's corners at 0 and -3.5 on each axis.
        s.objects.push_back({"BoxHidden", true, false, CubeMesh(-3.5f), std::nullopt});
        MeshDesc cloud;
        // Cloud lists vertices but no faces.
        cloud.vertices = {{-1.5f, 0.25f, 1e6f}, {0, 0, 0}, {3.0e-5f, -7, 8}};
        s.objects.push_back({"Cloud", false, false, cloud, std::nullopt});
        s.objects.push_back({"Sun", false, false, std::nullopt,
                             LightDesc{{100, 200, 300}, Colour::Floats(1, 1, 0.5f), false}});
        s.objects.push_back({"Lamp", false, false, std::nullopt, LightDesc{{-5, 0, 5}, std::nullopt, true}});
        s.objects.push_back(
            {"Spot", false, false, std::nullopt, LightDesc{{0, -1, 0}, Colour::Floats(0, 0.25f, 1), true}});
        fixtures.push_back({"objects-lights", s});
    }
    {
        // Faces written before the vertex list, and a strip with texture coordinates.
        SceneDesc s;
        MeshDesc m = StripMesh(600, 2);
        m.facesBeforeVertices = true;
        s.materials.push_back({"Grass", std::nullopt, Colour::Bytes(1, 2, 3), std::nullopt, std::nullopt});
        s.objects.push_back({"Strip", false, false, m, std::nullopt});
        s.objects.push_back({"Strip2", false, false, StripMesh(3000, 3), std::nullopt});
        fixtures.push_back({"strips", s});
    }
    {
        // The largest mesh a 3D Studio file can hold.
        SceneDesc s;
        s.objects.push_back({"Big", false, false, StripMesh(65535, 7), std::nullopt});
        fixtures.push_back({"max-mesh", s});
    }
    return fixtures;
}

} // namespace meshport::test
