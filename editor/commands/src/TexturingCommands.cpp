/*
 * Registers and runs the texturing commands. These assign textures, edit UV coordinates, flip
 * normals and polygon flags on the selection, and manage the level's texture list. Polygon edits
 * go to scene functions that report what they changed. Each handler turns that report into a
 * content edit or, when nothing changed, a display edit that leaves the level unmodified. Commands
 * that change the texture list then call FollowTextureSizes so polygons take their textures'
 * sizes, and rebuild device surfaces. Out-of-memory while loading textures is caught and reported
 * while keeping what was loaded, and refused names are gathered into one message per kind after
 * the edit.
 */
#include <commands/CommandIds.h>
#include <commands/CommandWindow.h>
#include <commands/TexturingCommands.h>
#include <cstdio>
#include <dialogs/ModalRunner.h>
#include <dialogs/ReplaceTexturesDlg.h>
#include <dialogs/RotateUVDlg.h>
#include <dialogs/TexOpDlg.h>
#include <new>
#include <platform/CmdUI.h>
#include <platform/GameText.h>
#include <platform/PathLookupBatch.h>
#include <platform/Prompts.h>
#include <scene/LevelRange.h>
#include <scene/TextureFit.h>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <uikit/ResourceFileDialog.h>
#include <vector>

namespace {

// Shown when loading textures throws bad_alloc. Loading stops at that point, and earlier textures
// remain.
constexpr const char* kTexturesOutOfMemory =
    "There is not enough memory to load the textures.\r\nThe level's other textures are kept.";

} // namespace

namespace {
using platform::ui::CCmdUI;
} // namespace

CTexturingCommands::CTexturingCommands(CLevelDocument& document, CommandWindow& window)
    : CSceneCommands(document, window) {
    // One updater is shared by the nine selection-based commands and branches on the command id it
    // is asked about.
    auto texturingOps = [this](CCmdUI* ui) { OnUpdateTexturingOps(ui); };
    onCommand(ID_ASSIGN_TEXTURE, [this] { OnAssignTexture(); });
    onCommand(ID_SCALE_UV, [this] { OnScaleUV(); });
    onCommand(ID_SHIFT_UV, [this] { OnShiftUV(); });
    onCommand(ID_ROTATE_UV, [this] { OnRotateUV(); });
    onCommand(ID_FLIP_NORMALS, [this] { OnFlipNormals(); });
    onCommand(ID_FLIP_TRANSPARENCY, [this] { OnFlipPolygonFlag(POLYFLAG_TRANSLUCENT); });
    onCommand(ID_FLIP_DOUBLESIDED, [this] { OnFlipPolygonFlag(POLYFLAG_DOUBLESIDED); });
    onCommand(ID_FLIP_VISIBILITY, [this] { OnFlipPolygonFlag(POLYFLAG_INVISIBLE); });
    onCommand(ID_FLIP_LIGHTFX, [this] { OnFlipPolygonFlag(POLYFLAG_NOLIGHTING); });
    for (UINT id : {ID_ASSIGN_TEXTURE, ID_SCALE_UV, ID_SHIFT_UV, ID_ROTATE_UV, ID_FLIP_NORMALS,
                    ID_FLIP_TRANSPARENCY, ID_FLIP_DOUBLESIDED, ID_FLIP_VISIBILITY, ID_FLIP_LIGHTFX})
        onUpdate(id, texturingOps);
    onCommand(ID_ADD_TEXTURES, [this] { OnAddTextures(); });
    onCommand(ID_REPLACE_TEXTURE, [this] { OnReplaceTexture(); });
    // Replace needs a texture list with at least one texture.
    onUpdate(ID_REPLACE_TEXTURE, [this](CCmdUI* ui) {
        ui->Enable(Scene() && Scene()->m_pTextures && Scene()->m_pTextures->Count() > 0);
    });
    onCommand(ID_DELETE_UNUSED_TEXTURES, [this] { OnDeleteUnusedTextures(); });
    onCommand(ID_FIND_UNTEXTURED, [this] { OnFindUntexturedPolygons(); });
    onCommand(ID_SELECT_SIMILAR, [this] { OnSelectSimilar(); });
    onUpdate(ID_SELECT_SIMILAR, [this](CCmdUI* ui) {
        const CSelectionItem* head = Scene() ? Scene()->m_pSelection : nullptr;
        // Select Similar needs both a selected polygon and a selected object, plus a current
        // texture in the list.
        ui->Enable(head && head->CountOfType(SELITEM_POLYGON) && head->CountOfType(SELITEM_OBJECT) &&
                   Scene()->m_pTextures && Scene()->m_pTextures->m_pCurrent);
    });
    for (UINT id : {ID_ADD_TEXTURES, ID_DELETE_UNUSED_TEXTURES, ID_FIND_UNTEXTURED})
        onUpdate(id, [this](CCmdUI* ui) { EnableWithScene(ui); });
}

