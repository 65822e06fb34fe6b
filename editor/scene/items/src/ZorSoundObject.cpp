/*
 * Reads and writes a sound source placed in the level, which the editor shows as a billboard icon
 * and plays through a DirectSound buffer. ReadChunk passes the chunk payload to ReadPayload, which
 * creates the icon, loads the wave and sets volume, pitch and 3D parameters; EncodeChunk and
 * WriteChunk write the kept values back in the same layout. Objects form a chain through m_pNext
 * that the head owns: deleting the head deletes the rest, and SetDevice on the head reaches every
 * node. Animate plays the sound only while the object is in a module and the eye is within its
 * maximum distance.
 */
#include <platform/ByteReader.h>
#include <scene/DataBuffer.h>
#include <scene/RifAccess.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorSoundObject.h>

CZorSoundObject::CZorSoundObject() = default;

CZorSoundObject::~CZorSoundObject() {
    // Iteratively, so a long chain does not deepen the stack.
    CZorSoundObject* next = m_pNext;
    m_pNext = nullptr;
    while (next) {
        CZorSoundObject* after = next->m_pNext;
        // The link is cleared before the delete, so that node's destructor sees no chain and frees
        // only itself.
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

void CZorSoundObject::SetDevice(IDirect3DDevice7* device) {
    for (CZorSoundObject* o = this; o; o = o->m_pNext)
        o->CBillboard::SetDevice(device);
}

void CZorSoundObject::Render(const float eye[3], std::uint32_t viewFlags) {
    RenderForView(eye, viewFlags);
}

void CZorSoundObject::RenderForView(const float eye[3], std::uint32_t viewFlags) {
    float point[3];
    // The icon faces a point chosen from the sound position. For an axis pane the point sits one
    // unit off along that axis, so a top view of (10,20,30) gives (10,19,30); in perspective the
    // camera eye is kept.
    EyeForView(m_vSoundPosition, viewFlags, eye, point);
    CBillboard::Render(point, viewFlags);
}

void CZorSoundObject::Animate(const float eye[3], std::uint32_t a, std::uint32_t b) {
    if (!m_bInModule)
        return;
    CBillboard::Animate(eye, a, b);
    // The eye also serves as the listener for the range check.
    PlayIfInRange(eye);
}

void CZorSoundObject::MoveBy(float dx, float dy, float dz) {
    CBillboard::MoveBy(dx, dy, dz);
    // The sound position is kept apart from the billboard's, so it has to follow every move.
    m_vSoundPosition[0] += dx;
    m_vSoundPosition[1] += dy;
    m_vSoundPosition[2] += dz;
}

bool CZorSoundObject::ReadChunk(RIFITEM* soundob2, IDirectSound* ds, IDirect3DDevice7* device,
                                const char* soundFolder) {
    platform::ByteReader payload;
    if (!scene::GetPayload(soundob2, payload))
        return false;
    return ReadPayload(payload.data(), payload.size(), ds, device, soundFolder);
}

bool CZorSoundObject::ReadPayload(const std::uint8_t* data, std::size_t size, IDirectSound* ds,
                                  IDirect3DDevice7* device, const char* soundFolder) {
    // The fixed part and at least the zero of each of the two names.
    if (!data || size < kSoundObjectFixedBytes + 2)
        return false;
    platform::ByteReader r(data, size);
    float position[3];
    for (float& v : position)
        v = static_cast<float>(r.i32le());
    const std::int32_t minDistance = r.i32le();
    const std::int32_t maxDistance = r.i32le();
    const std::uint32_t volume = r.u32le();
    const std::uint32_t pitch = r.u32le();
    const std::uint32_t flags = r.u32le();
    // The names start at kSoundObjectFixedBytes, whatever the eight words above used up.
    r.seek(kSoundObjectFixedBytes);
    const std::string name = items::ReadText(r);
    const std::string wave = items::ReadText(r);

    CBillboard::Create(device, position, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
    m_dwFlags = flags;
    m_dwVolume = volume;
    m_dwPitch = pitch;
    SetName(name.c_str());
    // The sound loops unless SOUNDOBJ_PLAYONCE is set. A failed wave load does not fail the read,
    // so the item is still created.
    CZorSoundSource::Create(ds, soundFolder, wave.c_str(), !(flags & SOUNDOBJ_PLAYONCE));
    SetVolumePitch(volume, pitch);
    // SetParams takes the maximum before the minimum, the reverse of their order on disk. The
    // outside-cone volume is not stored and starts at 0.
    SetParams(position, maxDistance, minDistance, 0);
    LoadTexture();
    return true;
}

std::vector<std::uint8_t> CZorSoundObject::EncodeChunk() {
    float position[3];
    std::int32_t maxDistance = 0, minDistance = 0;
    std::uint32_t outside = 0;
    // GetParams returns the integer distances kept by SetParams, not the device's floats, so they
    // round-trip unchanged.
    GetParams(position, &maxDistance, &minDistance, &outside);
    std::uint8_t fixed[kSoundObjectFixedBytes] = {};
    // The words are written in the order ReadPayload reads them. Coordinates become whole numbers,
    // so fractions do not survive a save.
    const std::uint32_t words[8] = {static_cast<std::uint32_t>(items::TruncateToInt32(position[0])),
                                    static_cast<std::uint32_t>(items::TruncateToInt32(position[1])),
                                    static_cast<std::uint32_t>(items::TruncateToInt32(position[2])),
                                    static_cast<std::uint32_t>(minDistance),
                                    static_cast<std::uint32_t>(maxDistance),
                                    m_dwVolume,
                                    m_dwPitch,
                                    m_dwFlags};
    for (int i = 0; i < 8; ++i)
        platform::storeU32le(fixed + 4 * i, words[i]);
    CDataBuffer buffer(100, 100, 4);
    buffer.Append(fixed, sizeof fixed);
    const std::string name = GetName() ? GetName() : "";
    // The name is appended with an alignment of 1 and the wave name with 4. ReadPayload reads the
    // two names back to back after the fixed part.
    buffer.m_nAlign = 1;
    buffer.Append(name.c_str(), static_cast<std::uint32_t>(name.size() + 1));
    buffer.m_nAlign = 4;
    buffer.Append(GetWaveFile(), static_cast<std::uint32_t>(m_strWaveFile.size() + 1));
    return {buffer.m_pData, buffer.m_pData + buffer.m_nUsed};
}

RIFITEM* CZorSoundObject::WriteChunk() {
    return scene::CreateLeaf("SOUNDOB2", EncodeChunk());
}

CSelectionItem* CZorSoundObject::PickSegment(const float a[3], const float b[3], std::uint32_t modeFlags) {
    const float dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    if (Select(a, dir, modeFlags))
        return MakeSelectionItem(SELITEM_SOUNDOBJECT, this);
    return nullptr;
}
