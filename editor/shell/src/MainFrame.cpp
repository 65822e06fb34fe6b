#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <dialogs/DialogArt.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/SplashWnd.h>
#include <dialogs/ToolArgumentsDlg.h>
#include <filesystem>
#include <map>
#include <platform/DebugOutput.h>
#include <platform/FileDialogFolder.h>
#include <platform/FileNameQt.h>
#include <platform/Prompts.h>
#include <platform/ShellExecute.h>
#include <platform/WaitCursor.h>
#include <platform/WindowMessages.h>
#include <scene/SceneProfile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <settings/SavedGamma.h>
#include <shell/ExportObjectDialog.h>
#include <shell/GameLauncher.h>
#include <shell/LoadableFilterObjects.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>
#include <shell/SceneBar.h>
#include <shell/ToolLauncher.h>
#include <shell/UICustomizeKeyboardPage.h>
#include <shell/UICustomizeSheet.h>
#include <shell/UICustomizeToolBarsPage.h>
#include <uikit/HelpRequest.h>
#include <uikit/IconLibrary.h>

namespace {

constexpr int kSelectionPaneWidth = 250;
constexpr int kCoordinatePaneWidth = 75;

// A pane's width for a text in its font: the text, the sunken frame, the label's margins and
// the indent a framed label puts before its text (half an "x" unless set), with a pixel spare
// on each side for the last glyph's overhang.
int paneWidthFor(const QLabel& pane, const QString& text) {
    const QFontMetrics metrics = pane.fontMetrics();
    const int indent = pane.indent() >= 0      ? pane.indent()
                       : pane.frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2
                                               : 0;
    return metrics.horizontalAdvance(text) + 2 * pane.frameWidth() + 2 * pane.margin() + indent + 2;
}

// The widest coordinate a pane holds whole: a negative seven-digit value of the widest digit.
QString widestCoordinate(const QLabel& pane, const char* prefix) {
    QChar widest = '0';
    for (char digit = '0'; digit <= '9'; ++digit)
        if (pane.fontMetrics().horizontalAdvance(QChar(digit)) > pane.fontMetrics().horizontalAdvance(widest))
            widest = QChar(digit);
    return QString(prefix) + '-' + QString(7, widest);
}

} // namespace

CMainFrame::CMainFrame(CQuillmereApp& app) : m_app(app) {
    setWindowTitle("Quillmere");
    PlaceWindow();
    RegisterFrameCommands();
    // Help asked for in a dialog (the settings' Help button) opens the guide at its section.
    uikit::SetHelpHandler([this](const std::string& section) { OpenHelpPage(section); });
}

void CMainFrame::PlaceWindow() {
    // Where the editor was closed, on a screen that is still there; the first time, the whole
    // working area of the screen.
    std::vector<BYTE> saved;
    if (SceneProfile().GetProfileBinary(kWindowSection, kWindowEntry, saved) && !saved.empty() &&
        restoreGeometry(QByteArray(reinterpret_cast<const char*>(saved.data()), qsizetype(saved.size()))))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(1024, 768);
        return;
    }
    setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SaveWindowPlace() {
    const QByteArray geometry = saveGeometry();
    SceneProfile().WriteProfileBinary(kWindowSection, kWindowEntry,
                                      reinterpret_cast<const BYTE*>(geometry.constData()),
                                      UINT(geometry.size()));
}

