#pragma once

// The base of every page of the settings server. A page loads its members before its window
// exists (Exchange(TRUE)), exchanges them with its controls through DoDataExchange while it
// is shown, and stores them when the server asks (Exchange(FALSE)).

#include <QWidget>
#include <platform/DataExchange.h>
#include <platform/DialogTemplate.h>
#include <platform/WinUser.h>
#include <string>

namespace uikit {

class CQxMultiDlgPage : public QWidget {
public:
    // The template id names the page; the caption id and the two last values are kept for
    // derived pages and otherwise unused.
    explicit CQxMultiDlgPage(UINT nIDTemplate, UINT nIDCaption = 0, UINT = 0, UINT = 0);
    ~CQxMultiDlgPage() override;

    UINT GetTemplateId() const { return m_nIDTemplate; }
    UINT GetCaptionId() const { return m_nIDCaption; }

    // The controls the page shows, laid out when its window is made; a page may instead build
    // its controls in OnInitDialog.
    void SetTemplate(platform::ui::DialogTemplate templ) {
        m_template = std::move(templ);
        m_bHasTemplate = true;
    }

    // Makes the page's window as a hidden child of pParent: its template's controls, then
    // OnInitDialog. False when the window exists already.
    bool CreatePage(QWidget* pParent);
    bool IsCreated() const { return m_bCreated; }

    virtual void Exchange(BOOL bLoad) { OnExchange(bLoad); }
    virtual bool IsModified() { return true; }
    virtual void OnExchange(BOOL) {}
    virtual void TransferSpecial(std::string strMember, void* pValue, BOOL bLoad);
    virtual bool GetTrackedValue(const char* lpszMember, void* pBuffer, UINT nSize);

    // The property page's operations the server calls.
    virtual BOOL OnApply();
    virtual void OnOK();
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive();
    // Asks for the user guide at the page's section.
    virtual void OnHelp();
    const std::string& HelpSection() const { return m_strHelpSection; }
    void SetHelpSection(std::string section) { m_strHelpSection = std::move(section); }

    // The members to and from the controls; FALSE when a value did not pass its check.
    BOOL UpdateData(BOOL bSaveAndValidate);

protected:
    // Loads the controls from the members (the class library's page start).
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(platform::ui::CDataExchange*) {}

private:
    UINT m_nIDTemplate;
    UINT m_nIDCaption;
    platform::ui::DialogTemplate m_template;
    bool m_bHasTemplate = false;
    bool m_bCreated = false;
    std::string m_strHelpSection;
};

} // namespace uikit
