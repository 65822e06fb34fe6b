#pragma once

// "Change Flags": an object's named flags as two lists, the flags it has and the ones it could
// have, with ">>" and "<<" to move a flag between them. Bits without a name are kept as they
// are.

#include <cstdint>
#include <dialogs/ItemDialog.h>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace dialogs {

struct NAMEDFLAG {
    const char* pszName;
    std::uint32_t dwValue;
};
// The ten object flags with names.
extern const std::vector<NAMEDFLAG> kObjectFlagNames;

class CChangeFlagsDlg : public CItemDialog {
public:
    explicit CChangeFlagsDlg(QWidget* parent = nullptr);
    // ">>": the chosen available flag becomes one the object has; "<<" the reverse.
    void OnAdd();
    void OnRemove();

    std::vector<std::string> m_Names;
    std::vector<std::uint32_t> m_Values;
    std::uint32_t m_dwFlags = 0;
    QListWidget* m_objectFlags = nullptr;
    QListWidget* m_availableFlags = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void UpdateButtons();
};

} // namespace dialogs
