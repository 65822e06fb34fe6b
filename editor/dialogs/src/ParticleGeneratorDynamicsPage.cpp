/*
 * Edits a particle generator's time, probability, speed and quantity as four labelled text rows.
 * OnInitPage copies the stored values into the edits. OnKillActive validates them and writes them
 * back, and it refuses to let the page be left while any value is invalid.
 */
#include "LabelledEditRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <dialogs/ItemDialog.h>
#include <dialogs/ParticleGeneratorDynamicsPage.h>

namespace dialogs {

namespace {
constexpr std::uint64_t kMaxStored = 65535; // the record keeps 16 bits
} // namespace

CParticleGeneratorDynamicsPage::CParticleGeneratorDynamicsPage() : CItemPage("Dynamics") {
    auto* grid = new QGridLayout(this);
    auto* note = new QLabel(
        "This page determines the particle generators dynamics. All data is experimental so far.", this);
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, 3);
    m_timeEdit = addLabelledEditRow(grid, this, 1, "&Time :", "pgTime", "in 100 msec");
    m_probabilityEdit = addLabelledEditRow(grid, this, 2, "&Probability :", "pgProbability", "%");
    m_speedEdit = addLabelledEditRow(grid, this, 3, "&Speed :", "pgSpeed", "cm/sec");
    m_quantityEdit = addLabelledEditRow(grid, this, 4, "&Quantity :", "pgQuantity", nullptr);
    grid->setRowStretch(5, 1);
}

void CParticleGeneratorDynamicsPage::OnInitPage() {
    m_timeEdit->setText(QString::number(m_dwTime));
    m_probabilityEdit->setText(QString::number(m_dwProbability));
    m_speedEdit->setText(QString::number(m_dwSpeed));
    m_quantityEdit->setText(QString::number(m_dwQuantity));
}

bool CParticleGeneratorDynamicsPage::OnKillActive() {
    std::uint32_t time = 0, probability = 0, speed = 0, quantity = 0;
    // Probability is limited to 0..100 and the other three fields to 0..kMaxStored. The reads stop
    // at the first failure, and the members are written only after all four succeed, so a rejected
    // page leaves every stored value unchanged.
    if (!ReadUnsigned(m_pSheet, m_timeEdit, 0, kMaxStored, time) ||
        !ReadUnsigned(m_pSheet, m_probabilityEdit, 0, 100, probability) ||
        !ReadUnsigned(m_pSheet, m_speedEdit, 0, kMaxStored, speed) ||
        !ReadUnsigned(m_pSheet, m_quantityEdit, 0, kMaxStored, quantity))
        return false;
    m_dwTime = time;
    m_dwProbability = probability;
    m_dwSpeed = speed;
    m_dwQuantity = quantity;
    return true;
}

} // namespace dialogs
