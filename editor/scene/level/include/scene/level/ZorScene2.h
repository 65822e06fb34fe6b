#pragma once

// The level in memory: the module and object chains, shapes, textures, the light set, spawn
// points, particle generators, the sound manager, the player start, the selection, the
// level-wide records and the drawing state. The view owns exactly one scene.

#include <Treeloom.h>
#include <cstdint>
#include <functional>
#include <platform/D3DX.h>
#include <platform/Direct3D.h>
#include <string>
#include <vector>

class CBillboard;
class CLightSet;
class CSelectionItem;
class CZorObject2;
class CZorPolygon2;
class ScenePassMonitor;
struct LightingOptions;
class CZorLight2;
class CZorParticleGenerator;
class CZorPolygon2;
class CZorShape;
class CZorSoundManager;
class CZorSpawnPoint2;
class CZorTextureList;
struct IMPORTMESH;
struct IMPORTSCENE;
struct POLYSET;

inline constexpr std::size_t kGlobalGenDataBytes = 28;
inline constexpr std::size_t kEnvironmentDataBytes = 24;

class CZorScene2 {
public:
    explicit CZorScene2(IDirect3DDevice7* device);
    virtual ~CZorScene2();
    CZorScene2(const CZorScene2&) = delete;
    CZorScene2& operator=(const CZorScene2&) = delete;

    // Hands the device (or NULL) to every owned part.
    void SetDevice(IDirect3DDevice7* device);
    void RebuildVisibilitySpheres();
    // Widens the box by every module (or, without modules, every object); never shrinks it.
    // What cannot be drawn (a box not finite, past the level's range or inside out) is left
    // out; when a module is, the placed objects and the items' icons widen the box as well.
    void ComputeBoundingBox();
    void ReloadMaterial();
    void ApplyRenderSettings();
    // Applies the "RenderSettings" "MipMapLevel" value: the texture surfaces are made again and
    // every billboard (sounds, particle generators, spawn points, the player start) takes it.
    void ApplyMipMapLevel();
    // The names of every module, then of every object, in chain order. Always true.
    bool GetObjectNames(std::vector<std::string>& names) const;
    // Numbers the strategies of the placed objects, then of the modules, from 0 in chain order;
    // spawn points keep theirs.
    void NumberStrategies();
    void SetRIFName(const std::string& name) { m_strRifName = name; }
    std::string GetModuleName() const { return m_strRifName; }
    void AddVisualModule(CZorObject2* module);
    void RemoveVisualModule(CZorObject2* module);
    // Writes the level (compressed) to `path`, replacing an existing file only once the new
    // one is complete. True when the file was written.
    bool SaveRIF(const std::string& path, std::uint32_t unused = 0);
    // The level's chunk tree (the caller deletes it); NULL on failure.
    RIFITEM* BuildRifTree();
    // The same tree with the shapes' chunks left empty (CZorShape::WriteChunkNames): which
    // chunks a save would write, without the bulk of their contents.
    RIFITEM* BuildRifOutline();
    // A new set of the selected polygons, or NULL when none is selected (free with FreePolySet).
    POLYSET* CollectSelectedPolygons();
    // ---- Import and merge (ZorScene2Import.cpp) ----
    // Chooses the objects of another level to merge: given the parsed level, fills `items`
    // with RBOBJECT folders of it and `mode` (0 as modules, 1 as placed objects); false for
    // cancel. The editor runs its "Import RIF objects" dialog here.
    using RifObjectChooser = std::function<bool(RIFITEM* root, std::vector<RIFITEM*>& items, int& mode)>;
    // Merges the chosen objects of the level file at `path` with the shapes and textures they
    // use. Always true; an unreadable file offers nothing to choose and changes nothing.
    bool MergeRIF(const std::string& path, const RifObjectChooser& choose);
    // The merge itself, on a parsed level; returns the number of objects merged.
    std::uint32_t MergeRifObjects(RIFITEM* root, const std::vector<RIFITEM*>& items, int mode);
    // Every mesh (but the reference when `skipReference`) becomes a shape and an object scaled
    // so the reference is 2000 units high. False without meshes.
    bool ImportMeshes(IMPORTSCENE* scene, IMPORTMESH* reference, bool asModules, bool skipReference);
    // Every light becomes a light of the light set, scaled as the meshes. False without lights.
    bool ImportLights(IMPORTSCENE* scene, IMPORTMESH* reference);

    // Replaces the level records (NULL clears them); the data is copied.
    void SetGlobalGenData(const std::uint8_t* data);
    void SetEnvironmentData(const std::uint8_t* data);

