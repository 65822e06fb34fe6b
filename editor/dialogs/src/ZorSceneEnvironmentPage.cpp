/*
 * Property page for weapon availability, the spear count and the sky. Seven check boxes share one
 * array and map one to one onto m_bSwitches. The first six are the weapons, laid out two to a row,
 * and the seventh is the stars switch in the sky group. The spear count is read through
 * ReadUnsigned before any member is written.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <dialogs/ColourSwatchRow.h>
#include <dialogs/ItemDialog.h>
#include <dialogs/SpinEdit.h>
#include <dialogs/ZorSceneEnvironmentPage.h>

namespace dialogs {

CZorSceneEnvironmentPage::CZorSceneEnvironmentPage() : CItemPage("Other") {
    auto* page = new QVBoxLayout(this);
    auto* weapons = new QGroupBox("Available Weapons :", this);
    auto* grid = new QGridLayout(weapons);
    const char* names[6] = {"&Pistol (P)",         "Glare&bolt (P)", "&Disc (P)",
                            "&Grappling Hook (P)", "&Salvepack (P)", "&Jetpack (M)"};
    for (int i = 0; i < 6; ++i) {
        m_boxes[i] = new QCheckBox(names[i], weapons);
        m_boxes[i]->setObjectName(QString("switch%1").arg(i));
        // Box i lands in row i / 2 and column i % 2, so the six boxes fill rows 0 to 2 and leave
        // row 3 for the spears.
        grid->addWidget(m_boxes[i], i / 2, i % 2);
    }
    m_spearsEdit = new CSpinEdit(weapons);
    m_spearsEdit->Edit()->setObjectName("spears");
    m_spearsEdit->SetRange(0, 65535);
    grid->addWidget(new QLabel("&Spears (P) :", weapons), 3, 0);
    grid->addWidget(m_spearsEdit, 3, 1);
    page->addWidget(weapons);
    auto* sky = new QGroupBox("Sky :", this);
    auto* skyGrid = new QGridLayout(sky);
    m_boxes[6] = new QCheckBox("&Sky has Stars", sky);
    m_boxes[6]->setObjectName("switch6");
    m_sky = new CColourSwatchRow(sky);
    m_sky->setObjectName("skyColour");
    skyGrid->addWidget(m_boxes[6], 0, 0);
    skyGrid->addWidget(m_sky, 0, 1);
    page->addWidget(sky);
    page->addStretch(1);
    // The colour is stored as soon as it changes, whether or not the page is later left
    // successfully.
    m_sky->SetChangedHandler([this](COLORREF colour) { m_crSky = colour; });
}

void CZorSceneEnvironmentPage::OnInitPage() {
    for (int i = 0; i < 7; ++i)
        m_boxes[i]->setChecked(m_bSwitches[i]);
    m_spearsEdit->SetText(QString::number(m_dwSpears));
    m_sky->SetColor(m_crSky);
}

bool CZorSceneEnvironmentPage::OnKillActive() {
    std::uint32_t spears = 0;
    // The read accepts the full 32-bit range here, while the spin edit's range stops at 65535.
    if (!ReadUnsigned(m_pSheet, m_spearsEdit->Edit(), 0, 0xFFFFFFFFu, spears))
        return false;
    m_dwSpears = spears;
    for (int i = 0; i < 7; ++i)
        m_bSwitches[i] = m_boxes[i]->isChecked();
    m_crSky = m_sky->GetColor();
    return true;
}

} // namespace dialogs
