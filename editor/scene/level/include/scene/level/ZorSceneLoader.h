#pragma once

// Turns the bytes of a level file (decompressed) into a scene, or makes an empty scene. It
// works with no 3D device and no sound device: the scene then keeps every record it read.

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <platform/D3DX.h>
#include <scene/level/UnsavedChunks.h>
#include <scene/level/ZorScene2.h>
#include <string>

struct IDirect3DDevice7;
struct IDirectSound;
class CBillboard;
class CLightSet;
class CZorObject2;
class CZorParticleGenerator;
class CZorScene2;
class CZorShape;
class CZorSoundManager;
class CZorSpawnPoint2;
class CZorTextureList;

// The text before the first newline; it and the newline are removed from `text` (all of it
// when there is no newline).
std::string SplitLine(std::string& text);

// What the walk over the header of a DXF text did: the (group code, value) pairs it read and
// the bytes it copied out of the text. The text is read once, front to back, so both grow with
// its length (a few megabytes of comments are walked at once).
struct DxfHeaderWalk {
    std::size_t pairs = 0;
    std::size_t bytesCopied = 0;
};
DxfHeaderWalk WalkDxfHeader(const char* buffer);

class CZorSceneLoader {
public:
    CZorSceneLoader(IDirect3DDevice7* device, IDirectSound* sound);
    virtual ~CZorSceneLoader();
    CZorSceneLoader(const CZorSceneLoader&) = delete;
    CZorSceneLoader& operator=(const CZorSceneLoader&) = delete;

    // The scene of a whole level file of `length` bytes; NULL when it cannot be used. The
    // buffer stays the caller's; nothing of the scene points into it.
    // `parsed`, when given, is called once the chunk tree is read: the parser keeps a copy of
    // its own, so the caller may let go of the buffer there, before the scene is built.
    CZorScene2* LoadRIF(const std::uint8_t* buffer, std::size_t length,
                        const std::function<void()>& parsed = {});
    CZorScene2* CreateEmptyScene();
    // Walks the header of a DXF text up to its first section; builds nothing and returns NULL.
    virtual CZorScene2* LoadDXF(const char* buffer);

    // Why the last LoadRIF gave no scene.
    // TooLarge: the objects would hold more world-space vertices than a level may
    // (WorldVertexLimit.h); LastWorldVertices() says how many.
    enum class Failure { None, Unparsable, NoEnvironment, TooLarge };
    Failure LastFailure() const { return m_lastFailure; }
    std::uint64_t LastWorldVertices() const { return m_nWorldVertices; }
    // The chunks of the last level loaded that a save of its scene would not write back.
    const scene::UnsavedChunks& Unsaved() const { return m_unsaved; }
    // Whether the scenes made from now on read their textures' pictures (the default). Off for
    // a reader that never draws: see CZorTextureList::SetLoadsPictures.
    void SetLoadsPictures(bool load);

private:
    bool ReadShape(RIFITEM* item);
    bool ReadObject(RIFITEM* item);
    void ReadSpecialObjects(RIFITEM* speclobj);
    void LinkLoadedItems();
    void Discard();
    CZorTextureList* NewTextureList() const;

    CZorShape* m_pShapes = nullptr;
    CZorObject2* m_pModules = nullptr;
    CZorObject2* m_pObjects = nullptr;
    CLightSet* m_pLightSet = nullptr;
    CZorTextureList* m_pTextures = nullptr;
    CZorSpawnPoint2* m_pSpawnPoints = nullptr;
    CZorSoundManager* m_pSoundManager = nullptr;
    CBillboard* m_pPlayerStartMarker = nullptr;
    CZorParticleGenerator* m_pParticleGenerators = nullptr;
    std::uint8_t* m_pGlobalGenData = nullptr;
    std::uint8_t* m_pEnvironmentData = nullptr;
    std::uint32_t m_nShapes = 0;
    std::uint32_t m_nModules = 0;
    std::uint32_t m_nObjects = 0;
    IDirect3DDevice7* m_pDevice = nullptr;
    IDirectSound* m_pSound = nullptr;
    float m_vPlayerStart[3] = {0, 0, 0};
    D3DXMATRIX m_matPlayerStart;
    std::string m_strSoundDir;
    CZorObject2* m_pStartModule = nullptr;
    std::uint32_t m_dwVersion = 1;
    std::string m_strModuleName;
    double m_dEnvScale = 1.0;
    bool m_bLoadsPictures = true;
    Failure m_lastFailure = Failure::None;
    std::uint64_t m_nWorldVertices = 0;
    scene::UnsavedChunks m_unsaved;
};