    // ---- Scene-wide computations (ZorScene2Passes.cpp) ----
    // Vertex colours of every module by the quick method (no shadows) or ray traced. False,
    // doing nothing, without lights; RaytraceLighting also after a cancel (the modules finished
    // by then keep their colours).
    bool QuickLighting(int attenuation, bool useAllLights, bool diffuse);
    bool RaytraceLighting(int attenuation, bool useAllLights, bool diffuse);
    // The share of a light that passes one polygon of a module along a ray.
    float ShadowTransmission(CZorObject2* module, CZorPolygon2* polygon, const D3DVECTOR& origin,
                             const D3DVECTOR& direction, float maxDistance);
    // Replaces every module's visual-module list by the modules it can see within `range`
    // units; a cancel leaves every list as it was. The second argument is not read.
    void GenerateVisualModules(float range, std::int32_t reserved);
    // Progress and waiting of the computations (NULL: they run to their end on this thread).
    void SetPassMonitor(ScenePassMonitor* monitor) { m_pPassMonitor = monitor; }
    // True while a computation holds the scene: commands that would change it are refused.
    bool IsPassRunning() const { return m_bPassRunning != 0; }

    // ---- Drawing and game-mode motion (ZorScene2Render.cpp, ZorScene2Camera.cpp) ----
    // Every drawing entry point returns at once while the scene is busy.
    void PrepareGameMode();
    void FreeModuleStateBlocks();
    // Integrates thrust, velocity and position over `elapsed` microseconds.
    void UpdateCameraMotion(std::uint32_t elapsed);
    // The same over the time the motion clock has moved since the previous call (none on the
    // first call); returns the step used.
    std::uint32_t UpdateCameraMotionFromClock();
    // Microseconds of a monotonic clock; the default reads std::chrono::steady_clock.
    using MotionClock = std::function<std::uint64_t()>;
    void SetMotionClock(MotionClock clock);
    // Turns the view direction; angles in radians. The direction never reaches the vertical.
    void TurnCamera(float yaw, float pitch);
    void RenderGame(std::uint32_t flags, std::uint32_t elapsed);
    void Render(std::uint32_t flags);
    void RenderSortedObjects(std::uint32_t flags);
    bool BeginRender(std::uint32_t flags);
    bool EndRender(std::uint32_t flags);
    // Makes the first module (in chain order) whose box holds the camera, faces included,
    // current; nothing changes when none does. Called after the camera jumped (an open, a Goto).
    void FindCurrentModule();
    // Puts the camera at `position`, a jump anywhere in the level: the current module becomes
    // the one holding it there.
    void MoveCameraTo(const float position[3]);
    // Follows a camera that moved on: the current module when the camera is strictly inside it,
    // else the first of its neighbours that has it strictly inside, else the first module whose
    // box holds it, faces included; nothing changes without a current module or when no module
    // holds the camera.
    void TrackCurrentModule();
    std::string GetCurrentModuleName() const;
    // Makes `module` current and recomputes the visible region from its own box and its visual
    // modules' boxes.
    void SetCurrentModule(CZorObject2* module);

    // ---- Picking and selection (ZorScene2Picking.cpp) ----
    // Every pick takes the selection flags (SEL_*) and the RF_HIDE* bits of the kinds the view
    // filters out, which cannot be picked. Picks do nothing while the scene is busy.
    // A click in the perspective pane: the ray from the camera through `point`. Returns 0.
    int PickRay(const D3DVECTOR& point, std::uint32_t flags, std::uint32_t hideFlags = 0);
    // A click in a flat pane: the line from `a` towards `b`. Returns the polygon nodes selected.
    int PickSegment(const D3DVECTOR& a, const D3DVECTOR& b, std::uint32_t flags, std::uint32_t hideFlags = 0);
    // A rubber band: its four corner points in order and the pane's viewing direction.
    int DoRectSelection(const D3DVECTOR corners[4], D3DVECTOR viewDirection, std::uint32_t flags,
                        std::uint32_t hideFlags = 0);
    void MoveSelection(float dx, float dy, float dz);
    // Replaces the selection by (at most 200 of) the polygons without a texture; returns how
    // many there are.
    std::uint32_t FindUntexturedPolygons();
    void SelectSimilarPolygons(CZorPolygon2* reference, CZorObject2* owner, CZorObject2** objects,
                               std::uint32_t count);
    void DeleteSelection();
    // Unlinks and deletes one node (and deselects its item); the rest of the chain stays.
    void RemoveSelectionNode(CSelectionItem* node);
    void AppendToSelection(CSelectionItem* chain);

    // ---- Placed items (ZorScene2Items.cpp) ----
    // Adding and deleting lights, spawn points and particle generators keeps their chains, their
    // counts and the selection consistent here, and nowhere else.
    // The point `distance` units ahead of the camera, along the view direction.
    void PointAhead(float distance, float out[3]) const;
    // The selection becomes `selection` (a node or a chain, or NULL); the old one is deleted.
    void ReplaceSelection(CSelectionItem* selection);
    // Takes every selection node of the item out of the selection (the item stays).
    void RemoveFromSelection(const void* item);
    // Adds the light to the light set, which is made on `device` when the scene has none.
    void AddLight(CZorLight2* light, IDirect3DDevice7* device);
    // Takes the light out of the selection and the light set, and deletes it.
    void DeleteLight(CZorLight2* light);
    // Puts the spawn point at the head of the chain and counts it.
    void AddSpawnPoint(CZorSpawnPoint2* spawnPoint);
    // Takes the spawn point out of the selection and the chain, uncounts and deletes it.
    void DeleteSpawnPoint(CZorSpawnPoint2* spawnPoint);
    // Puts the particle generator at the head of its chain.
    void AddParticleGenerator(CZorParticleGenerator* generator);
    // Deletes every selected light (SELITEM_LIGHT) or spawn point (SELITEM_SPAWNPOINT); other
    // types delete nothing. Returns how many items went.
    std::uint32_t DeleteSelectedItems(std::uint32_t type);

