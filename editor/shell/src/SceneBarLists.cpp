// The scene bar's statistics and lists: counting the scene, filling the five pages, and the
// check boxes and texture choice that act on the scene's items.

#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QTreeWidget>
#include <platform/GameTextQt.h>
#include <platform/WaitCursor.h>
#include <scene/DibBitmap.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <shell/SceneBar.h>
#include <uikit/ImageStripCtrl.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// The rows' item data: the item's address as a number and its kind. Rows are matched with the
// live chains by address; the address is never followed.
constexpr int kItemRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
enum ItemKind : int { KIND_OBJECT = 1, KIND_LIGHT, KIND_SOUND, KIND_SPAWN };

QVariant address(const void* item) {
    return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item));
}

// The image list of the objects and lights trees, drawn here: a placed object, a module, a
// light, the start module, a light carried by an object.
QIcon treeImage(int image) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 50, 70));
    switch (image) {
    case CSceneBar::IMG_OBJECT:
        p.setBrush(QColor(230, 170, 90));
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        break;
    case CSceneBar::IMG_MODULE:
    case CSceneBar::IMG_STARTMODULE:
        p.setBrush(image == CSceneBar::IMG_MODULE ? QColor(120, 170, 230) : QColor(110, 200, 120));
        p.drawRect(QRectF(2.5, 4.5, 11, 9));
        if (image == CSceneBar::IMG_STARTMODULE) {
            p.setBrush(QColor(250, 250, 250));
            p.drawPolygon(QPolygonF({QPointF(6, 6.5), QPointF(11, 9), QPointF(6, 11.5)}));
        }
        break;
    case CSceneBar::IMG_LIGHT:
    case CSceneBar::IMG_PLACEDLIGHT:
        p.setBrush(QColor(250, 220, 60));
        p.drawEllipse(QRectF(4.5, 1.5, 7, 8));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(6, 9.5, 4, 3));
        if (image == CSceneBar::IMG_PLACEDLIGHT) {
            p.setBrush(QColor(230, 170, 90));
            p.drawRect(QRectF(1.5, 12.5, 13, 3));
        }
        break;
    default:
        break;
    }
    return QIcon(QPixmap::fromImage(picture));
}

QImage dibImage(const CDibBitmap& dib) {
    if (!dib.Width() || !dib.Height())
        return {};
    QImage image(static_cast<int>(dib.Width()), static_cast<int>(dib.Height()), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < dib.Height(); ++y) {
        const std::uint8_t* row = dib.Row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < dib.Width(); ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return image;
}

// The strip's pictures of the textures: made from a texture's own picture when its cell is
// drawn, and one for all the textures that show the same picture (every missing one shows the
// built-in picture), so a list of tens of thousands of textures costs the strip no pixels.
class TexturePictures {
public:
    uikit::CImageStripCtrl::Picture Of(const CZorTexture& texture) {
        const std::shared_ptr<const CDibBitmap> dib = texture.m_pBitmap;
        auto& picture = m_byBitmap[dib.get()];
        if (!picture)
            picture = std::make_shared<const std::function<QImage()>>(
                [dib] { return dib ? dibImage(*dib) : QImage(); });
        return picture;
    }

private:
    std::unordered_map<const CDibBitmap*, uikit::CImageStripCtrl::Picture> m_byBitmap;
};

// `text` is game text: an item's name as the level holds it (the lights' "Index" texts are ASCII).
QTreeWidgetItem* addRow(QTreeWidget* tree, const std::string& text, const void* item, int kind, int image,
                        std::optional<bool> checked) {
    auto* row = new QTreeWidgetItem(tree, QStringList(platform::gameTextToQString(text)));
    row->setData(0, kItemRole, address(item));
    row->setData(0, kKindRole, kind);
    if (image >= 0)
        row->setIcon(0, treeImage(image));
    if (checked)
        row->setCheckState(0, *checked ? Qt::Checked : Qt::Unchecked);
    else
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    return row;
}

// Where a light is, how far it reaches and, for an object's lamp, whose it is: shown when the
// pointer rests on its row, since the row itself only names its number.
void describeLight(QTreeWidgetItem* row, const CZorLight2& light, const CZorObject2* owner) {
    QString text = QStringLiteral("%1 at %2, %3, %4; range %5")
                       .arg(owner ? QStringLiteral("Lamp") : QStringLiteral("Light"))
                       .arg(double(light.m_vLightPosition[0]))
                       .arg(double(light.m_vLightPosition[1]))
                       .arg(double(light.m_vLightPosition[2]))
                       .arg(light.m_dwRange);
    if (owner && owner->GetName())
        text += QStringLiteral(" (%1)").arg(platform::gameTextToQString(owner->GetName()));
    row->setToolTip(0, text);
}

std::string nameOf(const char* name) {
    return name ? name : "";
}

} // namespace

