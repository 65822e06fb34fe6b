#include "PutLittleEndian.h"

#include <algorithm>
#include <atomic>
#include <bindings/ModuleSlots.h>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <platform/DirectDraw.h>
#include <platform/DirectDrawCaps.h>
#include <platform/UsableCores.h>
#include <scene/LevelRange.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
#include <scene/SceneProfile.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/Billboard.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/PolySet.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using scene::level::PutU32;

constexpr char kRenderSettings[] = "RenderSettings";
// The window system's message-box numbers.
constexpr UINT kMessageYesNo = 4;
constexpr int kAnswerYes = 6;

void ReadMaterial(D3DMATERIAL7& m, UINT colourDefault, UINT diffuseDefault, UINT specularDefault,
                  float alpha) {
    const platform::Profile& profile = SceneProfile();
    auto value = [&](const char* entry, UINT fallback) {
        return static_cast<float>(profile.GetProfileInt(kRenderSettings, entry, static_cast<int>(fallback))) *
               0.00390625f;
    };
    m.diffuse = {value("DiffuseRed", diffuseDefault), value("DiffuseGreen", diffuseDefault),
                 value("DiffuseBlue", diffuseDefault), alpha};
    m.ambient = {value("AmbientRed", colourDefault), value("AmbientGreen", colourDefault),
                 value("AmbientBlue", colourDefault), alpha};
    m.specular = {value("SpecularRed", specularDefault), value("SpecularGreen", specularDefault),
                  value("SpecularBlue", specularDefault), alpha};
    m.emissive = {0, 0, 0, alpha};
    m.power = static_cast<float>(profile.GetProfileInt(kRenderSettings, "SpecularPower", 100));
}

// A visual-module entry names an object by its link or, before the level is linked, its id.
bool EntryNames(const VISUALMODULE& entry, const CZorObject2* object) {
    return entry.pObject == object || entry.dwId == object->m_dwObjectId;
}

bool ListNames(const CZorObject2* object, const VISUALMODULE* entries, std::uint32_t count) {
    return std::any_of(entries, entries + count,
                       [object](const VISUALMODULE& e) { return EntryNames(e, object); });
}

void AppendVisual(CZorObject2* to, CZorObject2* entry) {
    std::vector<VISUALMODULE> list(to->m_pVisualModules, to->m_pVisualModules + to->m_nVisualCount);
    list.push_back(VISUALMODULE{entry->m_dwObjectId, entry, 0, 0});
    to->SetVisualModules(list.data(), static_cast<std::uint32_t>(list.size()));
}

} // namespace

CZorScene2::CZorScene2(IDirect3DDevice7* device) : m_pDevice(device) {
    D3DXMatrixIdentity(&m_matPlayerStart);
    if (m_pDevice)
        m_pDevice->AddRef();
    const float inf = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        m_vBoxMin[a] = inf;
        m_vBoxMax[a] = -inf;
    }
    ReadMaterial(m_mtrlNormal, 50, 50, 25, 0.5f);
    m_mtrlSelected = m_mtrlNormal;
    m_mtrlSelected.emissive.r = m_mtrlSelected.emissive.g = m_mtrlSelected.emissive.b = 0.75f;
    ReadZBufferCaps();
    m_bZBuffer = SceneProfile().GetProfileInt(kRenderSettings, "ZBuffer", 2) != 0;
}

CZorScene2::~CZorScene2() {
    delete m_pSelection;
    FreeSpheres();
    if (m_pLightSet && m_pDevice)
        m_pLightSet->EnableLights(false);
    delete m_pLightSet;
    delete m_pTextures;
    delete m_pShapes;
    delete m_pModules;
    delete m_pObjects;
    delete m_pSpawnPoints;
    delete m_pPlayerStartMarker;
    delete m_pSoundManager;
    delete m_pParticleGenerators;
    if (m_pDevice)
        m_pDevice->Release();
    delete[] m_pGlobalGenData;
    delete[] m_pEnvironmentData;
}

