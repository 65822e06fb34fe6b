/*
 * Implements a point light that is also a selectable billboard icon. Each light keeps its Direct3D
 * light description next to the integer fields of its STDLIGHT record. ReadChunk turns the record
 * into Direct3D values, and EncodeChunk turns the possibly edited Direct3D values back into
 * integers. Enable and SendLight push state to device slot m_dwLightNumber. Picking passes hits to
 * the registered selection-item factory.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <platform/ByteReader.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorLight2.h>

// Brightness is 16.16 fixed point and red is the high byte: rgb 0xFF8000 at brightness 0x10000
// gives (1.0, about 0.502, 0). Alpha is always 0.
D3DCOLORVALUE LightColour(std::uint32_t rgb, std::uint32_t brightness) {
    const float b = static_cast<float>(brightness);
    auto channel = [b](std::uint32_t byte) {
        return static_cast<float>(byte & 0xFF) * b / (255.0f * 65536.0f);
    };
    return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb), 0.0f};
}

CZorLight2::CZorLight2() {
    m_Light.dltType = D3DLIGHT_POINT;
    // The square root of the largest float is the largest range Direct3D 7 accepts, so the light
    // is unbounded until a record sets a range.
    m_Light.dvRange = std::sqrt(std::numeric_limits<float>::max());
    m_Light.dvAttenuation0 = 1.0f;
}

CZorLight2::~CZorLight2() = default;

// The comparisons are strict, so a light lying exactly on a face of the box counts as outside.
bool CZorLight2::IsInBox(const float upper[3], const float lower[3]) {
    for (int i = 0; i < 3; ++i)
        if (!(lower[i] < m_vLightPosition[i] && m_vLightPosition[i] < upper[i]))
            return false;
    return true;
}

// Does nothing without a device, and for standard lights nothing unless the runtime local flag is
// set. A forced call always sends the state, even if unchanged; an unforced call sends only a
// change. Each call that leaves a non-camera light on adds one to dwStaticLights, so callers reset
// that counter before a pass.
void CZorLight2::Enable(bool on, bool force) {
    if (!m_pDevice || (!(m_dwLocalFlags & LIGHT_LOCAL_RUNTIME) && !m_bCameraLight))
        return;
    if (force) {
        m_pDevice->LightEnable(m_dwLightNumber, on);
        // The camera light is sent again with its stored state every frame, so its state must
        // follow even a forced switch.
        if (m_bCameraLight)
            m_bEnabled = on;
    } else if (on != m_bEnabled) {
        m_bEnabled = on;
        m_pDevice->LightEnable(m_dwLightNumber, on);
    }
    if (m_bEnabled && !m_bCameraLight)
        ++g_RenderStats.dwStaticLights;
}

// Sends both the parameters and the stored on/off state, so a new slot or device matches the light
// held in memory.
void CZorLight2::SendLight() {
    if (!m_pDevice)
        return;
    m_pDevice->SetLight(m_dwLightNumber, &m_Light);
    m_pDevice->LightEnable(m_dwLightNumber, m_bEnabled);
}

void CZorLight2::SetPosition(const float position[3]) {
    // The input is copied first, so the call still works if position points at m_vLightPosition.
    const float p[3] = {position[0], position[1], position[2]};
    CBillboard::SetPosition(p);
    for (int i = 0; i < 3; ++i)
        m_vLightPosition[i] = p[i];
    m_Light.dvPosition = {p[0], p[1], p[2]};
    SendLight();
}

CSelectionItem* CZorLight2::PickRay(const float corners[4][3], const float viewDirection[3],
                                    std::uint32_t modeFlags) {
    // A hit yields null when no selection-item factory is registered.
    if (HitTestSelectionVolume(corners, viewDirection, modeFlags))
        return MakeSelectionItem(SELITEM_LIGHT, this);
    return nullptr;
}

CSelectionItem* CZorLight2::PickSegment(const float start[3], const float end[3], std::uint32_t modeFlags) {
    // The direction is the unnormalised segment, end minus start.
    const float dir[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    if (Select(start, dir, modeFlags))
        return MakeSelectionItem(SELITEM_LIGHT, this);
    return nullptr;
}

void CZorLight2::SetDevice(IDirect3DDevice7* device) {
    CBillboard::SetDevice(device);
    SendLight();
}

void CZorLight2::Render(const float eye[3], std::uint32_t viewFlags) {
    if (m_pDevice)
        CBillboard::Render(eye, viewFlags);
}

void CZorLight2::Animate(const float eye[3], std::uint32_t unused, std::uint32_t elapsed) {
    if (m_pDevice)
        CBillboard::Animate(eye, unused, elapsed);
}

void CZorLight2::MoveBy(float dx, float dy, float dz) {
    const float p[3] = {m_vLightPosition[0] + dx, m_vLightPosition[1] + dy, m_vLightPosition[2] + dz};
    SetPosition(p);
}

// Fails only on a null or short record. The stored number is 0-based and becomes 1-based here,
// which leaves slot 0 to the camera light. Brightness sits at byte 52; range, colour, engine flags
// and local flags follow from byte 60 in four-byte steps. Position is read as whole numbers.
bool CZorLight2::ReadChunk(IDirect3DDevice7* device, const std::uint8_t* stdlight, std::size_t size) {
    if (!stdlight || size < kStdLightBytes)
        return false;
    platform::ByteReader r(stdlight, size);
    m_dwLightNumber = r.u32le() + 1;
    float p[3];
    for (float& v : p)
        v = static_cast<float>(r.i32le());
    r.seek(52);
    m_dwBrightness = r.u32le();
    r.seek(60);
    m_dwRange = r.u32le();
    m_dwColour = r.u32le();
    m_dwEngineFlags = r.u32le();
    m_dwLocalFlags = r.u32le();

    m_Light.dltType = D3DLIGHT_POINT;
    for (int i = 0; i < 3; ++i)
        m_vLightPosition[i] = p[i];
    m_Light.dvPosition = {p[0], p[1], p[2]};
    m_Light.dvRange = static_cast<float>(m_dwRange);
    m_Light.dcvDiffuse = LightColour(m_dwColour, m_dwBrightness);
    m_Light.dvAttenuation0 = 1.0f;
    // Unless the light is marked non-specular, specular follows diffuse; otherwise the specular
    // already in m_Light is kept.
    if (!(m_dwEngineFlags & LIGHT_ENGINE_NONSPECULAR)) {
        m_Light.dcvSpecular.r = m_Light.dcvDiffuse.r;
        m_Light.dcvSpecular.g = m_Light.dcvDiffuse.g;
        m_Light.dcvSpecular.b = m_Light.dcvDiffuse.b;
    }
    m_Light.dcvAmbient.r = m_Light.dcvAmbient.g = m_Light.dcvAmbient.b = 0.0f;

    Create(device, p, 1, "LightSource", 2000.0f, -2000.0f, true, 0.0f, 5);
    LoadTexture();
    return true;
}

// Recovers the colour bytes from the possibly edited diffuse by undoing LightColour: byte =
// diffuse / (brightness / 65536) x 255. At brightness 0x8000, byte 200 loads as about 0.392 and
// writes back as 200. Zero brightness would divide by zero, so the stored colour is returned as it
// is.
std::uint32_t CZorLight2::ColourForWriting() const {
    if (m_dwBrightness == 0)
        return m_dwColour;
    const float b = static_cast<float>(m_dwBrightness) / 65536.0f;
    // Values from 254.5 up become 255, including a diffuse brighter than the brightness allows.
    auto channel = [b](float diffuse) -> std::uint32_t {
        const float v = diffuse / b * 255.0f;
        if (!(v > 0.0f)) // negative or not a number
            return 0;
        // Rounded, not truncated: reading multiplies by brightness / (255 x 65536) in single
        // precision, so a byte often comes back as 236.99998 and truncation would darken the
        // light by one step on every save.
        return v >= 254.5f ? 255u : static_cast<std::uint32_t>(std::lround(v));
    };
    return channel(m_Light.dcvDiffuse.r) << 16 | channel(m_Light.dcvDiffuse.g) << 8 |
           channel(m_Light.dcvDiffuse.b);
}

// Returns the stored integer while the Direct3D range still equals it, so an untouched range
// writes back exactly. Otherwise NaN and non-positive values give 0, values at or above 2^32 give
// 0xFFFFFFFF, and the rest are truncated, so 1500.7 writes 1500.
std::uint32_t CZorLight2::RangeForWriting() const {
    const float range = m_Light.dvRange;
    if (range == static_cast<float>(m_dwRange))
        return m_dwRange;
    if (!(range > 0.0f))
        return 0;
    if (range >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(range);
}

// True when the point lies strictly within three times m_dwRange, compared as squares in double.
// With range 100, a point 250 away gives 62500 < 90000, so it is in range. A range of 0 is never
// in range, and m_Light.dvRange is not consulted.
bool CZorLight2::WithinRangeOf(const float point[3]) const {
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(m_vLightPosition[i]) - double(point[i]);
        d2 += d * d;
    }
    const double range = m_dwRange;
    return d2 < 9.0 * range * range;
}

// Writes the layout that ReadChunk reads, and unused bytes stay zero. Position comes from the
// Direct3D light truncated to whole numbers, and the number goes back to 0-based.
void CZorLight2::EncodeChunk(std::uint8_t out[kStdLightBytes]) const {
    std::memset(out, 0, kStdLightBytes);
    platform::storeU32le(out + 0, m_dwLightNumber - 1);
    platform::storeU32le(out + 4, static_cast<std::uint32_t>(items::TruncateToInt32(m_Light.dvPosition.x)));
    platform::storeU32le(out + 8, static_cast<std::uint32_t>(items::TruncateToInt32(m_Light.dvPosition.y)));
    platform::storeU32le(out + 12, static_cast<std::uint32_t>(items::TruncateToInt32(m_Light.dvPosition.z)));
    platform::storeU32le(out + 52, m_dwBrightness);
    platform::storeU32le(out + 60, RangeForWriting());
    platform::storeU32le(out + 64, ColourForWriting());
    platform::storeU32le(out + 68, m_dwEngineFlags);
    platform::storeU32le(out + 72, m_dwLocalFlags);
}

RIFITEM* CZorLight2::WriteChunk(void*) const {
    std::uint8_t record[kStdLightBytes];
    EncodeChunk(record);
    return scene::CreateLeaf("STDLIGHT", record, sizeof record);
}
