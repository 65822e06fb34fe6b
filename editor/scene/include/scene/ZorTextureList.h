#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <scene/RenderFlags.h>
#include <scene/TextureImages.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CZorTexture;
class CZorShape;
struct IDirect3DDevice7;

inline constexpr std::uint32_t TEXTURE_NEXT_ID = 0xFFFFFFFFu;
// What a level file keeps: polygons name their texture in 16 bits, and BMPNAMES counts the list
// in 16 bits. A new identifier lies from 1 to kLargestTextureId; a list holds at most
// kMaxTextures textures.
inline constexpr std::uint32_t kLargestTextureId = 0xFFFFu;
inline constexpr std::uint32_t kMaxTextures = 0xFFFFu;

// The scene's textures in insertion order, identifiers normally 1, 2, 3, ... Names and
// identifiers are also kept in hash indexes, so loading a list of tens of thousands of names and
// looking textures up while drawing stay linear in the list; the indexes hold the first texture
// of the chain with a given name (without regard to ASCII case) or identifier.
class CZorTextureList {
public:
    CZorTextureList() = default;
    virtual ~CZorTextureList();
    CZorTextureList(const CZorTextureList&) = delete;
    CZorTextureList& operator=(const CZorTextureList&) = delete;

    // The identifier of the texture of that name (compared without regard to case), adding it
    // with `id` (TEXTURE_NEXT_ID: NewId()) when it is new. A new texture the list cannot take
    // (IsFull()) is not added: the answer is then TEXTURE_NEXT_ID and nothing changes.
    std::uint32_t Add(const std::string& name, std::uint32_t id);
    // The identifier a new texture is given: the last identifier plus one, as long as that is
    // free and fits 16 bits; else the lowest free one from 1. 0 when the list can take no more.
    std::uint32_t NewId() const;
    // Whether a new texture would pass what a level file keeps: kMaxTextures textures, or no
    // identifier from 1 to kLargestTextureId left free.
    bool IsFull() const { return NewId() == 0; }
    // Adds every entry of a BMPNAMES list. An entry naming a picture an earlier one names, under
    // an identifier no texture holds, stays in the list as a texture of its own until the
    // reader has linked the polygons and moves them to the first (FoldRepeatedTextures).
    bool ReadBmpNames(RIFITEM* bmpnames);
    RIFITEM* WriteBmpNames() const;
    // Fills remap[i] = (entry i's own number << 16) | (its texture's identifier & 0xFFFF) for
    // each entry of a BMPLSTST payload, adding missing textures. Entries beyond the payload
    // or the table are not read. Returns the number of entries whose texture the list could not
    // take (IsFull); their polygons are given no texture (remap to 0).
    std::size_t RegisterShapeTextures(const std::uint8_t* bmplstst, std::size_t size, std::uint32_t* remap,
                               std::size_t remapCount);
    // Gives the texture `id` the picture of `newName`. A check, when given, sees the texture as
    // it would be (its new size) before anything changes, and a false answer leaves it as it
    // was. False when there is no such texture or the check refused it.
    using ReloadCheck = std::function<bool(const CZorTexture& reloaded)>;
    bool Reload(std::uint32_t id, const std::string& newName, const ReloadCheck& check = {});
    // The same for a texture of the list, found by itself: a texture whose identifier an
    // earlier one holds too is not the one FindById gives.
    bool Reload(CZorTexture* texture, const std::string& newName, const ReloadCheck& check = {});
    // FindById gives the texture an identifier means: the first of the list that holds it.
    CZorTexture* FindById(std::uint32_t id) const;
    CZorTexture* FindByOldId(std::uint32_t id) const;
    CZorTexture* FindByName(const std::string& name) const;
    void Remove(CZorTexture* texture);
    // Removes every texture after the first `count` (those added by a merge that did not happen).
    void KeepFirst(std::uint32_t count);

    void CreateSurfaces(IDirect3DDevice7* device);
    void ReleaseSurfaces();
    void ResetStages(IDirect3DDevice7* device);
    void BindPolygonTexture(IDirect3DDevice7* device, std::uint32_t textureId, std::uint32_t viewFlags,
                            std::uint32_t polygonFlags);

