/*
 * Owns the DirectSound object and the 3D listener, and keeps a doubly linked list of sound
 * objects. Init acquires the device, sets the primary format and obtains the listener, releasing
 * anything held before. Listener updates reach DirectSound only after Init succeeds.
 * UpdateListener runs each frame: it copies the camera into the listener, animates every object
 * against it and commits all deferred 3D changes at once. EAX support is probed once, through the
 * first object added that has a 3D buffer.
 */
#include <platform/ByteReader.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/SceneProfile.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>

CZorSoundManager::CZorSoundManager() {
    // DirectSound checks dwSize before it fills or reads the listener parameters.
    m_ListenerParams.dwSize = 64;
}

CZorSoundManager::~CZorSoundManager() {
    ReleaseAll();
}

// Nulls every pointer and resets the count, so a second call finds nothing left to release. Of the
// object list, only the head object is deleted here.
void CZorSoundManager::ReleaseAll() {
    if (m_pPropertySet) {
        m_pPropertySet->Release();
        m_pPropertySet = nullptr;
    }
    if (m_pPrimary) {
        m_pPrimary->Release();
        m_pPrimary = nullptr;
    }
    if (m_pListener) {
        m_pListener->Release();
        m_pListener = nullptr;
    }
    delete m_pObjects;
    m_pObjects = nullptr;
    m_dwObjectCount = 0;
    if (m_pDS) {
        m_pDS->Release();
        m_pDS = nullptr;
    }
}

bool CZorSoundManager::Init(IDirectSound* ds, std::uint32_t) {
    // Drops anything already held, so Init can be called again with another device.
    ReleaseAll();
    if (!ds)
        return false;
    m_pDS = ds;
    m_pDS->AddRef();
    // Priority level with no window handle; the result is not checked.
    m_pDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (FAILED(m_pDS->CreateSoundBuffer(&desc, &m_pPrimary, nullptr)) || !m_pPrimary) {
        m_pPrimary = nullptr;
        m_pDS->Release();
        m_pDS = nullptr;
        return false;
    }
    // 22050 Hz 16-bit stereo: 4 bytes per frame, 88200 bytes per second.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    m_pPrimary->SetFormat(&format);
    const HRESULT hr =
        m_pPrimary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_pListener));
    // The primary buffer is needed only to obtain the listener, which holds its own COM reference,
    // so the buffer is released at once.
    m_pPrimary->Release();
    m_pPrimary = nullptr;
    if (FAILED(hr) || !m_pListener) {
        m_pListener = nullptr;
        m_pDS->Release();
        m_pDS = nullptr;
        return false;
    }
    m_ListenerParams.dwSize = 64;
    m_pListener->GetAllParameters(&m_ListenerParams);
    // Each scene unit counts as a thousandth of a metre for distance and Doppler, and the up
    // vector points along -y.
    m_ListenerParams.flDistanceFactor = 0.001f;
    m_ListenerParams.flRolloffFactor = 1.0f;
    m_ListenerParams.flDopplerFactor = 2.0f;
    m_ListenerParams.vOrientTop = {0, -1, 0};
    m_pListener->SetAllParameters(&m_ListenerParams, DS3D_IMMEDIATE);
    return true;
}

bool CZorSoundManager::AddObject(CZorSoundObject* object) {
    if (!object)
        return false;
    object->m_pPrev = nullptr;
    object->m_pNext = m_pObjects;
    if (m_pObjects)
        m_pObjects->m_pPrev = object;
    m_pObjects = object;
    ++m_dwObjectCount;
    // Probes only while EAX is still thought supported, no property set is held and the object has
    // a 3D buffer. Any failure clears m_bEaxSupported, so the probe never runs again. Support
    // needs get or set access to all EAX listener parameters.
    if (m_pDS && m_bEaxSupported && !m_pPropertySet && object->m_p3DBuffer) {
        if (FAILED(object->m_p3DBuffer->QueryInterface(IID_IKsPropertySet,
                                                       reinterpret_cast<void**>(&m_pPropertySet))) ||
            !m_pPropertySet) {
            m_pPropertySet = nullptr;
            m_bEaxSupported = false;
        } else {
            ULONG support = 0;
            const HRESULT hr = m_pPropertySet->QuerySupport(DSPROPSETID_EAX20_ListenerProperties,
                                                            DSPROPERTY_EAXLISTENER_ALLPARAMETERS, &support);
            m_bEaxSupported =
                SUCCEEDED(hr) && (support & (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET)) != 0;
        }
    }
    return true;
}

