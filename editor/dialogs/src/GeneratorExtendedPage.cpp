/*
 * The Extended page of the generator sheet, for settings that apply to only one generator type
 * each. It works on the GENERATORDATA that it shares with the other pages. OnInitPage fills the
 * sorted subtype list once. OnSetActive loads every field and enables controls by the stored
 * dwType, which the General page writes. OnKillActive checks all the numbers before it writes
 * anything back.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <dialogs/GeneratorExtendedPage.h>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/ItemDialog.h>
#include <dialogs/SpinEdit.h>

namespace dialogs {

namespace {
// The new grid is handed back through the reference, and it belongs to the box.
QGroupBox* group(QWidget* parent, const char* title, QGridLayout*& grid) {
    auto* box = new QGroupBox(title, parent);
    grid = new QGridLayout(box);
    return box;
}
} // namespace

CGeneratorExtendedPage::CGeneratorExtendedPage(GENERATORDATA* data) : CItemPage("Extended"), m_pData(data) {
    auto* page = new QGridLayout(this);
    QGridLayout* g = nullptr;
    auto* multi = group(this, "Multiplayer type", g);
    m_marineBox = new QCheckBox("&Marine", multi);
    m_tharokBox = new QCheckBox("&Tharok", multi);
    m_vessidBox = new QCheckBox("&Vessid", multi);
    m_marineBox->setObjectName("multiMarine");
    m_tharokBox->setObjectName("multiTharok");
    m_vessidBox->setObjectName("multiVessid");
    g->addWidget(m_marineBox, 0, 0);
    g->addWidget(m_tharokBox, 1, 0);
    g->addWidget(m_vessidBox, 2, 0);
    page->addWidget(multi, 0, 0);

    auto* marine = group(this, "Marine &settings", g);
    m_subtypeList = new QComboBox(marine);
    m_subtypeList->setObjectName("subtype");
    g->addWidget(new QLabel("Su&btype :", marine), 0, 0);
    g->addWidget(m_subtypeList, 0, 1);
    page->addWidget(marine, 0, 1);

    auto* sentry = group(this, "Sentry gun settings", g);
    m_ammoEdit = new CSpinEdit(sentry);
    m_ammoEdit->Edit()->setObjectName("ammo");
    g->addWidget(new QLabel("Amm&o :", sentry), 0, 0);
    g->addWidget(m_ammoEdit, 0, 1);
    page->addWidget(sentry, 1, 0);

    auto* mechanoid = group(this, "Mechanoid settings (0=default)", g);
    m_activeTimeEdit = new CSpinEdit(mechanoid);
    m_activeTimeEdit->Edit()->setObjectName("activeTime");
    m_moduleRangeEdit = new CSpinEdit(mechanoid);
    m_moduleRangeEdit->Edit()->setObjectName("moduleRange");
    g->addWidget(new QLabel("A&ctive time :", mechanoid), 0, 0);
    g->addWidget(m_activeTimeEdit, 0, 1);
    g->addWidget(new QLabel("Module &Range :", mechanoid), 1, 0);
    g->addWidget(m_moduleRangeEdit, 1, 1);
    page->addWidget(mechanoid, 1, 1);

    auto* tharok = group(this, "Tharok settings", g);
    m_primaryList = new QComboBox(tharok);
    m_secondaryList = new QComboBox(tharok);
    m_primaryList->setObjectName("primary");
    m_secondaryList->setObjectName("secondary");
    // Both lists get the same names, so a list index is the stored weapon number.
    for (const char* name : kTharokWeaponNames) {
        m_primaryList->addItem(name);
        m_secondaryList->addItem(name);
    }
    g->addWidget(new QLabel("Pr&imary :", tharok), 0, 0);
    g->addWidget(m_primaryList, 0, 1);
    g->addWidget(new QLabel("Secondar&y :", tharok), 1, 0);
    g->addWidget(m_secondaryList, 1, 1);
    page->addWidget(tharok, 2, 0, 1, 2);
    page->setRowStretch(3, 1);

    m_ammoEdit->SetRange(0, 30000);
    m_moduleRangeEdit->SetRange(0, kMaxModuleRange);
    // The active time is kept in steps of 5, so the arrows move by 5.
    m_activeTimeEdit->SetStepHandler([this](int step) {
        // The arrows first snap the value down to a multiple of the step, then add 5 per step. For
        // example, 23 with one step up gives 20+5 = 25, and one step down gives 15. Text that is
        // not a number counts as 0, and the result is kept within 0..kMaxActiveTime.
        const long long now = m_activeTimeEdit->Text().trimmed().toLongLong();
        const long long next =
            std::clamp<long long>(now / kActiveTimeStep * kActiveTimeStep + step * 5, 0, kMaxActiveTime);
        m_activeTimeEdit->SetText(QString::number(next));
    });
}

void CGeneratorExtendedPage::OnInitPage() {
    // The sorted subtype list with each entry's value as its data.
    std::vector<MARINESUBTYPE> rows(std::begin(kMarineSubtypes), std::end(kMarineSubtypes));
    // The comparison ignores case. Copying the rows into a vector leaves kMarineSubtypes in its
    // own order.
    std::sort(rows.begin(), rows.end(), [](const MARINESUBTYPE& a, const MARINESUBTYPE& b) {
        return QString(a.pszName).compare(QString(b.pszName), Qt::CaseInsensitive) < 0;
    });
    for (const MARINESUBTYPE& row : rows)
        m_subtypeList->addItem(row.pszName, QVariant::fromValue(row.dwValue));
}

void CGeneratorExtendedPage::OnSetActive() {
    m_marineBox->setChecked(m_pData->bMultiMarine != 0);
    m_vessidBox->setChecked(m_pData->bMultiVessid != 0);
    m_tharokBox->setChecked(m_pData->bMultiTharok != 0);
    m_ammoEdit->SetText(QString::number(m_pData->dwAmmo));
    m_activeTimeEdit->SetText(QString::number(m_pData->wActiveTime));
    m_moduleRangeEdit->SetText(QString::number(m_pData->wModuleRange));
    // Only weapon numbers below 4 are selected. Any other value shows no selection, and
    // OnKillActive then keeps the stored number.
    m_primaryList->setCurrentIndex(m_pData->wPrimaryWeapon < 4 ? m_pData->wPrimaryWeapon : -1);
    m_secondaryList->setCurrentIndex(m_pData->wSecondaryWeapon < 4 ? m_pData->wSecondaryWeapon : -1);
    // findData gives -1 for a subtype that is in no row, which leaves nothing selected.
    m_subtypeList->setCurrentIndex(m_subtypeList->findData(QVariant::fromValue(m_pData->dwMarineSubtype)));
    // The rule reads dwType from the shared data, so a type picked on the General page applies the
    // next time this page is shown.
    ApplyTypeRule();
}

// Each group of controls is enabled for one type only: the multiplayer boxes for 0, the weapons
// for 2, the mechanoid fields for 4, the subtype for 7 and the ammo for 9.
void CGeneratorExtendedPage::ApplyTypeRule() {
    const std::uint32_t type = m_pData->dwType;
    for (QWidget* w : {static_cast<QWidget*>(m_marineBox), static_cast<QWidget*>(m_tharokBox),
                       static_cast<QWidget*>(m_vessidBox)})
        w->setEnabled(type == 0);
    m_primaryList->setEnabled(type == 2);
    m_secondaryList->setEnabled(type == 2);
    m_activeTimeEdit->setEnabled(type == 4);
    m_moduleRangeEdit->setEnabled(type == 4);
    m_subtypeList->setEnabled(type == 7);
    m_ammoEdit->setEnabled(type == 9);
}

bool CGeneratorExtendedPage::OnKillActive() {
    std::uint32_t ammo = 0, activeTime = 0, moduleRange = 0;
    // All three edits are checked even when disabled. The first refusal stops the page before any
    // field is written.
    if (!ReadUnsigned(m_pSheet, m_ammoEdit->Edit(), 0, kMaxAmmo, ammo) ||
        !ReadUnsigned(m_pSheet, m_activeTimeEdit->Edit(), 0, kMaxActiveTime, activeTime) ||
        !ReadUnsigned(m_pSheet, m_moduleRangeEdit->Edit(), 0, kMaxModuleRange, moduleRange))
        return false;
    // For example, 23 is refused here while 25 passes.
    if (activeTime % kActiveTimeStep != 0) {
        if (m_pSheet)
            m_pSheet->RefuseValueFor(m_activeTimeEdit->Edit(), "The active time is kept in steps of 5.");
        return false;
    }
    m_pData->bMultiMarine = m_marineBox->isChecked() ? 1 : 0;
    m_pData->bMultiVessid = m_vessidBox->isChecked() ? 1 : 0;
    m_pData->bMultiTharok = m_tharokBox->isChecked() ? 1 : 0;
    m_pData->dwAmmo = ammo;
    m_pData->wActiveTime = static_cast<std::uint16_t>(activeTime);
    m_pData->wModuleRange = static_cast<std::uint16_t>(moduleRange);
    // With no weapon chosen, the stored weapon number is kept.
    if (m_primaryList->currentIndex() >= 0)
        m_pData->wPrimaryWeapon = static_cast<std::uint16_t>(m_primaryList->currentIndex());
    if (m_secondaryList->currentIndex() >= 0)
        m_pData->wSecondaryWeapon = static_cast<std::uint16_t>(m_secondaryList->currentIndex());
    // A stored subtype that is in no row stays as it is while nothing is chosen.
    if (m_subtypeList->currentIndex() >= 0)
        m_pData->dwMarineSubtype = m_subtypeList->currentData().toUInt();
    return true;
}

} // namespace dialogs
