#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <scene/ListLink.h>
#include <scene/items/Billboard.h>
#include <scene/items/ZorSoundSource.h>
#include <vector>

class CSelectionItem;

inline constexpr std::uint32_t SOUNDOBJ_PLAYONCE = 0x2;
inline constexpr std::size_t kSoundObjectFixedBytes = 40;

// A sound placed in the level: a "SoundSource" icon and a 3D sound source. Deleting a sound
// object deletes the rest of its chain.
class CZorSoundObject : public CBillboard, public CListLink<CZorSoundObject>, public CZorSoundSource {
public:
    CZorSoundObject();
    ~CZorSoundObject() override;

    using CBillboard::Create;
    using CZorSoundSource::Create;

    // Sets the device here and on the rest of the chain.
    void SetDevice(IDirect3DDevice7* device) override;
    void Render(const float eye[3], std::uint32_t viewFlags) override;
    void Animate(const float eye[3], std::uint32_t a, std::uint32_t b) override;
    void MoveBy(float dx, float dy, float dz) override;
    // Reads SOUNDOB2. False for an item without data or a payload too short for its fixed
    // part and both names. The sound need not load: the record is kept either way.
    virtual bool ReadChunk(RIFITEM* soundob2, IDirectSound* ds, IDirect3DDevice7* device,
                           const char* soundFolder);
    bool ReadPayload(const std::uint8_t* data, std::size_t size, IDirectSound* ds, IDirect3DDevice7* device,
                     const char* soundFolder);

    // Draws the icon turned towards the pane's viewing axis.
    void RenderForView(const float eye[3], std::uint32_t viewFlags);
    std::vector<std::uint8_t> EncodeChunk();
    RIFITEM* WriteChunk();
    CSelectionItem* PickSegment(const float a[3], const float b[3], std::uint32_t modeFlags);

    std::uint32_t m_dwVolume = 127;
    std::uint32_t m_dwPitch = 768;
    std::uint32_t m_dwFlags = 0;
};
