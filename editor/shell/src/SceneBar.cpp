/*
 * Builds the dockable "Scene" panel: filter toggle buttons, status labels and a tab bar whose
 * pages are four tree lists and a texture strip, all created from a dialog template and then
 * looked up by id. UpdateData copies the filter flags and status strings between the member fields
 * and the controls, in a direction chosen by its argument. Each resize of the content widget runs
 * LayoutPages, which rebuilds every position from rectangles recorded once at build time. The
 * context menu depends on the current tab, and its commands, enabled states and redraws go through
 * optional callbacks held in members.
 */
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <shell/SceneBar.h>
#include <uikit/ImageStripCtrl.h>
#include <uikit/QxBitmapMenu2.h>

namespace {

using platform::ui::ControlKind;

constexpr int kTabArea = -2; // our own id: the tab control's page frame

// Sizes are in dialog units. The four trees share one rectangle and are stacked, with only the
// current page shown, and the frame and the tab control start at the same corner.
platform::ui::DialogTemplate sceneBarTemplate() {
    platform::ui::DialogTemplate t;
    t.cx = 128;
    t.cy = 425;
    t.items = {
        {ControlKind::GroupBox, -1, "Filter :", 4, 2, 120, 62},
        {ControlKind::PushButton, CSceneBar::IDC_MODULES, "Modules", 9, 13, 54, 14},
        {ControlKind::PushButton, CSceneBar::IDC_OBJECTS, "Objects", 65, 13, 54, 14},
        {ControlKind::PushButton, CSceneBar::IDC_STATICLIGHTS, "Static Lights", 9, 29, 54, 14},
        {ControlKind::PushButton, CSceneBar::IDC_DYNAMICLIGHTS, "Dynamic Lights", 65, 29, 54, 14},
        {ControlKind::PushButton, CSceneBar::IDC_GENERATORS, "Generators", 9, 45, 54, 14},
        {ControlKind::PushButton, CSceneBar::IDC_SOUNDSOURCES, "Sound Sources", 65, 45, 54, 14},
        {ControlKind::GroupBox, -1, "Status :", 4, 66, 120, 46},
        {ControlKind::LeftText, CSceneBar::IDC_FACES, "00000 faces", 10, 77, 54, 8},
        {ControlKind::LeftText, CSceneBar::IDC_VERTICES, "000000 vertices", 66, 77, 56, 8},
        {ControlKind::LeftText, CSceneBar::IDC_OBJECTCOUNT, "00000 objects", 10, 88, 54, 8},
        {ControlKind::LeftText, CSceneBar::IDC_LIGHTCOUNT, "00000 lights", 66, 88, 56, 8},
        {ControlKind::LeftText, CSceneBar::IDC_SPAWNS, "00000 spawns", 10, 99, 54, 8},
        {ControlKind::LeftText, CSceneBar::IDC_SOUNDS, "00000 sounds", 66, 99, 56, 8},
        {ControlKind::Frame, kTabArea, "", 4, 116, 120, 305},
        {ControlKind::TabControl, CSceneBar::IDC_TAB, "", 4, 116, 120, 12},
        {ControlKind::TreeView, CSceneBar::IDC_OBJECTTREE, "", 8, 132, 112, 285},
        {ControlKind::TreeView, CSceneBar::IDC_LIGHTTREE, "", 8, 132, 112, 285},
        {ControlKind::TreeView, CSceneBar::IDC_SOUNDTREE, "", 8, 132, 112, 285},
        {ControlKind::TreeView, CSceneBar::IDC_GENERATORTREE, "", 8, 132, 112, 285},
    };
    return t;
}

// The "Modules" box shows a module block, struck through while modules are filtered out.
QIcon modulesIcon(bool hidden) {
    // A transparent 16 by 16 image, so the button face shows around the drawing.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(50, 70, 110));
    p.setBrush(hidden ? QColor(200, 200, 200) : QColor(120, 170, 230));
    // The half-pixel coordinates put the one-pixel antialiased outlines on pixel centres; the
    // square and the two polygons draw the front, top and side of a block.
    p.drawRect(QRectF(2.5, 5.5, 8, 8));
    p.drawPolygon(QPolygonF({QPointF(2.5, 5.5), QPointF(5.5, 2.5), QPointF(13.5, 2.5), QPointF(10.5, 5.5)}));
    p.drawPolygon(
        QPolygonF({QPointF(10.5, 5.5), QPointF(13.5, 2.5), QPointF(13.5, 10.5), QPointF(10.5, 13.5)}));
    if (hidden) {
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(QPointF(1, 15), QPointF(15, 1));
    }
    return QIcon(QPixmap::fromImage(image));
}

shell::MenuEntry item(UINT id, const char* text) {
    return shell::MenuEntry{id, text, {}};
}

} // namespace