// Whether the driver can give a Z-buffer is a capability of the DirectDraw object that owns the
// device's render target, not of the target surface itself (a back buffer never has the Z-buffer
// bit). A failed attach leaves the records zeroed, so the bit reads as clear.
void CZorScene2::ReadZBufferCaps() {
    m_bZBufferCaps = 0;
    if (!m_pDevice)
        return;
    CDirectDrawCaps caps;
    caps.AttachToDevice(m_pDevice);
    m_bZBufferCaps = (caps.m_ddcapsDriver.ddsCaps.dwCaps & DDSCAPS_ZBUFFER) ? 1 : 0;
    caps.Detach();
}

void CZorScene2::SetGlobalGenData(const std::uint8_t* data) {
    delete[] m_pGlobalGenData;
    m_pGlobalGenData = nullptr;
    if (data) {
        m_pGlobalGenData = new std::uint8_t[kGlobalGenDataBytes];
        std::memcpy(m_pGlobalGenData, data, kGlobalGenDataBytes);
    }
}

void CZorScene2::SetEnvironmentData(const std::uint8_t* data) {
    delete[] m_pEnvironmentData;
    m_pEnvironmentData = nullptr;
    if (data) {
        m_pEnvironmentData = new std::uint8_t[kEnvironmentDataBytes];
        std::memcpy(m_pEnvironmentData, data, kEnvironmentDataBytes);
    }
}

void CZorScene2::SetDevice(IDirect3DDevice7* device) {
    m_bBusy = 1;
    if (m_pParticleGenerators)
        m_pParticleGenerators->SetDeviceAll(device);
    if (m_pLightSet)
        m_pLightSet->SetDevice(device);
    if (m_pSoundManager)
        m_pSoundManager->SetDevice(device);
    if (m_pModules)
        m_pModules->SetDevice(device);
    if (m_pObjects)
        m_pObjects->SetDevice(device);
    if (m_pTextures) {
        if (device)
            m_pTextures->CreateSurfaces(device);
        else
            m_pTextures->ReleaseSurfaces();
    }
    if (m_pShapes)
        m_pShapes->SetDevice(device);
    if (m_pSpawnPoints)
        m_pSpawnPoints->SetDevice(device);
    if (m_pPlayerStartMarker)
        m_pPlayerStartMarker->SetDevice(device);
    if (device)
        device->AddRef();
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = device;
    ReadZBufferCaps();
    if (m_pDevice) {
        // Drawing sets states only when they differ from the cache: start it from the device.
        DWORD value = 0;
        if (m_pDevice->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &value) == 0)
            g_RenderContext.dwAlphaBlending = value;
        if (m_pDevice->GetRenderState(D3DRENDERSTATE_CULLMODE, &value) == 0)
            g_RenderContext.dwCullMode = value;
        IDirectDrawSurface7* texture = nullptr;
        g_RenderContext.pBoundTexture = nullptr;
        if (m_pDevice->GetTexture(0, &texture) == 0 && texture) {
            // The cache only compares the pointer; the device keeps the surface alive.
            g_RenderContext.pBoundTexture = texture;
            texture->Release();
        }
        if (m_pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &value) == 0)
            g_RenderContext.dwColorOp0 = value;
    }
    m_bBusy = 0;
}

void CZorScene2::ApplyMipMapLevel() {
    const UINT levels = SceneProfile().GetProfileInt(kRenderSettings, "MipMapLevel", 5);
    if (m_pTextures && m_pDevice)
        m_pTextures->CreateSurfaces(m_pDevice);
    if (m_pSoundManager)
        m_pSoundManager->ApplyMipMapLevel();
    for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
        g->SetMipMapLevel(levels);
    for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
        s->SetMipMapLevel(levels);
    if (m_pPlayerStartMarker)
        m_pPlayerStartMarker->SetMipMapLevel(levels);
}