    std::uint32_t m_bHasModules = 1;
    CSelectionItem* m_pSelection = nullptr;
    D3DXMATRIX m_matPlayerStart;
    float m_vPlayerStart[3] = {0, 0, 0};
    CBillboard* m_pPlayerStartMarker = nullptr;
    std::uint8_t* m_pGlobalGenData = nullptr;   // kGlobalGenDataBytes, owned
    std::uint8_t* m_pEnvironmentData = nullptr; // kEnvironmentDataBytes, owned
    std::string m_strSoundDir;
    double m_dEnvScale = 1.0;
    std::uint32_t m_dwRifVersion = 1;
    CZorSpawnPoint2* m_pSpawnPoints = nullptr;
    std::uint32_t m_nSpawnPoints = 0;
    CLightSet* m_pLightSet = nullptr;
    CZorParticleGenerator* m_pParticleGenerators = nullptr;
    float m_vVisibleMin[3] = {0, 0, 0};
    float m_vVisibleMax[3] = {0, 0, 0};
    D3DMATERIAL7 m_mtrlNormal{};
    D3DMATERIAL7 m_mtrlSelected{};
    CZorObject2* m_pCurrentModule = nullptr;
    std::string m_strRifName;
    IDirect3DDevice7* m_pDevice = nullptr;
    CZorObject2* m_pModules = nullptr;
    CZorObject2* m_pObjects = nullptr;
    CZorShape* m_pShapes = nullptr;
    CZorTextureList* m_pTextures = nullptr;
    CZorSoundManager* m_pSoundManager = nullptr;
    std::uint32_t m_nSpheres = 0;
    float* m_pSphereCentres = nullptr;         // three per sphere, owned
    float* m_pSphereRadii = nullptr;           // owned
    std::uint32_t* m_pSphereResults = nullptr; // owned
    std::uint8_t m_bBusy = 0;
    std::uint8_t m_bZBuffer = 1;
    std::uint8_t m_bZBufferCaps = 0;
    float m_vThrust[3] = {0, 0, 0};
    std::uint32_t m_nObjects = 0;
    std::uint32_t m_nModules = 0;
    float m_vBoxMin[3];
    float m_vBoxMax[3];
    float m_fSpeedFactor = 1.0f;
    float m_vCameraPos[3] = {0, 0, -1000};
    float m_vVelocity[3] = {0, 0, 0};
    float m_vListenerFront[3] = {0, 0, 1};
    float m_vListenerTop[3] = {0, 1, 0};
    std::uint32_t m_dwLastFrameMicroseconds = 0;
    float m_vViewDir[3] = {0, 0, 1};
    // The thrust at the end of the previous motion step (damping starts once it changes).
    float m_vPreviousThrust[3] = {0, 0, 0};

private:
    bool Lighting(bool raytrace, const LightingOptions& options);
    RIFITEM* BuildTree(bool shapePayloads);
    ScenePassMonitor* m_pPassMonitor = nullptr;
    std::uint8_t m_bPassRunning = 0;

    void FindNearestRayHit(const float dir[3], std::uint32_t flags, std::uint32_t hideFlags, float& nearest,
                           std::uint32_t& type, void*& item, CZorObject2*& owner);
    void JoinRayHit(std::uint32_t flags, std::uint32_t type, void* item, CZorObject2* owner);
    int CountSelectedPolygonNodes() const;
    CZorObject2* FirstModuleHoldingCamera() const;
    void ComputeSphereVisibility();
    // Each sphere from its object's box as it stands now (CZorObject2::GetBoundingSphere).
    void RefreshSpheres();
    // CZorObject2::PlacementChanges() when the spheres were last made.
    std::uint64_t m_qwSpheresMadeAt = 0;
    MotionClock m_MotionClock;
    std::uint64_t m_qwLastMotionTime = 0;
    bool m_bMotionClockStarted = false;

    void FreeSpheres();
    void ReadZBufferCaps();
};

// Loading ("Loading shapes...") and game-mode preparation report their progress in the first
// pane of the main frame's status bar through this hook; without one the text goes to the
// debug output. Returns the previous hook.
using SceneStatusHook = void (*)(void* context, const char* text);
SceneStatusHook SetSceneStatusHook(SceneStatusHook hook, void* context = nullptr);
void ShowSceneStatus(const char* text);

// Turns a view direction by yaw about its up vector, then by pitch about its right vector, as
// the camera turn does; the result keeps clear of the vertical so the turn stays defined.
void TurnViewDirection(float direction[3], float yaw, float pitch);
