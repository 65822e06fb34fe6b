/*
 * Implements a particle generator that is both a billboard icon and a sound source. It is stored
 * as a PARGENER folder holding a PARGENDA record and an optional INDSOUND record. Generators form
 * a singly linked chain through m_pNext, and destroying one destroys every generator after it.
 * ReadChunks fills the fields, builds the billboard and creates the sound; EncodeParGenDa and
 * EncodeIndSound write the same layouts back. Animate does nothing unless m_bInModule is set.
 */
#include <cstring>
#include <platform/ByteReader.h>
#include <scene/DataBuffer.h>
#include <scene/RifAccess.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorParticleGenerator.h>

CZorParticleGenerator::CZorParticleGenerator() = default;

CZorParticleGenerator::~CZorParticleGenerator() {
    // Each follower is unlinked before it is deleted, so no destructor sees a chain and the chain
    // is freed in a loop rather than by recursion.
    CZorParticleGenerator* next = m_pNext;
    m_pNext = nullptr;
    while (next) {
        CZorParticleGenerator* after = next->m_pNext;
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

void CZorParticleGenerator::Animate(const float eye[3], std::uint32_t a, std::uint32_t b) {
    if (!m_bInModule)
        return;
    CBillboard::Animate(eye, a, b);
    PlayIfInRange(eye);
}

// Keeps the billboard in step with the generator position, which is what EncodeParGenDa saves.
void CZorParticleGenerator::MoveBy(float dx, float dy, float dz) {
    CBillboard::MoveBy(dx, dy, dz);
    m_vGeneratorPosition[0] += dx;
    m_vGeneratorPosition[1] += dy;
    m_vGeneratorPosition[2] += dz;
}

// Only the billboard side of each generator gets the device.
void CZorParticleGenerator::SetDeviceAll(IDirect3DDevice7* device) {
    for (CZorParticleGenerator* g = this; g; g = g->m_pNext)
        g->CBillboard::SetDevice(device);
}

void CZorParticleGenerator::RenderForView(std::uint32_t viewFlags) {
    float eye[3];
    // With no view flag, EyeForView returns the generator position itself, so the eye would sit on
    // the icon.
    EyeForView(m_vGeneratorPosition, viewFlags, nullptr, eye);
    // The perspective pane has no axis of its own: the icon faces along -z there.
    if (!(viewFlags &
          (RF_VIEW_TOP | RF_VIEW_BOTTOM | RF_VIEW_LEFT | RF_VIEW_RIGHT | RF_VIEW_FRONT | RF_VIEW_REAR)))
        eye[2] -= 1.0f;
    CBillboard::Render(eye, viewFlags);
}

void CZorParticleGenerator::MakeBillboard(IDirect3DDevice7* device) {
    CBillboard::Create(device, m_vGeneratorPosition, 0, "ParticleGenerator", 2000.0f, 2000.0f, true, 0.0f, 5);
}

// Sets defaults for a new generator: type 0, probability 50, and the origin when position is null.
// Time, speed and quantity keep whatever values they had.
void CZorParticleGenerator::Init(IDirect3DDevice7* device, const char* name, const float position[3]) {
    m_dwParticleType = 0;
    m_dwKept = 0;
    m_dwProbability = 50;
    for (int i = 0; i < 3; ++i)
        m_vGeneratorPosition[i] = position ? position[i] : 0.0f;
    SetName(name);
    MakeBillboard(device);
    LoadTexture();
}

// Reads the fixed layout: type at 0, a kept word at 4, then time, probability, speed and quantity
// as 16-bit values from byte 8. Eight bytes are skipped, then come two object ids at 24, two
// parent ids at 32, a whole-number position at 40, four kept words at 52, and finally the name
// text. Fails only on a null or too-short buffer.
bool CZorParticleGenerator::ReadParGenDa(const std::uint8_t* data, std::size_t size) {
    if (!data || size < kParGenDaFixedBytes)
        return false;
    platform::ByteReader r(data, size);
    m_dwParticleType = r.u32le();
    m_dwKept = r.u32le();
    m_dwTime = r.u16le();
    m_dwProbability = r.u16le();
    m_dwSpeed = r.u16le();
    m_dwQuantity = r.u16le();
    r.skip(8);
    for (std::uint32_t& v : m_ObjectId)
        v = r.u32le();
    for (std::uint32_t& v : m_ParentId)
        v = r.u32le();
    for (float& v : m_vGeneratorPosition)
        v = static_cast<float>(r.i32le());
    for (std::uint32_t& v : m_Kept)
        v = r.u32le();
    SetName(items::ReadText(r).c_str());
    return true;
}

// Reads a lead word, the wave file name, padding to a four-byte boundary, then minimum and maximum
// distance, volume, pitch and flags. Fields are assigned only after every read has succeeded, so a
// short record leaves the earlier sound state in place.
bool CZorParticleGenerator::ReadIndSound(const std::uint8_t* data, std::size_t size, IDirectSound* ds,
                                         const char* soundFolder) {
    if (!data || size < 4)
        return false;
    try {
        platform::ByteReader r(data, size);
        const std::uint32_t lead = r.u32le();
        const std::string wave = items::ReadText(r);
        // Rounds the offset up to a multiple of 4: 10 becomes 12, and 12 stays 12.
        r.seek((r.position() + 3) & ~std::size_t(3));
        const std::int32_t minDistance = r.i32le();
        const std::int32_t maxDistance = r.i32le();
        const std::uint32_t volume = r.u32le();
        const std::uint32_t pitch = r.u32le();
        const std::uint32_t flags = r.u32le();
        m_dwSoundLead = lead;
        m_dwSoundVolume = volume;
        m_dwSoundPitch = pitch;
        m_dwSoundFlags = flags;
        m_bHasSound = true;
        CZorSoundSource::Create(ds, soundFolder, wave.c_str(), (flags & PARGEN_SOUND_LOOP) != 0);
        SetVolumePitch(volume, pitch);
        // The sound is placed at the generator position, so PARGENDA has to be read first for the
        // sound to sit where the generator is.
        SetParams(m_vGeneratorPosition, maxDistance, minDistance, 0);
        return true;
    } catch (const platform::ReadError&) {
        return false; // too short for its fields: no sound
    }
}

// PARGENDA is read before INDSOUND because the sound takes its position from the generator. The
// billboard is built only when PARGENDA parses, but the texture is loaded either way.
void CZorParticleGenerator::ReadChunks(RIFITEM* pargener, IDirectSound* ds, IDirect3DDevice7* device,
                                       const char* soundFolder) {
    platform::ByteReader payload;
    if (scene::GetChildPayload(pargener, "PARGENDA", payload) && ReadParGenDa(payload.data(), payload.size()))
        MakeBillboard(device);
    if (scene::GetChildPayload(pargener, "INDSOUND", payload))
        ReadIndSound(payload.data(), payload.size(), ds, soundFolder);
    LoadTexture();
}

// Builds the layout that ReadParGenDa reads. The 16-bit fields keep only their low 16 bits and are
// written low byte first, so time 0x12345 stores 45 23. The name follows with its terminator, and
// a missing name writes a single zero byte.
std::vector<std::uint8_t> CZorParticleGenerator::EncodeParGenDa() const {
    std::uint8_t fixed[kParGenDaFixedBytes] = {};
    platform::storeU32le(fixed, m_dwParticleType);
    platform::storeU32le(fixed + 4, m_dwKept);
    const std::uint16_t halves[4] = {
        static_cast<std::uint16_t>(m_dwTime), static_cast<std::uint16_t>(m_dwProbability),
        static_cast<std::uint16_t>(m_dwSpeed), static_cast<std::uint16_t>(m_dwQuantity)};
    for (int i = 0; i < 4; ++i) {
        fixed[8 + 2 * i] = static_cast<std::uint8_t>(halves[i]);
        fixed[9 + 2 * i] = static_cast<std::uint8_t>(halves[i] >> 8);
    }
    platform::storeU32le(fixed + 24, m_ObjectId[0]);
    platform::storeU32le(fixed + 28, m_ObjectId[1]);
    platform::storeU32le(fixed + 32, m_ParentId[0]);
    platform::storeU32le(fixed + 36, m_ParentId[1]);
    for (int i = 0; i < 3; ++i)
        platform::storeU32le(fixed + 40 + 4 * i,
                             static_cast<std::uint32_t>(items::TruncateToInt32(m_vGeneratorPosition[i])));
    for (int i = 0; i < 4; ++i)
        platform::storeU32le(fixed + 52 + 4 * i, m_Kept[i]);
    CDataBuffer buffer(100, 100, 4);
    buffer.Append(fixed, sizeof fixed);
    const char* name = GetName() ? GetName() : "";
    buffer.Append(name, static_cast<std::uint32_t>(std::strlen(name) + 1));
    return {buffer.m_pData, buffer.m_pData + buffer.m_nUsed};
}

// Writes the lead word, the wave name with its terminator, minimum and maximum distance, volume,
// pitch, flags and a trailing zero word. Distances, volume and pitch are taken back from the sound
// source.
std::vector<std::uint8_t> CZorParticleGenerator::EncodeIndSound() {
    std::uint32_t volume = 0, pitch = 0, outside = 0;
    std::int32_t maxDistance = 0, minDistance = 0;
    float position[3];
    GetVolumePitch(&volume, &pitch);
    GetParams(position, &maxDistance, &minDistance, &outside);
    CDataBuffer buffer(100, 100, 4);
    std::uint8_t word[4];
    platform::storeU32le(word, m_dwSoundLead);
    buffer.Append(word, 4);
    buffer.Append(GetWaveFile(), static_cast<std::uint32_t>(m_strWaveFile.size() + 1));
    for (std::uint32_t v : {static_cast<std::uint32_t>(minDistance), static_cast<std::uint32_t>(maxDistance),
                            volume, pitch, m_dwSoundFlags, 0u}) {
        platform::storeU32le(word, v);
        buffer.Append(word, 4);
    }
    return {buffer.m_pData, buffer.m_pData + buffer.m_nUsed};
}

// PARGENDA is always written and INDSOUND only when the generator has a sound; both go to the end
// of the folder, in that order.
RIFITEM* CZorParticleGenerator::WriteChunks() {
    RIFITEM* folder = scene::CreateFolder("PARGENER");
    if (!folder)
        return nullptr;
    items::InsertOrDelete(scene::CreateLeaf("PARGENDA", EncodeParGenDa()), folder, RIFITEM_LAST);
    if (HasSound())
        items::InsertOrDelete(scene::CreateLeaf("INDSOUND", EncodeIndSound()), folder, RIFITEM_LAST);
    return folder;
}

CSelectionItem* CZorParticleGenerator::PickSegment(const float a[3], const float b[3],
                                                   std::uint32_t modeFlags) {
    const float dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    if (Select(a, dir, modeFlags))
        return MakeSelectionItem(SELITEM_PARTICLEGENERATOR, this);
    return nullptr;
}
