#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <dialogs/ParticleGeneratorSheet.h>

namespace dialogs {

namespace {
constexpr std::uint64_t kMaxStored = 65535; // the record keeps 16 bits

QLineEdit* addRow(QGridLayout* grid, QWidget* page, int row, const char* label, const char* name,
                  const char* unit) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label, page), row, 0);
    grid->addWidget(edit, row, 1);
    if (unit)
        grid->addWidget(new QLabel(unit, page), row, 2);
    return edit;
}
} // namespace

CParticleGeneratorSheet::CParticleGeneratorSheet(QWidget* parent)
    : CItemSheet(parent, "Particle Generator Properties") {
    setObjectName("ParticleGeneratorSheet");
    m_pGeneral = new CParticleGeneratorGeneralPage;
    m_pDynamics = new CParticleGeneratorDynamicsPage;
    m_pSound = new CParticleGeneratorSoundPage;
    AddPage(m_pGeneral);
    AddPage(m_pDynamics);
    AddPage(m_pSound);
}

CParticleGeneratorGeneralPage::CParticleGeneratorGeneralPage() : CItemPage("General") {
    auto* grid = new QGridLayout(this);
    m_nameEdit = addRow(grid, this, 0, "Name :", "pgName", nullptr);
    grid->addWidget(new QLabel("ObjectID :", this), 1, 0);
    grid->addWidget(new QLabel("ParentID :", this), 2, 0);
    for (int i = 0; i < 4; ++i) {
        m_idEdits[i] = new QLineEdit(this);
        m_idEdits[i]->setReadOnly(true);
        grid->addWidget(m_idEdits[i], 1 + i / 2, 1 + i % 2);
    }
    m_kindList = new QComboBox(this);
    m_kindList->setObjectName("pgType");
    m_kindList->addItems({"Sparks", "Steam", "Dark Smoke", "Fire"});
    grid->addWidget(new QLabel("Type : ", this), 3, 0);
    grid->addWidget(m_kindList, 3, 1);
    grid->setRowStretch(4, 1);
}

void CParticleGeneratorGeneralPage::OnInitPage() {
    m_nameEdit->setText(m_strName);
    for (int i = 0; i < 4; ++i)
        m_idEdits[i]->setText(m_strIds[i]);
    m_kindList->setCurrentIndex(m_nKind >= 0 && m_nKind < 4 ? m_nKind : -1);
}

bool CParticleGeneratorGeneralPage::OnKillActive() {
    m_strName = m_nameEdit->text();
    m_nKind = m_kindList->currentIndex();
    return true;
}

CParticleGeneratorDynamicsPage::CParticleGeneratorDynamicsPage() : CItemPage("Dynamics") {
    auto* grid = new QGridLayout(this);
    auto* note = new QLabel(
        "This page determines the particle generators dynamics. All data is experimental so far.", this);
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, 3);
    m_timeEdit = addRow(grid, this, 1, "&Time :", "pgTime", "in 100 msec");
    m_probabilityEdit = addRow(grid, this, 2, "&Probability :", "pgProbability", "%");
    m_speedEdit = addRow(grid, this, 3, "&Speed :", "pgSpeed", "cm/sec");
    m_quantityEdit = addRow(grid, this, 4, "&Quantity :", "pgQuantity", nullptr);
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

CParticleGeneratorSoundPage::CParticleGeneratorSoundPage() : CItemPage("Attached Sound") {
    auto* grid = new QGridLayout(this);
    m_attachBox = new QCheckBox("&Attach sound", this);
    m_attachBox->setObjectName("pgAttach");
    grid->addWidget(m_attachBox, 0, 0, 1, 2);
    m_fileEdit = addRow(grid, this, 1, "&Sound file :", "pgSoundFile", nullptr);
    auto* browse = new QPushButton("&Browse...", this);
    browse->setEnabled(false);
    grid->addWidget(browse, 1, 2);
    m_innerEdit = addRow(grid, this, 2, "&Inner Range :", "pgInner", "mm");
    m_outerEdit = addRow(grid, this, 3, "&Outer Range:", "pgOuter", "mm");
    m_volumeEdit = addRow(grid, this, 4, "&Volume :", "pgVolume", nullptr);
    m_pitchEdit = addRow(grid, this, 5, "&Pitch shift :", "pgPitch", nullptr);
    m_loopBox = new QCheckBox("&Loop sound", this);
    grid->addWidget(m_loopBox, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
}

void CParticleGeneratorSoundPage::OnInitPage() {
    m_attachBox->setChecked(m_bAttach);
    m_fileEdit->setText(m_strSoundFile);
    m_innerEdit->setText(QString::number(m_dwInnerRange));
    m_outerEdit->setText(QString::number(m_dwOuterRange));
    m_volumeEdit->setText(QString::number(m_bVolume));
    m_pitchEdit->setText(QString::number(m_dwPitch));
    m_loopBox->setChecked(m_bLoop);
    // Shown for information only: nothing typed here would reach the generator.
    for (QLineEdit* edit : {m_fileEdit, m_innerEdit, m_outerEdit, m_volumeEdit, m_pitchEdit}) {
        edit->setReadOnly(true);
        edit->setEnabled(m_bAttach);
    }
    m_attachBox->setEnabled(false);
    m_loopBox->setEnabled(false);
}

} // namespace dialogs
