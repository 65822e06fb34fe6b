#pragma once

// "Open RIM File": walks the archive texture index like a file dialog and previews a texture
// straight out of its archive.

#include <QDialog>
#include <skinwright/ResourceIndex.h>

class CFlatButtonBarCtrl;
class CImagePreviewCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CRimBrowserDlg : public QDialog {
public:
    CRimBrowserDlg(RESOURCENODE& root, QWidget* parent);

    bool DoModal();
    void SetFolder(RESOURCENODE* folder);
    void GoToParent();
    // Selecting a list entry: a texture shows in the preview, anything else empties it.
    void OnSelect(int row);
    void OnActivate(int row);
    void OnOpen();
    const RESOURCENODE* GetCurrentNode() const { return m_pCurrent; }
    RESOURCENODE* GetFolder() const { return m_pFolder; }

    QListWidget* Files() const { return m_files; }
    QComboBox* LookIn() const { return m_lookIn; }
    QLabel* Info() const { return m_info; }
    QPushButton* OpenButton() const { return m_open; }
    QLineEdit* NameField() const { return m_name; }
    CImagePreviewCtrl* Preview() const { return m_preview; }

protected:
    // Backspace in the file list goes to the parent folder.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refill();
    RESOURCENODE* NodeAt(int row) const;

    RESOURCENODE& m_root;
    RESOURCENODE* m_pFolder;
    const RESOURCENODE* m_pCurrent = nullptr;
    QComboBox* m_lookIn = nullptr;
    CFlatButtonBarCtrl* m_bar = nullptr;
    QListWidget* m_files = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_types = nullptr;
    CImagePreviewCtrl* m_preview = nullptr;
    QLabel* m_info = nullptr;
    QCheckBox* m_showPreview = nullptr;
    QPushButton* m_open = nullptr;
};
