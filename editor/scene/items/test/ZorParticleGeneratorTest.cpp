// Particle generators: PARGENDA and INDSOUND, with and without a sound device.

#include "SoundTestSupport.h"

#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/SoundSystem.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>

using namespace itemtest;
using platform::RecordedVoice;
using platform::SoundBackendKind;
using platform::SoundRecording;

TEST_F(SoundTest, ParticleGeneratorRecordsRoundTrip) {
    // Each pass reads the same records once with the recording device and once with none, and the
    // written payloads must match in both.
    for (IDirectSound* device : {ds, static_cast<IDirectSound*>(nullptr)}) {
        SCOPED_TRACE(device ? "device" : "no device");
        const Bytes data = pargenda(3, 70, 25, "abc");
        // The fixed fields that pargenda writes take 68 bytes, which leaves four for the padded
        // name.
        ASSERT_EQ(data.size(), 72u);
        const Bytes sound = indsound("b.wav", 250, 9000, 1, 700, 1);
        ASSERT_EQ(sound.size(), 36u);
        EXPECT_EQ(U32At(sound, 12), 250u); // the minimum distance after the padded name
        Tree folder(Folder("PARGENER", {{"PARGENDA", data}, {"INDSOUND", sound}}));
        CZorParticleGenerator generator;
        // The folder resolves to the sounds/level1/B.WAV file written in SetUp, so a buffer exists
        // only when a device is given.
        generator.ReadChunks(folder.get(), device, nullptr, "Sounds\\Level1");
        EXPECT_EQ(generator.HasSoundBuffer(), device != nullptr);
        EXPECT_EQ(generator.m_fHeight, 2000.0f);
        EXPECT_EQ(generator.m_dwFacingMode, 0u);
        Tree written(generator.WriteChunks());
        EXPECT_EQ(ChildNames(written.get()), (std::vector<std::string>{"PARGENDA", "INDSOUND"}));
        EXPECT_EQ(Payload(scene::FindChild(written.get(), "PARGENDA")), data);
        EXPECT_EQ(Payload(scene::FindChild(written.get(), "INDSOUND")), sound);
    }
}

TEST_F(SoundTest, NewParticleGeneratorAndItsEdgeCases) {
    CZorParticleGenerator generator;
    const float at[3] = {1.5f, 2.5f, -3.5f};
    generator.Init(nullptr, "abcd", at);
    generator.m_dwTime = 70000;
    const Bytes data = generator.EncodeParGenDa();
    EXPECT_EQ(data.size(), 76u);
    // Bytes 8-9 hold the low 16 bits of the time: 70000 − 65536 = 4464.
    EXPECT_EQ(data[8] | data[9] << 8, 4464);
    EXPECT_EQ(data[10] | data[11] << 8, 50);
    EXPECT_EQ(U32At(data, 0), 0u);
    // Offset 48 is the third signed word after the four constants, and the -3.5 given is stored as
    // -3, truncated toward zero.
    EXPECT_EQ(static_cast<std::int32_t>(U32At(data, 48)), -3);
    Tree written(generator.WriteChunks());
    // Without a sound, no INDSOUND child is written.
    EXPECT_EQ(ChildNames(written.get()), (std::vector<std::string>{"PARGENDA"}));

    // Moving shifts both the generator and its icon: 1.5 + 10 = 11.5.
    generator.MoveBy(10, 0, 0);
    EXPECT_EQ(generator.m_vGeneratorPosition[0], 11.5f);
    EXPECT_EQ(generator.m_vPosition[0], 11.5f);

    // Short children are treated as missing: no name, no billboard, no sound.
    Tree shortFolder(
        Folder("PARGENER", {{"PARGENDA", Bytes(67, 1)}, {"INDSOUND", Writer().u32(1).text("x").bytes}}));
    // The 67 bytes fall short of the 68 fixed PARGENDA bytes, and the INDSOUND payload is much
    // shorter than the 36 built above.
    CZorParticleGenerator odd;
    odd.ReadChunks(shortFolder.get(), ds, nullptr, "Sounds");
    EXPECT_EQ(odd.GetName(), nullptr);
    EXPECT_EQ(odd.m_pVertices, nullptr);
    EXPECT_FALSE(odd.HasSound());
}
