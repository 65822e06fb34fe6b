#include <algorithm>
#include <functional>
#include <memory>
#include <platform/ByteWriter.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <scene/DibBitmap.h>
#include <scene/LookupSteps.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/SceneProfile.h>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <string_view>
#include <vector>

namespace {

// Every polygon of a shape chain (or of its first shape alone), with the polygons of each
// shape's sub-shapes.
void forEachPolygon(CZorShape* first, const std::function<void(CZorPolygon2&)>& visit, bool chain = true) {
    for (CZorShape* shape = first; shape; shape = chain ? shape->m_pNext : nullptr) {
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            visit(*p);
        for (CZorShape* sub : shape->m_SubShapes)
            for (CZorPolygon2* p = sub->m_pPolygons; p; p = p->m_pNext)
                visit(*p);
    }
}

void forEachFrame(CZorPolygon2& p, const std::function<void(TEXANIMFRAME&)>& visit) {
    for (std::uint32_t s = 0; s < p.m_dwSequenceCount; ++s) {
        TEXANIMSEQUENCE& seq = p.m_pSequences[s];
        for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f)
            visit(seq.pFrames[f]);
    }
}

} // namespace

CZorTextureList::~CZorTextureList() {
    for (CZorTexture* t = m_pFirst; t;) {
        CZorTexture* next = t->m_pNext;
        delete t;
        t = next;
    }
    m_pFirst = nullptr;
    m_pCurrent = nullptr;
}

void CZorTextureList::Recount() {
    m_nCount = 0;
    m_nImageBytes = 0;
    m_pLast = nullptr;
    for (CZorTexture* t = m_pFirst; t; t = t->m_pNext) {
        ++m_nCount;
        m_nImageBytes += t->ImageBytes();
        m_pLast = t;
    }
}

void CZorTextureList::Reindex() {
    m_ByName.clear();
    m_ById.clear();
    m_nFreeFrom = 1;
    for (CZorTexture* t = m_pFirst; t; t = t->m_pNext) {
        m_ByName.emplace(platform::caseFoldKey(t->m_strName), t);
        m_ById.emplace(t->m_dwId, t);
    }
    Recount();
}

CZorTexture* CZorTextureList::FindByName(const std::string& name) const {
    const auto it = m_ByName.find(platform::caseFoldKey(name));
    return it == m_ByName.end() ? nullptr : it->second;
}

CZorTexture* CZorTextureList::FindById(std::uint32_t id) const {
    const auto it = m_ById.find(id);
    return it == m_ById.end() ? nullptr : it->second;
}

CZorTexture* CZorTextureList::FindByOldId(std::uint32_t id) const {
    for (CZorTexture* t = m_pFirst; t; t = t->m_pNext) {
        if (t->m_dwPrevId == id)
            return t;
    }
    return nullptr;
}

std::uint32_t CZorTextureList::Add(const std::string& name, std::uint32_t id) {
    const CZorTexture* texture = AddWithSize(name, id, 0, 0);
    return texture ? texture->m_dwId : TEXTURE_NEXT_ID;
}

std::uint32_t CZorTextureList::NewId() const {
    if (m_nCount >= kMaxTextures)
        return 0;
    if (!m_pLast)
        return 1;
    // The last plus one, as a list numbered 1, 2, 3, ... goes on; a list another tool wrote may
    // hold that one already (not in ascending order), or end at the largest a polygon can name.
    const std::uint64_t next = std::uint64_t(m_pLast->m_dwId) + 1;
    if (next <= kLargestTextureId && !m_ById.count(std::uint32_t(next)))
        return std::uint32_t(next);
    for (std::uint32_t id = m_nFreeFrom; id <= kLargestTextureId; ++id)
        if (!m_ById.count(id))
            return m_nFreeFrom = id;
    m_nFreeFrom = kLargestTextureId + 1;
    return 0;
}

