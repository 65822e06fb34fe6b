#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>
#include <dialogs/ItemDialog.h>
#include <platform/Prompts.h>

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

void CItemDialog::EnsureInitialised() {
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitDialog();
}

void CItemDialog::showEvent(QShowEvent* event) {
    EnsureInitialised();
    QDialog::showEvent(event);
}

void CItemDialog::accept() {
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
    if (!ok || !std::isfinite(number)) {
        if (dialog)
            dialog->RefuseValueFor(edit, "Please enter a number.");
        return false;
    }
    value = number;
    return true;
}

} // namespace dialogs
