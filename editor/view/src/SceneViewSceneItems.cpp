// The particle generator commands (add and edit through the particle generator sheet).

#include <dialogs/ModalRunner.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <view/ItemRecords.h>
#include <view/SceneView.h>

bool CSceneView::EditParticleGenerator(CZorParticleGenerator* generator) {
    if (!generator)
        return false;
    dialogs::CParticleGeneratorSheet sheet(this);
    FillParticleGeneratorSheet(sheet, *generator);
    if (dialogs::RunModal(sheet) != IDOK)
        return false;
    ApplyParticleGeneratorSheet(sheet, *generator);
    ItemsChanged();
    return true;
}

void CSceneView::OnParticleGeneratorProperties() {
    if (!m_pScene)
        return;
    for (CSelectionItem* node = m_pScene->m_pSelection; node; node = node->m_pNext)
        if (node->GetType() == SELITEM_PARTICLEGENERATOR) {
            EditParticleGenerator(static_cast<CZorParticleGenerator*>(node->GetItem()));
            return;
        }
}

void CSceneView::OnAddParticleGenerator() {
    if (!m_pScene)
        return;
    auto* generator = new CZorParticleGenerator;
    float position[3];
    PointAhead(position);
    generator->Init(ItemDevice(), "New Generator", position);
    if (!EditParticleGenerator(generator)) {
        delete generator;
        return;
    }
    generator->m_pNext = m_pScene->m_pParticleGenerators;
    if (m_pScene->m_pParticleGenerators)
        m_pScene->m_pParticleGenerators->m_pPrev = generator;
    m_pScene->m_pParticleGenerators = generator;
    auto* node = new CSelectionItem;
    node->SetParticleGenerator(generator);
    SelectOnly(node);
    ItemsChanged();
    generator->SetSelected(true);
    InvalidateAll();
    RefreshItemBars();
}
