#pragma once

// The base of the item dialogs: a modal dialog whose caller fills public members before it
// runs and reads them after OK. The controls are filled once, when the dialog is first shown
// (OnInitDialog), and read back on OK (OnOK); an OnOK that refuses keeps the dialog open, as
// a failed data check does.

#include <QDialog>
#include <QString>
#include <cstdint>

class QDialogButtonBox;
class QLineEdit;
class QVBoxLayout;

namespace dialogs {

class CItemDialog : public QDialog {
public:
    explicit CItemDialog(QWidget* parent, const QString& title);

    // Runs OnInitDialog when it has not run yet (showing the dialog does it too).
    void EnsureInitialised();
    void accept() override;
    // Tells the designer why a value was refused and puts the focus on its control.
    void RefuseValueFor(QWidget* control, const QString& why) { RefuseValue(control, why); }

protected:
    virtual void OnInitDialog() {}
    // Reads the controls back; false keeps the dialog open (the reason has been shown).
    virtual bool OnOK() { return true; }
    void showEvent(QShowEvent* event) override;

    // The dialog's body, above the OK and Cancel row.
    QVBoxLayout* Body() const { return m_body; }
    QDialogButtonBox* Buttons() const { return m_buttons; }
    virtual void RefuseValue(QWidget* control, const QString& why);

private:
    QVBoxLayout* m_body = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    bool m_bInitialised = false;
};

// Reading numbers back from edits: false (with the edit refused on the dialog) for text that
// is not a number in range.
bool ReadUnsigned(CItemDialog* dialog, QLineEdit* edit, std::uint64_t low, std::uint64_t high,
                  std::uint32_t& value);
bool ReadSigned(CItemDialog* dialog, QLineEdit* edit, std::int64_t low, std::int64_t high,
                std::int32_t& value);
// A number a float can hold (a larger one would become infinite once stored).
bool ReadFloat(CItemDialog* dialog, QLineEdit* edit, double& value);
// A coordinate of the level: a number that a level file can hold as a position.
bool ReadPosition(CItemDialog* dialog, QLineEdit* edit, float& value);

} // namespace dialogs
