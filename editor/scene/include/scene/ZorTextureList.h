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

class CZorTexture;
class CZorShape;
struct IDirect3DDevice7;

inline constexpr std::uint32_t TEXTURE_NEXT_ID = 0xFFFFFFFFu;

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
    // with `id` (TEXTURE_NEXT_ID: the last identifier plus one) when it is new.
    std::uint32_t Add(const std::string& name, std::uint32_t id);
    // Adds every entry of a BMPNAMES list. An entry naming a picture an earlier one names, under
    // an identifier no texture holds, stays in the list as a texture of its own until the
    // reader has linked the polygons and moves them to the first (FoldRepeatedTextures).
    bool ReadBmpNames(RIFITEM* bmpnames);
    RIFITEM* WriteBmpNames() const;
    // Fills remap[i] = (entry i's own number << 16) | (its texture's identifier & 0xFFFF) for
    // each entry of a BMPLSTST payload, adding missing textures. Entries beyond the payload
    // or the table are not read.
    void RegisterShapeTextures(const std::uint8_t* bmplstst, std::size_t size, std::uint32_t* remap,
                               std::size_t remapCount);
    // Gives the texture `id` the picture of `newName`. A check, when given, sees the texture as
    // it would be (its new size) before anything changes, and a false answer leaves it as it
    // was. False when there is no such texture or the check refused it.
    using ReloadCheck = std::function<bool(const CZorTexture& reloaded)>;
    bool Reload(std::uint32_t id, const std::string& newName, const ReloadCheck& check = {});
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
    std::uint32_t AddWithSize(const std::string& name, std::uint32_t id, std::uint32_t width,
                              std::uint32_t height);
    void Recount();
    void Reindex();

    CZorTexture* m_pFirst = nullptr;
    CZorTexture* m_pLast = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint64_t m_nImageBytes = 0;
    std::uint64_t m_nImageBudget = kTextureImageBudget;
    bool m_bLoadsPictures = true;
    // Keyed by platform::caseFoldKey: two names that differ in a byte other than the case of
    // A to Z (one above 0x7F included) are two textures.
    std::unordered_map<std::string, CZorTexture*> m_ByName;
    std::unordered_map<std::uint32_t, CZorTexture*> m_ById;
};

// Drops every texture no polygon (nor animation frame) of the shapes and their sub-shapes uses,
// renumbers the rest 1, 2, 3, ... and updates the polygons. Returns the number removed.
std::uint32_t RemoveUnusedTextures(CZorTextureList* list, CZorShape* firstShape);

// Keeps one texture per picture: every texture whose name (A-Z folded) an earlier one of the
// list has is removed, and the polygons and animation frames of the shapes (and sub-shapes)
// that use it take the earlier one, with their coordinates where they are on the picture.
// Shapes with a polygon that moved go into `moved` when given. Returns the number removed.
std::uint32_t FoldRepeatedTextures(CZorTextureList* list, CZorShape* firstShape,
                                   std::unordered_set<const CZorShape*>* moved = nullptr);
