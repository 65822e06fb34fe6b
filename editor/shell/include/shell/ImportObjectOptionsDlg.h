#pragma once

// "Import Object options": what of an imported file becomes part of the level (lights,
// objects as modules or placed objects) and which imported object sets the scale.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;

class CImportObjectOptionsDlg : public QDialog {
public:
    static constexpr int kImportLightsId = 1263;
    static constexpr int kImportObjectsId = 1026;
    static constexpr int kAsModulesId = 1294;
    static constexpr int kAsInventoryId = 1295;
    static constexpr int kReferenceScalingId = 1027;
    static constexpr int kReferenceListId = 1270;
    static constexpr int kSkipReferenceId = 1028;

    explicit CImportObjectOptionsDlg(QWidget* parent = nullptr);

    // A candidate for the reference; `data` is handed back by GetReferenceObject. Call before
    // the dialog runs.
    void AddReferenceObject(const char* name, std::uintptr_t data);
    // The chosen candidate, or "" and 0 when none was chosen.
    void GetReferenceObject(std::string& name, std::uintptr_t* data) const;
    // Fills the controls from the values; run by the modal runner before showing.
    void InitDialog();

    int m_bImportLights = 1;
    int m_bImportObjects = 1;
    int m_nImportAs = 0; // 0 modules, 1 placed objects
    int m_bApplyReferenceScaling = 1;
    int m_bSkipReference = 1;
    bool m_bNoLights = false;

    // Reads the controls and closes with OK (stays open when a value is refused).
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Candidate {
        std::string name;
        std::uintptr_t data;
    };
    void UpdateEnabledStates();
    void ReadControls();

    std::vector<Candidate> m_candidates;
    int m_nChosen = -1;
    bool m_bInitialised = false;
    QCheckBox* m_lights = nullptr;
    QCheckBox* m_objects = nullptr;
    QCheckBox* m_scaling = nullptr;
    QCheckBox* m_skip = nullptr;
    QRadioButton* m_asModules = nullptr;
    QRadioButton* m_asInventory = nullptr;
    QComboBox* m_reference = nullptr;
};