CZorTexture* CZorTextureList::AddWithSize(const std::string& name, std::uint32_t id, std::uint32_t width,
                                          std::uint32_t height) {
    const std::string key = platform::caseFoldKey(name);
    scene::CountLookup(m_ByName, key);
    if (const auto found = m_ByName.find(key); found != m_ByName.end())
        return found->second;
    // Past what the file keeps the texture is refused: never wrapped.
    if (m_nCount >= kMaxTextures)
        return nullptr;
    if (id == TEXTURE_NEXT_ID && (id = NewId()) == 0)
        return nullptr;
    std::unique_ptr<CZorTexture> made(new CZorTexture);
    CZorTexture* texture = made.get();
    if (m_bLoadsPictures)
        texture->LoadImage(name, width, height, m_nImageBudget - std::min(m_nImageBytes, m_nImageBudget));
    else
        texture->KeepName(name, width, height);
    made.release();
    m_nImageBytes += texture->ImageBytes();
    texture->m_dwId = id;
    if (m_pLast)
        m_pLast->m_pNext = texture;
    else
        m_pFirst = texture;
    m_pLast = texture;
    ++m_nCount;
    m_ByName.emplace(platform::caseFoldKey(texture->m_strName), texture);
    m_ById.emplace(texture->m_dwId, texture);
    return texture;
}

bool CZorTextureList::ReadBmpNames(RIFITEM* bmpnames) {
    platform::ByteReader r;
    if (!scene::GetPayload(bmpnames, r))
        return false;
    TextureFailureBatch failures;      // a list of missing textures raises two messages, not one each
    platform::PathLookupBatch lookups; // and reads the graphics folder once, not once a name
    std::vector<std::pair<std::string, std::uint32_t>> repeats; // name, identifier
    bool whole = true;
    try {
        const std::uint16_t count = r.u16le();
        r.skip(2);
        for (std::uint16_t i = 0; i < count; ++i) {
            r.skip(4);
            const std::uint32_t id = r.u32le();
            r.skip(8);
            const std::uint16_t width = r.u16le();
            const std::uint16_t height = r.u16le();
            const std::string name = r.cstring(r.remaining());
            r.seek(std::min(r.size(), (r.position() + 3) & ~std::size_t(3)));
            if (const CZorTexture* known = FindByName(name)) {
                if (known->m_dwId != id)
                    repeats.emplace_back(name, id);
            } else {
                AddWithSize(name, id, width, height);
            }
        }
    } catch (const platform::ReadError&) {
        OutputDebugStringA("BMPNAMES: the list ends early; the textures read so far are kept.\n");
        whole = false;
    }
    // A list written elsewhere may name one picture twice under two identifiers. The later
    // identifier stays a texture of its own until the polygons have been read and linked, and
    // they then move to the first (FoldRepeatedTextures). One that a texture of another name
    // holds is that texture's, as it always was.
    for (const auto& [name, id] : repeats)
        if (!FindById(id))
            AppendRepeat(name, id);
    return whole;
}

void CZorTextureList::AppendRepeat(const std::string& name, std::uint32_t id) {
    // The same picture as the first, and so its size: the texels of the repeat's polygons are
    // read over it, and written back over it, as they were stored.
    const CZorTexture* first = FindByName(name);
    std::unique_ptr<CZorTexture> made(new CZorTexture);
    CZorTexture* texture = made.get();
    texture->KeepName(name, first ? first->m_nWidth : 0, first ? first->m_nHeight : 0);
    made.release();
    texture->m_dwId = id;
    (m_pLast ? m_pLast->m_pNext : m_pFirst) = texture;
    m_pLast = texture;
    ++m_nCount;
    m_ById.emplace(id, texture); // never found by name: the first of the name is
}

RIFITEM* CZorTextureList::WriteBmpNames() const {
    platform::ByteWriter w;
    w.u16le(static_cast<std::uint16_t>(m_nCount));
    w.u16le(0);
    for (CZorTexture* t = m_pFirst; t; t = t->m_pNext) {
        w.u32le(0x01000000u);
        w.u32le(t->m_dwId);
        w.u32le(1);
        w.u32le(6);
        w.u16le(static_cast<std::uint16_t>(t->m_nWidth));
        w.u16le(static_cast<std::uint16_t>(t->m_nHeight));
        w.string(t->m_strName);
        w.u8(0);
        w.align(4);
    }
    return scene::CreateLeaf("BMPNAMES", w.bytes());
}

