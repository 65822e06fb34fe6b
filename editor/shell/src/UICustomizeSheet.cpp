/*
 * A modal dialog with three tabbed pages (tools, toolbars, keyboard) and OK and Cancel buttons.
 * Pressing OK asks each page to commit its edits, in tab order, before the dialog closes. Cancel
 * closes the dialog without asking any page to commit.
 */
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <shell/UICustomizeKeyboardPage.h>
#include <shell/UICustomizeSheet.h>
#include <shell/UICustomizeToolBarsPage.h>
#include <shell/UICustomizeToolsPags.h>

CUICustomizeSheet::CUICustomizeSheet(const platform::Profile& profile, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Customize User Interface");
    m_tabs = new QTabWidget(this);
    // The pages are created without a parent. addTab reparents each one into the tab widget, so
    // they are deleted along with the dialog.
    m_tools = new CUICustomizeToolsPags(profile);
    m_toolBars = new CUICustomizeToolBarsPage();
    m_keyboard = new CUICustomizeKeyboardPage();
    m_tabs->addTab(m_tools, "Tools");
    m_tabs->addTab(m_toolBars, "Toolbars");
    m_tabs->addTab(m_keyboard, "Keyboard");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CUICustomizeSheet::~CUICustomizeSheet() = default;

// Each page commits before QDialog::accept closes the dialog. The tools and toolbars pages store
// nothing if they were never shown.
void CUICustomizeSheet::accept() {
    m_tools->OnOK();
    m_toolBars->OnOK();
    m_keyboard->OnOK();
    QDialog::accept();
}
