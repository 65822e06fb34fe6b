/*
 * Keeps one scene's lights: a camera light in device slot 0, a doubly linked list of standard
 * lights read from STDLIGHT records, and a singly linked list of nodes that point at lights placed
 * on objects. Both lists are prepended to and draw 1-based device slot numbers from one counter,
 * m_dwLightCount. Removing a standard light renumbers everything from 1. ReadChunks and
 * WriteChunks convert the set to and from a LIGHTSET folder. Each frame, EnableByRange and
 * UpdateForCamera switch lights by camera distance. The set built most recently is published
 * through g_pCurrentLightSet.
 */
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <meshport/ImportRecords.h>
#include <platform/ByteReader.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/SceneProfile.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorPlacedObjectLight2.h>

CLightSet* g_pCurrentLightSet = nullptr;

// The camera light takes slot 0, which the 1-based numbering of the other lights never hands out,
// and it starts forced off.
CLightSet::CLightSet(IDirect3DDevice7* device) : CNamedObject("NORMALLT") {
    m_pDevice = device;
    if (m_pDevice)
        m_pDevice->AddRef();
    g_pCurrentLightSet = this;

    m_pCameraLight = new CZorLight2();
    m_pCameraLight->m_bCameraLight = true;
    m_pCameraLight->m_dwLightNumber = 0;
    // Only the alpha of this 0.5 lasts, because ReadCameraLightSettings below overwrites r, g and
    // b with 0 or 1.
    m_pCameraLight->m_Light.dcvDiffuse = {0.5f, 0.5f, 0.5f, 0.5f};
    // The camera light works on the set's device from the start, not only after the next
    // device change: the camera-light commands switch it through that device.
    m_pCameraLight->CBillboard::SetDevice(device);
    m_pCameraLight->Enable(false, true);
    ReadCameraLightSettings();
}

// Frees the camera light and every standard light, but for placed lights it frees only the list
// nodes, not the lights they point to. The global is cleared only while it still names this set,
// so destroying an older set leaves a newer current one in place.
CLightSet::~CLightSet() {
    delete m_pCameraLight;
    if (m_pDevice)
        m_pDevice->Release();
    while (m_pLights) {
        CZorLight2* next = m_pLights->m_pNext;
        delete m_pLights;
        m_pLights = next;
    }
    while (m_pPlacedLights) {
        PLACEDLIGHTNODE* next = m_pPlacedLights->pNext;
        delete m_pPlacedLights;
        m_pPlacedLights = next;
    }
    if (g_pCurrentLightSet == this)
        g_pCurrentLightSet = nullptr;
}

// Rebuilds the camera light from the CameraLights profile section. Range defaults to 10000000, and
// each Affect key turns its channel fully on (1.0) when nonzero and off when zero, so
// AffectSpecular=0 gives black specular. The result goes to slot 0 with the light's stored on/off
// state, so rereading the settings never switches the light.
void CLightSet::ReadCameraLightSettings() {
    const platform::Profile& profile = SceneProfile();
    D3DLIGHT7& light = m_pCameraLight->m_Light;
    light.dvRange = static_cast<float>(profile.GetProfileInt("CameraLights", "Range", 10000000));
    const float ambient = profile.GetProfileInt("CameraLights", "AffectAmbient", 1) ? 1.0f : 0.0f;
    const float diffuse = profile.GetProfileInt("CameraLights", "AffectDiffuse", 1) ? 1.0f : 0.0f;
    const float specular = profile.GetProfileInt("CameraLights", "AffectSpecular", 1) ? 1.0f : 0.0f;
    light.dcvAmbient.r = light.dcvAmbient.g = light.dcvAmbient.b = ambient;
    light.dcvDiffuse.r = light.dcvDiffuse.g = light.dcvDiffuse.b = diffuse;
    light.dcvSpecular.r = light.dcvSpecular.g = light.dcvSpecular.b = specular;
    if (m_pDevice) {
        m_pDevice->SetLight(0, &light);
        m_pDevice->LightEnable(0, m_pCameraLight->m_bEnabled);
    }
}

