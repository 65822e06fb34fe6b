/*
 * The Rates/Limits page of the generator sheet. It edits the generation rate, the rate increase
 * and the limit, each behind a custom switch, in the shared GENERATORDATA. OnSetActive loads the
 * values and enables the controls from the type and the switches. Clicking a switch writes its
 * flag at once. OnKillActive checks all three numbers before storing them.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <dialogs/GeneratorRatesNLimitsPage.h>
#include <dialogs/ItemDialog.h>
#include <dialogs/SpinEdit.h>

namespace dialogs {

namespace {
// The largest 32-bit unsigned value. Reading accepts that whole range, while the arrows stop at
// 30000.
constexpr std::uint64_t kMaxWord = 0xFFFFFFFFu;
}

CGeneratorRatesNLimitsPage::CGeneratorRatesNLimitsPage(GENERATORDATA* data)
    : CItemPage("Rates/Limits"), m_pData(data) {
    auto* page = new QVBoxLayout(this);
    auto* rates = new QGroupBox(this);
    auto* g = new QGridLayout(rates);
    m_customRatesBox = new QCheckBox("Use &cusom rates", rates);
    m_customRatesBox->setObjectName("customRates");
    m_rateEdit = new CSpinEdit(rates);
    m_rateEdit->Edit()->setObjectName("rate");
    m_increaseEdit = new CSpinEdit(rates);
    m_increaseEdit->Edit()->setObjectName("rateIncrease");
    g->addWidget(m_customRatesBox, 0, 0, 1, 2);
    g->addWidget(new QLabel("Generation &Rate:", rates), 1, 0);
    g->addWidget(m_rateEdit, 1, 1);
    g->addWidget(new QLabel("Rate &Increase :", rates), 2, 0);
    g->addWidget(m_increaseEdit, 2, 1);
    page->addWidget(rates);

    auto* limits = new QGroupBox(this);
    auto* l = new QGridLayout(limits);
    m_customLimitsBox = new QCheckBox("Use custom &limits", limits);
    m_customLimitsBox->setObjectName("customLimits");
    m_limitEdit = new CSpinEdit(limits);
    m_limitEdit->Edit()->setObjectName("limit");
    l->addWidget(m_customLimitsBox, 0, 0, 1, 2);
    l->addWidget(new QLabel("Generation Limit :", limits), 1, 0);
    l->addWidget(m_limitEdit, 1, 1);
    page->addWidget(limits);
    page->addStretch(1);
    for (CSpinEdit* edit : {m_rateEdit, m_increaseEdit, m_limitEdit})
        edit->SetRange(0, 30000);
    connect(m_customRatesBox, &QCheckBox::clicked, this, [this] { OnCustomRatesClicked(); });
    connect(m_customLimitsBox, &QCheckBox::clicked, this, [this] { OnCustomLimitsClicked(); });
}

void CGeneratorRatesNLimitsPage::OnSetActive() {
    m_rateEdit->SetText(QString::number(m_pData->dwRate));
    m_increaseEdit->SetText(QString::number(m_pData->dwRateIncrease));
    m_limitEdit->SetText(QString::number(m_pData->dwLimit));
    m_customRatesBox->setChecked(m_pData->bCustomRates != 0);
    m_customLimitsBox->setChecked(m_pData->bCustomLimits != 0);
    // For type 0, both switches are disabled, and so are all the number fields under them.
    const bool custom = m_pData->dwType != 0;
    m_customRatesBox->setEnabled(custom);
    m_customLimitsBox->setEnabled(custom);
    // An edit is enabled only when the type allows custom values and its own switch is on.
    m_limitEdit->setEnabled(custom && m_pData->bCustomLimits);
    m_rateEdit->setEnabled(custom && m_pData->bCustomRates);
    m_increaseEdit->setEnabled(custom && m_pData->bCustomRates);
}

// The switches can only be clicked when enabled, which OnSetActive allows only for types other
// than 0.
void CGeneratorRatesNLimitsPage::OnCustomRatesClicked() {
    const bool on = m_customRatesBox->isChecked();
    m_rateEdit->setEnabled(on);
    m_increaseEdit->setEnabled(on);
    m_pData->bCustomRates = on ? 1 : 0;
}

void CGeneratorRatesNLimitsPage::OnCustomLimitsClicked() {
    const bool on = m_customLimitsBox->isChecked();
    m_limitEdit->setEnabled(on);
    m_pData->bCustomLimits = on ? 1 : 0;
}

bool CGeneratorRatesNLimitsPage::OnKillActive() {
    std::uint32_t rate = 0, increase = 0, limit = 0;
    // Disabled edits are still checked. Any refusal leaves all three stored numbers and both flags
    // unchanged.
    if (!ReadUnsigned(m_pSheet, m_rateEdit->Edit(), 0, kMaxWord, rate) ||
        !ReadUnsigned(m_pSheet, m_increaseEdit->Edit(), 0, kMaxWord, increase) ||
        !ReadUnsigned(m_pSheet, m_limitEdit->Edit(), 0, kMaxWord, limit))
        return false;
    m_pData->dwRate = rate;
    m_pData->dwRateIncrease = increase;
    m_pData->dwLimit = limit;
    m_pData->bCustomRates = m_customRatesBox->isChecked() ? 1 : 0;
    m_pData->bCustomLimits = m_customLimitsBox->isChecked() ? 1 : 0;
    return true;
}

} // namespace dialogs
