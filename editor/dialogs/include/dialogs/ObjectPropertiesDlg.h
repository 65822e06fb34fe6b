#pragma once

// "Object Properties": one object or module with its statistics, position, orientation,
// bounding box and flags. The name, position and flags are edited here; the flags list, the
// module lists, the polygon browser and the object's strategy open from its buttons.

#include <cstdint>
#include <dialogs/ItemDialog.h>
#include <string>

class CZorObject2;
class CZorStrategy;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace uikit {
class CCustomSliderCtrl;
}

namespace dialogs {

class CObjectPropertiesDlg : public CItemDialog {
public:
    CObjectPropertiesDlg(QWidget* parent, CZorObject2* object);
    ~CObjectPropertiesDlg() override;

    void OnIsModuleClicked();
    void OnChangeFlags();
    void OnAdvanced();
    void OnVisuals();
    void OnAdjacents();
    void OnStrategyButton();
    void OnGoto();
    // The strategy menu's items and which of them are enabled now.
    struct StrategyMenuState {
        bool attach, edit, detach;
    };
    StrategyMenuState GetStrategyMenuState() const;
    void OnAttachStrategy();
    void OnEditStrategy();
    void OnDetachStrategy();
    // The names the flags list shows for these flags.
    QStringList FlagNames() const;

    CZorObject2* m_pObject;
    std::uint8_t m_bGoto = 0;
    // The name as the level holds it (bytes in the game's code page).
    std::string m_strName;
    std::uint32_t m_dwVersion = 0;
    QString m_strPolygons, m_strVertices;
    std::int32_t m_nPosition[3] = {0, 0, 0}; // x, y, z
    float m_fOrientation[3] = {0, 0, 0};
    std::int32_t m_nOrientationW = 0;
    std::int32_t m_nBox[6] = {};
    bool m_bIsModule = false;
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_dwModuleFlags = 0;
    // The strategy as edited here; it becomes the object's on OK.
    CZorStrategy* m_pStrategy = nullptr;

    QLineEdit* m_nameEdit = nullptr;
    // The position edits in their order on the row, labelled "X = ", ", Y=" and ", Z=". They
    // hold x, z and y in that order, as this dialog has always shown them: the middle edit
    // is z and the last one y, both when shown and when written back.
    static constexpr int kPositionEditAxis[3] = {0, 2, 1};
    QLineEdit* m_positionEdits[3] = {};
    QLabel* m_positionLabels[3] = {};
    // x, y, z, w. Read-only, as the orientation is not edited here, except for an object whose
    // orientation cannot be drawn: then a rotation typed into all four is written back.
    QLineEdit* m_orientationEdits[4] = {};
    bool m_bOrientationEditable = false;
    QCheckBox* m_isModuleBox = nullptr;
    QListWidget* m_flagsList = nullptr;
    QPushButton* m_strategyButton = nullptr;
    QPushButton* m_visualsButton = nullptr;
    QPushButton* m_adjacentsButton = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void ShowFlags();
    void EnableButtons();
    bool m_bOwnsStrategy = false;
    bool m_bStrategyChanged = false;
};

} // namespace dialogs
