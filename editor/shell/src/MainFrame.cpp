#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <dialogs/DialogArt.h>
#include <dialogs/SplashWnd.h>
#include <filesystem>
#include <map>
#include <platform/DebugOutput.h>
#include <platform/Prompts.h>
#include <platform/ShellExecute.h>
#include <platform/WaitCursor.h>
#include <platform/WindowMessages.h>
#include <scene/SceneProfile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <shell/GameLauncher.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>
#include <uikit/IconLibrary.h>

namespace {

constexpr int kSelectionPaneWidth = 250;
constexpr int kCoordinatePaneWidth = 75;

} // namespace

CMainFrame::CMainFrame(CQuillmereApp& app) : m_app(app) {
    setWindowTitle("Quillmere");
    resize(1024, 768);
    RegisterFrameCommands();
}

CMainFrame::~CMainFrame() {
    SetSceneStatusHook(nullptr);
    ReleaseViewDevices();
    if (m_wndView) {
        m_wndView->SetDocument(nullptr);
        m_wndView->SetInteractionHost(nullptr);
    }
    m_document.RemoveListener(this);
}

bool CMainFrame::OnCreate() {
    BuildMenu();
    m_wndView = new CSceneView(this);
    m_wndView->setObjectName("SceneView");
    m_wndView->SetDocument(&m_document);
    m_document.SetGameFolderSource([this] { return GetGameFolder(); });
    m_document.AddListener(this);
    m_wndView->RegisterDocumentCommands();
    m_wndView->SetInteractionHost(this);
    m_wndView->RegisterInteractionCommands();
    // The scene bar's filter boxes live here until the bar itself comes; the game keys
    // toggle them.
    m_wndView->SetFilterStateSource(
        [this](int box) { return box >= 0 && box < CSceneView::FILTER_COUNT ? m_filterStates[box] : 0; });
    m_wndView->RegisterItemCommands();
    m_wndView->SetItemRefreshHooks([this](CSelectionItem* head) { SetStatusSelection(head); },
                                   [this] { UpdateSceneBarStatistics(); });
    m_wndView->RegisterModuleCommands();
    CSceneView::SetSplashStatusHook([](const char* text) { SetSplashStatus(text); });
    // Loading and game-mode preparation report in the first status pane.
    auto toStatus = [](void* context, const char* text) {
        static_cast<CMainFrame*>(context)->SetStatusText(text ? text : "");
    };
    SetSceneStatusHook(toStatus, this);
    setCentralWidget(m_wndView);
    // The view first, then the frame, then the application.
    m_router.setChain({m_wndView, this, &m_app});

    m_wndToolBar = BuildToolBar("ToolBar", shell::MainToolbarButtons());
    m_wndModeBar = BuildToolBar("ModeBar", shell::ModeBarButtons());
    if (!m_wndToolBar || !m_wndModeBar)
        return false;
    BuildStatusBar();
    m_accelerators = shell::DefaultAccelerators();
    ApplyAccelerators();
    // The view's device: a frame without one still shows its menus and can open files.
    if (!m_wndView->CreateDeviceContext(false))
        OutputDebugStringA("Quillmere: the view has no Direct3D context\n");
    return true;
}

