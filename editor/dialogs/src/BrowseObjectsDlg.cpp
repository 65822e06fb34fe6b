/*
 * Fills the browse tree for a scene's objects under two roots, one for modules and one for placed
 * objects. Each object row points at its CZorObject2, so choosing it enables the actions. Beneath
 * it are detail rows: position, enabled state, polygon and vertex counts, and the placed-light
 * index when there is one. Both roots' object rows are sorted by shown name after filling.
 */
#include <QTreeWidget>
#include <dialogs/BrowseObjectsDlg.h>
#include <platform/GameTextQt.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace dialogs {

namespace {
// The bit of m_dwModuleFlags that the Enabled line reports as yes.
constexpr std::uint32_t kEnabledModuleFlag = 0x8000;

// The bit of m_dwFlags that gives a module the start-game icon. Placed objects always get the
// object icon, whatever their flags.
constexpr std::uint32_t kStartModuleFlag = 0x100;

void addObject(QTreeWidgetItem* root, CZorObject2* object, bool placed) {
    const char* icon = placed                                   ? "object"
                       : (object->m_dwFlags & kStartModuleFlag) ? "startgame"
                                                                : "browseobjects";
    // The object pointer becomes the row's data. The detail rows added below pass no data, so
    // choosing them disables the actions.
    auto* item = CBrowseItemsDlg::AddItem(
        root, platform::gameTextToQString(object->GetName() ? object->GetName() : ""), object, icon);
    const float* p = object->m_vPosition;
    // Each coordinate goes through items::TruncateToInt32 before it is printed as a whole number.
    CBrowseItemsDlg::AddItem(
        item, QString::asprintf("Position : (%ld, %ld, %ld)", long(items::TruncateToInt32(p[0])),
                                long(items::TruncateToInt32(p[1])), long(items::TruncateToInt32(p[2]))));
    CBrowseItemsDlg::AddItem(
        item,
        QString::asprintf("Enabled : %s", (object->m_dwModuleFlags & kEnabledModuleFlag) ? "yes" : "no"));
    CBrowseItemsDlg::AddItem(
        item, QString::asprintf("Number of polygons : %ld",
                                long(object->m_pShape ? object->m_pShape->CountPolygons() : 0)));
    CBrowseItemsDlg::AddItem(item,
                             QString::asprintf("Number of vertices : %ld", long(object->m_nVertexCount)));
    if (object->m_pPlacedLights) {
        auto* lights = CBrowseItemsDlg::AddItem(item, "Placed Object Lights", nullptr, "newlight");
        // The shown index is one less than m_dwLightNumber: a stored 1 shows as 0, and a stored 0
        // shows as -1.
        CBrowseItemsDlg::AddItem(
            lights, QString::asprintf("Index : %d", int(object->m_pPlacedLights->m_dwLightNumber) - 1));
    }
}
} // namespace

CBrowseObjectsDlg::CBrowseObjectsDlg(QWidget* parent, CZorScene2* scene)
    : CBrowseItemsDlg(parent, "Browse Objects", "Available Objects"), m_pScene(scene) {
    setObjectName("BrowseObjectsDlg");
}

void CBrowseObjectsDlg::OnInitDialog() {
    CBrowseItemsDlg::OnInitDialog();
    // The roots are created before the scene check, so with no scene the tree still shows two
    // empty roots.
    m_pModuleRoot = AddRoot(Tree(), "Module Objects", "browseobjects");
    m_pPlacedRoot = AddRoot(Tree(), "Placed Objects", "object");
    if (!m_pScene)
        return;
    for (CZorObject2* module = m_pScene->m_pModules; module; module = module->m_pNext)
        addObject(m_pModuleRoot, module, false);
    for (CZorObject2* object = m_pScene->m_pObjects; object; object = object->m_pNext)
        addObject(m_pPlacedRoot, object, true);
    // Object rows are ordered by their shown name compared as text, not by their order in the
    // scene's lists.
    m_pModuleRoot->sortChildren(0, Qt::AscendingOrder);
    m_pPlacedRoot->sortChildren(0, Qt::AscendingOrder);
}

} // namespace dialogs
