#pragma once

// CObjectGalleryDlg: "Halvorn Object Gallery", the objects of a selected-polygon set with their
// polygon counts and the chosen one turning in a 3D preview. It changes nothing in the set.

#include <QDialog>
#include <modulekit/PolySetCopy.h>

class C3DSceneViewCtrl;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

class CObjectGalleryDlg : public QDialog {
public:
    CObjectGalleryDlg(POLYSET* set, QWidget* parent);
    void OnInitDialog();
    bool DoModal();

    QTreeWidget* List() const { return m_list; }
    C3DSceneViewCtrl* Preview() const { return m_preview; }
    QAction* ZSortAction() const { return m_zsort; }

private:
    // The list's item change: the item that lost the selection gives the preview nothing,
    // the one that gained it its group.
    void OnItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    POLYSET* m_pSet;
    QTreeWidget* m_list = nullptr;
    C3DSceneViewCtrl* m_preview = nullptr;
    QWidget* m_placeholder = nullptr;
    QAction* m_zsort = nullptr;
};
