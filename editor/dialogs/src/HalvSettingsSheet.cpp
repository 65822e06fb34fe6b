/*
 * Builds and runs the engine settings dialog, whose eleven pages are held as members, placed in a
 * tree of folders, and exchange their values with stored settings. Edit creates the sheet on the
 * stack, gives the display information page its Direct3D context, sets the start page, initialises
 * the server and runs it through RunModal. After OK every page stores its values, and when any
 * page reports a change the caller's callback gets the sheet as its results. SaveOrder is the one
 * list behind help setup, storing, change checks and teardown, so a page added in AddPages must be
 * listed there too.
 */
#include <dialogs/HalvSettingsSheet.h>
#include <dialogs/ModalRunner.h>
#include <uikit/CaptionButton.h>

CHalvSettingsSheet::CHalvSettingsSheet(QWidget* pParent) : uikit::CQxMultiDlgServer(pParent, 1) {
    setWindowTitle("Settings");
    GetCaptionButton()->SetText("Halvorn Settings");
}

// The pages are members and go before the server; their windows are its children, so they
// leave it first.
CHalvSettingsSheet::~CHalvSettingsSheet() {
    // SaveOrder names every page AddPages adds, so none is still parented when the server's
    // children are destroyed.
    for (uikit::CQxMultiDlgPage* page : SaveOrder())
        page->setParent(nullptr);
}

void CHalvSettingsSheet::AddPages() {
    using uikit::TVI_LAST;
    using uikit::TVI_ROOT;
    uikit::HTREEITEM general = AddFolder(TVI_ROOT(), "General Settings");
    uikit::HTREEITEM engine = AddFolder(TVI_ROOT(), "Engine Settings");
    uikit::HTREEITEM information = AddFolder(TVI_ROOT(), "Information");
    AddPage(general, TVI_LAST(), CHalvSetFontsPage::IDD, "Fonts", &m_fontsPage);
    AddPage(general, TVI_LAST(), CHalvSetPathsPage::IDD, "Paths", &m_pathsPage);
    AddPage(general, TVI_LAST(), CHalvSetGridPage::IDD, "Grid & Rulers", &m_gridPage);
    AddPage(engine, TVI_LAST(), CHalvSetGeneralEnginePage::IDD, "General", &m_generalPage);
    // Nested under Engine Settings; since every folder and page is appended, the two fullscreen
    // pages sit between General and Texturing.
    uikit::HTREEITEM fullscreen = AddFolder(engine, "Fullscreen Mode");
    AddPage(fullscreen, TVI_LAST(), CHalvSetFullscreenPage::IDD, "Render Device", &m_fullscreenPage);
    AddPage(fullscreen, TVI_LAST(), CHalvSetFullscreenKeysPage::IDD, "Key Assignments", &m_keysPage);
    AddPage(engine, TVI_LAST(), CHalvSetTexturingPage::IDD, "Texturing", &m_texturingPage);
    AddPage(engine, TVI_LAST(), CHalvSetAlphaPage::IDD, "Alpha", &m_alphaPage);
    AddPage(engine, TVI_LAST(), CHalvSetMaterialPage::IDD, "Material", &m_materialPage);
    AddPage(engine, TVI_LAST(), CHalvSetLightingPage::IDD, "Lighting", &m_lightingPage);
    AddPage(information, TVI_LAST(), CHalvSetDisplayInfoPage::IDD, "Display performance", &m_displayInfoPage);
    // Help opens the user guide where it describes the settings.
    for (uikit::CQxMultiDlgPage* page : SaveOrder())
        page->SetHelpSection(kHelpSection);
}

// This is not the tree order, because Grid and Key Assignments come last, and it is the order in
// which pages exchange and are checked.
std::vector<uikit::CQxMultiDlgPage*> CHalvSettingsSheet::SaveOrder() {
    return {&m_fontsPage,       &m_pathsPage, &m_generalPage,  &m_fullscreenPage,
            &m_texturingPage,   &m_alphaPage, &m_materialPage, &m_lightingPage,
            &m_displayInfoPage, &m_gridPage,  &m_keysPage};
}

void CHalvSettingsSheet::ExchangeValues(BOOL bLoad) {
    for (uikit::CQxMultiDlgPage* page : SaveOrder())
        page->Exchange(bLoad);
}

BOOL CHalvSettingsSheet::IsAnyPageModified() {
    for (uikit::CQxMultiDlgPage* page : SaveOrder())
        if (page->IsModified())
            return TRUE;
    return FALSE;
}

int CHalvSettingsSheet::Edit(QWidget* pParent, ID3DUDirect3DContext* pContext, int nStartPage,
                             const std::function<void(ViewSettingsResults&)>& applyChanges) {
    CHalvSettingsSheet sheet(pParent);
    sheet.m_displayInfoPage.m_pContext = pContext;
    sheet.m_nCurPage = nStartPage;
    // The server's own run, through the shell's modal runner so a scripted run can fill the
    // dialog in: start it, run it, store every page after OK.
    sheet.OnInitDialog();
    // Any run result other than IDOK is reported as IDCANCEL.
    const int result = dialogs::RunModal(sheet) == IDOK ? IDOK : IDCANCEL;
    if (result == IDOK)
        sheet.ExchangeValues(FALSE);
    // The callback runs only for a non-empty function and a real change; it gets the stack-local
    // sheet, which is destroyed when Edit returns.
    if (result == IDOK && sheet.IsAnyPageModified() && applyChanges)
        applyChanges(sheet);
    return result;
}
