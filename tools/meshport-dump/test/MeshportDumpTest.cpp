/*
 * Runs MeshportDump end to end. Each test writes a 3ds file into a temporary folder, runs the dump
 * with string streams in place of the console, and matches substrings of the output. The plug-in
 * must be loadable, since run otherwise returns NoPlugin. The cases are a full scene, a version
 * the plug-in rejects, a missing file, and names carrying control characters.
 */
#include "MeshportDump.h"

#include "Fixtures.h"
#include "ThreeDsWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using namespace meshport::test;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(MeshportDumpTest, PrintsMeshesLightsAndMaterials) {
    TempFolder folder;
    SceneDesc scene = WellFormedFixtures()[2].scene; // boxes, a point cloud, three lights
    // The added material sets only a diffuse colour and a map with a u scale and an angle, so its
    // expected line lists exactly diffuse, map, u scale and angle. Colour::Bytes(1, 2, 3) shows as
    // 0x00030201, with the first byte lowest.
    scene.materials.push_back(
        {"Brick", std::nullopt, Colour::Bytes(1, 2, 3), std::nullopt,
         TextureMapDesc{"BRICK.BMP", 2.0f, std::nullopt, std::nullopt, std::nullopt, 90.0f}});
    Write3dsFile(scene, folder.file("scene.3ds"));

    std::ostringstream out, err;
    MeshportDump dump(out, err);
    ASSERT_EQ(dump.run(folder.file("scene.3ds").string()), MeshportDump::Ok) << err.str();
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("Plug-in: 3D Studio Import Filter, Version 1.00 (*.3ds), flags 0x7002\n"));
    EXPECT_THAT(text, HasSubstr("Meshes: 3\n"));
    EXPECT_THAT(text, HasSubstr("mesh 0 \"BoxA\": flags 0xD, 8 vertices, 12 faces, 8 texture vertices\n"));
    EXPECT_THAT(text, HasSubstr("mesh 1 \"BoxHidden\": flags 0x40D (hidden), 8 vertices, 12 faces"));
    // The cloud has no faces and no texture vertices, so its header is followed directly by v0
    // with no uv.
    EXPECT_THAT(text, HasSubstr("mesh 2 \"Cloud\": flags 0xD, 3 vertices, 0 faces, 0 texture vertices\n"
                                "    v0 (1.5, -1e+06, -0.25)\n"));
    // -0 in the expected text shows that %g keeps the sign of negative zero.
    EXPECT_THAT(text, HasSubstr("    v1 (-10, -0, -0) uv (1, 0)\n"));
    EXPECT_THAT(text, HasSubstr("    f0 (0, 2, 1) normal (0, 1, -0) material Red\n"));
    EXPECT_THAT(text, HasSubstr("Lights: 3\n  light 0: position (-100, -300, -200), colour 0x007FFFFF\n"
                                "  light 1: position (5, -5, -0), off\n"));
    EXPECT_THAT(text, HasSubstr("Materials: 3\n"));
    EXPECT_THAT(text, HasSubstr("material 1 \"Blue\": flags 0x10, map \"WATER.BMP\"\n"));
    EXPECT_THAT(text, HasSubstr("material 2 \"Brick\": flags 0x8811, diffuse 0x00030201, map \"BRICK.BMP\", "
                                "u scale 2, angle 90\n"));
    EXPECT_EQ(err.str(), "");
}

TEST(MeshportDumpTest, ReportsTheImportError) {
    TempFolder folder;
    SceneDesc scene;
    // The plug-in rejects version 7, so ImportScene returns null and the dump reports code 2 with
    // the plug-in's own text.
    scene.version = 7;
    Write3dsFile(scene, folder.file("new.3ds"));
    std::ostringstream out, err;
    MeshportDump dump(out, err);
    EXPECT_EQ(dump.run(folder.file("new.3ds").string()), MeshportDump::ImportFailed);
    EXPECT_THAT(err.str(), HasSubstr("error 2: Wrong 3Ds Version number (only V3- allowed)"));
    // On failure no scene lines are printed, though the plug-in and file lines already were.
    EXPECT_THAT(out.str(), Not(HasSubstr("Meshes:")));

    std::ostringstream out2, err2;
    MeshportDump missing(out2, err2);
    // A file that does not exist already fails at OpenImportSession.
    EXPECT_EQ(missing.run(folder.file("missing.3ds").string()), MeshportDump::ImportFailed);
    EXPECT_THAT(err2.str(), HasSubstr("cannot open"));
}

// Names come from the file: control characters are escaped before they reach the terminal.
TEST(MeshportDumpTest, NamesFromTheFileHaveTheirControlCharactersEscaped) {
    TempFolder folder;
    SceneDesc scene = WellFormedFixtures()[2].scene;
    scene.materials.push_back(
        {"Bad\x1b[2J\x07", std::nullopt, Colour::Bytes(1, 2, 3), std::nullopt,
         TextureMapDesc{"EVIL\r.BMP", 1.0f, std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
    Write3dsFile(scene, folder.file("hostile.3ds"));
    std::ostringstream out, err;
    MeshportDump dump(out, err);
    ASSERT_EQ(dump.run(folder.file("hostile.3ds").string()), MeshportDump::Ok) << err.str();
    // The expected text is C++ source, so \\x1b matches a literal backslash, x, 1, b in the
    // output.
    EXPECT_THAT(out.str(), HasSubstr("\"Bad\\x1b[2J\\x07\""));
    EXPECT_THAT(out.str(), HasSubstr("map \"EVIL\\x0d.BMP\""));
    // No raw escape byte remains anywhere in the output.
    EXPECT_THAT(out.str(), Not(HasSubstr("\x1b")));
}