CMainFrame::~CMainFrame() {
    platform::ui::setFileDialogPlaces({});
    uikit::SetHelpHandler(nullptr);
    if (m_helpOpener)
        m_helpOpener->detach();
    SetSceneStatusHook(nullptr);
    ReleaseViewDevices();
    if (m_wndView) {
        m_wndView->SetDocument(nullptr);
        m_wndView->SetFilterStateSource(nullptr);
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
    // A file dialog without a folder of its own starts from the level and the game this frame
    // knows, and keeps the last folder used in the settings.
    platform::ui::setFileDialogPlaces(
        {SceneProfile(), [this] { return m_document.GetPathName(); }, [this] { return GetGameFolder(); }});
    m_document.AddListener(this);
    m_wndView->RegisterDocumentCommands();
    m_wndView->RegisterSettingsCommands();
    m_wndView->SetInteractionHost(this);
    m_wndView->RegisterInteractionCommands();
    // The gamma dialog over game mode says here that it closed: the view takes its input back.
    platform::ui::setMessageHandler(this, [this](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_USER_GAMMACLOSED || !m_wndView)
            return 0;
        m_wndView->ReacquireInput();
        return 1;
    });
    m_wndView->RegisterModuleCommands();
    m_commands = std::make_unique<CEditorCommands>(m_document, *m_wndView);
    m_commands->objects.SetImportExport(
        [this](CZorScene2* scene) {
            CLoadableFilterObjects* filters = m_app.GetFilterObjects();
            return filters && filters->ImportScene(scene, this);
        },
        [this](const std::vector<std::string>& names) {
            CExportObjectDialog dialog(m_app.GetFilterObjects(), m_wndView);
            dialog.m_pNames = &names;
            dialogs::RunModal(dialog);
        });
    // Loading and game-mode preparation report in the first status pane.
    auto toStatus = [](void* context, const char* text) {
        static_cast<CMainFrame*>(context)->SetStatusText(text ? text : "");
    };
    SetSceneStatusHook(toStatus, this);
    setCentralWidget(m_wndView);
    // The view first, then the frame, then the application.
    m_router.setChain({m_wndView, m_commands.get(), this, &m_app});

    m_wndToolBar = BuildToolBar("ToolBar", shell::MainToolbarButtons());
    m_wndModeBar = BuildToolBar("ModeBar", shell::ModeBarButtons());
    if (!m_wndToolBar || !m_wndModeBar)
        return false;
    BuildStatusBar();
    BuildSceneBar();
    m_accelerators = shell::DefaultAccelerators();
    ApplyAccelerators();
    // The view's device: a frame without one still shows its menus and can open files.
    if (!m_wndView->CreateDeviceContext(false))
        OutputDebugStringA("Quillmere: the view has no Direct3D context\n");
    return true;
}

void CMainFrame::RegisterFrameCommands() {
    onCommandRange(ID_TOOL_FIRST, ID_TOOL_LAST, [this](UINT id) { OnToolCommand(id); });
    // A tool item is enabled while it runs a tool; the "<Tools>" placeholder is not.
    onUpdateRange(ID_TOOL_FIRST, ID_TOOL_LAST, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(shell::ToolIndexForCommand(CurrentToolSlots(), ui->m_nID).has_value());
    });
    onCommand(ID_START_ZOR, [this] { OnStartGame(); });
    onCommand(ID_CUSTOMIZE, [this] { OnCustomize(); });
    onUpdate(ID_START_ZOR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(m_wndView && m_wndView->m_pScene && m_wndView->m_pScene->m_nModules != 0);
    });
    onCommand(ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); });
    onUpdate(ID_VIEW_TOOLBAR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_wndToolBar && m_wndToolBar->isVisible() ? 1 : 0);
    });
    onCommand(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    onUpdate(ID_VIEW_STATUS_BAR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(statusBar()->isVisible() ? 1 : 0);
    });
    // The mode bar and the scene bar are shown and hidden like the toolbar.
    onCommand(ID_VIEW_MODEBAR, [this] { m_wndModeBar->setVisible(m_wndModeBar->isHidden()); });
    onUpdate(ID_VIEW_MODEBAR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_wndModeBar && !m_wndModeBar->isHidden() ? 1 : 0);
    });
    onCommand(ID_VIEW_SCENEBAR, [this] {
        if (m_wndSceneBar)
            m_wndSceneBar->setVisible(m_wndSceneBar->isHidden());
    });
    onUpdate(ID_VIEW_SCENEBAR, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_wndSceneBar && !m_wndSceneBar->isHidden() ? 1 : 0);
    });
    onUpdate(ID_SELECT_MODE_DROPDOWN, [](platform::ui::CCmdUI* ui) { ui->Enable(FALSE); });
    // Help Topics and the frame's context-help commands all open the user guide.
    onCommand(ID_HELP_FINDER, [this] { OpenHelpPage(); });
    onCommandRange(ID_CONTEXT_HELP, ID_DEFAULT_HELP, [this](UINT) { OpenHelpPage(); });
    onCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + shell::kRecentFileCount - 1, [this](UINT id) {
        const auto& files = m_app.RecentFiles();
        const std::size_t index = id - ID_FILE_MRU_FILE1;
        if (index < files.size()) {
            const std::string path = files[index];
            m_app.OpenDocumentFile(path.c_str());
        }
    });
    onUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + shell::kRecentFileCount - 1,
                  [this](platform::ui::CCmdUI* ui) {
                      ui->Enable(ui->m_nID - ID_FILE_MRU_FILE1 < m_app.RecentFiles().size());
                  });
}