void CTexturingCommands::OnUpdateTexturingOps(CCmdUI* ui) {
    const CSelectionItem* head = Scene() ? Scene()->m_pSelection : nullptr;
    if (!head) {
        ui->Enable(false);
        return;
    }
    // With any polygon selected, every texturing command is enabled. Assign also needs a current
    // texture to give.
    if (head->CountOfType(SELITEM_POLYGON)) {
        const bool needsTexture = ui->m_nID == ID_ASSIGN_TEXTURE;
        ui->Enable(!needsTexture || (Scene()->m_pTextures && Scene()->m_pTextures->m_pCurrent));
        return;
    }
    // With no polygon selected, only Flip Normals can be enabled, and only when an object is
    // selected.
    ui->Enable(ui->m_nID == ID_FLIP_NORMALS && head->CountOfType(SELITEM_OBJECT) != 0);
}

CZorTextureList* CTexturingCommands::GetTextureList() const {
    return Scene() ? Scene()->m_pTextures : nullptr;
}

// Expects a scene with a texture list. Without a device nothing is made. The device is released on
// both paths, and bad_alloc is rethrown for the caller to report.
void CTexturingCommands::CreateTextureSurfaces() {
    if (IDirect3DDevice7* device = m_document.AcquireDevice()) {
        try {
            Scene()->m_pTextures->CreateSurfaces(device);
        } catch (const std::bad_alloc&) {
            device->Release();
            throw;
        }
        device->Release();
    }
}

void CTexturingCommands::OnAssignTexture() {
    if (!Scene())
        return;
    const CZorTextureList* list = GetTextureList();
    // With no list or no current texture, 0 is passed. AssignPlanarTexture's result alone decides
    // the edit kind.
    const std::uint32_t id = list && list->m_pCurrent ? list->m_pCurrent->m_dwId : 0;
    // A refused assignment (told by the scene) leaves the level as it was.
    Edited(AssignPlanarTexture(*Scene(), id) ? CLevelDocument::EditContent : CLevelDocument::EditDisplay);
}

// Shift and scale share their dialog; Cancel changes nothing and leaves the level unmodified.
void CTexturingCommands::RunUVDialog(bool scale) {
    if (!Scene())
        return;
    dialogs::CTexOpDlg dialog(m_window.DialogParent());
    dialog.m_strCaption = scale ? "Scale UV" : "Shift UV";
    dialog.m_strPrompt = scale ? "Please specify UV Scaling Factor" : "Please specify UV Offset";
    dialog.m_strULabel = scale ? "U-Factor" : "U-Offset";
    dialog.m_strVLabel = scale ? "V-Factor" : "V-Offset";
    // Both fields start neutral: factors of 1 for scaling, offsets of 0 for shifting.
    dialog.m_fU = dialog.m_fV = scale ? 1.0f : 0.0f;
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    const CoordinateEdit edit = scale ? ScaleSelectedUV(*Scene(), dialog.m_fU, dialog.m_fV)
                                      : ShiftSelectedUV(*Scene(), dialog.m_fU, dialog.m_fV);
    // A zero polygon count gives a display edit. Kept pairs are reported after the edit either
    // way.
    Edited(edit.polygons ? CLevelDocument::EditContent : CLevelDocument::EditDisplay);
    TellPairsKept(edit.pairsKept, scale ? "Scale UV" : "Shift UV");
}

void CTexturingCommands::TellPairsKept(std::uint32_t pairs, const char* caption) {
    // Nothing is shown when no pair was kept.
    if (!pairs)
        return;
    // Singular and plural are worded apart. A count of 1 gives "1 pair ... was"; a count of 3
    // gives "3 pairs ... were".
    const std::string text =
        (pairs == 1 ? std::string("1 pair of texture coordinates was")
                    : std::to_string(pairs) + " pairs of texture coordinates were") +
        " left as they were: the result would pass the largest number a level can hold in texels of "
        "the polygon's texture.";
    MessageBoxA(m_window.WindowHandle(), text.c_str(), caption, MB_OK);
}