std::size_t CZorTextureList::RegisterShapeTextures(const std::uint8_t* bmplstst, std::size_t size,
                                                   std::uint32_t* remap, std::size_t remapCount) {
    std::size_t refused = 0;
    TextureFailureBatch failures;
    platform::PathLookupBatch lookups;
    platform::ByteReader r(bmplstst, size);
    try {
        const std::uint16_t count = r.u16le();
        r.skip(2);
        for (std::uint16_t i = 0; i < count && i < remapCount; ++i) {
            r.skip(4);
            const std::uint16_t number = r.u16le();
            r.skip(10);
            const std::uint16_t width = r.u16le();
            const std::uint16_t height = r.u16le();
            const std::string name = r.cstring(r.remaining());
            r.seek(std::min(r.size(), (r.position() + 3) & ~std::size_t(3)));
            const CZorTexture* texture = AddWithSize(name, TEXTURE_NEXT_ID, width, height);
            refused += texture == nullptr;
            if (remap)
                remap[i] = (std::uint32_t(number) << 16) | (texture ? texture->m_dwId & 0xFFFF : 0);
        }
    } catch (const platform::ReadError&) {
        OutputDebugStringA("BMPLSTST: the list ends early; the entries read so far are used.\n");
    }
    return refused;
}

bool CZorTextureList::Reload(std::uint32_t id, const std::string& newName, const ReloadCheck& check) {
    return Reload(FindById(id), newName, check);
}

bool CZorTextureList::Reload(CZorTexture* texture, const std::string& newName, const ReloadCheck& check) {
    if (!texture)
        return false;
    // The picture it replaces makes room for the new one.
    const std::uint64_t others = m_nImageBytes - std::min(m_nImageBytes, texture->ImageBytes());
    CZorTexture reloaded;
    if (m_bLoadsPictures)
        reloaded.LoadImage(newName, 0, 0, m_nImageBudget - std::min(others, m_nImageBudget));
    else // no picture to measure: the size stays the one stored
        reloaded.KeepName(newName, texture->m_nWidth, texture->m_nHeight);
    if (check && !check(reloaded))
        return false;
    texture->TakeImage(reloaded);
    Reindex(); // its name changed: another texture may now be the first of its old name
    return true;
}

void CZorTextureList::Remove(CZorTexture* texture) {
    if (!texture)
        return;
    CZorTexture* previous = nullptr;
    CZorTexture* t = m_pFirst;
    while (t && t != texture) {
        previous = t;
        t = t->m_pNext;
    }
    if (!t)
        return;
    if (previous)
        previous->m_pNext = t->m_pNext;
    else
        m_pFirst = t->m_pNext;
    // The scene bar's choice must never point at a deleted texture.
    if (m_pCurrent == t)
        m_pCurrent = nullptr;
    delete t;
    Reindex();
}

void CZorTextureList::KeepFirst(std::uint32_t count) {
    CZorTexture* last = nullptr;
    CZorTexture* t = m_pFirst;
    for (std::uint32_t i = 0; t && i < count; ++i) {
        last = t;
        t = t->m_pNext;
    }
    if (!t)
        return;
    (last ? last->m_pNext : m_pFirst) = nullptr;
    while (t) {
        CZorTexture* next = t->m_pNext;
        if (m_pCurrent == t)
            m_pCurrent = nullptr;
        delete t;
        t = next;
    }
    Reindex();
}

void CZorTextureList::CreateSurfaces(IDirect3DDevice7* device) {
    // Every texture showing the built-in picture shares one surface of it (each holds a
    // reference), so thousands of missing images cost the memory of one.
    IDirectDrawSurface7* fallback = nullptr;
    bool fallbackTried = false;
    for (CZorTexture* t = m_pFirst; t; t = t->m_pNext) {
        t->ReleaseSurface();
        if (t->IsFallback() && !t->m_bTransparent) {
            if (!fallbackTried)
                fallback = CreateTextureSurface(device, t->m_pBitmap.get(), false, 0, 0, 128);
            fallbackTried = true;
            if (fallback)
                fallback->AddRef();
            t->m_pSurface = fallback;
            continue;
        }
        t->m_pSurface = CreateTextureSurface(device, t->m_pBitmap.get(), t->m_bTransparent,
                                             t->m_dwTransparentColour, 0, 128);
    }
    if (fallback)
        fallback->Release(); // the textures hold theirs
    // The settings pages store the filters as "TexMinFilter" and "TexMagFilter"; the older
    // names are read when those are missing.
    const platform::Profile& profile = SceneProfile();
    const UINT minFilter =
        profile.GetProfileInt("RenderSettings", "TexMinFilter",
                              int(profile.GetProfileInt("RenderSettings", "TextureMinFilter", 3)));
    const UINT magFilter =
        profile.GetProfileInt("RenderSettings", "TexMagFilter",
                              int(profile.GetProfileInt("RenderSettings", "TextureMagFilter", 2)));
    const UINT alphaOp = profile.GetProfileInt("RenderSettings", "AlphaOp", 2);
    if (!device)
        return;
    device->SetTextureStageState(0, D3DTSS_MINFILTER, minFilter);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, magFilter);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    g_RenderContext.dwColorOp0 = D3DTOP_MODULATE;
    g_RenderContext.dwAlphaBlending = 0;
    g_RenderContext.pBoundTexture = nullptr;
    device->SetTexture(0, nullptr);
}

