/*
 * Base for one page of the multi-page settings dialog. CreatePage builds it once under the dialog,
 * and the dialog's OK, Apply and page switches call UpdateData, which moves values through
 * DoDataExchange.
 */
#include <uikit/HelpRequest.h>
#include <uikit/QxMultiDlgPage.h>

namespace uikit {

CQxMultiDlgPage::CQxMultiDlgPage(UINT nIDTemplate, UINT nIDCaption, UINT, UINT)
    : m_nIDTemplate(nIDTemplate), m_nIDCaption(nIDCaption) {
    hide();
}

CQxMultiDlgPage::~CQxMultiDlgPage() = default;

bool CQxMultiDlgPage::CreatePage(QWidget* pParent) {
    // A second call returns false without building anything.
    if (m_bCreated)
        return false;
    setParent(pParent);
    hide();
    if (m_bHasTemplate) {
        platform::ui::buildDialog(this, m_template);
        setWindowTitle(QString());
    }
    // Set before OnInitDialog, so the page already counts as created while it initialises.
    m_bCreated = true;
    OnInitDialog();
    return true;
}

void CQxMultiDlgPage::OnHelp() {
    RequestHelp(m_strHelpSection);
}

BOOL CQxMultiDlgPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CQxMultiDlgPage::UpdateData(BOOL bSaveAndValidate) {
    return platform::ui::UpdateData(this, bSaveAndValidate,
                                    [this](platform::ui::CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CQxMultiDlgPage::TransferSpecial(std::string, void*, BOOL) {}

// Reports no tracked value, so the dialog's QueryValue moves on to the next page.
bool CQxMultiDlgPage::GetTrackedValue(const char*, void*, UINT) {
    return false;
}

// Saves the controls into the data, then runs Exchange(FALSE).
BOOL CQxMultiDlgPage::OnApply() {
    UpdateData(TRUE);
    Exchange(FALSE);
    return TRUE;
}

void CQxMultiDlgPage::OnOK() {
    UpdateData(TRUE);
}

BOOL CQxMultiDlgPage::OnKillActive() {
    UpdateData(TRUE);
    return TRUE;
}

} // namespace uikit