void CMainFrame::AddMenuEntries(QMenu* menu, const std::vector<shell::MenuEntry>& entries) {
    for (const shell::MenuEntry& entry : entries) {
        if (entry.separator()) {
            menu->addSeparator();
        } else if (entry.popup()) {
            QMenu* sub = menu->addMenu(QString::fromUtf8(entry.text));
            AddMenuEntries(sub, entry.items);
        } else if (entry.id == ID_FILE_MRU_FILE1) {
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
    for (const shell::CommandPrompt& prompt : shell::CommandPrompts())
        m_router.action(prompt.id)->setStatusTip(QString::fromUtf8(prompt.text));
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
            m_panes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            // The coordinate panes hold a negative seven-digit value whole, in whatever font
            // the desktop gives them; never narrower than the classic widths.
            m_panes[i]->setFixedWidth(
                i == 1 ? kSelectionPaneWidth
                       : std::max(kCoordinatePaneWidth,
                                  paneWidthFor(*m_panes[i], widestCoordinate(*m_panes[i], initial[i]))));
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
    m_statusText = QString::fromStdString(text);
    if (m_panes[0] && !m_bPromptShown) {
        m_panes[0]->setText(m_statusText);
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
        // A long summary widens the pane rather than being cut; a short one gives the room back.
        const QString shown = QString::fromStdString(text);
        m_panes[1]->setFixedWidth(std::max(kSelectionPaneWidth, paneWidthFor(*m_panes[1], shown)));
        m_panes[1]->setText(shown);
        m_panes[1]->repaint();
    }
    if (m_textObserver)
        m_textObserver("selection", text);
}

void CMainFrame::BuildSceneBar() {
    m_wndSceneBar = new CSceneBar(this);
    addDockWidget(Qt::RightDockWidgetArea, m_wndSceneBar);
    m_wndSceneBar->SetRedrawHook([this] { RedrawView(); });
    m_wndSceneBar->SetCommandHooks([this](UINT id) { return ExecuteCommand(id); },
                                   [this](UINT id) {
                                       platform::ui::CCmdUI ui(id);
                                       m_router.update(ui);
                                       return ui.enabled().value_or(false);
                                   });
    // The renderer reads the filter boxes each time it draws; a box in state 1 hides its kind.
    m_wndView->SetFilterStateSource([this](int box) {
        const int* state = SceneBarFilter(box);
        return state ? *state : 0;
    });
}

int* CMainFrame::SceneBarFilter(int box) {
    CSceneBar* bar = m_wndSceneBar;
    if (!bar)
        return nullptr;
    switch (box) {
    case CSceneView::FILTER_MODULES:
        return &bar->m_bFilterModules;
    case CSceneView::FILTER_OBJECTS:
        return &bar->m_bFilterObjects;
    case CSceneView::FILTER_STATICLIGHTS:
        return &bar->m_bFilterStaticLights;
    case CSceneView::FILTER_DYNAMICLIGHTS:
        return &bar->m_bFilterDynamicLights;
    case CSceneView::FILTER_GENERATORS:
        return &bar->m_bFilterGenerators;
    case CSceneView::FILTER_SOUNDS:
        return &bar->m_bFilterSounds;
    default:
        return nullptr;
    }
}

void CMainFrame::SetSceneBarScene(CZorScene2* scene) {
    // A new scene comes with its own, usually empty, selection.
    SetStatusSelection(scene ? scene->m_pSelection : nullptr);
    if (m_wndSceneBar)
        m_wndSceneBar->SetScene(scene);
}

void CMainFrame::UpdateSceneBarStatistics() {
    if (m_wndSceneBar)
        m_wndSceneBar->UpdateStatistics();
}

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
        m_savedGeometry = saveGeometry();
        m_savedLayout = saveState();
        m_hiddenForFullScreen.clear();
        // The scene bar goes too: docked it would keep its strip of the screen, floating it
        // would stay above the game. Each part shows again where it was, docked or floating.
        for (QWidget* part : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(statusBar()),
                              static_cast<QWidget*>(m_wndToolBar), static_cast<QWidget*>(m_wndModeBar),
                              static_cast<QWidget*>(m_wndSceneBar)})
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
        // The geometry set for full screen stays without a window manager to undo it, and the dock
        // widths follow the frame's size: both come back as they were saved.
        setWindowState(m_savedWindowState & ~Qt::WindowFullScreen);
        restoreGeometry(m_savedGeometry);
        for (QWidget* part : m_hiddenForFullScreen)
            part->show();
        m_hiddenForFullScreen.clear();
        restoreState(m_savedLayout);
        // The size grip hid itself for full screen while the status bar was hidden and so never
        // heard the frame come back: a fresh grip asks the frame's state again.
        if (statusBar()->isSizeGripEnabled()) {
            statusBar()->setSizeGripEnabled(false);
            statusBar()->setSizeGripEnabled(true);
        }
        show();
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CMainFrame::SetFilterState(int box, int state) {
    // The game keys toggle the scene bar's boxes: the value, then the boxes show it.
    if (int* filter = SceneBarFilter(box)) {
        *filter = state;
        m_wndSceneBar->UpdateData(false);
    }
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
    // The title names the level's file: its bytes are shown as the file dialogs show them.
    setWindowTitle(platform::ui::fileNameToQString(title));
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

void CMainFrame::OnDocumentEdited(unsigned kinds) {
    if (!(kinds & CLevelDocument::EditSelection))
        return;
    CZorScene2* scene = m_document.GetScene();
    SetStatusSelection(scene ? scene->m_pSelection : nullptr);
    UpdateSceneBarStatistics();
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
    // A tool whose key the keyboard page took away loses it at once.
    for (UINT id = ID_TOOL_FIRST; id <= ID_TOOL_LAST; ++id)
        if (!shortcuts.count(id) && m_router.hasAction(id))
            m_router.action(id)->setShortcuts({});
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
    // The tool items sit above the menu's first separator; take out what the last rebuild put
    // there (and the layout's own first tool item).
    QAction* before = nullptr;
    for (QAction* action : m_toolsMenu->actions()) {
        if (action->isSeparator()) {
            before = action;
            break;
        }
    }
    for (QAction* action : m_toolsMenu->actions()) {
        if (action == before)
            break;
        m_toolsMenu->removeAction(action);
    }
    m_toolSlots = shell::ToolMenuSlots(shell::LoadTools(SceneProfile()));
    m_bToolSlotsRead = true;
    if (m_toolSlots.empty()) {
        // No tool with a command: the one disabled "<Tools>" item.
        QAction* placeholder = m_router.action(ID_TOOL_FIRST);
        placeholder->setText("<Tools>");
        placeholder->setEnabled(false);
        m_toolsMenu->insertAction(before, placeholder);
        return;
    }
    for (const shell::ToolMenuSlot& slot : m_toolSlots) {
        QAction* action = m_router.action(slot.id);
        action->setText(
            QString::fromStdString(shell::MenuTextWithShortcut(slot.name, slot.id, m_accelerators)));
        action->setEnabled(true);
        m_toolsMenu->insertAction(before, action);
    }
    // Tool commands made just now are drawn like the rest of the menu.
    m_wndMenu.ConvertToOwnerDraw(menuBar());
}

shell::ToolVariables CMainFrame::CurrentToolVariables() {
    shell::ToolVariables values;
    values.gameFolder = m_app.GetGameFolder();
    if (const CZorScene2* scene = m_document.GetScene()) {
        values.hasScene = true;
        values.moduleName = scene->GetModuleName();
        values.levelFile = m_document.GetPathName();
    }
    const platform::Profile& profile = SceneProfile();
    values.texturesFolder = profile.GetProfileString("Paths", "Textures", "Textures");
    values.soundFolder = profile.GetProfileString("Paths", "SoundInput", "sounds");
    values.imagesFolder = profile.GetProfileString("Paths", "ImagesOutput", "Images");
    return values;
}

const std::vector<shell::ToolMenuSlot>& CMainFrame::CurrentToolSlots() {
    // The ids mean what the Tools menu showed; before it was ever opened (a shortcut) they
    // mean what it would show.
    if (!m_bToolSlotsRead) {
        m_toolSlots = shell::ToolMenuSlots(shell::LoadTools(SceneProfile()));
        m_bToolSlotsRead = true;
    }
    return m_toolSlots;
}

void CMainFrame::OnToolCommand(UINT id) {
    const auto index = shell::ToolIndexForCommand(CurrentToolSlots(), id);
    if (!index)
        return;
    const shell::ToolRecord tool = shell::LoadTool(SceneProfile(), *index);
    std::string arguments = tool.arguments;
    if (tool.prompt) {
        CToolArgumentsDlg dialog(this);
        dialog.m_strArguments = arguments;
        if (dialogs::RunModal(dialog) != IDOK)
            return;
        arguments = dialog.m_strArguments;
    }
    // Prompted arguments have their variables filled in; stored ones are used as they stand.
    const std::vector<std::string> argv =
        shell::BuildToolArgv(arguments, tool.prompt, CurrentToolVariables());
    if (tool.minimize)
        showMinimized();
    const platform::ShellResult result = shell::StartTool(tool, argv);
    if (m_textObserver)
        m_textObserver("tool", tool.name + (result.ok ? " started" : " failed"));
    if (!result.ok) {
        if (tool.minimize)
            showNormal();
        AfxMessageBox("The tool \"" + tool.name + "\" could not be started: " + result.message,
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

void CMainFrame::OnCustomize() {
    RebuildToolsMenu(); // the keyboard page lists the tools as the menu shows them
    CUICustomizeSheet sheet(SceneProfile(), this);
    CUICustomizeKeyboardPage& keyboard = sheet.KeyboardPage();
    keyboard.m_frameTable = m_accelerators;
    keyboard.m_menu = shell::MenuSnapshot::FromMenuBar(menuBar());
    // A command's description is its prompt; a command without one is described by its place
    // in the menu.
    keyboard.m_describe = [this, menu = keyboard.m_menu](UINT id) {
        std::string text = m_router.action(id)->statusTip().toStdString();
        if (text.empty()) {
            text = shell::CommandMenuPath(menu, id);
            std::erase(text, '&');
            if (const auto bar = text.find('|'); bar != std::string::npos)
                text.replace(bar, 1, " > ");
        }
        return text;
    };
    // Each bar starts checked as it is now, so OK never shows a bar the designer had hidden.
    QWidget* bars[] = {m_wndModeBar, m_wndSceneBar, statusBar()};
    const char* names[] = {"ModeBar", "SceneBar", "StatusBar"};
    for (int i = 0; i < 3; ++i)
        sheet.ToolBarsPage().AddToolBar(bars[i], bars[i] && !bars[i]->isHidden(), names[i]);
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    for (QWidget* bar : bars)
        if (bar)
            bar->setVisible(sheet.ToolBarsPage().GetToolBarVisible(bar));
    if (keyboard.m_bModified && keyboard.m_newTable) {
        m_accelerators = *keyboard.m_newTable;
        ApplyAccelerators();
        LoadSaveAccelerators(true);
    }
    // The tools page stored its tools; the Tools menu reads them when it next opens.
    m_bToolSlotsRead = false;
}

void CMainFrame::RebuildRecentFiles() {
    const auto& files = m_app.RecentFiles();
    for (int i = 0; i < shell::kRecentFileCount; ++i) {
        QAction* action = m_router.action(ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
        const std::size_t index = static_cast<std::size_t>(i);
        if (index < files.size()) {
            // A path's "&" is shown, not taken as the item's mnemonic.
            action->setText(QString("&%1 %2").arg(i + 1).arg(
                platform::ui::fileNameToQString(files[index]).replace('&', QLatin1String("&&"))));
            action->setVisible(true);
        } else {
            // An empty list shows the one disabled "Recent File" item.
            action->setText("Recent File");
            action->setVisible(i == 0);
        }
    }
}

std::string CMainFrame::HelpPagePath(const std::string& section) {
    // A section has a page of its own that leads to its place in the guide: the desktop's
    // opener hands a browser a file without the "#section" of its address.
    const std::string page = section.empty() ? "Welcome to Halvorn.html" : section + ".html";
    return platform::executableFolder() + "/Halvorn/" + page;
}

void CMainFrame::OpenHelpPage(const std::string& section) {
    const std::string page = HelpPagePath(section);
    if (!std::filesystem::is_regular_file(page)) {
        AfxMessageBox("The user guide is missing: " + page, MB_OK);
        return;
    }
    platform::ShellResult result;
    auto opener = platform::startDesktopOpener(page, &result);
    if (!opener) {
        AfxMessageBox("The user guide could not be opened: " + result.message, MB_OK);
        return;
    }
    // The opener hands the page to a browser and ends, or stays as long as the browser it
    // started; one that ends at once with an error found none. The previous page's opener is
    // left to itself.
    if (m_helpOpener)
        m_helpOpener->detach();
    m_helpOpener = std::move(opener);
    m_strHelpOpenerPage = page;
    m_nHelpOpenerChecks = 0;
    QTimer::singleShot(kHelpOpenerCheckMs, this, [this] { WatchHelpOpener(); });
}

void CMainFrame::WatchHelpOpener() {
    if (!m_helpOpener)
        return;
    const std::optional<int> code = m_helpOpener->poll();
    if (!code) {
        if (++m_nHelpOpenerChecks < kHelpOpenerChecks) {
            QTimer::singleShot(kHelpOpenerCheckMs, this, [this] { WatchHelpOpener(); });
            return;
        }
        // Still running: it is showing the page.
        m_helpOpener->detach();
        m_helpOpener.reset();
        return;
    }
    m_helpOpener.reset();
    if (*code != 0)
        AfxMessageBox("The user guide could not be shown: " + platform::desktopOpener() +
                          " found no browser for it (it ended with code " + std::to_string(*code) +
                          ").\r\nOpen this page in a web browser:\r\n" + m_strHelpOpenerPage,
                      MB_OK);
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
    SaveWindowPlace();
    ReleaseViewDevices();
    event->accept();
    PostQuitMessage(0);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() != QEvent::StatusTip)
        return QMainWindow::event(event);
    // Not the status bar's passing message: that one would hide pane 0 and its icon.
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (m_panes[0]) {
        if (!tip.isEmpty()) {
            m_bPromptShown = true;
            m_panes[0]->setText(tip);
        } else if (m_bPromptShown) {
            m_bPromptShown = false;
            m_panes[0]->setText(m_statusText);
        }
    }
    return true;
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    if (m_wndView)
        m_wndView->setFocus();
    QMainWindow::focusInEvent(event);
}
