#pragma once

// "Object Strategy": what a placed object is to the game (its type and sub-type), its mass,
// integrity and how it explodes.

#include <cstdint>
#include <dialogs/ItemDialog.h>
#include <vector>

class QButtonGroup;
class QComboBox;

namespace dialogs {

class CSpinEdit;

struct STRATEGYSUBTYPE {
    std::uint32_t dwValue;
    const char* pszName;
};
struct STRATEGYTYPE {
    const char* pszName;
    std::vector<STRATEGYSUBTYPE> subtypes;
    bool bPhysical; // mass and integrity apply
};
// The object types, the value is the row.
extern const std::vector<STRATEGYTYPE> kStrategyTypes;
// The integrity levels an object can have.
inline constexpr int kIntegrityLevels = 10;

class CObjectStrategyDlg : public CItemDialog {
public:
    explicit CObjectStrategyDlg(QWidget* parent = nullptr);
    void OnTypeChosen();
    void OnSubtypeChosen();

    std::uint32_t m_dwMass = 32; // in 100 g
    int m_nIntegrity = 2;
    int m_nExplosion = 0;
    std::uint32_t m_dwType = 2;
    std::uint32_t m_dwSubtype = 2;

    QComboBox* m_integrityList = nullptr;
    CSpinEdit* m_massEdit = nullptr;
    QComboBox* m_subtypeList = nullptr;
    QComboBox* m_typeList = nullptr;
    QButtonGroup* m_explosion = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void FillSubtypes();
};

} // namespace dialogs
