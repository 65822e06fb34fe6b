/*
 * Fills a tree of the scene's lights under two roots: one node for each light in the light set's
 * linked list, and one for each placed-light node that has a light, each with rows describing it.
 * Placed lights get a further group with their type, on/off timing and owning object. Without a
 * scene or a light set both roots stay empty, and after filling each root is sorted by its text.
 */
#include <QTreeWidget>
#include <dialogs/LightBrowserDlg.h>
#include <platform/GameTextQt.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace dialogs {

namespace {

QTreeWidgetItem* addLight(QTreeWidgetItem* root, CZorLight2* light) {
    // The number is cast to int before subtracting, so light number 3 shows as Index 2 and 0 shows
    // as Index -1 rather than wrapping.
    auto* item =
        CBrowseItemsDlg::AddItem(root, QString::asprintf("Index %d", int(light->m_dwLightNumber) - 1), light);
    const float* p = light->m_vLightPosition;
    CBrowseItemsDlg::AddItem(
        item, QString::asprintf("Position : (%ld, %ld, %ld)", long(items::TruncateToInt32(p[0])),
                                long(items::TruncateToInt32(p[1])), long(items::TruncateToInt32(p[2]))));
    // Brightness is read as a value with 16 fraction bits, so 98304 shows as 1.500000.
    CBrowseItemsDlg::AddItem(item, QString::asprintf("Brightness : %f", light->m_dwBrightness / 65536.0));
    const D3DCOLORVALUE& c = light->m_Light.dcvDiffuse;
    CBrowseItemsDlg::AddItem(item, QString::asprintf("RGBColor : <%0.3f,%0.3f,%0.3f>", c.r, c.g, c.b));
    CBrowseItemsDlg::AddItem(item, (light->m_dwEngineFlags & LIGHT_ENGINE_NONSPECULAR)
                                       ? "Non-specular light source"
                                       : "Specular light source");
    CBrowseItemsDlg::AddItem(item, QString::asprintf("Range [in mm] : %f", double(light->m_Light.dvRange)));
    // Flag words are shown as eight hex digits, and only when non-zero.
    if (light->m_dwEngineFlags)
        CBrowseItemsDlg::AddItem(
            item, QString::asprintf("Engine Flags : %08lx", (unsigned long)light->m_dwEngineFlags));
    if (light->m_dwLocalFlags)
        CBrowseItemsDlg::AddItem(
            item, QString::asprintf("Local Flags : %08lx", (unsigned long)light->m_dwLocalFlags));
    if (!(light->m_dwLocalFlags & LIGHT_LOCAL_RUNTIME))
        CBrowseItemsDlg::AddItem(item, "Light is never active (no runtime light)");
    return item;
}

void addPlacedDetails(QTreeWidgetItem* item, const CZorPlacedObjectLight2* light, const CZorObject2* owner) {
    static const char* kTypes[] = {"Standard light properties", "Strobe light properties",
                                   "Flicker light properties"};
    static const char* kOnOff[] = {"OnOff type : Standard", "OnOff type : Fade", "OnOff type : Flicker"};
    // Type and on/off indices 0 to 2 pick from the tables; any higher value gets an unknown row
    // instead of reading past them.
    auto* type =
        CBrowseItemsDlg::AddItem(item, light->m_dwLightType < 3 ? kTypes[light->m_dwLightType] : "<unknown>");
    CBrowseItemsDlg::AddItem(type, light->m_dwOnOffType < 3 ? kOnOff[light->m_dwOnOffType]
                                                            : "OnOff type : unknwon");
    CBrowseItemsDlg::AddItem(type, QString::asprintf("Fade-up time : %d msec", int(light->m_dwFadeUpTime)));
    CBrowseItemsDlg::AddItem(type,
                             QString::asprintf("Fade-down time : %d msec", int(light->m_dwFadeDownTime)));
    CBrowseItemsDlg::AddItem(type, QString::asprintf("Up time : %d msec", int(light->m_dwUpTime)));
    CBrowseItemsDlg::AddItem(type, QString::asprintf("Down time : %d msec", int(light->m_dwDownTime)));
    CBrowseItemsDlg::AddItem(type, QString::asprintf("Start time : %d msec", int(light->m_dwStartTime)));
    // A null owner and an owner without a name both end in the same row.
    if (owner && owner->GetName())
        CBrowseItemsDlg::AddItem(
            item, QString("Associated object : %1").arg(platform::gameTextToQString(owner->GetName())));
    else
        CBrowseItemsDlg::AddItem(item, "No associated object !");
}

} // namespace

CLightBrowserDlg::CLightBrowserDlg(QWidget* parent, CZorScene2* scene)
    : CBrowseItemsDlg(parent, "Light Source Browser", "Available Lights"), m_pScene(scene) {
    setObjectName("LightBrowserDlg");
}

void CLightBrowserDlg::OnInitDialog() {
    CBrowseItemsDlg::OnInitDialog();
    QTreeWidget* tree = Tree();
    m_pStaticRoot = AddRoot(tree, "Static Lights", "browselights");
    m_pPlacedRoot = AddRoot(tree, "Placed Object Lights (dynamic)", "object");
    CLightSet* set = m_pScene ? m_pScene->m_pLightSet : nullptr;
    if (!set)
        return;
    for (CZorLight2* light = set->GetFirstLight(); light; light = light->m_pNext)
        addLight(m_pStaticRoot, light);
    // Nodes without a light are passed over; each placed light also gets the same basic rows as a
    // static one.
    for (PLACEDLIGHTNODE* node = set->GetFirstObjectLightPosition(); node; node = node->pNext)
        if (node->pLight)
            addPlacedDetails(addLight(m_pPlacedRoot, node->pLight), node->pLight, node->pOwner);
    // Sorting compares text, so Index 10 comes before Index 2.
    m_pStaticRoot->sortChildren(0, Qt::AscendingOrder);
    m_pPlacedRoot->sortChildren(0, Qt::AscendingOrder);
}

} // namespace dialogs
