/*
 * Reads and writes a spawn point for a player or non-player type, shown as a billboard whose icon
 * and spin speed come from its type. ReadChunk parses the fixed fields and name of the main chunk
 * and builds the billboard; ReadExtension adds an optional settings block and strategy. WriteChunk
 * returns the main leaf and, only when one of those extras exists, a separate folder holding the
 * name, strategy and settings, handed back through extensionFolder. Points chain through m_pNext:
 * the head deletes the rest, and SetDevice on the head reaches each one.
 */
#include <cstring>
#include <platform/ByteReader.h>
#include <scene/DataBuffer.h>
#include <scene/RifAccess.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorSpawnPoint2.h>

NPCTYPEICON GetNpcTypeIcon(std::uint32_t npcType) {
    static const NPCTYPEICON kTable[kNpcTypeCount] = {
        {"Multiplayer", 2.0f},   {"Vessid", 1.5f}, {"Tharok", 1.0f}, {"Clasper", 3.0f}, {"Mechanoid", 2.0f},
        {"TharokVessid", 0.75f}, {"Queen", 2.5f},  {"Marine", 1.5f}, {"Gorvant", 2.0f}, {"Sentry", 2.0f}};
    // Types from kNpcTypeCount upward get no icon name, which makes CreateBillboard fail. Type 3,
    // for instance, gives "Clasper" spinning at 3.0.
    return npcType < kNpcTypeCount ? kTable[npcType] : NPCTYPEICON{nullptr, 0.0f};
}

CZorSpawnPoint2::CZorSpawnPoint2() = default;

CZorSpawnPoint2::~CZorSpawnPoint2() {
    CZorSpawnPoint2* next = m_pNext;
    m_pNext = nullptr;
    while (next) {
        CZorSpawnPoint2* after = next->m_pNext;
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

void CZorSpawnPoint2::SetDevice(IDirect3DDevice7* device) {
    for (CZorSpawnPoint2* p = this; p; p = p->m_pNext)
        p->CBillboard::SetDevice(device);
}

bool CZorSpawnPoint2::ReadChunk(IDirect3DDevice7* device, const std::uint8_t* zorgener, std::size_t size) {
    if (!zorgener || size < kSpawnPointFixedBytes + 1)
        return false;
    platform::ByteReader r(zorgener, size);
    float position[3];
    for (float& v : position)
        v = static_cast<float>(r.i32le());
    // Offsets 12, 16 and 20 hold three words and offsets 24 to 27 hold four single bytes, the same
    // places EncodeChunk writes back. The name follows at once.
    m_dwKept = r.u32le();
    m_dwNpcType = r.u32le();
    m_dwFlags = r.u32le();
    m_dwTextureChoice = r.u8();
    m_bOption25 = r.u8();
    m_bOption26 = r.u8();
    m_bOption27 = r.u8();
    SetName(items::ReadText(r).c_str());
    // For type 0 the player kind comes from the flags, tested in this order so that a later match
    // wins: 0x2800 gives 2 and 0x1800 gives 1. With none of the three bits set the kind is left as
    // it was. The kind is not saved and is rebuilt from the flags on each read.
    if (m_dwNpcType == 0) {
        if (m_dwFlags & 0x800)
            m_dwPlayerKind = 0;
        if (m_dwFlags & 0x2000)
            m_dwPlayerKind = 2;
        if (m_dwFlags & 0x1000)
            m_dwPlayerKind = 1;
    }
    for (int i = 0; i < 3; ++i)
        m_vPosition[i] = position[i];
    RecalcBounds();
    // The result is ignored, so a point of unknown type still loads, just without an icon.
    CreateBillboard(device);
    return true;
}

bool CZorSpawnPoint2::CreateBillboard(IDirect3DDevice7* device) {
    const NPCTYPEICON icon = GetNpcTypeIcon(m_dwNpcType);
    if (!icon.pszIconType)
        return false;
    const float position[3] = {m_vPosition[0], m_vPosition[1], m_vPosition[2]};
    return Create(device, position, 2, icon.pszIconType, 2000.0f, -2000.0f, true, icon.fSpinSpeed, 0);
}

void CZorSpawnPoint2::ReadExtension(const std::uint8_t* genexset, std::size_t genexsetSize,
                                    RIFITEM* zorstrat) {
    // Only the first kGenExSetBytes are kept. A shorter block is ignored, and the flag stays
    // clear.
    if (genexset && genexsetSize >= kGenExSetBytes) {
        std::memcpy(m_Extension, genexset, kGenExSetBytes);
        m_bHasExtension = true;
    }
    if (zorstrat) {
        // A strategy object is made whenever the chunk is given, even if reading it fails, so it
        // is written back on save.
        m_pStrategy = std::make_unique<CZorStrategy>();
        m_pStrategy->ReadChunk(zorstrat);
    }
}

std::vector<std::uint8_t> CZorSpawnPoint2::EncodeChunk() const {
    std::uint8_t fixed[kSpawnPointFixedBytes] = {};
    for (int i = 0; i < 3; ++i)
        platform::storeU32le(fixed + 4 * i,
                             static_cast<std::uint32_t>(items::TruncateToInt32(m_vPosition[i])));
    platform::storeU32le(fixed + 12, m_dwKept);
    platform::storeU32le(fixed + 16, m_dwNpcType);
    platform::storeU32le(fixed + 20, m_dwFlags);
    // Only the low byte of the texture choice fits its slot.
    fixed[24] = static_cast<std::uint8_t>(m_dwTextureChoice);
    fixed[25] = m_bOption25;
    fixed[26] = m_bOption26;
    fixed[27] = m_bOption27;
    CDataBuffer buffer(100, 100, 4);
    buffer.Append(fixed, sizeof fixed);
    const char* name = GetName() ? GetName() : "";
    buffer.Append(name, static_cast<std::uint32_t>(std::strlen(name) + 1));
    return {buffer.m_pData, buffer.m_pData + buffer.m_nUsed};
}

RIFITEM* CZorSpawnPoint2::WriteChunk(RIFITEM** extensionFolder) const {
    RIFITEM* leaf = scene::CreateLeaf("ZORGENER", EncodeChunk());
    RIFITEM* folder = nullptr;
    // Without a strategy or settings no folder is made, and extensionFolder receives null.
    if (m_pStrategy || m_bHasExtension) {
        folder = scene::CreateFolder("ZORGENEX");
        if (folder) {
            CDataBuffer name(100, 100, 4);
            const char* text = GetName() ? GetName() : "";
            name.Append(text, static_cast<std::uint32_t>(std::strlen(text) + 1));
            // The name leaf goes first, then the strategy and settings at the end.
            items::InsertOrDelete(scene::CreateLeaf("ZORGENNM", name.m_pData, name.m_nUsed), folder, nullptr);
            if (m_pStrategy)
                items::InsertOrDelete(m_pStrategy->WriteChunk(), folder, RIFITEM_LAST);
            if (m_bHasExtension)
                items::InsertOrDelete(scene::CreateLeaf("GENEXSET", m_Extension, kGenExSetBytes), folder,
                                      RIFITEM_LAST);
        }
    }
    if (extensionFolder)
        *extensionFolder = folder;
    return leaf;
}

CSelectionItem* CZorSpawnPoint2::PickSegment(const float a[3], const float b[3], std::uint32_t modeFlags) {
    const float dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    if (Select(a, dir, modeFlags))
        return MakeSelectionItem(SELITEM_SPAWNPOINT, this);
    return nullptr;
}
