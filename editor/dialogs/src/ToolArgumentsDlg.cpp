/*
 * Edits a tool's argument line in a small dialog built from a control template, and lets the user
 * append variable tokens from a popup menu. One static table pairs each token with its menu text
 * and a command id. A chosen menu entry is mapped back through that id to its token. The argument
 * string lives in m_strArguments. It is copied into the edit each time the dialog is shown, and
 * copied back only on OK, so Cancel leaves it as it was.
 */
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <dialogs/ToolArgumentsDlg.h>
#include <platform/DialogTemplate.h>

namespace {

// Coordinates are dialog-template units. The edit and the ">" button carry the ids the constructor
// looks up afterwards, while -1 marks a label that no code needs to find.
platform::ui::DialogTemplate argumentsTemplate() {
    using platform::ui::ControlKind;
    platform::ui::DialogTemplate t;
    t.caption = "Tool Arguments";
    t.cx = 246;
    t.cy = 58;
    t.items = {
        {ControlKind::LeftText, -1, "Arguments :", 7, 7, 60, 8},
        {ControlKind::Edit, CToolArgumentsDlg::kArgumentsId, "", 7, 18, 214, 14},
        {ControlKind::PushButton, CToolArgumentsDlg::kInsertId, ">", 225, 18, 14, 14},
        {ControlKind::DefPushButton, IDOK, "OK", 135, 38, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 189, 38, 50, 14},
    };
    return t;
}

} // namespace

const std::vector<ToolVariableItem>& ToolVariableMenu() {
    static const std::vector<ToolVariableItem> items = {
        {"${TARGETFILE}", "RIF File Name", 32885},  {"${TARGETEXT}", "RIF File Extension", 32886},
        {"${TARGETDIR}", "RIF File Path", 32887},   {"${ZORDIR}", "Zor Directory", 32888},
        {"${TEXDIR}", "Textures Directory", 32889}, {"${SOUNDDIR}", "Sounds Directory", 32890},
        {"${IMGDIR}", "Images Directory", 32891},
    };
    return items;
}

CToolArgumentsDlg::CToolArgumentsDlg(QWidget* parent) : QDialog(parent) {
    platform::ui::buildDialog(this, argumentsTemplate());
    m_edit = qobject_cast<QLineEdit*>(platform::ui::controlById(this, kArgumentsId));
    m_insert = qobject_cast<QPushButton*>(platform::ui::controlById(this, kInsertId));
    // The menu opens at the button's top-right corner, mapped to screen coordinates.
    if (m_insert)
        connect(m_insert, &QPushButton::clicked, this,
                [this] { ShowVariableMenu(m_insert->mapToGlobal(m_insert->rect().topRight())); });
}

// Each popup gets a fresh menu, and WA_DeleteOnClose deletes it once it closes, so repeated popups
// do not pile up. A separator follows the third entry, which splits the three RIF file entries
// from the directory entries.
QMenu* CToolArgumentsDlg::BuildVariableMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    int n = 0;
    for (const ToolVariableItem& item : ToolVariableMenu()) {
        QAction* action = menu->addAction(QString::fromUtf8(item.menuText));
        action->setData(item.commandId);
        const unsigned id = item.commandId;
        connect(action, &QAction::triggered, this, [this, id] { OnInsertVariable(id); });
        if (++n == 3)
            menu->addSeparator();
    }
    return menu;
}

void CToolArgumentsDlg::ShowVariableMenu(const QPoint& globalPos) {
    BuildVariableMenu()->popup(globalPos);
}

// The token is appended to the end of the text, not inserted at the cursor. An id that is not in
// the table changes nothing.
void CToolArgumentsDlg::OnInsertVariable(unsigned commandId) {
    for (const ToolVariableItem& item : ToolVariableMenu())
        if (item.commandId == commandId && m_edit) {
            m_edit->setText(m_edit->text() + QString::fromUtf8(item.token));
            return;
        }
}

void CToolArgumentsDlg::showEvent(QShowEvent* event) {
    if (m_edit)
        m_edit->setText(QString::fromStdString(m_strArguments));
    QDialog::showEvent(event);
}

void CToolArgumentsDlg::accept() {
    if (m_edit)
        m_strArguments = m_edit->text().toStdString();
    QDialog::accept();
}

void CToolArgumentsDlg::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu opens 5 pixels inside the dialog's top-left corner.
    const QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : event->globalPos();
    ShowVariableMenu(at);
}
