#pragma once

// "Export Object...": an object of the level (or all of them), an export filter with its
// details, and the file to write.

#include <QDialog>
#include <string>
#include <vector>

class CLoadableFilterObjects;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CExportObjectDialog : public QDialog {
public:
    static constexpr int kObjectListId = 1007;
    static constexpr int kFilterListId = 1013;
    static constexpr int kPathId = 1008;
    static constexpr int kBrowseId = 1009;
    static constexpr int kExportAllId = 1010;
    static constexpr int kVersionId = 1015;
    static constexpr int kCreatorId = 1016;
    static constexpr int kFilterNameId = 1017;
    static constexpr int kExtensionsId = 1018;

    CExportObjectDialog(const CLoadableFilterObjects* filters, QWidget* parent = nullptr);

    void InitDialog();
    void OnBrowse();
    // The record index of the export plug-in at `position` of the filter list; -1 for none.
    int ExportRecordAt(int position) const;

    const std::vector<std::string>* m_pNames = nullptr;
    std::string m_strObjectName;
    std::string m_strFilePath;
    int m_bExportAll = 0;
    int m_nFilterIndex = -1;

    // Reads the controls and closes with OK (stays open when a value is refused).
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateFilterTexts();

    const CLoadableFilterObjects* m_pFilters;
    bool m_bInitialised = false;
    QComboBox* m_objects = nullptr;
    QComboBox* m_filterList = nullptr;
    QLineEdit* m_path = nullptr;
    QCheckBox* m_exportAll = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_creator = nullptr;
    QLabel* m_filterName = nullptr;
    QLabel* m_extensions = nullptr;
};