void CZorScene2::FreeSpheres() {
    delete[] m_pSphereCentres;
    delete[] m_pSphereRadii;
    delete[] m_pSphereResults;
    m_pSphereCentres = nullptr;
    m_pSphereRadii = nullptr;
    m_pSphereResults = nullptr;
    m_nSpheres = 0;
    m_qwSpheresMadeAt = 0;
}

namespace {

// Fills the objects' buffers, a large level's on several threads: each object writes only its
// own buffers, so the result is the same in any order. A level of a few thousand vertices is
// filled on this thread, sooner than threads could start.
void FillVertexBuffersOf(const std::vector<CZorObject2*>& objects) {
    std::uint64_t vertices = 0;
    for (const CZorObject2* o : objects)
        vertices += o->m_nVertexCount;
    const unsigned cores = std::min(8u, platform::usableCores());
    const unsigned threads =
        vertices < 65536 ? 1u : static_cast<unsigned>(std::min<std::size_t>(cores, objects.size()));
    if (threads <= 1) {
        for (CZorObject2* o : objects)
            o->FillVertexBuffers();
        return;
    }
    std::atomic<std::size_t> next{0};
    std::mutex failedMutex;
    std::exception_ptr failed;
    auto work = [&] {
        try {
            for (std::size_t k = next++; k < objects.size(); k = next++)
                objects[k]->FillVertexBuffers();
        } catch (...) {
            std::lock_guard lock(failedMutex);
            if (!failed)
                failed = std::current_exception();
            next = objects.size();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread could be started (a tight memory limit): the ones that did, and this one,
        // fill the rest.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace

void CZorScene2::RebuildVisibilitySpheres() {
    m_bBusy = 1;
    FreeSpheres();
    // The arrays are sized by the chains themselves, so a count out of step cannot overrun them.
    std::uint32_t count = 0;
    for (CZorObject2* chain : {m_pModules, m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            ++count;
    m_pSphereCentres = new float[static_cast<std::size_t>(count) * 3 + 1];
    m_pSphereRadii = new float[count + 1];
    m_pSphereResults = new std::uint32_t[count + 1];
    m_nSpheres = count;
    std::uint32_t i = 0;
    std::vector<CZorObject2*> toFill;
    for (CZorObject2* chain : {m_pModules, m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext, ++i) {
            if (o->PrepareVertexBuffers())
                toFill.push_back(o);
            m_pSphereResults[i] = 0;
        }
    FillVertexBuffersOf(toFill);
    // The spheres hold the objects' boxes, known once the buffers are filled.
    RefreshSpheres();
    m_nSpawnPoints = 0;
    for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext) {
        s->LoadTexture();
        ++m_nSpawnPoints;
    }
    for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
        g->LoadTexture();
    if (m_pPlayerStartMarker)
        m_pPlayerStartMarker->LoadTexture();
    ComputeBoundingBox();
    m_bBusy = 0;
}

namespace {

// A box the panes can stand outside of: every corner finite and within the level's range, and
// not turned inside out (an object with no finite vertex keeps the box its bounds start from,
// maximum below minimum).
bool BoxCanBeDrawn(const float low[3], const float high[3]) {
    for (int a = 0; a < 3; ++a)
        if (!(low[a] <= high[a]))
            return false;
    return scene::FitsLevelPositions(low, 3) && scene::FitsLevelPositions(high, 3);
}

void SetEmptyLevelBox(float low[3], float high[3]) {
    for (int a = 0; a < 3; ++a) {
        low[a] = -100;
        high[a] = 100;
    }
}

} // namespace

void CZorScene2::ComputeBoundingBox() {
    if (!m_pModules && !m_pObjects) {
        SetEmptyLevelBox(m_vBoxMin, m_vBoxMax);
        return;
    }
    // Only what can be drawn widens the box: the flat panes put their eyes just outside it, so a
    // corner at infinity, or a box turned inside out, would leave them looking away from every
    // item. When a module is left out the rest no longer bounds the level, and the placed
    // objects and the icons of the items widen it too, so that what stood in that module stays
    // in front of the eyes.
    bool widened = false;
    bool leftOut = false;
    auto widen = [&](const float low[3], const float high[3]) {
        for (int a = 0; a < 3; ++a) {
            m_vBoxMax[a] = std::max(m_vBoxMax[a], high[a]);
            m_vBoxMin[a] = std::min(m_vBoxMin[a], low[a]);
        }
        widened = true;
    };
    auto widenByObjects = [&](CZorObject2* chain) {
        for (CZorObject2* o = chain; o; o = o->m_pNext) {
            if (BoxCanBeDrawn(o->m_vMin, o->m_vMax))
                widen(o->m_vMin, o->m_vMax);
            else
                leftOut = true;
        }
    };
    auto widenByPoint = [&](const float at[3]) {
        if (BoxCanBeDrawn(at, at))
            widen(at, at);
    };
    widenByObjects(m_pModules ? m_pModules : m_pObjects);
    if (leftOut) {
        if (m_pModules)
            widenByObjects(m_pObjects);
        if (m_pLightSet)
            for (CZorLight2* l = m_pLightSet->GetFirstLight(); l; l = l->m_pNext)
                widenByPoint(l->m_vPosition);
        for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
            widenByPoint(s->m_vPosition);
        if (m_pSoundManager)
            for (CZorSoundObject* s = m_pSoundManager->m_pObjects; s; s = s->m_pNext)
                widenByPoint(s->m_vPosition);
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            widenByPoint(g->m_vPosition);
        if (m_pPlayerStartMarker)
            widenByPoint(m_pPlayerStartMarker->m_vPosition);
    }
    // Nothing that can be drawn, and no box from before: the box of an empty level.
    if (!widened && !BoxCanBeDrawn(m_vBoxMin, m_vBoxMax))
        SetEmptyLevelBox(m_vBoxMin, m_vBoxMax);
}

void CZorScene2::ReloadMaterial() {
    ReadMaterial(m_mtrlNormal, 0, 0, 0, 0.0f);
    if (m_pDevice)
        m_pDevice->SetMaterial(&m_mtrlNormal);
}

void CZorScene2::ApplyRenderSettings() {
    if (!m_pDevice)
        return;
    if (m_pLightSet)
        m_pLightSet->EnableLights(true);
    ReloadMaterial();
}

bool CZorScene2::GetObjectNames(std::vector<std::string>& names) const {
    names.clear();
    for (const CZorObject2* chain : {m_pModules, m_pObjects})
        for (const CZorObject2* o = chain; o; o = o->m_pNext)
            names.emplace_back(o->GetName() ? o->GetName() : "");
    return true;
}

void CZorScene2::NumberStrategies() {
    std::uint32_t n = 0;
    for (CZorObject2* chain : {m_pObjects, m_pModules})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            if (o->m_pStrategy)
                o->m_pStrategy->m_dwNumber = n++;
}

void CZorScene2::AddVisualModule(CZorObject2* module) {
    if (!m_pCurrentModule || !module)
        return;
    if (!ListNames(module, m_pCurrentModule->m_pVisualModules, m_pCurrentModule->m_nVisualCount))
        AppendVisual(m_pCurrentModule, module);
    if (!ListNames(m_pCurrentModule, module->m_pVisualModules, module->m_nVisualCount))
        AppendVisual(module, m_pCurrentModule);
}

void CZorScene2::RemoveVisualModule(CZorObject2* module) {
    if (!m_pCurrentModule || !module)
        return;
    CZorObject2* current = m_pCurrentModule;
    if (!ListNames(module, current->m_pVisualModules, current->m_nVisualCount))
        return;
    // A list read from a level may name the module more than once: every entry goes, so that
    // it is no longer a visual module; the others stay in their order.
    std::vector<VISUALMODULE> list(current->m_pVisualModules,
                                   current->m_pVisualModules + current->m_nVisualCount);
    std::erase_if(list, [module](const VISUALMODULE& e) { return EntryNames(e, module); });
    current->SetVisualModules(list.data(), static_cast<std::uint32_t>(list.size()));
}

POLYSET* CZorScene2::CollectSelectedPolygons() {
    POLYSET* set = NewPolySet();
    if (!set)
        return nullptr;
    AddSelectedPolygonsOfChain(set, m_pObjects, m_pTextures);
    AddSelectedPolygonsOfChain(set, m_pModules, m_pTextures);
    if (!set->dwGroupCount && !set->dwImageCount) {
        FreePolySet(set);
        return nullptr;
    }
    return set;
}

namespace {

// A text chunk: the text, its terminator and zero bytes up to a multiple of 4.
std::vector<std::uint8_t> TextPayload(const std::string& text) {
    std::vector<std::uint8_t> out(text.begin(), text.end());
    out.resize((text.size() + 1 + 3) & ~std::size_t{3}, 0);
    return out;
}

} // namespace

RIFITEM* CZorScene2::BuildRifTree() {
    return BuildTree(true);
}

RIFITEM* CZorScene2::BuildRifOutline() {
    return BuildTree(false);
}

RIFITEM* CZorScene2::BuildTree(bool shapePayloads) {
    RIFITEM* root = scene::CreateFolder("REBINFF2");
    if (!root)
        return nullptr;
    struct Guard {
        RIFITEM* root;
        ~Guard() {
            if (root)
                scene::DeleteItem(root);
        }
    } guard{root};
    std::vector<std::uint8_t> p;
    PutU32(p, m_dwRifVersion);
    RIFITEM* version = scene::CreateLeaf("RIFVERIN", p);
    if (!items::InsertOrDelete(version, root, nullptr))
        return nullptr;
    RIFITEM* env = scene::CreateFolder("REBENVDT");
    if (!items::InsertOrDelete(env, root, version))
        return nullptr;
    if (m_pLightSet && !items::InsertOrDelete(m_pLightSet->WriteChunks(), env, nullptr))
        return nullptr;

    // The name up to its first "."; longer names than the format holds are cut at 511 characters.
    std::string name = m_strRifName.substr(0, m_strRifName.find('.'));
    if (name.size() > 511)
        name.resize(511);
    RIFITEM* rifname = scene::CreateLeaf("RIFNAME", TextPayload(name));
    if (!items::InsertOrDelete(rifname, env, RIFITEM_LAST))
        return nullptr;
    static const std::uint8_t kEndHead[24] = {0, 0, 0, 0, 'P', 'l', 'a', 'y', 'e', 'r', 0, 0,
                                              0, 0, 0, 0, 0,   0,   0,   0,   48,  0,   0, 0};
    RIFITEM* endthead = scene::CreateLeaf("ENDTHEAD", kEndHead, sizeof kEndHead);
    if (!items::InsertOrDelete(endthead, env, rifname))
        return nullptr;
    if (m_pEnvironmentData &&
        !items::InsertOrDelete(scene::CreateLeaf("ZORENVIR", m_pEnvironmentData, kEnvironmentDataBytes), env,
                               RIFITEM_LAST))
        return nullptr;
    if (!m_strSoundDir.empty()) {
        std::string dir = m_strSoundDir.size() > 511 ? m_strSoundDir.substr(0, 511) : m_strSoundDir;
        if (!items::InsertOrDelete(scene::CreateLeaf("SOUNDDIR", TextPayload(dir)), env, RIFITEM_LAST))
            return nullptr;
    }
    if (m_pSoundManager)
        if (RIFITEM* acoustics = m_pSoundManager->WriteEnvAcoustics())
            if (!items::InsertOrDelete(acoustics, env, RIFITEM_LAST))
                return nullptr;
    if (m_dEnvScale != 1.0) {
        std::uint8_t scale[8];
        std::memcpy(scale, &m_dEnvScale, 8);
        if (!items::InsertOrDelete(scene::CreateLeaf("ENVSDSCL", scale, 8), env, endthead))
            return nullptr;
    }
    if (!m_pTextures) {
        if (SceneMessageBox("This Rif file will not contain any textures. Do you want to proceed ?",
                            "Quillmere", kMessageYesNo) != kAnswerYes)
            return nullptr;
    } else if (!items::InsertOrDelete(m_pTextures->WriteBmpNames(), env, RIFITEM_LAST)) {
        return nullptr;
    }

    // A turned player start at the origin is written too, so that its orientation is kept.
    bool startAtOrigin = m_vPlayerStart[0] == 0 && m_vPlayerStart[1] == 0 && m_vPlayerStart[2] == 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (items::TruncateToInt32(m_matPlayerStart.m[row][col]) != (row == col ? 1 : 0))
                startAtOrigin = false;
    if (!startAtOrigin || m_pSpawnPoints || m_pSoundManager || m_pParticleGenerators) {
        RIFITEM* special = scene::CreateFolder("SPECLOBJ");
        if (!items::InsertOrDelete(special, env, nullptr))
            return nullptr;
        if (!startAtOrigin) {
            std::vector<std::uint8_t> start;
            for (float f : m_vPlayerStart)
                PutU32(start, static_cast<std::uint32_t>(items::TruncateToInt32(f)));
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    PutU32(start,
                           static_cast<std::uint32_t>(items::TruncateToInt32(m_matPlayerStart.m[row][col])));
            PutU32(start, 0);
            PutU32(start, 0);
            if (!items::InsertOrDelete(scene::CreateLeaf("ZORSTART", start), special, RIFITEM_LAST))
                return nullptr;
        }
        for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext) {
            RIFITEM* extension = nullptr;
            if (!items::InsertOrDelete(s->WriteChunk(&extension), special, RIFITEM_LAST)) {
                if (extension)
                    scene::DeleteItem(extension);
                return nullptr;
            }
            if (extension && !items::InsertOrDelete(extension, special, RIFITEM_LAST))
                return nullptr;
        }
        if (m_pSoundManager)
            for (CZorSoundObject* o = m_pSoundManager->m_pObjects; o; o = o->m_pNext)
                if (!items::InsertOrDelete(o->WriteChunk(), special, RIFITEM_LAST))
                    return nullptr;
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            if (!items::InsertOrDelete(g->WriteChunks(), special, RIFITEM_LAST))
                return nullptr;
    }
    if (m_pGlobalGenData &&
        !items::InsertOrDelete(scene::CreateLeaf("GLOGENDC", m_pGlobalGenData, kGlobalGenDataBytes), env,
                               RIFITEM_LAST))
        return nullptr;

    for (CZorShape* s = m_pShapes; s; s = s->m_pNext)
        if (!items::InsertOrDelete(shapePayloads ? s->Write(false) : s->WriteChunkNames(false), root,
                                   RIFITEM_LAST))
            return nullptr;
    for (CZorObject2* chain : {m_pObjects, m_pModules})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            if (!items::InsertOrDelete(o->WriteChunks(nullptr), root, RIFITEM_LAST))
                return nullptr;
    guard.root = nullptr;
    return root;
}

bool CZorScene2::SaveRIF(const std::string& path, std::uint32_t) {
    errno = 0; // a failure before the file is written has no system cause
    if (!g_pfnCompileRif || !g_pfnReleaseBuffer || !g_pfnCompressRIFFile)
        return false;
    RIFITEM* root = BuildRifTree();
    if (!root)
        return false;
    std::uint32_t size = 0;
    void* buffer = g_pfnCompileRif(root, &size);
    scene::DeleteItem(root);
    if (!buffer || size == 0) {
        if (buffer)
            g_pfnReleaseBuffer(buffer);
        return false;
    }
    // Packwell writes to a temporary file and renames it over the old one.
    errno = 0;
    const LONG written = g_pfnCompressRIFFile(buffer, size, path.c_str(), TRUE);
    const int cause = errno; // why the write failed, for the designer's message
    g_pfnReleaseBuffer(buffer);
    errno = written > 0 ? 0 : cause;
    return written > 0;
}
