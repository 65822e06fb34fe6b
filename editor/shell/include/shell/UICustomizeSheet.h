#pragma once

// The customize sheet, "Customize User Interface": the tools, toolbars and keyboard pages.
// The frame fills the keyboard page's inputs and registers its bars before running it, and
// reads the results after OK (Tools: stored by the page itself).

#include <QDialog>
#include <platform/Profile.h>

class QTabWidget;
class CUICustomizeToolsPags;
class CUICustomizeToolBarsPage;
class CUICustomizeKeyboardPage;

class CUICustomizeSheet : public QDialog {
public:
    CUICustomizeSheet(const platform::Profile& profile, QWidget* parent = nullptr);
    ~CUICustomizeSheet() override;

    CUICustomizeToolsPags& ToolsPage() { return *m_tools; }
    CUICustomizeToolBarsPage& ToolBarsPage() { return *m_toolBars; }
    CUICustomizeKeyboardPage& KeyboardPage() { return *m_keyboard; }
    QTabWidget* Tabs() const { return m_tabs; }

    // Every page that was shown takes its part: tools stored, bar checks and the new
    // accelerator table kept for the frame.
    void accept() override;

private:
    QTabWidget* m_tabs = nullptr;
    CUICustomizeToolsPags* m_tools = nullptr;
    CUICustomizeToolBarsPage* m_toolBars = nullptr;
    CUICustomizeKeyboardPage* m_keyboard = nullptr;
};
