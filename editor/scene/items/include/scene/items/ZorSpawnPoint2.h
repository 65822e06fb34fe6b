#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <scene/ListLink.h>
#include <scene/items/Billboard.h>
#include <scene/items/ZorStrategy.h>
#include <vector>

class CSelectionItem;

inline constexpr std::size_t kSpawnPointFixedBytes = 28;
inline constexpr std::size_t kGenExSetBytes = 87;
inline constexpr std::uint32_t kNpcTypeCount = 10;

// The icon type and spin speed of an NPC type; NULL name for a type outside the table.
struct NPCTYPEICON {
    const char* pszIconType;
    float fSpinSpeed;
};
NPCTYPEICON GetNpcTypeIcon(std::uint32_t npcType);

// A place where the game creates creatures or where players start (the UI's "generator"):
// ZORGENER, with its ZORGENEX extension folder. Deleting a spawn point deletes the rest of
// its chain.
class CZorSpawnPoint2 : public CBillboard, public CListLink<CZorSpawnPoint2> {
public:
    CZorSpawnPoint2();
    ~CZorSpawnPoint2() override;

    // Sets the device here and on the rest of the chain.
    void SetDevice(IDirect3DDevice7* device) override;

    // Fills the spawn point from a ZORGENER payload and makes its billboard. False (nothing
    // changed) for a payload shorter than 29 bytes (the fixed part and the name's zero).
    bool ReadChunk(IDirect3DDevice7* device, const std::uint8_t* zorgener, std::size_t size);
    // The billboard of the NPC type; false and none for a type outside 0-9.
    bool CreateBillboard(IDirect3DDevice7* device);
    // A GENEXSET of fewer than 87 bytes is ignored; a ZORSTRAT makes the strategy.
    void ReadExtension(const std::uint8_t* genexset, std::size_t genexsetSize, RIFITEM* zorstrat);
    std::vector<std::uint8_t> EncodeChunk() const;
    // The ZORGENER leaf; *extensionFolder gets the ZORGENEX folder or NULL.
    RIFITEM* WriteChunk(RIFITEM** extensionFolder) const;
    CSelectionItem* PickSegment(const float a[3], const float b[3], std::uint32_t modeFlags);

    std::uint32_t m_dwNpcType = 0;
    std::uint32_t m_dwPlayerKind = 0;
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_dwKept = 0;
    std::uint32_t m_dwTextureChoice = 0;
    std::uint8_t m_bOption25 = 0;
    bool m_bHasExtension = false;
    std::uint8_t m_bOption26 = 0;
    std::uint8_t m_bOption27 = 0;
    std::uint8_t m_Extension[kGenExSetBytes] = {};
    std::unique_ptr<CZorStrategy> m_pStrategy;
};
