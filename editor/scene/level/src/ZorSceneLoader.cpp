#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <platform/Direct3D.h>
#include <platform/DirectSound.h>
#include <platform/PathLookupBatch.h>
#include <scene/LookupSteps.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/Billboard.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SpawnExtensionMatch.h>
#include <scene/level/WorldVertexLimit.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// A NUL-terminated text of at most the payload's length.
std::string PayloadText(const platform::ByteReader& r) {
    const auto* text = reinterpret_cast<const char*>(r.data());
    return text ? std::string(text, strnlen(text, r.size())) : std::string();
}

// Links an item at the head of its chain. Items are read in the file's order, so a chain holds
// them last to first, and a save (which writes chain order) reverses them among their siblings.
template <class T> void LinkAtHead(T*& head, T* item) {
    item->m_pPrev = nullptr;
    item->m_pNext = head;
    if (head)
        head->m_pPrev = item;
    head = item;
}

} // namespace

std::string SplitLine(std::string& text) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) {
        std::string line = std::move(text);
        text.clear();
        return line;
    }
    std::string line = text.substr(0, end);
    text.erase(0, end + 1);
    return line;
}

CZorSceneLoader::CZorSceneLoader(IDirect3DDevice7* device, IDirectSound* sound)
    : m_pTextures(new CZorTextureList()), m_pDevice(device), m_pSound(sound) {
    D3DXMatrixIdentity(&m_matPlayerStart);
    if (m_pDevice)
        m_pDevice->AddRef();
    if (m_pSound)
        m_pSound->AddRef();
}

void CZorSceneLoader::SetLoadsPictures(bool load) {
    m_bLoadsPictures = load;
    m_pTextures->SetLoadsPictures(load);
}

CZorTextureList* CZorSceneLoader::NewTextureList() const {
    auto* list = new CZorTextureList();
    list->SetLoadsPictures(m_bLoadsPictures);
    return list;
}

CZorSceneLoader::~CZorSceneLoader() {
    Discard();
    delete m_pTextures;
    if (m_pDevice)
        m_pDevice->Release();
    if (m_pSound)
        m_pSound->Release();
}

void CZorSceneLoader::Discard() {
    // Objects first: their placed lights leave the light set as they go.
    delete m_pModules;
    delete m_pObjects;
    delete m_pShapes;
    delete m_pLightSet;
    delete m_pSpawnPoints;
    delete m_pSoundManager;
    delete m_pPlayerStartMarker;
    delete m_pParticleGenerators;
    delete[] m_pGlobalGenData;
    delete[] m_pEnvironmentData;
    m_pModules = m_pObjects = nullptr;
    m_pShapes = nullptr;
    m_pLightSet = nullptr;
    m_pSpawnPoints = nullptr;
    m_pSoundManager = nullptr;
    m_pPlayerStartMarker = nullptr;
    m_pParticleGenerators = nullptr;
    m_pGlobalGenData = m_pEnvironmentData = nullptr;
    m_pStartModule = nullptr;
    m_nShapes = m_nModules = m_nObjects = 0;
}

bool CZorSceneLoader::ReadShape(RIFITEM* item) {
    auto* shape = new CZorShape(m_pDevice);
    if (!shape->Read(item, false)) {
        delete shape;
        return false;
    }
    LinkAtHead(m_pShapes, shape);
    ++m_nShapes;
    if (shape->HasBmpList()) {
        const auto& list = shape->BmpList();
        m_pTextures->RegisterShapeTextures(list.data(), list.size(), shape->m_RemapTable.data(),
                                           shape->m_RemapTable.size());
        shape->RemapTextureIds();
    }
    return true;
}

bool CZorSceneLoader::ReadObject(RIFITEM* item) {
    auto* object = new CZorObject2(m_pDevice);
    if (!object->ReadChunks(item)) {
        delete object;
        return false;
    }
    if (object->IsModule()) {
        LinkAtHead(m_pModules, object);
        ++m_nModules;
        if (object->m_dwFlags & OBJFLAG_BASE)
            m_pStartModule = object;
    } else {
        LinkAtHead(m_pObjects, object);
        ++m_nObjects;
    }
    if (object->m_pPlacedLights && m_pLightSet)
        object->m_pPlacedLights->m_dwLightNumber = ++m_pLightSet->m_dwLightCount;
    return true;
}