void CSceneBar::SetScene(CZorScene2* scene) {
    m_pScene = scene;
    UpdateStatistics();
}

void CSceneBar::CountStatistics() {
    if (!m_pScene) {
        for (std::string* text :
             {&m_strFaces, &m_strLights, &m_strObjects, &m_strVertices, &m_strSounds, &m_strSpawns})
            *text = "no scene";
        return;
    }
    unsigned long long vertices = 0, faces = 0;
    for (CZorObject2* chain : {m_pScene->m_pObjects, m_pScene->m_pModules})
        for (CZorObject2* o = chain; o; o = o->m_pNext) {
            vertices += o->m_nVertexCount;
            if (o->m_pShape)
                faces += o->m_pShape->CountPolygons();
        }
    auto text = [](unsigned long long n, const char* what) { return std::to_string(n) + " " + what; };
    m_strObjects = text(std::uint64_t(m_pScene->m_nModules) + m_pScene->m_nObjects, "objects");
    // The lights listed on the Lights page: the set's own lights and the placed-object lights.
    // (The set's light count is the highest light number handed out, which loading and
    // deleting leave above the number of lights.) A scene without a light set has none; the
    // text never keeps the last scene's count.
    unsigned long long lights = 0;
    if (CLightSet* set = m_pScene->m_pLightSet) {
        for (CZorLight2* l = set->GetFirstLight(); l; l = l->m_pNext)
            ++lights;
        LIGHTPOSITION pos = set->GetFirstObjectLightPosition();
        while (pos)
            if (set->GetNextObjectLight(pos))
                ++lights;
    }
    m_strLights = text(lights, "lights");
    m_strVertices = text(vertices, "vertices");
    m_strFaces = text(faces, "faces");
    m_strSpawns = text(m_pScene->m_nSpawnPoints, "spawns");
    m_strSounds = text(m_pScene->m_pSoundManager ? m_pScene->m_pSoundManager->m_dwObjectCount : 0, "sounds");
}

void CSceneBar::UpdateStatistics() {
    UpdateData(true);
    CountStatistics();
    RebuildLists();
    UpdateData(false);
}

void CSceneBar::ClearLists() {
    m_bRebuilding = true;
    for (QTreeWidget* tree : {m_wndObjects, m_wndLights, m_wndGenerators, m_wndSounds})
        tree->clear();
    m_wndTextures->RemoveAll();
    m_bRebuilding = false;
}