// Fails only when the LTSETHDR child is missing. Ambience is optional, and the old value is kept
// unless at least four bytes are present.
bool CLightSet::ReadChunks(RIFITEM* folder) {
    platform::ByteReader header;
    if (!scene::GetChildPayload(folder, "LTSETHDR", header))
        return false;
    {
        // The name is at most the first 8 header bytes, the same 8 bytes that WriteChunks stores.
        const std::size_t n = std::min<std::size_t>(header.size(), 8);
        platform::ByteReader name = header.sub(n);
        SetName(items::ReadText(name).c_str());
    }
    platform::ByteReader ambience;
    if (scene::GetChildPayload(folder, "AMBIENCE", ambience) && ambience.canRead(4))
        m_dwAmbience = ambience.u32le();
    // Siblings after the first STDLIGHT are found through g_pfnFindNextRifItem; if that hook is
    // unset, only the first record is read.
    for (RIFITEM* item = scene::FindChild(folder, "STDLIGHT"); item;
         item = g_pfnFindNextRifItem ? g_pfnFindNextRifItem(item) : nullptr) {
        platform::ByteReader payload;
        if (!scene::GetPayload(item, payload))
            continue;
        auto* light = new CZorLight2();
        if (!light->ReadChunk(m_pDevice, payload.data(), payload.size())) {
            delete light; // a short record: dropped, nothing read past it
            continue;
        }
        // Lights are prepended, so the list runs in the reverse of file order.
        light->m_pNext = m_pLights;
        if (m_pLights)
            m_pLights->m_pPrev = light;
        m_pLights = light;
        // The counter ends at the highest light number, not at the record count. Records numbered
        // 0 and 2 on disk load as 1 and 3 and leave m_dwLightCount at 3, so the next AddLight
        // takes 4.
        if (light->m_dwLightNumber > m_dwLightCount)
            m_dwLightCount = light->m_dwLightNumber;
    }
    return true;
}

RIFITEM* CLightSet::WriteChunks(void* argument) {
    RIFITEM* folder = scene::CreateFolder("LIGHTSET");
    if (!folder)
        return nullptr;
    // Twelve bytes, of which only the first 8 carry the name. A name of 8 or more characters fills
    // them with no terminator, and the rest stays zero.
    std::uint8_t header[12] = {};
    if (const char* name = GetName())
        std::memcpy(header, name, std::min<std::size_t>(std::strlen(name), 8));
    RIFITEM* headerItem = scene::CreateLeaf("LTSETHDR", header, sizeof header);
    // If the header cannot be inserted, the folder is deleted and null returned; the insertions
    // after it are not checked.
    if (!items::InsertOrDelete(headerItem, folder, nullptr)) {
        scene::DeleteItem(folder);
        return nullptr;
    }
    std::uint8_t ambience[4];
    platform::storeU32le(ambience, m_dwAmbience);
    items::InsertOrDelete(scene::CreateLeaf("AMBIENCE", ambience, 4), folder, headerItem);
    for (CZorLight2* light = m_pLights; light; light = light->m_pNext)
        items::InsertOrDelete(light->WriteChunk(argument), folder, headerItem);
    return folder;
}

void CLightSet::AddLight(CZorLight2* light) {
    if (!light)
        return;
    // Pre-incrementing keeps numbers 1-based, since slot 0 belongs to the camera light.
    light->m_dwLightNumber = ++m_dwLightCount;
    light->m_pPrev = nullptr;
    light->m_pNext = m_pLights;
    if (m_pLights)
        m_pLights->m_pPrev = light;
    m_pLights = light;
    light->Create(m_pDevice, light->m_vLightPosition, 1, "LightSource", 2000.0f, -2000.0f, true, 0.0f, 0);
    light->LoadTexture();
}

