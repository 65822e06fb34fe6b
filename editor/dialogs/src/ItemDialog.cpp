/*
 * Base for the item dialogs: a body layout sits above an OK/Cancel box, initialisation waits for
 * the first show or the first OK, and helpers parse a line edit and, on bad input, warn, focus and
 * select it. Subclasses add controls to the body and override OnInitDialog and OnOK, and OK closes
 * the dialog only when OnOK returns true. The Read helpers write their output only after every
 * check has passed, so a refused value leaves the caller's variable as it was.
 */
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>
#include <dialogs/ItemDialog.h>
#include <limits>
#include <platform/Prompts.h>
#include <scene/LevelRange.h>

namespace dialogs {

CItemDialog::CItemDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CItemDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CItemDialog::reject);
}

namespace {
// A label's "&" marks its mnemonic only once the label knows the control it names: the control
// beside it in its grid row.
void GiveLabelsTheirBuddies(QWidget* root) {
    // findChildren searches the whole tree, so labels inside group boxes count too; a label is
    // skipped if it already has a buddy, has no '&', or has no parent widget.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->buddy() || !label->text().contains('&') || !label->parentWidget())
            continue;
        auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
        // This is -1 when the label sits in a nested layout rather than directly in its parent's
        // grid.
        const int index = grid ? grid->indexOf(label) : -1;
        if (index < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        // The buddy is the widget starting right after the label's span: a label at row 1, column
        // 0, one column wide, gets the widget at (1, 1), and a nested layout there gives none.
        if (QLayoutItem* next = grid->itemAtPosition(row, column + columns); next && next->widget())
            label->setBuddy(next->widget());
    }
}
} // namespace

void CItemDialog::EnsureInitialised() {
    if (m_bInitialised)
        return;
    // The flag is set before the work, so a call coming back in during OnInitDialog does not run
    // it twice; labels created by OnInitDialog get no buddy.
    m_bInitialised = true;
    GiveLabelsTheirBuddies(this);
    OnInitDialog();
}

void CItemDialog::showEvent(QShowEvent* event) {
    EnsureInitialised();
    QDialog::showEvent(event);
}

void CItemDialog::accept() {
    // A dialog accepted without ever being shown still has its controls filled before OnOK reads
    // them.
    EnsureInitialised();
    if (OnOK())
        QDialog::accept();
}

void CItemDialog::RefuseValue(QWidget* edit, const QString& why) {
    AfxMessageBox(why.toStdString(), MB_OK | MB_ICONEXCLAMATION);
    if (edit)
        edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
}

bool ReadUnsigned(CItemDialog* dialog, QLineEdit* edit, std::uint64_t low, std::uint64_t high,
                  std::uint32_t& value) {
    bool ok = false;
    const qulonglong number = edit->text().trimmed().toULongLong(&ok);
    // Bounds are inclusive: with 0 and 255, both 300 and abc are refused with the message naming 0
    // and 255, and a null dialog refuses silently.
    if (!ok || number < low || number > high) {
        if (dialog)
            dialog->RefuseValueFor(edit,
                                   QString("Please enter an integer between %1 and %2.").arg(low).arg(high));
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool ReadSigned(CItemDialog* dialog, QLineEdit* edit, std::int64_t low, std::int64_t high,
                std::int32_t& value) {
    bool ok = false;
    const qlonglong number = edit->text().trimmed().toLongLong(&ok);
    if (!ok || number < low || number > high) {
        if (dialog)
            dialog->RefuseValueFor(edit,
                                   QString("Please enter an integer between %1 and %2.").arg(low).arg(high));
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool ReadFloat(CItemDialog* dialog, QLineEdit* edit, double& value) {
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    // Magnitudes past the largest float are refused along with infinities and NaN, so the caller's
    // cast to float stays finite; 1e39, for example, fails.
    if (!ok || !std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<float>::max())) {
        if (dialog)
            dialog->RefuseValueFor(edit, "Please enter a number.");
        return false;
    }
    value = number;
    return true;
}

bool ReadPosition(CItemDialog* dialog, QLineEdit* edit, float& value) {
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    // Text that does not parse, or that overflows a float, becomes NaN, which leaves
    // FitsLevelPosition alone to decide whether the value is accepted.
    const float stored = ok && std::fabs(number) <= double(std::numeric_limits<float>::max())
                             ? static_cast<float>(number)
                             : std::numeric_limits<float>::quiet_NaN();
    if (!scene::FitsLevelPosition(stored)) {
        if (dialog)
            dialog->RefuseValueFor(edit, QString("Please enter a number between %1 and %2.")
                                             .arg(qlonglong(scene::kLowestLevelPosition))
                                             .arg(qlonglong(scene::kHighestLevelPosition)));
        return false;
    }
    value = stored;
    return true;
}

} // namespace dialogs