void CTexturingCommands::OnScaleUV() {
    RunUVDialog(true);
}

void CTexturingCommands::OnShiftUV() {
    RunUVDialog(false);
}

void CTexturingCommands::OnRotateUV() {
    if (!Scene())
        return;
    dialogs::CRotateUVDlg dialog(m_window.DialogParent());
    // The dialog opens at the UV centre (0.5, 0.5) with no angle, turning clockwise.
    dialog.m_fCentreU = dialog.m_fCentreV = 0.5f;
    dialog.m_fAngle = 0;
    dialog.m_nDirection = dialogs::CRotateUVDlg::Clockwise;
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    const CoordinateEdit edit = RotateSelectedUV(*Scene(), dialog.m_fCentreU, dialog.m_fCentreV,
                                                 dialog.m_fAngle, dialog.m_nDirection);
    Edited(edit.polygons ? CLevelDocument::EditContent : CLevelDocument::EditDisplay);
    TellPairsKept(edit.pairsKept, "Rotate UV Coordinates");
}

void CTexturingCommands::OnFlipNormals() {
    if (!Scene())
        return;
    // Reported as a content edit even when nothing selected could be flipped.
    FlipSelectedNormals(*Scene());
    Edited(CLevelDocument::EditContent);
}

void CTexturingCommands::OnFlipPolygonFlag(std::uint32_t bit) {
    if (!Scene())
        return;
    // The bit is fixed at registration: translucent, double-sided, invisible or no-lighting, each
    // flipped on the selected polygons.
    FlipSelectedPolygonFlag(*Scene(), bit);
    Edited(CLevelDocument::EditContent);
}

void CTexturingCommands::OnAddTextures() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    // The game folder is read once. It roots the file dialog and is stripped from each chosen
    // path.
    const std::string gameFolder = m_document.GameFolder();
    uikit::CResourceFileDialog dialog(true, gameFolder, m_window.DialogParent());
    // A cancelled dialog adds nothing.
    if (dialog.DoModal() != IDOK)
        return;
    // A level with no list gets an empty one before anything is added. It stays even if every name
    // is refused.
    if (!scene->m_pTextures)
        scene->m_pTextures = new CZorTextureList();
    // Out of memory, the textures added so far stay in the level (each with its picture or the
    // built-in one) and the rest are not added.
    TextureFailureBatch failures; // the files that cannot be opened or do not fit: one message each kind
    platform::PathLookupBatch lookups;
    std::vector<std::string> refused; // textures whose size the polygons naming them do not fit
    std::size_t notFitting = 0;
    std::vector<std::string> overflowing; // textures the list could not take

    try {
        // Each name is a copy, so stripping it leaves the dialog's list untouched.
        for (std::string name : dialog.GetPathNames()) {
            uikit::StripGraphicsFolder(name, gameFolder);
            // A path that stripping empties is skipped without a message.
            if (name.empty())
                continue;
            // The level names its textures in the game's code page (see fileNameToGameText).
            const platform::GameTextEncoding levelName = platform::fileNameToGameText(name);
            // A name the code page cannot hold gets its own message and is skipped. The other
            // names still go on.
            if (!levelName.ok) {
                AfxMessageBox(platform::refusedCharacterMessage(levelName), MB_OK);
                continue;
            }
            // The two outcomes are checked apart, and each kind of refusal is gathered for its own
            // message.
            const TextureAddition addition = AddTextureIfItFits(*scene, levelName.bytes);
            if (addition.listFull)
                overflowing.push_back(levelName.bytes);
            if (addition.notFitting) {
                refused.push_back(levelName.bytes);
                // The counts add up over all refused textures. For example, 2 and 3 give 5 in the
                // reason text.
                notFitting += addition.notFitting;
            }
        }
        // Surfaces are built once, after every name has been handled.
        CreateTextureSurfaces();
    } catch (const std::bad_alloc&) {
        // The failing name and those after it are not added. The sizing, edit and messages below
        // still run.
        AfxMessageBox(kTexturesOutOfMemory, MB_OK);
    }
    // Polygons that named a texture the level did not list until now take its size.
    FollowTextureSizes(*scene);
    // A content edit is reported even when every name was refused.
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
    if (!refused.empty())
        AfxMessageBox("These textures were not added: " + scene::NameList(refused) + "\r\n" +
                          scene::NotFittingReason(notFitting),
                      MB_OK);
    if (!overflowing.empty())
        AfxMessageBox("These textures were not added: " + scene::NameList(overflowing) + "\r\n" +
                          scene::TextureListFullReason(),
                      MB_OK);
}