// The new light starts disabled with brightness 0x10000, which the colour code divides by 65536 to
// get a scale of 1.0.
void CLightSet::AddImportedLight(const IMPORTLIGHT* record) {
    if (!record)
        return;
    auto* light = new CZorLight2();
    for (int i = 0; i < 3; ++i)
        light->m_vLightPosition[i] = record->position[i];
    light->m_Light.dvPosition = {record->position[0], record->position[1], record->position[2]};
    light->m_bEnabled = false;
    // Ranges at or below zero, and NaN, become 0. Positive ones are cut to an integer first, so
    // 250.9 gives 250 in both the stored range and the Direct3D range.
    const float range =
        record->range > 0.0f ? static_cast<float>(items::TruncateToInt32(record->range)) : 0.0f;
    light->m_dwRange = static_cast<std::uint32_t>(range);
    light->m_Light.dvRange = range;
    light->m_dwBrightness = 0x10000;
    // Red is the low byte of the imported colour, so 0x0000FF gives diffuse (1, 0, 0).
    light->m_Light.dcvDiffuse.r = static_cast<float>(record->colour & 0xFF) / 255.0f;
    light->m_Light.dcvDiffuse.g = static_cast<float>((record->colour >> 8) & 0xFF) / 255.0f;
    light->m_Light.dcvDiffuse.b = static_cast<float>((record->colour >> 16) & 0xFF) / 255.0f;
    light->m_dwEngineFlags = 0x807;
    light->m_dwLocalFlags = 0x51;
    // AddLight assigns the number, links the light in and builds its billboard.
    AddLight(light);
}

// Deletes the light, so the pointer is dead on return. All remaining standard lights and then
// placed lights are renumbered 1, 2, 3 and so on in list order, which closes the gap.
void CLightSet::RemoveLight(CZorLight2* light) {
    if (!light)
        return;
    if (light->m_pPrev)
        light->m_pPrev->m_pNext = light->m_pNext;
    if (light->m_pNext)
        light->m_pNext->m_pPrev = light->m_pPrev;
    if (m_pLights == light)
        m_pLights = light->m_pNext;
    light->m_pNext = light->m_pPrev = nullptr;
    delete light;
    if (m_dwLightCount)
        --m_dwLightCount;

    // Suppose the list is C(3), B(2), A(1) plus a placed light 4. Removing B leaves the counter at
    // 3 and renumbers C to 1, A to 2 and the placed light to 3; the head, which was added last,
    // gets 1.
    std::uint32_t number = 0;
    auto renumber = [&number](CZorLight2* l) {
        // The light is forced off under its old number, so that slot does not stay lit after the
        // light moves to another one.
        l->Enable(false, true);
        const std::uint32_t old = l->m_dwLightNumber;
        l->m_dwLightNumber = ++number;
        // The device slot of the new number still holds another light: send this one there.
        if (old != number && l->m_pDevice)
            l->m_pDevice->SetLight(number, &l->m_Light);
    };
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        renumber(l);
    for (PLACEDLIGHTNODE* node = m_pPlacedLights; node; node = node->pNext)
        renumber(node->pLight);
}

// The node is prepended, and the light draws its number from the same counter as the standard
// lights.
void CLightSet::RegisterObjectLight(CZorPlacedObjectLight2* light, CZorObject2* owner) {
    if (!light)
        return;
    auto* node = new PLACEDLIGHTNODE{m_pPlacedLights, light, owner};
    m_pPlacedLights = node;
    light->m_dwLightNumber = ++m_dwLightCount;
}

// Unlinks and frees only the first node for this light; numbers and m_dwLightCount are left as
// they are. A light that is not in the list is ignored.
void CLightSet::UnregisterObjectLight(CZorPlacedObjectLight2* light) {
    for (PLACEDLIGHTNODE** link = &m_pPlacedLights; *link; link = &(*link)->pNext)
        if ((*link)->pLight == light) {
            PLACEDLIGHTNODE* node = *link;
            *link = node->pNext;
            delete node;
            return;
        }
}

// Walks the placed-light list. It returns the light at position and moves position to the next
// node, giving null once position is null.
CZorPlacedObjectLight2* CLightSet::GetNextObjectLight(LIGHTPOSITION& position) const {
    if (!position)
        return nullptr;
    CZorPlacedObjectLight2* light = position->pLight;
    position = position->pNext;
    return light;
}