// The lists are built once, on the first call, and the returned references stay valid for the
// program's life. A tab with no list of its own, or -1 when no tab is current, gets the empty
// list, and ShowContextMenu then shows nothing.
const std::vector<shell::MenuEntry>& CSceneBar::ContextMenu(int tab) {
    static const std::vector<shell::MenuEntry> none;
    static const std::vector<shell::MenuEntry> objects = {item(ID_OBJECTS_HIDEALL, "&Hide All"),
                                                          item(ID_OBJECTS_SHOWALL, "Show All")};
    static const std::vector<shell::MenuEntry> lights = {item(ID_LIGHTS_HIDEALL, "&Hide All"),
                                                         item(ID_LIGHTS_SHOWALL, "Show All")};
    static const std::vector<shell::MenuEntry> generators = {
        item(ID_GENERATOR_SHOW_ALL, "&Show all Generators"),
        item(ID_GENERATOR_HIDE_ALL, "&Hide all Generators"),
        shell::MenuEntry{},
        item(ID_GENERATOR_ADD, "&Add Generator.."),
        item(ID_GENERATOR_DELETE, "&Delete Generator"),
        item(ID_GENERATOR_GOTO, "&Goto"),
        shell::MenuEntry{},
        item(ID_GENERATOR_PROPERTIES, "Generator &Properties")};
    switch (tab) {
    case TAB_OBJECTS:
        return objects;
    case TAB_LIGHTS:
        return lights;
    case TAB_GENERATORS:
        return generators;
    default:
        return none;
    }
}

// All six status strings start as "no scene"; BuildContent ends with UpdateData(false), which
// copies them into the labels.
CSceneBar::CSceneBar(QWidget* parent) : QDockWidget("Scene", parent) {
    setObjectName("SceneBar");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    for (std::string* text :
         {&m_strFaces, &m_strLights, &m_strObjects, &m_strVertices, &m_strSounds, &m_strSpawns})
        *text = "no scene";
    BuildContent();
}

CSceneBar::~CSceneBar() = default;

