// The scripted driver's menu step: a path of names through the menu bar and its popups, each
// menu opened as a click opens it so that what it shows is brought up to date first.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <shell/ScriptedDriver.h>
#include <string>
#include <vector>

namespace {

// MenuRig builds a shown main window with a View menu holding a plain item, a Projection popup
// whose items start disabled until its aboutToShow handler enables them, a nested More popup with
// a hidden item, a Locked popup whose own action is disabled, and a File menu. Each item's trigger
// appends its name to `triggered`, and `projectionOpenings` counts how often Projection is about
// to show. The tests hand name paths to shell::ChooseMenuPath and check its result, which actions
// fired, and that every menu is closed afterwards.
struct MenuRig {
    QMainWindow window;
    std::vector<std::string> triggered;
    int projectionOpenings = 0;

    QAction* Add(QMenu* menu, const QString& text) {
        QAction* action = menu->addAction(text);
        // "&Open...\tCtrl+O" is recorded as "Open...", the same spelling the tests put in their
        // paths.
        const std::string name = QString(text).remove('&').section('\t', 0, 0).toStdString();
        QObject::connect(action, &QAction::triggered, [this, name] { triggered.push_back(name); });
        return action;
    }

    MenuRig() {
        QMenu* view = window.menuBar()->addMenu("&View");
        Add(view, "&Wireframe\tAlt+F1");
        view->addSeparator();
        QMenu* projection = view->addMenu("&Projection");
        // The popup's items are enabled as it opens, as the frame's update handlers do.
        Add(projection, "&Front")->setEnabled(false);
        Add(projection, "&Rear")->setEnabled(false);
        // Rear and Front are enabled only here, so choosing them succeeds only if ChooseMenuPath
        // makes the popup emit aboutToShow.
        QObject::connect(projection, &QMenu::aboutToShow, [this, projection] {
            ++projectionOpenings;
            for (QAction* a : projection->actions())
                a->setEnabled(true);
        });
        QMenu* deeper = projection->addMenu("&More");
        Add(deeper, "&Bottom");
        Add(deeper, "&Hidden")->setVisible(false);
        QMenu* locked = view->addMenu("&Locked");
        // Only the popup's own action is disabled; Inside stays enabled, so a refusal must come
        // from the popup.
        locked->menuAction()->setEnabled(false);
        Add(locked, "&Inside");
        QMenu* file = window.menuBar()->addMenu("&File");
        Add(file, "&Open...\tCtrl+O");
        window.resize(400, 300);
        window.show();
    }
};

} // namespace

TEST(ScriptedMenuPath, ChoosesItemsAtAnyDepthAndRefusesWhatAClickCouldNotReach) {
    const struct {
        const char* name;
        std::vector<std::string> path;
        const char* triggered; // nullptr: nothing may run
    } cases[] = {
        {"a top-level item", {"File", "Open..."}, "Open..."},
        {"an item beside a popup", {"View", "Wireframe"}, "Wireframe"},
        {"a popup's item enabled as it opens", {"View", "Projection", "Rear"}, "Rear"},
        {"two popups deep", {"View", "Projection", "More", "Bottom"}, "Bottom"},
        {"a popup is not an item", {"View", "Projection"}, nullptr},
        {"an unknown item", {"View", "Projection", "Sideways"}, nullptr},
        {"an unknown menu", {"Window", "Projection", "Rear"}, nullptr},
        {"a hidden item", {"View", "Projection", "More", "Hidden"}, nullptr},
        {"inside a disabled popup", {"View", "Locked", "Inside"}, nullptr},
        {"an item name used as a popup", {"View", "Wireframe", "Rear"}, nullptr},
        {"only a menu name", {"View"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, so the enabling done by an earlier opening and earlier triggers
        // cannot carry over.
        MenuRig rig;
        const bool chosen = shell::ChooseMenuPath(*rig.window.menuBar(), c.path);
        EXPECT_EQ(chosen, c.triggered != nullptr);
        EXPECT_EQ(rig.triggered,
                  c.triggered ? std::vector<std::string>{c.triggered} : std::vector<std::string>{});
        // Checked for refused paths too: no popup may stay open.
        for (QMenu* menu : rig.window.findChildren<QMenu*>())
            EXPECT_FALSE(menu->isVisible()) << menu->title().toStdString();
    }
}

TEST(ScriptedMenuPath, EveryPopupOnTheWayIsOpenedAsAClickOpensIt) {
    MenuRig rig;
    ASSERT_TRUE(shell::ChooseMenuPath(*rig.window.menuBar(), {"View", "Projection", "More", "Bottom"}));
    // One opening along the path, not one per step below it.
    EXPECT_EQ(rig.projectionOpenings, 1);
}