void CZorTextureList::ReleaseSurfaces() {
    for (CZorTexture* t = m_pFirst; t; t = t->m_pNext)
        t->ReleaseSurface();
}

void CZorTextureList::ResetStages(IDirect3DDevice7* device) {
    g_RenderContext.pBoundTexture = nullptr;
    if (!device)
        return;
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
}

void CZorTextureList::BindPolygonTexture(IDirect3DDevice7* device, std::uint32_t textureId,
                                         std::uint32_t viewFlags, std::uint32_t polygonFlags) {
    if (!device)
        return;
    auto setColorOp = [&](DWORD op) {
        if (g_RenderContext.dwColorOp0 != op) {
            device->SetTextureStageState(0, D3DTSS_COLOROP, op);
            g_RenderContext.dwColorOp0 = op;
        }
    };
    if (!(viewFlags & RF_FULLTEXTURING)) {
        setColorOp(D3DTOP_SELECTARG2);
        return;
    }
    DWORD blend = 0;
    CZorTexture* texture = FindById(textureId);
    if (texture) {
        if (texture->m_pSurface != g_RenderContext.pBoundTexture) {
            device->SetTexture(0, texture->m_pSurface);
            g_RenderContext.pBoundTexture = texture->m_pSurface;
        }
        blend = (texture->m_bTransparent || (polygonFlags & POLYFLAG_TRANSLUCENT)) ? 1 : 0;
    } else {
        device->SetTexture(0, nullptr);
        g_RenderContext.pBoundTexture = nullptr;
    }
    if (g_RenderContext.dwAlphaBlending != blend) {
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blend);
        g_RenderContext.dwAlphaBlending = blend;
        // Blending on sets the factors it blends with: a device fresh from its creation blends
        // ONE, ZERO, under which a transparent texture paints its transparent colour as it is
        // (a window's glass solid magenta) until something else drawn sets them.
        if (blend) {
            device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
    }
    const bool lit = (viewFlags & RF_FULLLIGHTING) && !(polygonFlags & POLYFLAG_NOLIGHTING);
    setColorOp(lit ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
}

UnusedTexturesPlan PlanUnusedTextureRemoval(CZorTextureList* list, const CZorShape* firstShape) {
    UnusedTexturesPlan plan;
    if (!list || !list->First())
        return plan;
    for (CZorTexture* t = list->First(); t; t = t->m_pNext) {
        t->m_dwUseCount = 0;
        t->m_dwPrevId = t->m_dwId;
    }
    auto use = [list](std::uint32_t id) {
        if (CZorTexture* t = list->FindById(id))
            ++t->m_dwUseCount;
    };
    forEachPolygon(const_cast<CZorShape*>(firstShape), [&](CZorPolygon2& p) {
        forEachFrame(p, [&](TEXANIMFRAME& f) { use(f.dwTextureId); });
        use(p.m_nTextureId);
    });
    std::uint32_t next = 1;
    for (const CZorTexture* t = list->First(); t; t = t->m_pNext) {
        if (t->m_dwUseCount == 0) {
            ++plan.removed;
            continue;
        }
        plan.kept.emplace_back(t, next);
        plan.renumbered.emplace(t->m_dwPrevId, next); // a texture in use is the one its identifier means
        ++next;
    }
    return plan;
}

std::uint32_t RemoveUnusedTextures(CZorTextureList* list, CZorShape* firstShape) {
    const UnusedTexturesPlan plan = PlanUnusedTextureRemoval(list, firstShape);
    if (!list || (plan.removed == 0 && plan.kept.empty()))
        return 0;
    // One pass unlinks the unused textures and numbers the rest; the renumbering of the polygons
    // then looks the old identifiers up in a table, so the whole stays linear in the list.
    CZorTexture* previous = nullptr;
    auto kept = plan.kept.begin();
    for (CZorTexture* t = list->m_pFirst; t;) {
        CZorTexture* after = t->m_pNext;
        if (kept == plan.kept.end() || kept->first != t) {
            (previous ? previous->m_pNext : list->m_pFirst) = after;
            if (list->m_pCurrent == t)
                list->m_pCurrent = nullptr;
            delete t;
        } else {
            t->m_dwId = kept->second;
            ++kept;
            previous = t;
        }
        t = after;
    }
    list->Reindex();
    auto renumber = [&plan](std::uint32_t& id) {
        const auto it = plan.renumbered.find(id);
        if (it != plan.renumbered.end())
            id = it->second;
    };
    forEachPolygon(firstShape, [&](CZorPolygon2& p) {
        forEachFrame(p, [&](TEXANIMFRAME& f) { renumber(f.dwTextureId); });
        renumber(p.m_nTextureId);
    });
    return plan.removed;
}

std::size_t TextureFoldPlan::Removed() const {
    std::size_t removed = 0;
    for (std::size_t i = 0; i < into.size(); ++i)
        removed += into[i] != i;
    return removed;
}

std::vector<TextureFoldEntry> TextureFoldEntries(const CZorTextureList& list) {
    std::vector<TextureFoldEntry> entries;
    entries.reserve(list.Count());
    for (const CZorTexture* t = list.First(); t; t = t->m_pNext)
        entries.push_back({platform::caseFoldKey(t->m_strName), t->m_dwId});
    return entries;
}

TextureFoldPlan PlanTextureFold(const std::vector<TextureFoldEntry>& entries) {
    TextureFoldPlan plan;
    const std::size_t n = entries.size();
    plan.into.resize(n);
    // An identifier means the first entry that holds it.
    std::unordered_map<std::uint32_t, std::size_t> meaning;
    for (std::size_t i = 0; i < n; ++i)
        meaning.emplace(entries[i].id, i);
    auto means = [&](std::size_t i) { return meaning.at(entries[i].id) == i; };
    // Of each name: the first entry its identifier means, else the first of the name.
    std::unordered_map<std::string_view, std::size_t> kept;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [it, first] = kept.emplace(entries[i].key, i);
        if (!first && !means(it->second) && means(i))
            it->second = i;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = kept.at(entries[i].key);
        plan.into[i] = k;
        if (k != i && means(i))
            plan.moves.emplace_back(entries[i].id, k);
    }
    return plan;
}

