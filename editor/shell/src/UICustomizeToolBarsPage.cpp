/*
 * A tab page that lists the toolbars callers have registered, one checkable row each. Callers call
 * AddToolBar before the page is first shown. The first show fills the list from m_bars in
 * registration order. OnOK copies the check states back into m_bars by position, and
 * GetToolBarVisible reads them from there.
 */
#include <QListWidget>
#include <platform/DialogTemplate.h>
#include <shell/UICustomizeToolBarsPage.h>

namespace {
platform::ui::DialogTemplate toolBarsTemplate() {
    using platform::ui::ControlKind;
    platform::ui::DialogTemplate t;
    t.caption = "Toolbars";
    t.cx = 252;
    t.cy = 186;
    t.items = {
        {ControlKind::LeftText, -1, "&Toolbars :", 7, 7, 120, 8},
        {ControlKind::ListBox, CUICustomizeToolBarsPage::IDC_TOOLBARS, "", 7, 17, 120, 162},
    };
    return t;
}
} // namespace

CUICustomizeToolBarsPage::CUICustomizeToolBarsPage(QWidget* parent) : QWidget(parent) {
    platform::ui::buildDialog(this, toolBarsTemplate());
    setMinimumSize(size()); // the template's size, inside the sheet's tabs too
    m_list = qobject_cast<QListWidget*>(platform::ui::controlById(this, IDC_TOOLBARS));
    m_list->setMouseTracking(true);
}

// Appends without checking for duplicates. The order of registration becomes the row order that
// OnOK relies on.
void CUICustomizeToolBarsPage::AddToolBar(QWidget* bar, bool visible, const std::string& name) {
    m_bars.push_back({name, visible, bar});
}

// Returns the flag of the first entry holding this bar, or false for a bar that was never added.
bool CUICustomizeToolBarsPage::GetToolBarVisible(const QWidget* bar) const {
    for (const Bar& b : m_bars)
        if (b.bar == bar)
            return b.visible;
    return false;
}

// The list is filled only on the first show, so bars added after construction still appear. Later
// shows keep the user's unsaved checks.
void CUICustomizeToolBarsPage::showEvent(QShowEvent* event) {
    if (!m_bInitialised)
        OnInitDialog();
    QWidget::showEvent(event);
}

void CUICustomizeToolBarsPage::OnInitDialog() {
    m_bInitialised = true;
    m_list->clear();
    for (const Bar& b : m_bars) {
        auto* item = new QListWidgetItem(QString::fromStdString(b.name), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
    }
}

// Row i maps to m_bars[i]. The loop stops at whichever is shorter: with 3 bars and 2 rows, only
// the first two flags change.
void CUICustomizeToolBarsPage::OnOK() {
    if (!m_bInitialised)
        return;
    for (std::size_t i = 0; i < m_bars.size() && int(i) < m_list->count(); ++i)
        m_bars[i].visible = m_list->item(int(i))->checkState() == Qt::Checked;
}
