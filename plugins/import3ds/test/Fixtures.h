#pragma once

#include "ThreeDsWriter.h"

#include <ostream>
#include <string>
#include <vector>

namespace meshport::test {

struct NamedFixture {
    std::string name;
    SceneDesc scene;
};

// Test names show the fixture's name rather than its bytes.
inline void PrintTo(const NamedFixture& fixture, std::ostream* out) {
    *out << fixture.name;
}

// Well-formed files covering what the reader takes from a 3D Studio file, for the tests
// that compare it with another reader.
std::vector<NamedFixture> WellFormedFixtures();

// A cube of 8 shared vertices, 12 faces in two material groups, with texture coordinates.
MeshDesc CubeMesh(float size);

} // namespace meshport::test