void CMainFrame::RegisterFrameCommands() {
    onCommandRange(shell::ID_TOOL_FIRST, shell::ID_TOOL_LAST, [](UINT) {});
    onUpdateRange(shell::ID_TOOL_FIRST, shell::ID_TOOL_LAST,
                  [](platform::ui::CCmdUI* ui) { ui->Enable(FALSE); });
    onCommand(shell::ID_START_ZOR, [this] { OnStartGame(); });
    onUpdate(shell::ID_START_ZOR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(m_wndView && m_wndView->m_pScene && m_wndView->m_pScene->m_nModules != 0);
    });
    onCommand(shell::ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); });
    onUpdate(shell::ID_VIEW_TOOLBAR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_wndToolBar && m_wndToolBar->isVisible() ? 1 : 0);
    });
    onCommand(shell::ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    onUpdate(shell::ID_VIEW_STATUS_BAR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(statusBar()->isVisible() ? 1 : 0);
    });
    // No bar carries these two ids: the items are there and change nothing.
    onCommand(shell::ID_VIEW_MODEBAR, [] {});
    onCommand(shell::ID_VIEW_SCENEBAR, [] {});
    onUpdate(shell::ID_SELECT_MODE_DROPDOWN, [](platform::ui::CCmdUI* ui) { ui->Enable(FALSE); });
    onCommand(shell::ID_HELP_FINDER, [] {
        // The help is a folder of HTML pages beside the program when it is installed.
        const std::string page = platform::executableFolder() + "/Halvorn/Welcome to Halvorn.html";
        if (std::filesystem::exists(page))
            platform::openWithDesktop("file://" + page);
    });
    onCommandRange(shell::ID_FILE_MRU_FILE1, shell::ID_FILE_MRU_FILE1 + shell::kRecentFileCount - 1,
                   [this](UINT id) {
                       const auto& files = m_app.RecentFiles();
                       const std::size_t index = id - shell::ID_FILE_MRU_FILE1;
                       if (index < files.size()) {
                           const std::string path = files[index];
                           m_app.OpenDocumentFile(path.c_str());
                       }
                   });
    onUpdateRange(shell::ID_FILE_MRU_FILE1, shell::ID_FILE_MRU_FILE1 + shell::kRecentFileCount - 1,
                  [this](platform::ui::CCmdUI* ui) {
                      ui->Enable(ui->m_nID - shell::ID_FILE_MRU_FILE1 < m_app.RecentFiles().size());
                  });
}

void CMainFrame::AddMenuEntries(QMenu* menu, const std::vector<shell::MenuEntry>& entries) {
    for (const shell::MenuEntry& entry : entries) {
        if (entry.separator()) {
            menu->addSeparator();
        } else if (entry.popup()) {
            QMenu* sub = menu->addMenu(QString::fromUtf8(entry.text));
            AddMenuEntries(sub, entry.items);
        } else if (entry.id == shell::ID_FILE_MRU_FILE1) {
            for (int i = 0; i < shell::kRecentFileCount; ++i)
                menu->addAction(m_router.action(entry.id + static_cast<UINT>(i)));
        } else {
            QAction* action = m_router.action(entry.id);
            action->setText(QString::fromUtf8(entry.text));
            menu->addAction(action);
        }
    }
}

void CMainFrame::BuildMenu() {
    for (const shell::MenuEntry& top : shell::MainMenuLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(top.text));
        AddMenuEntries(menu, top.items);
        m_router.attachMenu(menu);
        if (std::string(top.text) == "&Tools") {
            m_toolsMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, [this] { RebuildToolsMenu(); });
        }
        if (std::string(top.text) == "&File") {
            m_fileMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, [this] { RebuildRecentFiles(); });
        }
    }
    // The popups are drawn with the command images beside their items.
    std::vector<UINT> ids;
    std::vector<std::string> icons;
    for (const shell::MenuImage& image : shell::MenuImages()) {
        ids.push_back(image.id);
        icons.push_back(image.icon);
    }
    const QImage strip = uikit::IconLibrary::Strip(icons);
    m_wndMenu.LoadImages(strip, strip, 16, 16, ids.data(), static_cast<int>(ids.size()));
    m_wndMenu.ConvertToOwnerDraw(menuBar());
}

QToolBar* CMainFrame::BuildToolBar(const char* name, const std::vector<shell::ToolbarButton>& buttons) {
    QToolBar* bar = addToolBar(QString::fromUtf8(name));
    if (!bar)
        return nullptr;
    bar->setObjectName(name);
    bar->setMovable(true);
    bar->setIconSize(QSize(16, 16));
    for (const shell::ToolbarButton& button : buttons) {
        if (!button.id) {
            bar->addSeparator();
            continue;
        }
        // Toolbar buttons keep the state they were made with; a click still goes through
        // the routing, which runs only what is enabled.
        QAction* action =
            bar->addAction(uikit::IconLibrary::Icon(button.icon), QString::fromUtf8(button.tip));
        action->setData(button.id);
        const UINT id = button.id;
        if (button.dropDown) {
            auto* menu = new QMenu(bar);
            AddMenuEntries(menu, shell::SelectModeMenu());
            action->setMenu(menu);
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                tool->setPopupMode(QToolButton::InstantPopup);
        } else {
            connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        }
    }
    return bar;
}

void CMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    auto* icon = new QLabel(bar);
    icon->setPixmap(QPixmap::fromImage(dialogs::DialogArt::ProgramIconImage(16)));
    bar->addWidget(icon);
    const char* initial[5] = {"Ready.", "No Selection", "X=", "Y=", "Z="};
    for (int i = 0; i < 5; ++i) {
        m_panes[i] = new QLabel(QString::fromUtf8(initial[i]), bar);
        m_panes[i]->setObjectName(QString("pane%1").arg(i));
        if (i == 0) {
            bar->addWidget(m_panes[i], 1);
        } else {
            m_panes[i]->setFixedWidth(i == 1 ? kSelectionPaneWidth : kCoordinatePaneWidth);
            m_panes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            bar->addPermanentWidget(m_panes[i]);
        }
    }
}

std::string CMainFrame::StatusPaneText(int pane) const {
    if (pane < 0 || pane >= 5 || !m_panes[pane])
        return {};
    return m_panes[pane]->text().toStdString();
}

bool CMainFrame::ExecuteCommand(UINT id) {
    return m_router.execute(id);
}

void CMainFrame::SetStatusText(const std::string& text) {
    if (m_panes[0]) {
        m_panes[0]->setText(QString::fromStdString(text));
        m_panes[0]->repaint();
    }
    if (m_textObserver)
        m_textObserver("status", text);
}

void CMainFrame::SetStatusCoordinates(long x, long y, long z) {
    if (!m_panes[2])
        return;
    m_panes[2]->setText(QString("X=%1").arg(x));
    m_panes[3]->setText(QString("Y=%1").arg(y));
    m_panes[4]->setText(QString("Z=%1").arg(z));
}

std::string CMainFrame::SelectionSummary(CSelectionItem* head) {
    if (!head)
        return "No items selected";
    struct Kind {
        std::uint32_t type;
        const char* format;
    } kinds[] = {{0, "%u Polys, "},      {1, "%u Objects, "},    {6, "%u Generators, "},
                 {4, "%u Part. Gen., "}, {5, "%u Snd Events, "}, {2, "%u Lights"}};
    std::string text = "Selected ";
    for (const Kind& k : kinds) {
        const std::uint32_t count = head->CountOfType(k.type);
        if (!count)
            continue;
        char part[48];
        std::snprintf(part, sizeof part, k.format, count);
        text += part;
    }
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0)
        text.resize(text.size() - 2);
    return text;
}

void CMainFrame::SetStatusSelection(CSelectionItem* head) {
    const std::string text = SelectionSummary(head);
    if (m_panes[1]) {
        m_panes[1]->setText(QString::fromStdString(text));
        m_panes[1]->repaint();
    }
    if (m_textObserver)
        m_textObserver("selection", text);
}

// The scene bar comes with its own part; until then the new scene only resets the selection
// summary (a new scene comes with its own, usually empty, selection).
void CMainFrame::SetSceneBarScene(CZorScene2* scene) {
    SetStatusSelection(scene ? scene->m_pSelection : nullptr);
}
void CMainFrame::UpdateSceneBarStatistics() {}

void CMainFrame::RedrawView() {
    if (m_wndView)
        m_wndView->RenderAll(true, 0, true);
}

void CMainFrame::OpenModule(const char* path) {
    if (m_wndView)
        m_wndView->OpenModule(path);
}

bool CMainFrame::OnIdleView() {
    // Only game mode and navigation mode draw on idle ticks; otherwise the loop may sleep.
    if (!m_wndView || !(m_wndView->m_bGameMode || m_wndView->m_bNavigationMode))
        return false;
    m_wndView->OnIdleFrame();
    return m_wndView->m_bGameMode || m_wndView->m_bNavigationMode;
}