std::uint32_t FoldRepeatedTextures(CZorTextureList* list, CZorShape* firstShape,
                                   std::unordered_set<const CZorShape*>* moved) {
    if (!list)
        return 0;
    // Everything that allocates comes first, and the polygons move before a texture goes: memory
    // running out on the way leaves every polygon on a texture of the list.
    const TextureFoldPlan plan = PlanTextureFold(TextureFoldEntries(*list));
    const std::size_t removed = plan.Removed();
    if (removed == 0)
        return 0;
    std::vector<CZorTexture*> textures;
    textures.reserve(plan.into.size());
    for (CZorTexture* t = list->m_pFirst; t; t = t->m_pNext)
        textures.push_back(t);
    std::unordered_map<std::uint32_t, const CZorTexture*> keptFor;
    for (const auto& [id, k] : plan.moves)
        keptFor.emplace(id, textures[k]);
    auto keptTexture = [&keptFor](std::uint32_t id) -> const CZorTexture* {
        const auto it = keptFor.find(id);
        return it == keptFor.end() ? nullptr : it->second;
    };
    for (CZorShape* shape = firstShape; shape && !keptFor.empty(); shape = shape->m_pNext) {
        bool touched = false;
        auto fold = [&](CZorPolygon2& p) {
            forEachFrame(p, [&](TEXANIMFRAME& f) {
                if (const CZorTexture* kept = keptTexture(f.dwTextureId))
                    f.dwTextureId = kept->m_dwId;
            });
            if (const CZorTexture* kept = keptTexture(p.m_nTextureId)) {
                // The coordinates stay where they are on the picture; the size they are
                // written with becomes the kept texture's.
                p.m_nTextureId = kept->m_dwId;
                p.FollowTextureSize(kept);
                touched = true;
            }
        };
        forEachPolygon(shape, fold, false);
        if (touched && moved)
            moved->insert(shape);
    }
    CZorTexture* previous = nullptr;
    for (std::size_t i = 0; i < textures.size(); ++i) {
        CZorTexture* t = textures[i];
        if (plan.into[i] == i) {
            previous = t;
            continue;
        }
        (previous ? previous->m_pNext : list->m_pFirst) = t->m_pNext;
        if (list->m_pCurrent == t)
            list->m_pCurrent = textures[plan.into[i]];
        delete t;
    }
    list->Reindex();
    return static_cast<std::uint32_t>(removed);
}