// Hands the device to the camera light and to every light in both lists. CZorLight2::SetDevice
// also resends each light's parameters and on/off state, so the camera light and the standard
// lights start on the new device as they were.
void CLightSet::SetDevice(IDirect3DDevice7* device) {
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = device;
    m_pCameraLight->SetDevice(device);
    if (m_pDevice)
        m_pDevice->AddRef();
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        l->SetDevice(device);
    for (PLACEDLIGHTNODE* node = m_pPlacedLights; node; node = node->pNext)
        node->pLight->SetDevice(device);
}

void CLightSet::RenderLights(std::uint32_t viewFlags, const float eye[3]) {
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        l->Render(eye, viewFlags);
}

void CLightSet::AnimateLights(const float eye[3], std::uint32_t flags, std::uint32_t elapsed) {
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        l->Animate(eye, flags, elapsed);
}

void CLightSet::ReloadTextures() {
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        l->LoadTexture();
}

// Resets the static-light counter, which Enable then raises once for each lit light. When static
// lights are hidden, the lights are left untouched. Otherwise each standard light is on exactly
// when the camera lies within three times its range. m_bLightsOn becomes true even when some
// lights end up off, or when there is no camera, so a later EnableAll(true) does nothing.
void CLightSet::EnableByRange(std::uint32_t flags) {
    g_RenderStats.dwStaticLights = 0;
    if (flags & RF_HIDESTATICLIGHTS)
        return;
    m_bLightsOn = true;
    const float* camera = g_RenderContext.pCameraPosition;
    if (!camera)
        return;
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        l->Enable(l->WithinRangeOf(camera), false);
}

// Switches standard lights off, records the bounds, then handles placed lights by camera distance.
// Each placed light in range is enabled, counted in dwDynamicLights and advanced with
// UpdateFrame(value); the others are switched off.
void CLightSet::UpdateForCamera(std::uint32_t flags, std::uint32_t value, const float upper[3],
                                const float lower[3]) {
    EnableAll(false);
    for (int i = 0; i < 3; ++i) {
        m_vLastUpper[i] = upper[i];
        m_vLastLower[i] = lower[i];
    }
    // Hiding returns before dwDynamicLights is reset and switches the placed lights off as a
    // group.
    if (flags & RF_HIDEDYNAMICLIGHTS) {
        EnablePlacedLights(false);
        return;
    }
    g_RenderStats.dwDynamicLights = 0;
    // The range pass switches placed lights on again, so a later hide must switch them off.
    m_bPlacedLightsOn = true;
    const float* camera = g_RenderContext.pCameraPosition;
    if (!camera)
        return;
    for (PLACEDLIGHTNODE* node = m_pPlacedLights; node; node = node->pNext) {
        CZorPlacedObjectLight2* light = node->pLight;
        if (light->WithinRangeOf(camera)) {
            light->Enable(true, false);
            ++g_RenderStats.dwDynamicLights;
            light->UpdateFrame(value);
        } else {
            light->Enable(false, false);
        }
    }
}

// Skips the walk when the flag already matches the request, so lights switched one by one, as
// EnableByRange does, are not corrected by a call that matches the flag.
void CLightSet::EnableAll(bool on) {
    if (on == m_bLightsOn)
        return;
    for (CZorLight2* l = m_pLights; l; l = l->m_pNext)
        l->Enable(on, false);
    m_bLightsOn = on;
}

void CLightSet::EnablePlacedLights(bool on) {
    if (on == m_bPlacedLightsOn)
        return;
    for (PLACEDLIGHTNODE* node = m_pPlacedLights; node; node = node->pNext)
        node->pLight->Enable(on, false);
    m_bPlacedLightsOn = on;
}

void CLightSet::EnableCameraLight(bool on) {
    m_pCameraLight->Enable(on, false);
}

void CLightSet::EnableLights(bool on) {
    EnableAll(on);
    EnablePlacedLights(on);
}