void CMainFrame::ShowViewFullScreen(bool on) {
    if (on) {
        m_savedWindowState = windowState();
        m_hiddenForFullScreen.clear();
        for (QWidget* part : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(statusBar()),
                              static_cast<QWidget*>(m_wndToolBar), static_cast<QWidget*>(m_wndModeBar)})
            if (part && part->isVisible()) {
                part->hide();
                m_hiddenForFullScreen.push_back(part);
            }
        // A full-screen window on the screen the frame is on; the display mode stays as it is.
        // The geometry is set as well, for a desktop without a window manager to do it.
        showFullScreen();
        if (QScreen* current = screen())
            setGeometry(current->geometry());
    } else {
        for (QWidget* part : m_hiddenForFullScreen)
            part->show();
        m_hiddenForFullScreen.clear();
        setWindowState(m_savedWindowState & ~Qt::WindowFullScreen);
        show();
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CMainFrame::SetFilterState(int box, int state) {
    if (box >= 0 && box < CSceneView::FILTER_COUNT)
        m_filterStates[box] = state;
}

void CMainFrame::RunMenuCommand(UINT id) {
    ExecuteCommand(id);
}

void CMainFrame::UpdateMenuItem(UINT id, bool& enabled, bool& checked) {
    platform::ui::CCmdUI ui(id);
    m_router.update(ui);
    enabled = ui.enabled().value_or(m_router.hasHandler(id));
    checked = ui.checked().value_or(0) != 0;
}

void CMainFrame::ReleaseViewDevices() {
    if (m_wndView && !m_bDevicesReleased) {
        m_wndView->ReleaseDevices();
        m_bDevicesReleased = true;
    }
}

void CMainFrame::SetWindowTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
    if (m_textObserver)
        m_textObserver("title", title);
}

void CMainFrame::AddToRecentFileList(const std::string& path) {
    m_app.AddToRecentFileList(path);
}

std::string CMainFrame::GetGameFolder() {
    return m_app.GetGameFolder();
}

void CMainFrame::OnDocumentSceneChanged(CZorScene2* scene) {
    SetSceneBarScene(scene);
}

void CMainFrame::OnDocumentTitleChanged(const std::string& title) {
    SetWindowTitle(title);
}

void CMainFrame::OnDocumentFileUsed(const std::string& path) {
    AddToRecentFileList(path);
}

void CMainFrame::OnDocumentStatus(const std::string& text) {
    SetStatusText(text);
}

void CMainFrame::ApplyAccelerators() {
    std::map<UINT, QList<QKeySequence>> shortcuts;
    for (const ACCEL& a : m_accelerators) {
        const QKeySequence seq = platform::ui::keySequenceFromAccel(a);
        if (!seq.isEmpty())
            shortcuts[a.cmd].append(seq);
    }
    // Every menu item's shortcut text follows the table; actions take its keys.
    std::function<void(const std::vector<shell::MenuEntry>&)> walk =
        [&](const std::vector<shell::MenuEntry>& items) {
            for (const shell::MenuEntry& e : items) {
                if (e.popup()) {
                    walk(e.items);
                } else if (!e.separator() && m_router.hasAction(e.id)) {
                    QAction* action = m_router.action(e.id);
                    action->setText(
                        QString::fromStdString(shell::MenuTextWithShortcut(e.text, e.id, m_accelerators)));
                    action->setShortcuts(shortcuts.count(e.id) ? shortcuts[e.id] : QList<QKeySequence>{});
                    action->setShortcutContext(Qt::WindowShortcut);
                    if (!actions().contains(action))
                        addAction(action);
                }
            }
        };
    for (const shell::MenuEntry& top : shell::MainMenuLayout())
        walk(top.items);
    // Commands with keys but no place in the main menu (the mouse modes, game mode) take
    // their keys on actions of their own.
    for (const auto& [id, keys] : shortcuts) {
        QAction* action = m_router.action(id);
        if (actions().contains(action) && !action->shortcuts().isEmpty())
            continue;
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        if (!actions().contains(action))
            addAction(action);
    }
}

