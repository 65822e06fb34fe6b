#pragma once

// "Import RIF objects": the objects of another level, moved between "Objects available :" and
// "Objects to import :", with the import kind and a scaling factor.

#include <QDialog>
#include <Treeloom.h>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

class CImportRifObjectsDlg : public QDialog {
public:
    static constexpr int kAvailableId = 1034;
    static constexpr int kToImportId = 1035;
    static constexpr int kAllRightId = 1268;
    static constexpr int kRightId = 1269;
    static constexpr int kLeftId = 1310;
    static constexpr int kAllLeftId = 1311;
    static constexpr int kFactorId = 1178;
    static constexpr int kFactorSpinId = 1258;
    static constexpr int kAsModuleId = 1294;
    static constexpr int kAsPlacedId = 1307;

    explicit CImportRifObjectsDlg(QWidget* parent = nullptr);

    // Fills the lists from the root's RBOBJECT items; run before showing.
    void InitDialog();
    // The name of an RBOBJECT item (the text at byte 60 of its OBJHEAD1, cut at the end of the
    // data); false when it has no OBJHEAD1 data.
    static bool ObjectName(RIFITEM* rbobject, std::string& name);

    void OnMoveRight();
    void OnMoveLeft();
    void OnMoveAllRight();
    void OnMoveAllLeft();

    RIFITEM* m_pRoot = nullptr;
    float m_fScaling = 1.0f;
    int m_nImportAs = 1; // 0 modules, 1 placed objects
    std::vector<RIFITEM*> m_Result;

    QListWidget* Available() const { return m_available; }
    QListWidget* ToImport() const { return m_toImport; }
    QToolButton* FactorArrow(bool up) const { return up ? m_spinUp : m_spinDown; }

    // Reads the controls and closes with OK (stays open when a value is refused).
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Move(QListWidget* from, QListWidget* to, bool all);
    void UpdateButtons();

    bool m_bInitialised = false;
    QListWidget* m_available = nullptr;
    QListWidget* m_toImport = nullptr;
    QPushButton* m_allRight = nullptr;
    QPushButton* m_right = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_allLeft = nullptr;
    QLineEdit* m_factor = nullptr;
    QToolButton* m_spinUp = nullptr;
    QToolButton* m_spinDown = nullptr;
    QRadioButton* m_asModule = nullptr;
    QRadioButton* m_asPlaced = nullptr;
};
