#pragma once

// One page of an item sheet. A page fills its controls when it is first shown (OnInitPage)
// and each time it becomes the current page (OnSetActive); it reads them back when it is left
// or when the sheet's OK is pressed while it is current (OnKillActive), and refuses to be left
// while a value is wrong.

#include <QString>
#include <QWidget>

namespace dialogs {

class CItemDialog;

class CItemPage : public QWidget {
public:
    CItemPage(const QString& title, QWidget* parent = nullptr) : QWidget(parent), m_title(title) {}
    const QString& Title() const { return m_title; }
    virtual void OnInitPage() {}
    virtual void OnSetActive() {}
    // False keeps the page current (a value was refused, with the reason shown).
    virtual bool OnKillActive() { return true; }

    // The sheet the page belongs to (for refusing values); set by the sheet.
    CItemDialog* m_pSheet = nullptr;
    bool m_bInitialised = false;

private:
    QString m_title;
};

} // namespace dialogs
