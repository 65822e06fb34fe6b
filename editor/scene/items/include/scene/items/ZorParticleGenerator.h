#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <scene/ListLink.h>
#include <scene/items/Billboard.h>
#include <scene/items/ZorSoundSource.h>
#include <vector>

class CSelectionItem;

inline constexpr std::size_t kParGenDaFixedBytes = 68;
inline constexpr std::uint32_t PARGEN_SOUND_LOOP = 0x1;

// A place where the game emits sparks, steam, smoke or fire, optionally with a sound:
// PARGENER with PARGENDA and INDSOUND. Deleting a generator deletes the rest of its chain.
class CZorParticleGenerator : public CBillboard,
                              public CListLink<CZorParticleGenerator>,
                              public CZorSoundSource {
public:
    CZorParticleGenerator();
    ~CZorParticleGenerator() override;

    using CBillboard::Create;
    using CZorSoundSource::Create;

    void Animate(const float eye[3], std::uint32_t a, std::uint32_t b) override;
    void MoveBy(float dx, float dy, float dz) override;
    virtual void SetDeviceAll(IDirect3DDevice7* device);
    virtual void RenderForView(std::uint32_t viewFlags);

    // A new generator of the add command.
    void Init(IDirect3DDevice7* device, const char* name, const float position[3]);
    // Reads PARGENDA and INDSOUND. A child shorter than its fixed part is treated as missing.
    void ReadChunks(RIFITEM* pargener, IDirectSound* ds, IDirect3DDevice7* device, const char* soundFolder);
    bool ReadParGenDa(const std::uint8_t* data, std::size_t size);
    bool ReadIndSound(const std::uint8_t* data, std::size_t size, IDirectSound* ds, const char* soundFolder);
    std::vector<std::uint8_t> EncodeParGenDa() const;
    std::vector<std::uint8_t> EncodeIndSound();
    // Whether INDSOUND is written: the generator read one, or its source holds a DirectSound
    // object.
    bool HasSound() const { return m_bHasSound || m_pDS != nullptr; }
    RIFITEM* WriteChunks();
    CSelectionItem* PickSegment(const float a[3], const float b[3], std::uint32_t modeFlags);

    std::uint32_t m_dwSoundVolume = 0;
    std::uint32_t m_dwSoundPitch = 0;
    std::uint32_t m_dwSoundFlags = 0;
    std::uint32_t m_dwSoundLead = 0;
    std::uint32_t m_dwParticleType = 0;
    std::uint32_t m_dwKept = 0;
    std::uint32_t m_dwTime = 0;
    std::uint32_t m_dwSpeed = 0;
    std::uint32_t m_dwProbability = 0;
    std::uint32_t m_dwQuantity = 0;
    std::uint32_t m_ObjectId[2] = {0, 0};
    std::uint32_t m_ParentId[2] = {0, 0};
    std::uint32_t m_Kept[4] = {0, 0, 0, 0};
    float m_vGeneratorPosition[3] = {0, 0, 0};
    bool m_bHasSound = false;

private:
    void MakeBillboard(IDirect3DDevice7* device);
};