void CSceneBar::RebuildLists() {
    platform::ui::CWaitCursor wait;
    QTreeWidget* trees[] = {m_wndObjects, m_wndLights, m_wndGenerators, m_wndSounds};
    for (QTreeWidget* tree : trees)
        tree->setUpdatesEnabled(false);
    // The strip too: drawn once it holds every texture, not again for each one added.
    m_wndTextures->setUpdatesEnabled(false);
    ClearLists();
    m_bRebuilding = true;
    if (m_pScene) {
        for (CZorObject2* m = m_pScene->m_pModules; m; m = m->m_pNext)
            addRow(m_wndObjects, nameOf(m->GetName()), m, KIND_OBJECT,
                   (m->m_dwFlags & OBJFLAG_BASE) ? IMG_STARTMODULE : IMG_MODULE, m->m_bShown != 0);
        for (CZorObject2* o = m_pScene->m_pObjects; o; o = o->m_pNext)
            addRow(m_wndObjects, nameOf(o->GetName()), o, KIND_OBJECT, IMG_OBJECT, o->m_bShown != 0);
        if (CLightSet* set = m_pScene->m_pLightSet) {
            for (CZorLight2* l = set->GetFirstLight(); l; l = l->m_pNext)
                describeLight(addRow(m_wndLights, "Index " + std::to_string(l->m_dwLightNumber), l,
                                     KIND_LIGHT, IMG_LIGHT, l->m_bEnabled),
                              *l, nullptr);
            LIGHTPOSITION pos = set->GetFirstObjectLightPosition();
            while (pos)
                if (CZorPlacedObjectLight2* l = set->GetNextObjectLight(pos))
                    describeLight(addRow(m_wndLights, "Index " + std::to_string(l->m_dwLightNumber), l,
                                         KIND_LIGHT, IMG_PLACEDLIGHT, l->m_bEnabled),
                                  *l, l->m_pOwner);
        }
        if (CZorTextureList* list = m_pScene->m_pTextures) {
            TexturePictures pictures;
            for (CZorTexture* t = list->First(); t; t = t->m_pNext)
                m_wndTextures->AddItem(pictures.Of(*t), t->m_strName, t->m_dwId);
        }
        if (CZorSoundManager* sounds = m_pScene->m_pSoundManager)
            for (CZorSoundObject* s = sounds->m_pObjects; s; s = s->m_pNext)
                addRow(m_wndSounds, nameOf(s->GetName()), s, KIND_SOUND, -1, std::nullopt);
        for (CZorSpawnPoint2* g = m_pScene->m_pSpawnPoints; g; g = g->m_pNext)
            addRow(m_wndGenerators, nameOf(g->GetName()), g, KIND_SPAWN, -1, g->IsVisible());
        // All four by their texts, the lights too ("Index 10" before "Index 5").
        for (QTreeWidget* tree : trees)
            tree->sortItems(0, Qt::AscendingOrder);
    }
    m_bRebuilding = false;
    for (QTreeWidget* tree : trees)
        tree->setUpdatesEnabled(true);
    m_wndTextures->setUpdatesEnabled(true);
}

void CSceneBar::OnItemChanged(QTreeWidgetItem* row, int tab) {
    if (m_bRebuilding || !m_pScene || !row)
        return;
    const quintptr wanted = row->data(0, kItemRole).value<quintptr>();
    const bool on = row->checkState(0) == Qt::Checked;
    bool found = false;
    // The row's item is looked up in the scene as it is now; a row left over from items that
    // are gone finds nothing and changes nothing.
    auto is = [wanted](const void* item) { return reinterpret_cast<quintptr>(item) == wanted; };
    if (tab == TAB_OBJECTS) {
        for (CZorObject2* chain : {m_pScene->m_pModules, m_pScene->m_pObjects})
            for (CZorObject2* o = chain; o && !found; o = o->m_pNext)
                if (is(o)) {
                    o->m_bShown = on ? 1 : 0;
                    found = true;
                }
    } else if (tab == TAB_LIGHTS && m_pScene->m_pLightSet) {
        CLightSet* set = m_pScene->m_pLightSet;
        for (CZorLight2* l = set->GetFirstLight(); l && !found; l = l->m_pNext)
            if (is(l)) {
                l->Enable(on, false);
                found = true;
            }
        LIGHTPOSITION pos = set->GetFirstObjectLightPosition();
        while (pos && !found)
            if (CZorPlacedObjectLight2* l = set->GetNextObjectLight(pos); l && is(l)) {
                l->Enable(on, false);
                found = true;
            }
    } else if (tab == TAB_GENERATORS) {
        for (CZorSpawnPoint2* g = m_pScene->m_pSpawnPoints; g && !found; g = g->m_pNext)
            if (is(g)) {
                g->SetVisible(on);
                found = true;
            }
    }
    if (!found) {
        // The list is older than the scene: show the scene as it is, once the tree is done
        // with the row that reported the change.
        QMetaObject::invokeMethod(
            this, [this] { UpdateStatistics(); }, Qt::QueuedConnection);
        return;
    }
    if (m_redraw)
        m_redraw();
}

void CSceneBar::OnTextureChosen(DWORD textureId) {
    if (!m_pScene || !m_pScene->m_pTextures)
        return;
    // The strip names the texture by its identifier; one that is gone chooses nothing.
    if (CZorTexture* texture = m_pScene->m_pTextures->FindById(textureId))
        m_pScene->m_pTextures->m_pCurrent = texture;
}