void CZorSceneLoader::ReadSpecialObjects(RIFITEM* speclobj) {
    platform::ByteReader r;
    if (scene::GetChildPayload(speclobj, "ZORSTART", r) && r.size() >= 48) {
        for (float& p : m_vPlayerStart)
            p = static_cast<float>(r.i32le());
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m_matPlayerStart.m[row][col] = static_cast<float>(r.i32le());
    }
    // An empty record is passed over; the records after it are still read. `read` keeps the
    // spawn points in the file's order (the chain holds them the other way round), numbered as
    // `match` numbers them.
    std::vector<CZorSpawnPoint2*> read;
    scene::SpawnExtensionMatch match;
    // Each with its place among its siblings: a spawn point's extension is written right behind it.
    for (const auto [item, place] : scene::FindChildrenWithPlaces(speclobj, "ZORGENER")) {
        platform::ByteReader payload;
        if (!scene::GetPayload(item, payload))
            continue;
        auto* spawn = new CZorSpawnPoint2();
        if (!spawn->ReadChunk(m_pDevice, payload.data(), payload.size())) {
            delete spawn;
            continue;
        }
        LinkAtHead(m_pSpawnPoints, spawn);
        read.push_back(spawn);
        match.AddSpawnPoint(spawn->GetName(), place);
    }
    for (const auto [ext, place] : scene::FindChildrenWithPlaces(speclobj, "ZORGENEX")) {
        platform::ByteReader name, settings;
        if (!scene::GetChildPayload(ext, "ZORGENNM", name))
            continue;
        const bool hasSettings = scene::GetChildPayload(ext, "GENEXSET", settings);
        RIFITEM* strat = scene::FindChild(ext, "ZORSTRAT");
        if (!hasSettings && !strat)
            continue;
        const std::size_t target = match.Match(PayloadText(name), place);
        if (target != scene::SpawnExtensionMatch::kNone)
            read[target]->ReadExtension(hasSettings ? settings.data() : nullptr,
                                        hasSettings ? settings.size() : 0, strat);
    }
    // The sound manager links each object at the head of its chain.
    for (RIFITEM* item : scene::FindChildren(speclobj, "SOUNDOB2")) {
        platform::ByteReader payload;
        if (!scene::GetPayload(item, payload))
            continue;
        auto* sound = new CZorSoundObject();
        if (!sound->ReadChunk(item, m_pSound, m_pDevice, m_strSoundDir.c_str()) ||
            !m_pSoundManager->AddObject(sound))
            delete sound;
    }
    for (RIFITEM* item : scene::FindChildren(speclobj, "PARGENER")) {
        auto* generator = new CZorParticleGenerator();
        generator->ReadChunks(item, m_pSound, m_pDevice, m_strSoundDir.c_str());
        LinkAtHead(m_pParticleGenerators, generator);
    }
}

