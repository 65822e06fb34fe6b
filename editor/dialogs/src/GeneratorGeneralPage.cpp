/*
 * The General page of the generator sheet. It edits the type, start state, texture, difficulty
 * placement and name in the shared GENERATORDATA. Picking a type writes dwType at once, so the
 * other pages' OnSetActive see it. ApplyTypeRules enables the start and texture controls from the
 * type shown in the list.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <dialogs/GameTextField.h>
#include <dialogs/GeneratorGeneralPage.h>
#include <dialogs/GeneratorSettings.h>

namespace dialogs {

CGeneratorGeneralPage::CGeneratorGeneralPage(GENERATORDATA* data) : CItemPage("General"), m_pData(data) {
    auto* grid = new QGridLayout(this);
    m_typeList = new QComboBox(this);
    m_typeList->setObjectName("generatorType");
    for (const char* name : kGeneratorTypeNames)
        m_typeList->addItem(name);
    m_startInactiveBox = new QCheckBox("&start incactive", this);
    m_startInactiveBox->setObjectName("startInactive");
    m_textureList = new QComboBox(this);
    m_textureList->setObjectName("texture");
    m_textureList->addItems({"Random", "Original"});
    grid->addWidget(new QLabel("&Generator Type", this), 0, 0);
    grid->addWidget(m_typeList, 0, 1);
    grid->addWidget(m_startInactiveBox, 0, 2);
    grid->addWidget(new QLabel("&Texture", this), 1, 0);
    grid->addWidget(m_textureList, 1, 1);

    auto* placement = new QGroupBox("Generator placement", this);
    auto* levels = new QHBoxLayout(placement);
    m_easyBox = new QCheckBox("&Easy Level", placement);
    m_mediumBox = new QCheckBox("&Medium level", placement);
    m_hardBox = new QCheckBox("&Hard level", placement);
    m_easyBox->setObjectName("easy");
    m_mediumBox->setObjectName("medium");
    m_hardBox->setObjectName("hard");
    for (QCheckBox* box : {m_easyBox, m_mediumBox, m_hardBox})
        levels->addWidget(box);
    grid->addWidget(placement, 2, 0, 1, 3);

    auto* nameGroup = new QGroupBox("Generator Name", this);
    auto* nameRow = new QHBoxLayout(nameGroup);
    m_nameEdit = new QLineEdit(nameGroup);
    m_nameEdit->setObjectName("name");
    nameRow->addWidget(new QLabel("Name :", nameGroup));
    nameRow->addWidget(m_nameEdit, 1);
    grid->addWidget(nameGroup, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    // activated fires only on a pick by the user, not on setCurrentIndex in OnInitPage.
    connect(m_typeList, &QComboBox::activated, this, [this] { OnTypeChosen(); });
}

void CGeneratorGeneralPage::OnInitPage() {
    // A stored type outside the name list shows no selection.
    m_typeList->setCurrentIndex(m_pData->dwType < std::size(kGeneratorTypeNames) ? int(m_pData->dwType) : -1);
    m_startInactiveBox->setChecked(m_pData->bStartInactive != 0);
    m_easyBox->setChecked(m_pData->bEasy != 0);
    m_mediumBox->setChecked(m_pData->bMedium != 0);
    m_hardBox->setChecked(m_pData->bHard != 0);
    ShowGameText(m_nameEdit, m_pData->strName);
    // Only 1 shows as Original; any other stored value shows as Random.
    m_textureList->setCurrentIndex(m_pData->dwTexture == 1 ? 1 : 0);
    ApplyTypeRules();
}

void CGeneratorGeneralPage::OnSetActive() {
    ApplyTypeRules();
}

void CGeneratorGeneralPage::ApplyTypeRules() {
    // With no selection the index is -1, which enables the start box and disables the texture
    // list.
    const int type = m_typeList->currentIndex();
    // The start-inactive box is disabled for types 0 and 9.
    m_startInactiveBox->setEnabled(type != 0 && type != 9);
    m_textureList->setEnabled(type == 7);
}

void CGeneratorGeneralPage::OnTypeChosen() {
    if (m_typeList->currentIndex() >= 0)
        m_pData->dwType = static_cast<std::uint32_t>(m_typeList->currentIndex());
    ApplyTypeRules();
}

bool CGeneratorGeneralPage::OnKillActive() {
    if (m_typeList->currentIndex() >= 0)
        m_pData->dwType = static_cast<std::uint32_t>(m_typeList->currentIndex());
    m_pData->bStartInactive = m_startInactiveBox->isChecked() ? 1 : 0;
    m_pData->bEasy = m_easyBox->isChecked() ? 1 : 0;
    m_pData->bMedium = m_mediumBox->isChecked() ? 1 : 0;
    m_pData->bHard = m_hardBox->isChecked() ? 1 : 0;
    // The texture is stored by matching the shown text: Random gives 0, and anything else gives 1.
    m_pData->dwTexture = m_textureList->currentText() == "Random" ? 0 : 1;
    // The name is read last. If it is refused, the fields above have already been written and the
    // page still refuses to close.
    return ReadGameText(m_pSheet, m_nameEdit, m_pData->strName);
}

} // namespace dialogs