// Unlinks the object without deleting it, so the caller still owns it.
void CZorSoundManager::RemoveObject(CZorSoundObject* object) {
    if (!object)
        return;
    if (object->m_pPrev)
        object->m_pPrev->m_pNext = object->m_pNext;
    if (object->m_pNext)
        object->m_pNext->m_pPrev = object->m_pPrev;
    if (m_pObjects == object)
        m_pObjects = object->m_pNext;
    object->m_pNext = object->m_pPrev = nullptr;
    if (m_dwObjectCount)
        --m_dwObjectCount;
}

void CZorSoundManager::SetDevice(IDirect3DDevice7* device) {
    // Only the head object receives the device.
    if (m_pObjects)
        m_pObjects->SetDevice(device);
}

void CZorSoundManager::UpdateVisibility(const float upper[3], const float lower[3]) {
    for (CZorSoundObject* o = m_pObjects; o; o = o->m_pNext)
        o->m_bInModule = o->HitTestBox(upper, lower);
}

void CZorSoundManager::RenderAll(std::uint32_t viewFlags, const float eye[3]) {
    for (CZorSoundObject* o = m_pObjects; o; o = o->m_pNext)
        o->RenderForView(eye, viewFlags);
}

// Each camera field is copied only when its context pointer is set; otherwise the previous value
// stays. The listener is sent deferred and committed after the objects animate, so listener and
// buffer changes take effect together.
void CZorSoundManager::UpdateListener(std::uint32_t a, std::uint32_t b) {
    const RENDERCONTEXT& rc = g_RenderContext;
    if (rc.pCameraPosition)
        m_ListenerParams.vPosition = {rc.pCameraPosition[0], rc.pCameraPosition[1], rc.pCameraPosition[2]};
    if (rc.pViewDirection)
        m_ListenerParams.vOrientFront = {rc.pViewDirection[0], rc.pViewDirection[1], rc.pViewDirection[2]};
    if (rc.pVelocity)
        m_ListenerParams.vVelocity = {rc.pVelocity[0], rc.pVelocity[1], rc.pVelocity[2]};
    if (rc.pListenerTop)
        m_ListenerParams.vOrientTop = {rc.pListenerTop[0], rc.pListenerTop[1], rc.pListenerTop[2]};
    if (m_pListener)
        m_pListener->SetAllParameters(&m_ListenerParams, DS3D_DEFERRED);
    const float listener[3] = {m_ListenerParams.vPosition.x, m_ListenerParams.vPosition.y,
                               m_ListenerParams.vPosition.z};
    for (CZorSoundObject* o = m_pObjects; o; o = o->m_pNext)
        o->Animate(listener, a, b);
    if (m_pListener)
        m_pListener->CommitDeferredSettings();
}

void CZorSoundManager::RestoreObjects() {
    for (CZorSoundObject* o = m_pObjects; o; o = o->m_pNext)
        o->LoadTexture();
    // The speaker configuration is set to stereo after the textures are reloaded.
    if (m_pDS)
        m_pDS->SetSpeakerConfig(DSSPEAKER_STEREO);
}

void CZorSoundManager::StopAll() {
    for (CZorSoundObject* o = m_pObjects; o; o = o->m_pNext)
        o->Stop();
}

void CZorSoundManager::ApplyMipMapLevel() {
    // Uses 5 levels when the profile has no MipMapLevel.
    const std::uint32_t levels = SceneProfile().GetProfileInt("RenderSettings", "MipMapLevel", 5);
    for (CZorSoundObject* o = m_pObjects; o; o = o->m_pNext)
        o->SetMipMapLevel(levels);
}

// Needs at least 8 bytes: the environment word, then the reverb mix as a little-endian float.
bool CZorSoundManager::ReadEnvAcoustics(RIFITEM* item) {
    platform::ByteReader r;
    if (!scene::GetPayload(item, r) || !r.canRead(8))
        return false;
    m_dwEnvironment = r.u32le();
    m_fReverbMix = r.f32le();
    return true;
}

// Writes 12 bytes with the last four zero. The reverb mix is stored as its raw float bits, which
// f32le reads back.
RIFITEM* CZorSoundManager::WriteEnvAcoustics() {
    std::uint8_t record[12] = {};
    platform::storeU32le(record, m_dwEnvironment);
    platform::storeU32le(record + 4, std::bit_cast<std::uint32_t>(m_fReverbMix));
    return scene::CreateLeaf("ENVACOUS", record, sizeof record);
}