void CZorSceneLoader::LinkLoadedItems() {
    if (m_pShapes && !m_pModules && !m_pObjects) {
        SceneMessageBox(
            "This RIF contains shapes but no Objects.\r\nQuillmere will create new objects and connect "
            "them to shapes.\r\nPlease do NOT save this file if it is already part of Zor !!!",
            "Quillmere", 0);
        float x = 0;
        CZorObject2* last = nullptr; // appended behind the last one, not by walking the chain
        for (CZorShape* shape = m_pShapes; shape; shape = shape->m_pNext) {
            shape->ComputeBounds();
            auto* object = new CZorObject2(m_pDevice);
            char name[32];
            std::snprintf(name, sizeof name, "Generic %u", m_nObjects);
            object->SetName(name);
            object->m_dwShapeId = shape->m_dwShapeId;
            object->m_vPosition[0] = x;
            if (last)
                AppendObject(last, object);
            else
                m_pObjects = object;
            last = object;
            x += shape->m_vMax[0] + 100;
            ++m_nObjects;
        }
    }
    // Identifiers are looked up in tables made once, so linking stays linear in the level however
    // many shapes, objects and module references it holds. The first of a chain with a given
    // identifier wins, as a search from the chain's head finds it.
    std::unordered_map<std::uint32_t, CZorShape*> shapes;
    for (CZorShape* shape = m_pShapes; shape; shape = shape->m_pNext)
        shapes.emplace(shape->m_dwShapeId, shape);
    std::unordered_map<std::uint32_t, CZorObject2*> modules, objects;
    for (CZorObject2* o = m_pModules; o; o = o->m_pNext)
        modules.emplace(o->m_dwObjectId, o);
    for (CZorObject2* o = m_pObjects; o; o = o->m_pNext)
        objects.emplace(o->m_dwObjectId, o);
    auto resolve = [&](std::uint32_t id) -> CZorObject2* {
        scene::CountLookup(modules, id);
        if (const auto it = modules.find(id); it != modules.end())
            return it->second;
        scene::CountLookup(objects, id);
        const auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    };
    for (CZorObject2* chain : {m_pModules, m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext) {
            scene::CountLookup(shapes, o->m_dwShapeId);
            const auto shape = shapes.find(o->m_dwShapeId);
            o->m_pShape = shape == shapes.end() ? nullptr : shape->second;
            o->m_pTextureList = m_pTextures;
            if (!o->IsModule())
                continue;
            for (std::uint32_t i = 0; i < o->m_nVisualCount; ++i)
                o->m_pVisualModules[i].pObject = resolve(o->m_pVisualModules[i].dwId);
            for (std::uint32_t i = 0; i < o->m_nAdjacentCount; ++i)
                o->m_pAdjacentModules[i].pObject = resolve(o->m_pAdjacentModules[i].dwId);
        }
    for (CZorShape* shape = m_pShapes; shape; shape = shape->m_pNext)
        shape->LinkTextures(m_pTextures);
    // A list that named one picture twice keeps one texture for it: the polygons of the other
    // were linked to its size above and now take the first, where they are on the picture.
    std::unordered_set<const CZorShape*> moved;
    FoldRepeatedTextures(m_pTextures, m_pShapes, &moved);
    for (CZorShape* shape = m_pShapes; shape; shape = shape->m_pNext)
        if (moved.count(shape))
            shape->GroupPolygonsByTexture();
}

CZorScene2* CZorSceneLoader::LoadRIF(const std::uint8_t* buffer, std::size_t length,
                                     const std::function<void()>& parsed) {
    // Textures that cannot be opened: one message for the first, one for all the rest.
    TextureFailureBatch textureFailures;
    // The level names its textures and sounds in any letter case: each folder is read once.
    platform::PathLookupBatch lookups;
    Discard();
    m_unsaved.clear();
    m_lastFailure = Failure::Unparsable;
    ShowSceneStatus("Loading rif file...");
    scene::RifTreeOwner tree;
    tree.root = buffer ? scene::ParseRifBuffer(buffer, length) : nullptr;
    if (parsed)
        parsed();
    if (!tree.root)
        return nullptr;
    platform::ByteReader r;
    m_dwVersion = 1;
    if (scene::GetChildPayload(tree.root, "RIFVERIN", r) && r.size() >= 4)
        m_dwVersion = r.u32le();
    ShowSceneStatus("Loading lights...");
    RIFITEM* env = scene::FindChild(tree.root, "REBENVDT");
    if (!env) {
        m_lastFailure = Failure::NoEnvironment;
        ShowSceneStatus("Failed to load RIF file !");
        return nullptr;
    }
    m_lastFailure = Failure::None;

    if (scene::GetChildPayload(env, "RIFNAME", r))
        m_strModuleName = PayloadText(r);
    if (scene::GetChildPayload(env, "ENVSDSCL", r) && r.size() >= 8) {
        const std::uint64_t bits =
            static_cast<std::uint64_t>(r.u32le()) | (static_cast<std::uint64_t>(r.u32le()) << 32);
        std::memcpy(&m_dEnvScale, &bits, 8);
    }
    if (RIFITEM* names = scene::FindChild(env, "BMPNAMES"))
        m_pTextures->ReadBmpNames(names);
    if (scene::GetChildPayload(env, "ZORENVIR", r) && r.size() >= kEnvironmentDataBytes) {
        m_pEnvironmentData = new std::uint8_t[kEnvironmentDataBytes];
        std::memcpy(m_pEnvironmentData, r.data(), kEnvironmentDataBytes);
    }
    CLightSet* previousLightSet = g_pCurrentLightSet;
    // A load that ends early (out of memory) does not leave the current light set naming one
    // that went with it.
    struct CurrentLightSetGuard {
        CLightSet* previous;
        CLightSet* loaded = nullptr;
        bool kept = false;
        ~CurrentLightSetGuard() {
            if (!kept && loaded && g_pCurrentLightSet == loaded)
                g_pCurrentLightSet = previous;
        }
    } lightSetGuard{previousLightSet};
    if (RIFITEM* lights = scene::FindChild(env, "LIGHTSET")) {
        m_pLightSet = new CLightSet(m_pDevice);
        if (!m_pLightSet->ReadChunks(lights)) {
            delete m_pLightSet;
            m_pLightSet = nullptr;
        }
    }
    // Placed lights register with this level's light set only (none without one).
    g_pCurrentLightSet = m_pLightSet;
    lightSetGuard.loaded = m_pLightSet;

    m_pSoundManager = new CZorSoundManager();
    m_pSoundManager->Init(m_pSound, 1);
    if (scene::GetChildPayload(env, "SOUNDDIR", r))
        m_strSoundDir = PayloadText(r);
    if (RIFITEM* acoustics = scene::FindChild(env, "ENVACOUS"))
        m_pSoundManager->ReadEnvAcoustics(acoustics);
    if (scene::GetChildPayload(env, "GLOGENDC", r) && r.size() >= kGlobalGenDataBytes) {
        m_pGlobalGenData = new std::uint8_t[kGlobalGenDataBytes];
        std::memcpy(m_pGlobalGenData, r.data(), kGlobalGenDataBytes);
    }
    ShowSceneStatus("Loading generators and sounds...");
    if (RIFITEM* speclobj = scene::FindChild(env, "SPECLOBJ"))
        ReadSpecialObjects(speclobj);
    const float playerStart[3] = {m_vPlayerStart[0], m_vPlayerStart[1], m_vPlayerStart[2]};

    m_pPlayerStartMarker = new CBillboard();
    m_pPlayerStartMarker->Create(m_pDevice, playerStart, 2, "SinglePlayer", 2000.0f, -2000.0f, true, 2.0f, 0);
    m_pPlayerStartMarker->SetName("Player Start");

    ShowSceneStatus("Loading shapes...");
    for (RIFITEM* item : scene::FindChildren(tree.root, "REBSHAPE"))
        ReadShape(item);
    ShowSceneStatus("Loading objects...");
    for (RIFITEM* item : scene::FindChildren(tree.root, "RBOBJECT"))
        ReadObject(item);
    if (!m_pLightSet)
        g_pCurrentLightSet = previousLightSet;
    LinkLoadedItems();
    // Bounded before a vertex buffer or a texture surface is made: a level past it is refused
    // whole, and nothing of it stays behind.
    m_nWorldVertices = scene::WorldVertexCount({m_pModules, m_pObjects});
    if (m_nWorldVertices > scene::kMaxLevelWorldVertices) {
        m_lastFailure = Failure::TooLarge;
        if (g_pCurrentLightSet == m_pLightSet)
            g_pCurrentLightSet = previousLightSet;
        Discard();
        ShowSceneStatus("Failed to load RIF file !");
        return nullptr;
    }
    if (!m_pModules) {
        delete m_pPlayerStartMarker;
        m_pPlayerStartMarker = nullptr;
    }
    ShowSceneStatus("Loading textures ...");
    if (m_pDevice)
        m_pTextures->CreateSurfaces(m_pDevice);

    // Owned here until it is handed out: a scene that cannot be finished takes what it holds.
    std::unique_ptr<CZorScene2> made(new CZorScene2(m_pDevice));
    CZorScene2* scene = made.get();
    scene->m_pLightSet = m_pLightSet;
    scene->m_pSoundManager = m_pSoundManager;
    scene->m_pModules = m_pModules;
    scene->m_pObjects = m_pObjects;
    scene->m_pShapes = m_pShapes;
    scene->m_pTextures = m_pTextures;
    scene->m_pSpawnPoints = m_pSpawnPoints;
    scene->m_pPlayerStartMarker = m_pPlayerStartMarker;
    scene->m_pParticleGenerators = m_pParticleGenerators;
    scene->m_pGlobalGenData = m_pGlobalGenData;
    scene->m_pEnvironmentData = m_pEnvironmentData;
    scene->m_strRifName = m_strModuleName;
    scene->m_pCurrentModule = m_pStartModule;
    scene->m_nModules = m_nModules;
    scene->m_nObjects = m_nObjects;
    std::memcpy(scene->m_vCameraPos, playerStart, sizeof playerStart);
    std::memcpy(scene->m_vPlayerStart, playerStart, sizeof playerStart);
    scene->m_matPlayerStart = m_matPlayerStart;
    // Handed over: the loader keeps nothing of it, and a new texture list for a next load.
    m_pLightSet = nullptr;
    m_pSoundManager = nullptr;
    m_pModules = m_pObjects = nullptr;
    m_pShapes = nullptr;
    m_pTextures = nullptr; // the scene's now, whether or not a new list can be made below
    m_pTextures = NewTextureList();
    m_pSpawnPoints = nullptr;
    m_pPlayerStartMarker = nullptr;
    m_pParticleGenerators = nullptr;
    m_pGlobalGenData = m_pEnvironmentData = nullptr;
    m_pStartModule = nullptr;
    scene->RebuildVisibilitySpheres();
    scene->m_dwRifVersion = m_dwVersion;
    scene->m_dEnvScale = m_dEnvScale;
    scene->m_strSoundDir = m_strSoundDir;
    scene->m_bHasModules = scene->m_pModules ? 1 : 0;
    m_unsaved = scene::FindUnsavedChunks(tree.root, *scene);
    lightSetGuard.kept = true;
    return made.release();
}

CZorScene2* CZorSceneLoader::CreateEmptyScene() {
    auto* scene = new CZorScene2(m_pDevice);
    for (int a = 0; a < 3; ++a) {
        scene->m_vBoxMin[a] = scene->m_vBoxMax[a] = 0;
        scene->m_vCameraPos[a] = 0;
    }
    scene->m_strRifName = "untiteled.rif";
    scene->m_pLightSet = new CLightSet(m_pDevice);
    scene->m_pLightSet->m_dwAmbience = 0;
    scene->m_pSoundManager = new CZorSoundManager();
    scene->m_pSoundManager->Init(m_pSound, 1);
    scene->m_pTextures = std::exchange(m_pTextures, nullptr);
    m_pTextures = NewTextureList();
    scene->m_bHasModules = 1;
    return scene;
}

DxfHeaderWalk WalkDxfHeader(const char* buffer) {
    DxfHeaderWalk walk;
    if (!buffer)
        return walk;
    static const char kBinaryMark[] = "AutoCAD Binary DXF\n\r";
    // A binary file is not told apart: the walk below is the same either way.
    (void)(std::strncmp(buffer, kBinaryMark, sizeof kBinaryMark - 1) == 0);
    static const char kEndLine[] = "~~~~~~~~~~END~~~~~~~~~~";
    const std::string text = std::string(buffer) + "\n" + kEndLine;
    walk.bytesCopied += text.size();
    // The lines are taken from a position that moves on, not cut off the front of the text,
    // which would move all the rest for every line.
    std::size_t at = 0;
    auto nextLine = [&] {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(at, stop - at);
        at = end == std::string::npos ? text.size() : end + 1;
        walk.bytesCopied += line.size();
        // A line as compared: without the carriage return of a file written with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    };
    auto allRead = [&] { return at >= text.size(); };
    for (;;) {
        const std::string code = nextLine();
        const std::string value = nextLine();
        ++walk.pairs;
        if (code == kEndLine || value == kEndLine || std::atoi(code.c_str()) == 0 || value == "SECTION" ||
            allRead())
            break;
    }
    if (!allRead()) {
        const std::string code = nextLine();
        const std::string value = nextLine();
        ++walk.pairs;
        if (std::atoi(code.c_str()) != 2)
            (void)(value == "HEADER");
    }
    return walk;
}

CZorScene2* CZorSceneLoader::LoadDXF(const char* buffer) {
    ShowSceneStatus("Loading DXF file...");
    WalkDxfHeader(buffer);
    return nullptr;
}