void CSceneBar::BuildContent() {
    m_content = new QWidget(this);
    m_content->setObjectName("SceneBarContent");
    // The template's width of 128 units becomes the pixel baseline that LayoutPages measures extra
    // width from. The minimum height of 200 units is below the template's 425, so the bar can be
    // made shorter than its design.
    const platform::ui::DialogUnits units = platform::ui::buildDialog(m_content, sceneBarTemplate());
    m_nTemplateWidth = units.toPixelsX(128);
    m_content->setMinimumSize(m_nTemplateWidth, units.toPixelsY(200));
    m_content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWidget(m_content);

    auto control = [this](int id) { return platform::ui::controlById(m_content, id); };
    m_wndTab = qobject_cast<QTabBar*>(control(IDC_TAB));
    m_wndObjects = qobject_cast<QTreeWidget*>(control(IDC_OBJECTTREE));
    m_wndLights = qobject_cast<QTreeWidget*>(control(IDC_LIGHTTREE));
    m_wndSounds = qobject_cast<QTreeWidget*>(control(IDC_SOUNDTREE));
    m_wndGenerators = qobject_cast<QTreeWidget*>(control(IDC_GENERATORTREE));
    // The frame's rectangle is stored before any resize, so m_areaRect keeps the template's
    // rectangle; if the frame is missing, LayoutPages returns early anyway.
    if (auto* frame = qobject_cast<QFrame*>(control(kTabArea))) {
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        m_areaRect = frame->geometry();
    }
    // 64 is half of the template's 128 units; a button or label whose left edge falls below this
    // is treated as being in the left column.
    m_nColumnSplit = units.toPixelsX(64); // the middle of the group boxes
    // Only group boxes, buttons and labels are recorded with their starting rectangles. The tab
    // bar, trees and frame are placed separately, and the texture strip does not exist yet.
    for (QWidget* child : m_content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QGroupBox*>(child) || qobject_cast<QPushButton*>(child) ||
            qobject_cast<QLabel*>(child))
            m_groupRects.emplace_back(child, child->geometry());
    // This order (faces, lights, objects, vertices, sounds, spawns) must match the order of the
    // strings in UpdateData, which fills m_texts by index.
    const int textIds[6] = {IDC_FACES, IDC_LIGHTCOUNT, IDC_OBJECTCOUNT, IDC_VERTICES, IDC_SOUNDS, IDC_SPAWNS};
    for (int i = 0; i < 6; ++i)
        m_texts[i] = qobject_cast<QLabel*>(control(textIds[i]));
    for (int id :
         {IDC_MODULES, IDC_OBJECTS, IDC_STATICLIGHTS, IDC_DYNAMICLIGHTS, IDC_GENERATORS, IDC_SOUNDSOURCES}) {
        QPushButton* box = FilterBox(id);
        box->setCheckable(true);
        // clicked is emitted after the check state has changed, so OnFilterClicked reads the new
        // state.
        connect(box, &QPushButton::clicked, this, [this] { OnFilterClicked(); });
    }
    // Set after the loop, so UpdateModulesButtonImage must tolerate a null pointer until here.
    m_wndModules = FilterBox(IDC_MODULES);
    UpdateModulesButtonImage();

    QTreeWidget* trees[] = {m_wndObjects, m_wndLights, m_wndSounds, m_wndGenerators};
    for (QTreeWidget* tree : trees) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setIconSize(QSize(16, 16));
        // Raising lifts each tree above its siblings, including the frame that covers the same
        // area.
        tree->raise();
    }
    m_wndObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the object, light and generator trees report edits; the sound tree has no handler.
    connect(m_wndObjects, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { OnItemChanged(item, TAB_OBJECTS); });
    connect(m_wndLights, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { OnItemChanged(item, TAB_LIGHTS); });
    connect(m_wndGenerators, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { OnItemChanged(item, TAB_GENERATORS); });

    // The texture strip, a column, hidden until its page is chosen; it tells the bar which
    // texture was clicked.
    m_wndTextures = new uikit::CImageStripCtrl();
    // The strip has no template entry; it gets its size and place only from LayoutPages.
    m_wndTextures->Create(m_content, IDC_TEXTURESTRIP, FALSE);
    m_wndTextures->hide();
    m_wndTextures->SetNotifyWnd(m_content);
    // wParam is ignored, and lParam is narrowed to a DWORD that identifies the clicked texture.
    // Every message returns 0.
    platform::ui::setMessageHandler(m_content, [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == uikit::WM_USER_IMAGESTRIPCLICK)
            OnTextureChosen(static_cast<DWORD>(lParam));
        return 0; // WM_USER + 115 and the rest: nothing
    });

    // The hides run before the currentChanged connection below exists, so adding the first tab
    // does not reach SelectTab. These hides give the starting state, with only the object tree
    // visible.
    m_wndLights->hide();
    m_wndSounds->hide();
    m_wndGenerators->hide();
    // Tab indexes are used directly as TAB_ values by CurrentTab and SelectTab, so this order must
    // match those constants.
    for (const char* text : {"Objects", "Lights", "Textures", "Sounds", "Generators"})
        m_wndTab->addTab(text);
    m_wndTab->setExpanding(false);
    // The five tabs run down the left side of the pages: across the bar's width they do not fit,
    // and a tab bar scrolled part of the way shows a piece of a label ("tures") at its edge.
    m_wndTab->setShape(QTabBar::RoundedWest);
    m_wndTab->setUsesScrollButtons(true);
    connect(m_wndTab, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    // The filter on the content widget handles its resizes and context-menu requests.
    m_content->installEventFilter(this);
    UpdateData(false);
}

QPushButton* CSceneBar::FilterBox(int id) const {
    return qobject_cast<QPushButton*>(platform::ui::controlById(m_content, id));
}

