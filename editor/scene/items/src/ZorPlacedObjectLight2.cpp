/*
 * Implements a light carried by a scene object, read from and written to a PLOBJLIT record. The
 * position is not part of the record: the caller supplies it when reading. The record holds an up
 * colour and a down colour. The up colour sets the first diffuse, and UpdateFrame can switch
 * between the two using the generator returned by CCrtRandom::Shared().
 */
#include <cstring>
#include <ctime>
#include <platform/ByteReader.h>
#include <scene/RifAccess.h>
#include <scene/items/CrtRandom.h>
#include <scene/items/ZorPlacedObjectLight2.h>

namespace {
// A placed light's colour: each byte times (brightness / 65536) / 255.
D3DCOLORVALUE placedColour(std::uint32_t rgb, std::uint32_t brightness) {
    const float b = static_cast<float>(brightness) / 65536.0f;
    auto channel = [b](std::uint32_t byte) { return static_cast<float>(byte & 0xFF) * b / 255.0f; };
    return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb), 0.0f};
}
} // namespace

CZorPlacedObjectLight2::CZorPlacedObjectLight2(CZorObject2* owner) : m_pOwner(owner) {
    // Every construction reseeds that generator from the current time and restarts its sequence,
    // so lights built in the same second seed it with the same value.
    CCrtRandom::Shared().Seed(static_cast<std::uint32_t>(std::time(nullptr)));
}

CZorPlacedObjectLight2::~CZorPlacedObjectLight2() = default;

bool CZorPlacedObjectLight2::ReadChunk(RIFITEM* plobjlit, float x, float y, float z) {
    platform::ByteReader payload;
    if (!scene::GetPayload(plobjlit, payload))
        return false;
    return ReadPayload(payload.data(), payload.size(), x, y, z);
}

// Fails only on a null or short buffer. The words, in order, are brightness, one skipped word,
// range, up colour, down colour, engine flags, local flags, fade-up time, fade-down time, up time,
// down time, start time, light type, on/off type and a kept word.
bool CZorPlacedObjectLight2::ReadPayload(const std::uint8_t* data, std::size_t size, float x, float y,
                                         float z) {
    if (!data || size < kPlacedLightBytes)
        return false;
    platform::ByteReader r(data, size);
    m_dwBrightness = r.u32le();
    r.skip(4);
    m_dwRange = r.u32le();
    m_dwUpColour = r.u32le();
    m_dwDownColour = r.u32le();
    m_dwEngineFlags = r.u32le();
    m_dwLocalFlags = r.u32le();
    m_dwFadeUpTime = r.u32le();
    m_dwFadeDownTime = r.u32le();
    m_dwUpTime = r.u32le();
    m_dwDownTime = r.u32le();
    m_dwStartTime = r.u32le();
    m_dwLightType = r.u32le();
    m_dwOnOffType = r.u32le();
    m_dwKept = r.u32le();

    m_vLightPosition[0] = x;
    m_vLightPosition[1] = y;
    m_vLightPosition[2] = z;
    m_Light.dvPosition = {x, y, z};
    m_Light.dltType = D3DLIGHT_POINT;
    m_Light.dvRange = static_cast<float>(m_dwRange);
    m_Light.dcvDiffuse = placedColour(m_dwUpColour, m_dwBrightness);
    m_Light.dvAttenuation0 = 1.0f;
    // m_dwColour keeps only the low 24 bits, while the full up colour stays in m_dwUpColour for
    // writing.
    m_dwColour = m_dwUpColour & 0xFFFFFF;
    if (!(m_dwEngineFlags & LIGHT_ENGINE_NONSPECULAR)) {
        m_Light.dcvSpecular.r = m_Light.dcvDiffuse.r;
        m_Light.dcvSpecular.g = m_Light.dcvDiffuse.g;
        m_Light.dcvSpecular.b = m_Light.dcvDiffuse.b;
    }
    m_Light.dcvAmbient.r = m_Light.dcvAmbient.g = m_Light.dcvAmbient.b = 0.0f;
    return true;
}

// Writes the words that ReadPayload reads, with the skipped word and the sixteenth word as 0. The
// range goes through RangeForWriting, so an edited Direct3D range is saved.
void CZorPlacedObjectLight2::EncodeChunk(std::uint8_t out[kPlacedLightBytes]) const {
    std::memset(out, 0, kPlacedLightBytes);
    const std::uint32_t words[16] = {m_dwBrightness,    0,
                                     RangeForWriting(), m_dwUpColour,
                                     m_dwDownColour,    m_dwEngineFlags,
                                     m_dwLocalFlags,    m_dwFadeUpTime,
                                     m_dwFadeDownTime,  m_dwUpTime,
                                     m_dwDownTime,      m_dwStartTime,
                                     m_dwLightType,     m_dwOnOffType,
                                     m_dwKept,          0};
    for (int i = 0; i < 16; ++i)
        platform::storeU32le(out + 4 * i, words[i]);
}

RIFITEM* CZorPlacedObjectLight2::WriteChunk(void*) const {
    std::uint8_t record[kPlacedLightBytes];
    EncodeChunk(record);
    return scene::CreateLeaf("PLOBJLIT", record, sizeof record);
}

// When bit 0x2 of the light type is set, each call takes the up colour for random values below
// 0x3FFF and the down colour otherwise, scaled by brightness. The light is resent to its slot on
// every call, whether or not the colour changed; the argument is not used.
void CZorPlacedObjectLight2::UpdateFrame(std::uint32_t) {
    if (m_dwLightType & 0x2) {
        const std::uint32_t r = CCrtRandom::Shared().Next();
        const D3DCOLORVALUE c = placedColour(r < 0x3FFF ? m_dwUpColour : m_dwDownColour, m_dwBrightness);
        m_Light.dcvDiffuse.r = c.r;
        m_Light.dcvDiffuse.g = c.g;
        m_Light.dcvDiffuse.b = c.b;
    }
    if (m_pDevice)
        m_pDevice->SetLight(m_dwLightNumber, &m_Light);
}