void CMainFrame::LoadSaveAccelerators(bool save) {
    if (save) {
        shell::StoreAccelerators(SceneProfile(), m_accelerators);
        return;
    }
    if (shell::LoadAccelerators(SceneProfile(), m_accelerators))
        ApplyAccelerators();
}

void CMainFrame::RebuildToolsMenu() {
    if (!m_toolsMenu)
        return;
    // Remove the tool items (32862 upwards) and put the stored tools in their place.
    QAction* before = nullptr;
    for (QAction* action : m_toolsMenu->actions()) {
        const UINT id = action->data().toUInt();
        if (id >= shell::ID_TOOL_FIRST && id <= shell::ID_TOOL_LAST) {
            if (!before) {
                const auto list = m_toolsMenu->actions();
                const int at = list.indexOf(action);
                for (int i = at + 1; i < list.size(); ++i) {
                    const UINT next = list[i]->data().toUInt();
                    if (next < shell::ID_TOOL_FIRST || next > shell::ID_TOOL_LAST) {
                        before = list[i];
                        break;
                    }
                }
            }
            m_toolsMenu->removeAction(action);
        }
    }
    const platform::Profile& profile = SceneProfile();
    const int count = static_cast<int>(profile.GetProfileInt("UI", "NumTools", 0));
    UINT nextId = shell::ID_TOOL_FIRST;
    if (count <= 0) {
        QAction* placeholder = m_router.action(shell::ID_TOOL_FIRST);
        placeholder->setText("<Tools>");
        m_toolsMenu->insertAction(before, placeholder);
        placeholder->setEnabled(false);
        return;
    }
    for (int i = 0; i < count && nextId <= shell::ID_TOOL_LAST; ++i) {
        char nameKey[32], cmdKey[32];
        std::snprintf(nameKey, sizeof nameKey, "Tool_Name%02d", i);
        std::snprintf(cmdKey, sizeof cmdKey, "Tool_Cmd%02d", i);
        if (profile.GetProfileString("UI", cmdKey, "").empty())
            continue;
        QAction* action = m_router.action(nextId++);
        action->setText(QString::fromStdString(profile.GetProfileString("UI", nameKey, "")));
        m_toolsMenu->insertAction(before, action);
    }
    // Tool commands made just now are drawn like the rest of the menu.
    m_wndMenu.ConvertToOwnerDraw(menuBar());
}

void CMainFrame::RebuildRecentFiles() {
    const auto& files = m_app.RecentFiles();
    for (int i = 0; i < shell::kRecentFileCount; ++i) {
        QAction* action = m_router.action(shell::ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
        const std::size_t index = static_cast<std::size_t>(i);
        if (index < files.size()) {
            action->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[index])));
            action->setVisible(true);
        } else {
            // An empty list shows the one disabled "Recent File" item.
            action->setText("Recent File");
            action->setVisible(i == 0);
        }
    }
}

void CMainFrame::OnStartGame() {
    if (!m_wndView || !m_wndView->m_pScene)
        return;
    std::string error;
    const auto launch =
        shell::BuildGameLaunch(m_app.m_strGameFolder, m_wndView->m_pScene->GetModuleName(), &error);
    platform::ui::CWaitCursor wait;
    if (launch) {
        platform::ProcessError processError;
        if (auto child = platform::startProcess(*launch, &processError)) {
            child->detach();
            showMinimized();
            return;
        }
        error = processError.message;
    }
    AfxMessageBox("Zor could not be started: " + error, MB_OK);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A modified level is offered for saving; a save that is cancelled or fails keeps the
    // editor open with the work in it.
    if (!m_bDevicesReleased && !m_document.SaveModified()) {
        event->ignore();
        return;
    }
    ReleaseViewDevices();
    event->accept();
    PostQuitMessage(0);
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    if (m_wndView)
        m_wndView->setFocus();
    QMainWindow::focusInEvent(event);
}