QTreeWidget* CSceneBar::Tree(int tab) const {
    switch (tab) {
    case TAB_OBJECTS:
        return m_wndObjects;
    case TAB_LIGHTS:
        return m_wndLights;
    case TAB_SOUNDS:
        return m_wndSounds;
    case TAB_GENERATORS:
        return m_wndGenerators;
    default:
        return nullptr;
    }
}

QWidget* CSceneBar::Page(int tab) const {
    if (tab == TAB_TEXTURES)
        return m_wndTextures;
    return Tree(tab);
}

int CSceneBar::CurrentTab() const {
    return m_wndTab->currentIndex();
}

// Indexes outside the page range are ignored. setCurrentIndex emits currentChanged, which
// re-enters with the same tab; the inner call finds the index already set, so the visibility loop
// simply runs twice.
void CSceneBar::SelectTab(int tab) {
    if (tab < TAB_OBJECTS || tab > TAB_GENERATORS)
        return;
    if (m_wndTab->currentIndex() != tab)
        m_wndTab->setCurrentIndex(tab); // comes back here through the signal
    for (int t = TAB_OBJECTS; t <= TAB_GENERATORS; ++t)
        Page(t)->setVisible(t == tab);
    // The strip was created after the trees, so it is raised to be sure it is on top of the stack.
    if (tab == TAB_TEXTURES)
        m_wndTextures->raise();
}

// Returns an empty string when the id is not a label.
std::string CSceneBar::StatisticText(int id) const {
    const QLabel* label = qobject_cast<QLabel*>(platform::ui::controlById(m_content, id));
    return label ? label->text().toStdString() : std::string();
}

// With true, the button states are read into the fields as 1 or 0; with false, the fields are
// pushed to the buttons and the status strings to the labels. On load only a value of exactly 1
// checks a box, so 2 shows as unchecked.
void CSceneBar::UpdateData(bool saveAndValidate) {
    int* states[] = {&m_bFilterModules,       &m_bFilterObjects,    &m_bFilterStaticLights,
                     &m_bFilterDynamicLights, &m_bFilterGenerators, &m_bFilterSounds};
    const int ids[] = {IDC_MODULES,       IDC_OBJECTS,    IDC_STATICLIGHTS,
                       IDC_DYNAMICLIGHTS, IDC_GENERATORS, IDC_SOUNDSOURCES};
    for (int i = 0; i < 6; ++i) {
        QPushButton* box = FilterBox(ids[i]);
        if (saveAndValidate)
            *states[i] = box->isChecked() ? 1 : 0;
        else
            box->setChecked(*states[i] == 1);
    }
    // The label texts are never read back.
    if (saveAndValidate)
        return;
    const std::string* texts[] = {&m_strFaces,    &m_strLights, &m_strObjects,
                                  &m_strVertices, &m_strSounds, &m_strSpawns};
    for (int i = 0; i < 6; ++i)
        m_texts[i]->setText(QString::fromStdString(*texts[i]));
    UpdateModulesButtonImage();
}

void CSceneBar::UpdateModulesButtonImage() {
    if (m_wndModules)
        m_wndModules->setIcon(modulesIcon(m_bFilterModules == 1));
}

void CSceneBar::OnFilterClicked() {
    // Reads all six buttons, not just the one that was clicked.
    UpdateData(true);
    UpdateModulesButtonImage();
    if (m_redraw)
        m_redraw();
}

