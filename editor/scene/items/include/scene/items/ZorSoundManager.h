#pragma once

#include <Treeloom.h>
#include <cstdint>
#include <platform/DirectSound.h>

class CZorSoundObject;
struct IDirect3DDevice7;

// The scene's sound: the DirectSound device's 3D listener, the chain of sound objects, EAX
// detection, and the level's environment acoustics (ENVACOUS).
class CZorSoundManager {
public:
    CZorSoundManager();
    virtual ~CZorSoundManager();
    CZorSoundManager(const CZorSoundManager&) = delete;
    CZorSoundManager& operator=(const CZorSoundManager&) = delete;

    // Takes the DirectSound object and sets up the listener; false (without DirectSound
    // object) when that fails or ds is NULL.
    virtual bool Init(IDirectSound* ds, std::uint32_t unused = 1);
    // Links the object at the head of the chain. Objects are kept without a sound device too,
    // so the level's sound records survive; false only for NULL.
    virtual bool AddObject(CZorSoundObject* object);
    virtual void SetDevice(IDirect3DDevice7* device);
    virtual void UpdateVisibility(const float upper[3], const float lower[3]);

    void RenderAll(std::uint32_t viewFlags, const float eye[3]);
    // A game-mode frame: listener from the render context, sound objects animated, committed.
    void UpdateListener(std::uint32_t a, std::uint32_t b);
    void RestoreObjects();
    void StopAll();
    void ApplyMipMapLevel();
    // False (values kept) for an item without the 8 bytes it needs.
    bool ReadEnvAcoustics(RIFITEM* envacous);
    RIFITEM* WriteEnvAcoustics();

    // Unlinks one object from the chain (it is not deleted).
    void RemoveObject(CZorSoundObject* object);

    IDirectSound* m_pDS = nullptr;
    IDirectSound3DListener* m_pListener = nullptr;
    IDirectSoundBuffer* m_pPrimary = nullptr;
    DS3DLISTENER m_ListenerParams{};
    IKsPropertySet* m_pPropertySet = nullptr;
    bool m_bEaxSupported = true;
    std::uint32_t m_dwObjectCount = 0;
    CZorSoundObject* m_pObjects = nullptr;
    std::uint32_t m_dwEnvironment = 2;
    float m_fReverbMix = 0.0f;

private:
    void ReleaseAll();
};
