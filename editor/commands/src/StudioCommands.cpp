/*
 * Connects the scene's selection to an external texture studio and object gallery, reached through
 * global function pointers. Each command checks the scene and the pointers it will call, then
 * collects the selected polygons into a POLYSET. The studio path opens with that set, frees it,
 * then displays. When display returns an edited set, it is written back into the scene, new
 * textures get surfaces on the document's device, and refused textures are reported afterwards.
 * The gallery paths call open, display and close in that order, passing display's value on to
 * close.
 */
#include <bindings/ModuleSlots.h>
#include <commands/CommandIds.h>
#include <commands/CommandWindow.h>
#include <commands/StudioCommands.h>
#include <platform/CmdUI.h>
#include <platform/Prompts.h>
#include <scene/TextureFit.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/ZorScene2.h>

CStudioCommands::CStudioCommands(CLevelDocument& document, CommandWindow& window)
    : CSceneCommands(document, window) {
    onCommand(ID_EDIT_IN_TEXTURE_STUDIO, [this] { OnEditInTextureStudio(); });
    // The menu item needs only a selection. The handler also needs all three studio pointers and
    // returns quietly without them.
    onUpdate(ID_EDIT_IN_TEXTURE_STUDIO,
             [this](platform::ui::CCmdUI* ui) { ui->Enable(Scene() && Scene()->m_pSelection); });
    onCommand(ID_ADD_OBJECT_TO_GALLERY, [this] { OnAddObjectToGallery(); });
    onUpdate(ID_ADD_OBJECT_TO_GALLERY, [this](platform::ui::CCmdUI* ui) {
        // Enabling checks only the open pointer. The handler returns quietly if display or close
        // is missing.
        ui->Enable(Scene() && Scene()->m_pSelection && g_pfnOpenObjectGallery);
    });
    onCommand(ID_GALLERY, [this] { OnGallery(); });
    onUpdate(ID_GALLERY, [this](platform::ui::CCmdUI* ui) { ui->Enable(Scene() && g_pfnOpenObjectGallery); });
}

void CStudioCommands::OnEditInTextureStudio() {
    CZorScene2* scene = Scene();
    if (!scene || !scene->m_pSelection || !g_pfnOpenTextureStudio || !g_pfnDisplayTextureStudio ||
        !g_pfnCloseTextureStudio)
        return;
    // A null set ends the command before the studio is opened.
    POLYSET* set = scene->CollectSelectedPolygons();
    if (!set)
        return;
    g_pfnOpenTextureStudio(m_window.WindowHandle(), set);
    // The collected set is freed before display. Any edits come back as a separate set through
    // display's out parameter.
    FreePolySet(set);
    POLYSET* edited = nullptr;
    bool changed = false;
    std::size_t refused = 0;
    std::size_t listFull = 0;
    if (g_pfnDisplayTextureStudio(&edited) && edited) {
        scene->m_bBusy = 1;
        const PolySetWriteBack written = ApplyPolySet(*scene, *edited);
        if (written.texturesAdded && scene->m_pTextures) {
            // Surfaces are made only when the write-back added textures, a list exists and the
            // document yields a device. The device reference is released straight after.
            if (IDirect3DDevice7* device = m_document.AcquireDevice()) {
                scene->m_pTextures->CreateSurfaces(device);
                device->Release();
            }
        }
        scene->m_bBusy = 0;
        changed = written.polygonsChanged;
        refused = written.texturesRefused;
        listFull = written.texturesListFull;
    }
    // The studio is closed whether or not display produced an edited set.
    g_pfnCloseTextureStudio();
    // A content edit only when polygons changed. Otherwise a display edit leaves the level
    // unmodified.
    Edited(changed ? CLevelDocument::EditContent : CLevelDocument::EditDisplay);
    // The studio refuses such an image where it is chosen; the level's picture of that name may
    // still be larger than the one the studio read.
    if (refused) {
        const std::string text =
            "The texture chosen in the studio was not given: " + scene::NotFittingReason(refused);
        MessageBoxA(m_window.WindowHandle(), text.c_str(), "Texture Polygons", MB_OK);
    }
    if (listFull) {
        const std::string text = "The texture chosen in the studio was not given: " + scene::TextureListFullReason();
        MessageBoxA(m_window.WindowHandle(), text.c_str(), "Texture Polygons", MB_OK);
    }
}

void CStudioCommands::OnAddObjectToGallery() {
    CZorScene2* scene = Scene();
    if (!scene || !g_pfnOpenObjectGallery || !g_pfnDisplayObjectGallery || !g_pfnCloseObjectGallery)
        return;
    POLYSET* set = scene->CollectSelectedPolygons();
    if (!set)
        return;
    g_pfnOpenObjectGallery(m_window.WindowHandle());
    // Close receives whatever display left in value, or 0 if display did not set it.
    DWORD value = 0;
    g_pfnDisplayObjectGallery(set, &value);
    g_pfnCloseObjectGallery(value);
    // Here the set is freed only after the gallery has closed, because display reads it.
    FreePolySet(set);
}

void CStudioCommands::OnGallery() {
    if (!Scene() || !g_pfnOpenObjectGallery || !g_pfnDisplayObjectGallery || !g_pfnCloseObjectGallery)
        return;
    // Unlike adding, browsing checks open's result and stops if it fails. Display gets no polygon
    // set.
    if (!g_pfnOpenObjectGallery(m_window.WindowHandle()))
        return;
    DWORD value = 0;
    g_pfnDisplayObjectGallery(nullptr, &value);
    g_pfnCloseObjectGallery(value);
}