void CSceneBar::LayoutPages() {
    QWidget* area = platform::ui::controlById(m_content, kTabArea);
    const int width = m_content->width(), height = m_content->height();
    if (!area || width <= 0 || height <= 0)
        return;
    // Every place is worked out from the template's rectangles, never from where the last
    // layout left a control, so any number of sizes in any order gives the same picture. The
    // width beyond the template's stretches the group boxes and the tab area by all of it, and
    // each of the two columns of boxes and texts inside the groups by half of it.
    const int extra = std::max(0, width - m_nTemplateWidth);
    // Example: template width 256 px and content width 300 give extra 44 and leftColumn 22. A
    // group box grows by 44, a left-column control grows by 22, and a right-column control moves
    // right by 22 and also grows by 22.
    const int leftColumn = extra / 2;
    for (const auto& [control, rect] : m_groupRects) {
        QRect r = rect;
        if (qobject_cast<QGroupBox*>(control))
            r.setWidth(r.width() + extra);
        else if (r.left() < m_nColumnSplit)
            r.setWidth(r.width() + leftColumn);
        else
            r.adjust(leftColumn, 0, extra, 0);
        control->setGeometry(r);
    }
    // The tab control keeps its left and top, reaches as close to the right edge as the
    // template put it and to 5 pixels above the bottom. At the template's width, where the bar
    // opens and the narrowest it can be made, that is the template's own width; a bar the
    // designer widens by its dock's edge gives the extra width to the lists, which would
    // otherwise stay narrow, cutting long names, beside an empty strip.
    QRect rc = m_areaRect;
    rc.setWidth(rc.width() + extra);
    // QRect's bottom is inclusive, so height minus 6 leaves 5 free pixels; a height of 600 gives a
    // bottom of 594. The max stops the rectangle from turning upside down when the widget is very
    // short.
    rc.setBottom(std::max(rc.top(), height - 5 - 1));
    // The tabs down the left of the area, the pages beside them.
    const int tabWidth = m_wndTab->sizeHint().width();
    m_wndTab->setGeometry(rc.left(), rc.top(), tabWidth,
                          std::min(rc.height(), m_wndTab->sizeHint().height()));
    // The frame starts one pixel inside the tab bar's right edge, so the two borders overlap.
    rc.setLeft(rc.left() + tabWidth - 1);
    area->setGeometry(rc);
    // Every page gets the same rectangle, inset 4 pixels from the frame on each side.
    const QRect pages = rc.adjusted(4, 4, -4, -4);
    for (int t = TAB_OBJECTS; t <= TAB_GENERATORS; ++t) {
        Page(t)->setGeometry(pages);
        Page(t)->update();
    }
}

bool CSceneBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content) {
        if (event->type() == QEvent::Resize) {
            LayoutPages();
        } else if (event->type() == QEvent::ContextMenu) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            ShowContextMenu(menuEvent->globalPos(), menuEvent->reason() == QContextMenuEvent::Keyboard);
            // Returning true stops the event from reaching the content widget's own handling;
            // other events go to the base class.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void CSceneBar::ShowContextMenu(const QPoint& globalPos, bool keyboard) {
    const auto& menu = ContextMenu(CurrentTab());
    if (menu.empty())
        return;
    // A keyboard request has no meaningful mouse position, so the menu opens 5 pixels inside the
    // content's top-left corner.
    const QPoint at = keyboard ? m_content->mapToGlobal(QPoint(5, 5)) : globalPos;
    // A presenter, when set, replaces both built-in menus.
    if (m_menuPresenter) {
        m_menuPresenter(menu, at);
        return;
    }
    if (CurrentTab() == TAB_GENERATORS) {
        // The generators' menu is the kit's bitmap menu with its band, like the view's own.
        uikit::CQxBitmapMenu2 bitmapMenu(16, 0, uikit::CQxBitmapMenu2::DefaultSidebar(), FALSE);
        uikit::BitmapMenu items;
        for (const shell::MenuEntry& entry : menu)
            items.push_back({entry.id, entry.separator() ? std::string() : entry.text, true, false, {}});
        bitmapMenu.Attach(std::move(items));
        uikit::BitmapMenuOwner owner;
        // Enabled states are worked out each time a level opens; items with id 0 are skipped, and
        // every item stays enabled when no callback is set.
        owner.initMenuPopup = [this](uikit::BitmapMenu& level) {
            for (uikit::BitmapMenuItem& item : level)
                if (item.id != 0)
                    item.enabled = !m_commandEnabled || m_commandEnabled(item.id);
        };
        owner.command = [this](UINT id) { RunMenuCommand(id); };
        bitmapMenu.TrackPopupMenu(0, at.x(), at.y(), window(), owner);
        return;
    }
    // exec blocks until the menu closes, so the stack-held menu, its actions and their lambdas
    // live for as long as they can be triggered.
    QMenu popup(this);
    for (const shell::MenuEntry& entry : menu) {
        if (entry.separator()) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromUtf8(entry.text));
        action->setEnabled(!m_commandEnabled || m_commandEnabled(entry.id));
        const UINT id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
    }
    popup.exec(at);
}

void CSceneBar::RunMenuCommand(UINT id) {
    // The commands reach the view's handlers through the frame, as menu commands do.
    if (m_runCommand)
        m_runCommand(id);
}
