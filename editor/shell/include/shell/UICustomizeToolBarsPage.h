#pragma once

// The customize sheet's "Toolbars" page: a check list of the frame's bars (the mode bar, the
// scene bar, the status bar), each checked while it is to be shown.

#include <QWidget>
#include <string>
#include <vector>

class QListWidget;

class CUICustomizeToolBarsPage : public QWidget {
public:
    enum : int { IDC_TOOLBARS = 1228 };

    explicit CUICustomizeToolBarsPage(QWidget* parent = nullptr);

    // Registers a bar (in list order) with its check and name.
    void AddToolBar(QWidget* bar, bool visible, const std::string& name);
    // The bar's check after OK; false for a bar that was never registered. A page that was
    // never shown keeps the registered states.
    bool GetToolBarVisible(const QWidget* bar) const;

    void OnInitDialog();
    void OnOK();
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Bar {
        std::string name;
        bool visible;
        const QWidget* bar;
    };
    std::vector<Bar> m_bars;
    QListWidget* m_list = nullptr;
    bool m_bInitialised = false;
};
