#pragma once

#include <scene/items/ZorLight2.h>

class CZorObject2;

inline constexpr std::size_t kPlacedLightBytes = 64;

// The lamp of a placed object: a light with an up and a down colour that may flicker between
// them, and the times and types the game uses (kept as read). It has no icon of its own.
class CZorPlacedObjectLight2 : public CZorLight2 {
public:
    explicit CZorPlacedObjectLight2(CZorObject2* owner);
    ~CZorPlacedObjectLight2() override;

    virtual RIFITEM* WriteChunk(void* unused = nullptr) const;
    // Reads PLOBJLIT; x, y, z is the owner's position. False (defaults kept) for an item
    // without data or with fewer than 64 bytes.
    virtual bool ReadChunk(RIFITEM* plobjlit, float x, float y, float z);
    // The same from a payload.
    bool ReadPayload(const std::uint8_t* data, std::size_t size, float x, float y, float z);
    void EncodeChunk(std::uint8_t out[kPlacedLightBytes]) const;
    // The per-frame colour update (flicker for light types with bit 0x2); the value is unused.
    void UpdateFrame(std::uint32_t value);

    std::uint32_t m_dwDownColour = 0xFF000000u;
    std::uint32_t m_dwUpColour = 0xFF000000u;
    std::uint32_t m_dwFadeUpTime = 0;
    std::uint32_t m_dwFadeDownTime = 0;
    std::uint32_t m_dwUpTime = 0;
    std::uint32_t m_dwDownTime = 0;
    std::uint32_t m_dwStartTime = 0;
    std::uint32_t m_dwOnOffType = 0;
    std::uint32_t m_dwLightType = 0;
    std::uint32_t m_dwKept = 1;
    CZorObject2* m_pOwner = nullptr;
};