    CZorTexture* First() const { return m_pFirst; }
    std::uint32_t Count() const { return m_nCount; }
    // The bytes the textures' own decoded pictures take, held within the budget (by default
    // kTextureImageBudget); a picture that would pass it is not decoded.
    std::uint64_t ImageBytes() const { return m_nImageBytes; }
    void SetImageBudget(std::uint64_t bytes) { m_nImageBudget = bytes; }
    // Whether textures added from now on read their pictures (the default). A reader that never
    // draws (a tool that lists, counts or resaves a level) turns it off: the names and stored
    // sizes are kept, and no picture is looked for, so none is reported missing.
    void SetLoadsPictures(bool load) { m_bLoadsPictures = load; }
    bool LoadsPictures() const { return m_bLoadsPictures; }
    CZorTexture* m_pCurrent = nullptr;

private:
    friend std::uint32_t RemoveUnusedTextures(CZorTextureList* list, CZorShape* firstShape);
    friend std::uint32_t FoldRepeatedTextures(CZorTextureList* list, CZorShape* firstShape,
                                              std::unordered_set<const CZorShape*>* moved);

    void AppendRepeat(const std::string& name, std::uint32_t id);
    // The texture of the name, added when new; NULL when a new one is refused (IsFull).
    CZorTexture* AddWithSize(const std::string& name, std::uint32_t id, std::uint32_t width,
                             std::uint32_t height);
    void Recount();
    void Reindex();

    CZorTexture* m_pFirst = nullptr;
    CZorTexture* m_pLast = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint64_t m_nImageBytes = 0;
    std::uint64_t m_nImageBudget = kTextureImageBudget;
    bool m_bLoadsPictures = true;
    // No identifier below this one is free: adding only takes identifiers, so the search for the
    // lowest free one goes on from here until a texture goes (Reindex).
    mutable std::uint32_t m_nFreeFrom = 1;
    // Keyed by platform::caseFoldKey: two names that differ in a byte other than the case of
    // A to Z (one above 0x7F included) are two textures.
    std::unordered_map<std::string, CZorTexture*> m_ByName;
    std::unordered_map<std::uint32_t, CZorTexture*> m_ById;
};

// What RemoveUnusedTextures does, worked out before anything changes. A polygon (or animation
// frame) uses the texture its identifier means (FindById); each texture's use count and previous
// identifier are set, and the textures in use are numbered 1, 2, 3, ... in list order.
struct UnusedTexturesPlan {
    std::vector<std::pair<const CZorTexture*, std::uint32_t>> kept; // texture, its new identifier
    std::unordered_map<std::uint32_t, std::uint32_t> renumbered;    // old identifier -> new one
    std::uint32_t removed = 0;
};
UnusedTexturesPlan PlanUnusedTextureRemoval(CZorTextureList* list, const CZorShape* firstShape);

// Drops every texture no polygon (nor animation frame) of the shapes and their sub-shapes uses,
// renumbers the rest 1, 2, 3, ... and updates the polygons. Returns the number removed.
std::uint32_t RemoveUnusedTextures(CZorTextureList* list, CZorShape* firstShape);

// How FoldRepeatedTextures folds a list, given as each texture's name key (A-Z folded) and
// identifier in list order. Of the textures of one name the first that its identifier means is
// kept (the first of the name when none is); every other goes into it (into[i], i itself for a
// kept one). The polygons of an identifier that meant a texture that goes move to the kept
// one's identifier (moves); every other identifier keeps its meaning.
struct TextureFoldEntry {
    std::string key;
    std::uint32_t id = 0;
};
struct TextureFoldPlan {
    std::vector<std::size_t> into;
    std::vector<std::pair<std::uint32_t, std::size_t>> moves; // identifier, entry kept
    std::size_t Removed() const;
};
TextureFoldPlan PlanTextureFold(const std::vector<TextureFoldEntry>& entries);
// The entries of a list as PlanTextureFold takes them.
std::vector<TextureFoldEntry> TextureFoldEntries(const CZorTextureList& list);

// Keeps one texture per picture (PlanTextureFold): the polygons and animation frames of the
// shapes (and sub-shapes) on a texture that goes take the kept one, with their coordinates where
// they are on the picture. Shapes with a polygon that moved go into `moved` when given. Returns
// the number of textures removed.
std::uint32_t FoldRepeatedTextures(CZorTextureList* list, CZorShape* firstShape,
                                   std::unordered_set<const CZorShape*>* moved = nullptr);
