#pragma once

#include <Treeloom.h>
#include <cstdint>
#include <scene/NamedObject.h>
#include <scene/items/ZorLight2.h>

class CZorObject2;
class CZorPlacedObjectLight2;
struct IMPORTLIGHT;

// One node of the set's list of lights that belong to placed objects (the set owns the node,
// the object owns the light).
struct PLACEDLIGHTNODE {
    PLACEDLIGHTNODE* pNext = nullptr;
    CZorPlacedObjectLight2* pLight = nullptr;
    CZorObject2* pOwner = nullptr;
};
using LIGHTPOSITION = PLACEDLIGHTNODE*;

// The scene's lighting: the level's own point lights, the camera light (number 0) and the
// lights of placed objects; numbers them, switches them by range and reads and writes the
// LIGHTSET folder.
class CLightSet : public CNamedObject {
public:
    explicit CLightSet(IDirect3DDevice7* device);
    ~CLightSet() override;

    virtual void SetDevice(IDirect3DDevice7* device);
    virtual void RenderLights(std::uint32_t viewFlags, const float eye[3]);
    virtual void AnimateLights(const float eye[3], std::uint32_t flags, std::uint32_t elapsed);
    virtual void ReloadTextures();
    virtual void UpdateForCamera(std::uint32_t flags, std::uint32_t value, const float upper[3],
                                 const float lower[3]);
    virtual void EnableByRange(std::uint32_t flags);
    virtual void EnableAll(bool on);
    virtual void EnablePlacedLights(bool on);
    virtual void EnableCameraLight(bool on);
    virtual void EnableLights(bool on);

    // False (nothing changed) when the folder has no LTSETHDR.
    bool ReadChunks(RIFITEM* lightset);
    // A new unlinked LIGHTSET folder: LTSETHDR, the lights from the last of the chain to the
    // first, AMBIENCE. NULL when it cannot be made.
    RIFITEM* WriteChunks(void* argument = nullptr);

    void AddLight(CZorLight2* light);
    void AddImportedLight(const IMPORTLIGHT* record);
    // Unlinks and deletes the light, then renumbers every light from 1; each light whose
    // number changed is sent to the device under its new number.
    void RemoveLight(CZorLight2* light);
    void RegisterObjectLight(CZorPlacedObjectLight2* light, CZorObject2* owner);
    // Drops the node of a placed light whose object goes away (the light itself is not touched).
    void UnregisterObjectLight(CZorPlacedObjectLight2* light);
    LIGHTPOSITION GetFirstObjectLightPosition() const { return m_pPlacedLights; }
    CZorPlacedObjectLight2* GetNextObjectLight(LIGHTPOSITION& position) const;
    void ReadCameraLightSettings();

    CZorLight2* GetCameraLight() const { return m_pCameraLight; }
    CZorLight2* GetFirstLight() const { return m_pLights; }

    IDirect3DDevice7* m_pDevice = nullptr;
    PLACEDLIGHTNODE* m_pPlacedLights = nullptr;
    float m_vLastUpper[3] = {0, 0, 0};
    float m_vLastLower[3] = {0, 0, 0};
    std::uint32_t m_dwAmbience = 0;
    CZorLight2* m_pLights = nullptr;
    std::uint32_t m_dwLightCount = 0;
    CZorLight2* m_pCameraLight = nullptr;
    bool m_bLightsOn = true;
    bool m_bPlacedLightsOn = true;
};

// The light set most recently made; placed-object lights register through it.
extern CLightSet* g_pCurrentLightSet;
