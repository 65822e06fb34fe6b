/*
 * The Weightings page of the generator sheet. It shows one weight slot per list row, sorted by
 * name, with a single edit for the selected row's weight. Each row keeps its slot number and a
 * pending weight as item data. Switching rows stores the edit into the row being left.
 * OnKillActive finally copies every pending weight into dwWeights.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/GeneratorWeightingsPage.h>
#include <dialogs/ItemDialog.h>
#include <dialogs/SpinEdit.h>

namespace dialogs {

namespace {
// The slot role keeps each row's index into dwWeights after sorting. The weight role holds the
// row's weight until OnKillActive.
constexpr int kSlotRole = Qt::UserRole;
constexpr int kWeightRole = Qt::UserRole + 1;
} // namespace

CGeneratorWeightingsPage::CGeneratorWeightingsPage(GENERATORDATA* data)
    : CItemPage("Weightings"), m_pData(data) {
    auto* page = new QVBoxLayout(this);
    auto* box = new QGroupBox("Weightings", this);
    auto* g = new QGridLayout(box);
    m_list = new QListWidget(box);
    m_list->setObjectName("weightTypes");
    m_weightEdit = new CSpinEdit(box);
    m_weightEdit->Edit()->setObjectName("weight");
    m_weightEdit->SetRange(0, 30000);
    g->addWidget(new QLabel("&Type:", box), 0, 0, Qt::AlignTop);
    g->addWidget(m_list, 0, 1);
    g->addWidget(new QLabel("Weight :", box), 1, 0);
    g->addWidget(m_weightEdit, 1, 1);
    page->addWidget(box);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
}

int CGeneratorWeightingsPage::SlotOf(int row) const {
    return m_list->item(row)->data(kSlotRole).toInt();
}

void CGeneratorWeightingsPage::OnInitPage() {
    // Signals are blocked while filling, so OnSelectionChanged does not run against rows whose
    // weights are not yet set.
    m_list->blockSignals(true);
    for (int slot = 0; slot < kGeneratorWeightCount; ++slot) {
        auto* item = new QListWidgetItem(kWeightSlotNames[slot]);
        item->setData(kSlotRole, slot);
        m_list->addItem(item);
    }
    // Sorting by name moves rows away from slot order. For example, if slot 2's name sorts first,
    // row 0 maps to dwWeights[2] through SlotOf.
    m_list->sortItems();
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setData(kWeightRole, QVariant::fromValue(m_pData->dwWeights[SlotOf(row)]));
    m_list->setCurrentRow(0);
    m_nSelected = 0;
    m_weightEdit->SetText(QString::number(m_pData->dwWeights[SlotOf(0)]));
    m_list->blockSignals(false);
}

void CGeneratorWeightingsPage::OnSetActive() {
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setData(kWeightRole, QVariant::fromValue(m_pData->dwWeights[SlotOf(row)]));
    if (m_nSelected >= 0)
        m_weightEdit->SetText(QString::number(m_pData->dwWeights[SlotOf(m_nSelected)]));
}

bool CGeneratorWeightingsPage::StoreEditInto(int row) {
    std::uint32_t weight = 0;
    if (!ReadUnsigned(m_pSheet, m_weightEdit->Edit(), 0, 0xFFFFFFFFu, weight))
        return false;
    m_list->item(row)->setData(kWeightRole, QVariant::fromValue(weight));
    return true;
}

void CGeneratorWeightingsPage::OnSelectionChanged() {
    const int row = m_list->currentRow();
    // The edit is stored into the row being left before the new row is shown. If that fails, the
    // old row is selected again without signals, so this method is not re-entered.
    if (m_nSelected >= 0 && m_nSelected != row && !StoreEditInto(m_nSelected)) {
        // The weight typed is not a number: stay on its entry.
        m_list->blockSignals(true);
        m_list->setCurrentRow(m_nSelected);
        m_list->blockSignals(false);
        return;
    }
    m_nSelected = row;
    if (row >= 0)
        m_weightEdit->SetText(QString::number(m_list->item(row)->data(kWeightRole).toUInt()));
}

bool CGeneratorWeightingsPage::OnKillActive() {
    // The edit may hold a weight that has not yet gone into its row, so it is stored first. A
    // refusal keeps the page open and writes no weight.
    if (m_nSelected >= 0 && !StoreEditInto(m_nSelected))
        return false;
    for (int row = 0; row < m_list->count(); ++row)
        m_pData->dwWeights[SlotOf(row)] = m_list->item(row)->data(kWeightRole).toUInt();
    return true;
}

} // namespace dialogs