void CTexturingCommands::OnReplaceTexture() {
    CZorScene2* scene = Scene();
    if (!scene || !scene->m_pTextures)
        return;
    dialogs::CReplaceTexturesDlg dialog(m_window.DialogParent(), scene->m_pTextures, m_document.GameFolder());
    dialog.m_pScene = scene;
    // The dialog's return value is ignored. Only m_nReplaced decides what follows.
    dialogs::RunModal(dialog);
    // A picture of another size is written with its own size from now on.
    if (dialog.m_nReplaced > 0)
        FollowTextureSizes(*scene);
    try {
        // Surfaces are rebuilt whether or not anything was replaced.
        CreateTextureSurfaces();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(kTexturesOutOfMemory, MB_OK);
    }
    // Only a texture taken from another file changes the level; closing the dialog without
    // replacing anything leaves it unmodified.
    Edited(dialog.m_nReplaced > 0 ? CLevelDocument::EditContent : CLevelDocument::EditDisplay);
}

void CTexturingCommands::OnDeleteUnusedTextures() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    // Renumbering may give a polygon that names no texture one whose size it does not fit.
    if (const std::size_t notFitting = PolygonsNotFittingUnusedRemoval(*scene)) {
        const std::string text = "No textures were removed: " + scene::NotFittingReason(notFitting);
        MessageBoxA(m_window.WindowHandle(), text.c_str(), "Remove unused textures", MB_OK);
        return;
    }
    const std::uint32_t removed =
        scene->m_pTextures ? RemoveUnusedTextures(scene->m_pTextures, scene->m_pShapes) : 0;
    // Renumbering may give a polygon that named no texture one, with or without a removal: such a
    // polygon takes its new texture's size at once.
    FollowTextureSizes(*scene);
    // 64 bytes hold the text with any 32-bit count.
    char text[64];
    std::snprintf(text, sizeof text, "%u Textures removed.", removed);
    MessageBoxA(m_window.WindowHandle(), removed ? text : "There are no unused textures.",
                "Remove unused textures", MB_OK);
    // Content and selection edits are reported even when nothing was removed.
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
}

void CTexturingCommands::OnFindUntexturedPolygons() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    // The scene returns the count, and the selection edit follows whether or not any were found.
    const std::uint32_t found = scene->FindUntexturedPolygons();
    char text[64];
    std::snprintf(text, sizeof text, "%u untextured polys in scene !", found);
    MessageBoxA(m_window.WindowHandle(), found ? text : "All polygons are textured !",
                "Find untextured polys", MB_OK);
    Edited(CLevelDocument::EditSelection);
}

void CTexturingCommands::OnSelectSimilar() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    // m_bBusy is held from reading the selection until the new selection is built.
    scene->m_bBusy = 1;
    CZorPolygon2* polygon = nullptr;
    CZorObject2* owner = nullptr;
    std::vector<CZorObject2*> objects;
    // Only the first selected polygon is the sample, with its owner. Every selected object is
    // gathered.
    for (CSelectionItem* node = scene->m_pSelection; node; node = node->m_pNext) {
        if (node->GetType() == SELITEM_POLYGON && !polygon) {
            polygon = static_cast<CZorPolygon2*>(node->m_pItem);
            owner = node->GetOwner();
        } else if (node->GetType() == SELITEM_OBJECT) {
            objects.push_back(static_cast<CZorObject2*>(node->m_pItem));
        }
    }
    // Cleared only after the walk above, because the loop reads the selection's nodes.
    scene->DeleteSelection();
    // The polygon and owner stay null when no polygon was selected. The updater enables this
    // command only with a polygon and an object selected.
    scene->SelectSimilarPolygons(polygon, owner, objects.data(), std::uint32_t(objects.size()));
    scene->m_bBusy = 0;
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
}
