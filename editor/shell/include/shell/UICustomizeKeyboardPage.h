#pragma once

// The customize sheet's "Keyboard" page: commands by menu category, their shortcuts, and a
// field to type a new one. It edits a working copy of the frame's accelerator table; after
// OK the frame installs and stores the new table when the page changed anything.

#include <QWidget>
#include <functional>
#include <optional>
#include <shell/Accelerators.h>
#include <shell/MenuSnapshot.h>
#include <string>

class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;

class CUICustomizeKeyboardPage : public QWidget {
public:
    enum : int {
        IDC_ADD = 1105,
        IDC_SHORTCUTS = 1213,
        IDC_COMMANDS = 1034,
        IDC_CATEGORY = 1222,
        IDC_DESCRIPTION = 1223,
        IDC_HOTKEY = 1224,
        IDC_RESET = 1226,
        IDC_REMOVE = 1227,
    };

    explicit CUICustomizeKeyboardPage(QWidget* parent = nullptr);
    ~CUICustomizeKeyboardPage() override;

    // Inputs, set by the frame before the sheet runs.
    shell::AcceleratorTable m_frameTable;
    shell::MenuSnapshot m_menu;
    // The command's prompt for the description ("" when it has none).
    std::function<std::string(UINT command)> m_describe;

    // Outputs after OK.
    int m_bModified = 0;
    std::optional<shell::AcceleratorTable> m_newTable;

    static std::string GetKeyName(BYTE flags, WORD key) { return shell::AccelKeyName(flags, key); }
    static std::string GetCommandMenuPath(const shell::MenuSnapshot& menu, UINT command) {
        return shell::CommandMenuPath(menu, command);
    }

    // The page's steps, as its controls run them.
    void OnInitDialog();
    bool IsInitialised() const { return m_bInitialised; }
    void OnCategoryChanged();
    void OnCommandChanged();
    void OnShortcutChanged();
    // The key typed into the field (flags as the accelerator table holds them); false when none.
    bool TypedKey(BYTE& flags, WORD& key) const;
    void SetTypedKey(const QKeySequence& sequence);
    void OnAdd();
    void OnRemove();
    void OnReset();
    void OnOK();

    const shell::AcceleratorTable& WorkingCopy() const { return m_working; }
    QComboBox* Categories() const { return m_categories; }
    QListWidget* Commands() const { return m_commands; }
    QListWidget* Shortcuts() const { return m_shortcuts; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    std::string Description() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    UINT ChosenCommand() const;

    shell::AcceleratorTable m_working;
    bool m_bInitialised = false;
    QKeySequenceEdit* m_hotKey = nullptr;
    QListWidget* m_shortcuts = nullptr;
    QListWidget* m_commands = nullptr;
    QComboBox* m_categories = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};
