/*
 * Export dialog built from a template: the user picks an object, an export filter and a file. The
 * filter list holds only records flagged FILTER_CAN_EXPORT, so a list position and a record index
 * can differ, and ExportRecordAt maps one to the other. InitDialog runs once, at first show or at
 * accept, filling the lists from m_pNames and m_pFilters and loading the stored path and
 * export-all flag. accept writes the choices back to m_strFilePath, m_bExportAll, m_strObjectName
 * and m_nFilterIndex.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <platform/DialogTemplate.h>
#include <platform/FileNameQt.h>
#include <platform/GameTextQt.h>
#include <platform/Prompts.h>
#include <platform/WinUser.h>
#include <shell/ExportObjectDialog.h>
#include <shell/LoadableFilterObjects.h>
#include <uikit/QxFileDialogEx.h>

namespace {

// Labels carry -1 because they are never fetched; the other ids are the ones the constructor
// passes to controlById.
platform::ui::DialogTemplate exportTemplate() {
    using platform::ui::ControlKind;
    using C = CExportObjectDialog;
    platform::ui::DialogTemplate t;
    t.caption = "Export Object...";
    t.cx = 260;
    t.cy = 176;
    t.items = {
        {ControlKind::LeftText, -1, "Object :", 7, 9, 40, 8},
        {ControlKind::DropDownList, C::kObjectListId, "", 50, 7, 140, 80, platform::ui::CBS_SORT},
        {ControlKind::CheckBox, C::kExportAllId, "&Export all objects", 50, 23, 120, 10},
        {ControlKind::LeftText, -1, "Filter :", 7, 41, 40, 8},
        {ControlKind::DropDownList, C::kFilterListId, "", 50, 39, 140, 80},
        {ControlKind::GroupBox, -1, "Filter information", 7, 57, 246, 62},
        {ControlKind::LeftText, -1, "Filter Version :", 14, 69, 70, 8},
        {ControlKind::LeftText, C::kVersionId, "", 88, 69, 160, 8},
        {ControlKind::LeftText, -1, "Filter created by :", 14, 81, 70, 8},
        {ControlKind::LeftText, C::kCreatorId, "", 88, 81, 160, 8},
        {ControlKind::LeftText, -1, "Filter filename :", 14, 93, 70, 8},
        {ControlKind::LeftText, C::kFilterNameId, "", 88, 93, 160, 8},
        {ControlKind::LeftText, -1, "Filter extensions :", 14, 105, 70, 8},
        {ControlKind::LeftText, C::kExtensionsId, "", 88, 105, 160, 8},
        {ControlKind::LeftText, -1, "File :", 7, 129, 40, 8},
        {ControlKind::Edit, C::kPathId, "", 50, 127, 145, 12},
        {ControlKind::PushButton, C::kBrowseId, "&Browse...", 200, 126, 53, 14},
        {ControlKind::DefPushButton, IDOK, "OK", 142, 155, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 203, 155, 50, 14},
    };
    return t;
}

} // namespace

// Controls can only be fetched after buildDialog has made them. A filter change refreshes the four
// information labels.
CExportObjectDialog::CExportObjectDialog(const CLoadableFilterObjects* filters, QWidget* parent)
    : QDialog(parent), m_pFilters(filters) {
    platform::ui::buildDialog(this, exportTemplate());
    m_objects = platform::ui::controlById<QComboBox>(this, kObjectListId);
    m_filterList = platform::ui::controlById<QComboBox>(this, kFilterListId);
    m_path = platform::ui::controlById<QLineEdit>(this, kPathId);
    m_exportAll = platform::ui::controlById<QCheckBox>(this, kExportAllId);
    m_version = platform::ui::controlById<QLabel>(this, kVersionId);
    m_creator = platform::ui::controlById<QLabel>(this, kCreatorId);
    m_filterName = platform::ui::controlById<QLabel>(this, kFilterNameId);
    m_extensions = platform::ui::controlById<QLabel>(this, kExtensionsId);
    connect(m_filterList, &QComboBox::currentIndexChanged, this, [this] { UpdateFilterTexts(); });
    if (auto* browse = platform::ui::controlById<QPushButton>(this, kBrowseId))
        connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Counts only exportable records. With flags [export, none, export], position 1 gives record 2. A
// negative position, a missing filter set or a position past the last exportable record gives -1.
int CExportObjectDialog::ExportRecordAt(int position) const {
    if (!m_pFilters || position < 0)
        return -1;
    for (int i = 0, seen = 0; i < m_pFilters->GetCount(); ++i)
        if (m_pFilters->GetRecord(i).flags & FILTER_CAN_EXPORT) {
            if (seen == position)
                return i;
            ++seen;
        }
    return -1;
}

// Guarded so the lists are filled once, whether showEvent or accept calls it first.
void CExportObjectDialog::InitDialog() {
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_nFilterIndex = 0;
    if (m_pNames)
        for (const std::string& name : *m_pNames)
            // Shown decoded from the game's code page; the bytes ride along for the export.
            m_objects->addItem(platform::gameTextToQString(name),
                               QByteArray(name.data(), qsizetype(name.size())));
    m_objects->model()->sort(0); // a sorted list, as the user looks names up
    // Filters are added in record order and left unsorted, so a list position matches the count
    // ExportRecordAt makes.
    if (m_pFilters)
        for (int i = 0; i < m_pFilters->GetCount(); ++i)
            if (m_pFilters->GetRecord(i).flags & FILTER_CAN_EXPORT)
                m_filterList->addItem(QString::fromStdString(m_pFilters->GetFilterName(i)));
    // The first entry is selected, or none when the list is empty.
    m_objects->setCurrentIndex(m_objects->count() ? 0 : -1);
    m_filterList->setCurrentIndex(m_filterList->count() ? 0 : -1);
    platform::ui::showFileName(m_path, m_strFilePath);
    m_exportAll->setChecked(m_bExportAll);
    UpdateFilterTexts();
}

void CExportObjectDialog::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

// With no exportable record behind the current position, the four labels are cleared.
void CExportObjectDialog::UpdateFilterTexts() {
    const int record = ExportRecordAt(m_filterList->currentIndex());
    if (record < 0) {
        for (auto* field : {m_creator, m_version, m_filterName, m_extensions})
            field->clear();
        return;
    }
    m_creator->setText(QString::fromStdString(m_pFilters->GetCreatorText(record)));
    m_version->setText(QString::fromStdString(m_pFilters->GetVersionText(record)));
    m_filterName->setText(QString::fromStdString(m_pFilters->GetFilterName(record)));
    m_extensions->setText(QString::fromStdString(m_pFilters->GetFilePattern(record)));
}

// Builds a filter string of description|pattern| for every filter record, exportable or not,
// ending in the all-files pair and a closing '|'. A cancelled dialog leaves the path box as it
// was.
void CExportObjectDialog::OnBrowse() {
    std::string filter;
    if (m_pFilters)
        for (int i = 0; i < m_pFilters->GetCount(); ++i)
            filter += m_pFilters->GetFileDescription(i) + "|" + m_pFilters->GetFilePattern(i) + "|";
    filter += "All Files (*.*)|*.*||";
    uikit::CQxFileDialogEx dialog(FALSE, "*.*", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                  filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return;
    platform::ui::showFileName(m_path, dialog.GetPathName());
}

void CExportObjectDialog::accept() {
    InitDialog();
    // The box and the check count as they stand when OK is pressed, typed or browsed.
    m_strFilePath = platform::ui::readFileName(m_path);
    m_bExportAll = m_exportAll->isChecked() ? 1 : 0;
    // An empty path shows a message and returns before QDialog::accept, so the dialog stays open.
    if (m_strFilePath.empty()) {
        AfxMessageBox("Please enter a filename !", MB_OK);
        return;
    }
    const QByteArray name = m_objects->currentData().toByteArray();
    // Export-all leaves the object name empty; with no object selected, currentData is empty and
    // so is the name.
    m_strObjectName = m_bExportAll ? "" : std::string(name.constData(), std::size_t(name.size()));
    // A position in the filter list, not a record index; -1 when no filter is listed.
    m_nFilterIndex = m_filterList->currentIndex();
    QDialog::accept();
}
