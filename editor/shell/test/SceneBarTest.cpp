// The scene bar inside the real frame, on a level of the demo game: its statistics and lists,
// its filters as the view's render flags, its check boxes acting on the items, the texture
// choice, its context menus, and rows whose items are gone.

#include "ShellTestSupport.h"
#include "TestPictures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <gtest/gtest.h>
#include <platform/WindowMessages.h>
#include <scene/DibBitmap.h>
#include <scene/RenderFlags.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>
#include <shell/SceneBar.h>
#include <uikit/ImageStripCtrl.h>

namespace {

struct SceneBarTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        ASSERT_TRUE(bindings::BindGameLibraries());
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        bar = frame->SceneBar();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { frame.reset(); }
    CZorScene2* openStation() {
        frame->OpenModule(QM_DEMO_GAME_DIR "/levels/station.rif");
        return frame->View()->m_pScene;
    }
    std::vector<std::string> rows(int tab) const {
        std::vector<std::string> texts;
        QTreeWidget* tree = bar->Tree(tab);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
        return texts;
    }
    QTreeWidgetItem* row(int tab, const std::string& text) const {
        QTreeWidget* tree = bar->Tree(tab);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).toStdString() == text)
                return tree->topLevelItem(i);
        return nullptr;
    }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
    CSceneBar* bar = nullptr;
};

TEST_F(SceneBarTest, WithoutASceneEveryTextSaysSoAndTheListsAreEmpty) {
    EXPECT_TRUE(frame->dockWidgetArea(bar) == Qt::RightDockWidgetArea);
    for (int id : {CSceneBar::IDC_FACES, CSceneBar::IDC_VERTICES, CSceneBar::IDC_OBJECTCOUNT,
                   CSceneBar::IDC_LIGHTCOUNT, CSceneBar::IDC_SPAWNS, CSceneBar::IDC_SOUNDS})
        EXPECT_EQ(bar->StatisticText(id), "no scene") << id;
    for (int tab :
         {CSceneBar::TAB_OBJECTS, CSceneBar::TAB_LIGHTS, CSceneBar::TAB_SOUNDS, CSceneBar::TAB_GENERATORS})
        EXPECT_EQ(bar->Tree(tab)->topLevelItemCount(), 0);
    EXPECT_EQ(bar->TextureStrip()->GetItemCount(), 0);
    EXPECT_EQ(bar->TabBar()->count(), 5);
    EXPECT_EQ(bar->TabBar()->tabText(4).toStdString(), "Generators");
}

TEST_F(SceneBarTest, ADemoLevelFillsTheStatisticsAndTheSortedLists) {
    CZorScene2* scene = openStation();
    ASSERT_NE(scene, nullptr);
    // The station: 4 modules and 8 placed objects, 6 spawn points, 3 sound objects.
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_OBJECTCOUNT), "12 objects");
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_SPAWNS), "6 spawns");
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_SOUNDS), "3 sounds");
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_LIGHTCOUNT), "7 lights") << "4 own lights and 3 placed ones";
    EXPECT_NE(bar->StatisticText(CSceneBar::IDC_FACES), "0 faces");
    EXPECT_NE(bar->StatisticText(CSceneBar::IDC_VERTICES), "0 vertices");

    const auto objects = rows(CSceneBar::TAB_OBJECTS);
    EXPECT_EQ(objects.size(), 12u);
    EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end())) << "modules and objects sorted together";
    EXPECT_EQ(rows(CSceneBar::TAB_SOUNDS).size(), 3u);
    EXPECT_EQ(rows(CSceneBar::TAB_GENERATORS).size(), 6u);
    EXPECT_EQ(rows(CSceneBar::TAB_LIGHTS).size(), 4u + 3u) << "own lights and placed-object lights";
    EXPECT_EQ(rows(CSceneBar::TAB_LIGHTS).front().rfind("Index ", 0), 0u);
    // Each light tells where it is when pointed at.
    QTreeWidget* lights = bar->Tree(CSceneBar::TAB_LIGHTS);
    for (int i = 0; i < lights->topLevelItemCount(); ++i)
        EXPECT_TRUE(lights->topLevelItem(i)->toolTip(0).contains("range")) << i;
    int lamps = 0;
    for (int i = 0; i < lights->topLevelItemCount(); ++i)
        lamps += lights->topLevelItem(i)->toolTip(0).startsWith("Lamp");
    EXPECT_EQ(lamps, 3);
    EXPECT_EQ(bar->TextureStrip()->GetItemCount(), 11);
    for (QTreeWidget* tree : {bar->Tree(CSceneBar::TAB_SOUNDS)})
        EXPECT_FALSE(tree->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid())
            << "sounds have no check box";

    // A new scene replaces every row; no row of the station stays behind.
    ASSERT_TRUE(frame->ExecuteCommand(32773));
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_OBJECTCOUNT), "0 objects");
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_LIGHTCOUNT), "0 lights")
        << "no stale count of the last scene";
    EXPECT_EQ(bar->Tree(CSceneBar::TAB_OBJECTS)->topLevelItemCount(), 0);
}

// The lights tree is sorted by its texts like the other trees: with light numbers from ten up,
// "Index 1x" comes before "Index 2".
TEST_F(SceneBarTest, TheLightsAreSortedByTheirTexts) {
    CZorScene2* scene = openStation();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->m_pLightSet, nullptr);
    std::uint32_t highest = 0;
    while (highest < 12) {
        scene->m_pLightSet->AddLight(new CZorLight2);
        highest = 0;
        for (CZorLight2* l = scene->m_pLightSet->GetFirstLight(); l; l = l->m_pNext)
            highest = std::max(highest, l->m_dwLightNumber);
    }
    frame->UpdateSceneBarStatistics();
    const auto texts = rows(CSceneBar::TAB_LIGHTS);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    // Lights numbered below ten and from ten up: the text order is not the number order.
    std::vector<long> numbers;
    for (const std::string& text : texts)
        numbers.push_back(std::stol(text.substr(text.rfind(' ') + 1)));
    EXPECT_LT(*std::min_element(numbers.begin(), numbers.end()), 10);
    EXPECT_GE(*std::max_element(numbers.begin(), numbers.end()), 10);
    EXPECT_GE(numbers.front(), 10) << "\"Index 1x\" comes before \"Index 2\" to \"Index 9\"";
    EXPECT_FALSE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST_F(SceneBarTest, FilterBoxesBecomeTheViewsHideFlags) {
    openStation();
    const struct {
        int box;
        std::uint32_t flag;
    } cases[] = {{CSceneBar::IDC_MODULES, RF_HIDEMODULES},
                 {CSceneBar::IDC_OBJECTS, RF_HIDEOBJECTS},
                 {CSceneBar::IDC_STATICLIGHTS, RF_HIDESTATICLIGHTS},
                 {CSceneBar::IDC_DYNAMICLIGHTS, RF_HIDEDYNAMICLIGHTS},
                 {CSceneBar::IDC_GENERATORS, RF_HIDEGENERATORS},
                 {CSceneBar::IDC_SOUNDSOURCES, RF_HIDESOUNDS}};
    const std::uint32_t hideBits = 0x7E00000;
    EXPECT_EQ(frame->View()->BuildViewFlags(false) & hideBits, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const QIcon before = bar->FilterBox(CSceneBar::IDC_MODULES)->icon();
        bar->FilterBox(c.box)->click();
        EXPECT_EQ(frame->View()->BuildViewFlags(false) & hideBits, c.flag);
        if (c.box == CSceneBar::IDC_MODULES) {
            EXPECT_NE(before.pixmap(16).toImage(), bar->FilterBox(c.box)->icon().pixmap(16).toImage())
                << "the Modules box shows that modules are hidden";
        }
        bar->FilterBox(c.box)->click();
        EXPECT_EQ(frame->View()->BuildViewFlags(false) & hideBits, 0u);
    }
}

TEST_F(SceneBarTest, TheGameKeysToggleTheBarsBoxes) {
    openStation();
    frame->SetFilterState(CSceneView::FILTER_DYNAMICLIGHTS, 1);
    EXPECT_TRUE(bar->FilterBox(CSceneBar::IDC_DYNAMICLIGHTS)->isChecked());
    EXPECT_EQ(bar->m_bFilterDynamicLights, 1);
    EXPECT_EQ(frame->View()->BuildViewFlags(false) & 0x7E00000u, RF_HIDEDYNAMICLIGHTS);
    frame->SetFilterState(CSceneView::FILTER_DYNAMICLIGHTS, 0);
    EXPECT_FALSE(bar->FilterBox(CSceneBar::IDC_DYNAMICLIGHTS)->isChecked());
}

TEST_F(SceneBarTest, CheckBoxesShowAndHideTheirItems) {
    CZorScene2* scene = openStation();
    CZorObject2* module = scene->m_pModules;
    ASSERT_NE(module, nullptr);
    QTreeWidgetItem* moduleRow = row(CSceneBar::TAB_OBJECTS, module->GetName());
    ASSERT_NE(moduleRow, nullptr);
    EXPECT_EQ(moduleRow->checkState(0), Qt::Checked);
    moduleRow->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(module->m_bShown, 0);
    moduleRow->setCheckState(0, Qt::Checked);
    EXPECT_EQ(module->m_bShown, 1);

    CZorLight2* light = scene->m_pLightSet->GetFirstLight();
    ASSERT_NE(light, nullptr);
    QTreeWidgetItem* lightRow = row(CSceneBar::TAB_LIGHTS, "Index " + std::to_string(light->m_dwLightNumber));
    ASSERT_NE(lightRow, nullptr);
    bar->SelectTab(CSceneBar::TAB_LIGHTS);
    lightRow->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(light->m_bEnabled) << "a light's check takes effect at once";
}

TEST_F(SceneBarTest, RowsOfDeletedItemsChangeNothing) {
    CZorScene2* scene = openStation();
    // A placed object goes from the chain without the bar being told (as a deleting command
    // that forgets to refresh would do).
    CZorObject2* victim = scene->m_pObjects;
    ASSERT_NE(victim, nullptr);
    const std::string name = victim->GetName();
    scene->m_pObjects = victim->m_pNext;
    if (scene->m_pObjects)
        scene->m_pObjects->m_pPrev = nullptr;
    --scene->m_nObjects;
    victim->m_pNext = nullptr;
    delete victim;
    QTreeWidgetItem* stale = row(CSceneBar::TAB_OBJECTS, name);
    ASSERT_NE(stale, nullptr);
    stale->setCheckState(0, Qt::Unchecked); // must not touch the deleted object
    QCoreApplication::processEvents();
    // The bar noticed that its list was older than the scene and shows the scene as it is.
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_OBJECTCOUNT), "11 objects");
    EXPECT_EQ(rows(CSceneBar::TAB_OBJECTS).size(), 11u);

    bar->ClearLists();
    EXPECT_EQ(bar->Tree(CSceneBar::TAB_OBJECTS)->topLevelItemCount(), 0);
    EXPECT_EQ(bar->TextureStrip()->GetItemCount(), 0);
}

TEST_F(SceneBarTest, TheBarLetsGoOfASceneBeforeItIsDeleted) {
    openStation();
    ASSERT_GT(bar->Tree(CSceneBar::TAB_OBJECTS)->topLevelItemCount(), 0);
    // Releasing the view's devices deletes its scene (as closing the window does); the bar
    // must not keep the scene or its rows.
    frame->ReleaseViewDevices();
    EXPECT_EQ(bar->GetScene(), nullptr);
    EXPECT_EQ(bar->Tree(CSceneBar::TAB_OBJECTS)->topLevelItemCount(), 0);
    EXPECT_EQ(bar->StatisticText(CSceneBar::IDC_OBJECTCOUNT), "no scene");
}

// Names are the level's bytes in the game's code page: every page shows them decoded from it
// (0xFC is u with two dots, 0x80 the euro sign), as the panes and the dialogs do.
TEST_F(SceneBarTest, NamesAreShownDecodedFromTheGamesCodePage) {
    CZorScene2* scene = openStation();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->m_pModules, nullptr);
    ASSERT_NE(scene->m_pObjects, nullptr);
    ASSERT_NE(scene->m_pSpawnPoints, nullptr);
    scene->m_pModules->SetName("Halle \x80");
    scene->m_pObjects->SetName("Cr\xfcte \x81");
    scene->m_pSpawnPoints->SetName("T\xfcr");
    bar->UpdateStatistics();
    EXPECT_NE(row(CSceneBar::TAB_OBJECTS, "Halle \u20ac"), nullptr);
    EXPECT_NE(row(CSceneBar::TAB_OBJECTS, "Cr\u00fcte \u0081"), nullptr);
    EXPECT_NE(row(CSceneBar::TAB_GENERATORS, "T\u00fcr"), nullptr);
}

TEST_F(SceneBarTest, ChoosingATextureMakesItTheCurrentOne) {
    CZorScene2* scene = openStation();
    bar->SelectTab(CSceneBar::TAB_TEXTURES);
    EXPECT_FALSE(bar->TextureStrip()->isHidden());
    EXPECT_TRUE(bar->Tree(CSceneBar::TAB_OBJECTS)->isHidden());
    CZorTexture* second = scene->m_pTextures->First()->m_pNext;
    ASSERT_NE(second, nullptr);
    SendMessageA(platform::ui::hwndFromObject(bar->TextureStrip()->GetNotifyWnd()),
                 uikit::WM_USER_IMAGESTRIPCLICK, 0, static_cast<LPARAM>(second->m_dwId));
    EXPECT_EQ(scene->m_pTextures->m_pCurrent, second);
    // An identifier that is no texture's chooses nothing.
    SendMessageA(platform::ui::hwndFromObject(bar->TextureStrip()->GetNotifyWnd()),
                 uikit::WM_USER_IMAGESTRIPCLICK, 0, 99999);
    EXPECT_EQ(scene->m_pTextures->m_pCurrent, second);
}

// A picture of its own for a texture: the top half one colour, the bottom half another, so
// that a thumbnail drawn upside down or from another texture's picture shows.
std::shared_ptr<CDibBitmap> twoTonePicture(QColor top, QColor bottom) {
    auto picture = std::make_shared<CDibBitmap>(32, 32);
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            const QColor c = y < 16 ? top : bottom;
            picture->SetPixel(x, y, std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
        }
    return picture;
}

// A list of thousands of textures, nearly all of whose pictures are missing: scrolled to any of
// them, the strip shows a listed picture as its texture's own and a missing one as the built-in
// checkerboard (one picture for all of them), and a click makes the cell's texture the current
// one, framed in red, wherever the strip was scrolled to.
TEST_F(SceneBarTest, ALongTextureListShowsEachTexturesPictureAndAClickMakesItCurrent) {
    frame->resize(1200, 900);
    frame->show();
    ASSERT_TRUE(frame->ExecuteCommand(32773)); // New
    CZorScene2* scene = frame->View()->m_pScene;
    ASSERT_NE(scene, nullptr);
    CZorTextureList& list = *scene->m_pTextures;
    list.SetLoadsPictures(false); // every picture missing: the built-in one stands in
    constexpr int kTextures = 5000;
    const int base = int(list.Count());
    for (int t = 0; t < kTextures; ++t)
        list.Add("many\\texture" + std::to_string(t) + ".rim", TEXTURE_NEXT_ID);
    std::vector<CZorTexture*> textures;
    for (CZorTexture* t = list.First(); t; t = t->m_pNext)
        textures.push_back(t);
    ASSERT_EQ(int(textures.size()), base + kTextures);
    struct Listed {
        int index; // in the list
        QColor top, bottom;
    };
    const Listed listed[] = {{base, QColor(200, 30, 30), QColor(30, 30, 200)},
                             {base + 1, QColor(30, 160, 30), QColor(240, 240, 40)},
                             {base + 2500, QColor(20, 200, 200), QColor(120, 60, 0)},
                             {base + kTextures - 1, QColor(250, 130, 0), QColor(90, 0, 140)}};
    for (const Listed& l : listed)
        textures[std::size_t(l.index)]->m_pBitmap = twoTonePicture(l.top, l.bottom);
    bar->UpdateStatistics();
    bar->SelectTab(CSceneBar::TAB_TEXTURES);
    uikit::CImageStripCtrl* strip = bar->TextureStrip();
    ASSERT_EQ(strip->GetItemCount(), base + kTextures);
    ASSERT_FALSE(strip->IsHorizontal());
    const int s = strip->CellSize();
    ASSERT_GT(s, 40);
    const std::vector<int> order = strip->VisitOrder();
    auto positionOf = [&](int item) {
        return int(std::find(order.begin(), order.end(), item) - order.begin());
    };
    // The point of a texel (x, y) of a w x h picture drawn into the cell of the given slot.
    auto at = [&](int slot, double x, double y, int w, int h) {
        const QRect inner = QRect(0, slot * s, s - 1, s - 1).adjusted(3, 3, -3, -3);
        return QPoint(inner.left() + int(x * inner.width() / w), inner.top() + int(y * inner.height() / h));
    };
    auto scrollTo = [&](int item) {
        strip->OnVScroll(uikit::SB_THUMBPOSITION, positionOf(item));
        ASSERT_EQ(strip->GetFirstItem(), positionOf(item));
    };

    for (const Listed& l : listed) {
        SCOPED_TRACE(l.index);
        scrollTo(l.index);
        const QImage shot = strip->grab().toImage();
        KeepTestPicture(shot, QString("SceneBarTextureStrip%1").arg(l.index));
        EXPECT_EQ(QColor(shot.pixel(at(0, 16, 6, 32, 32))), l.top);
        EXPECT_EQ(QColor(shot.pixel(at(0, 16, 19, 32, 32))), l.bottom);
        // The next cell's texture has no picture: the checkerboard, grey in its first square and
        // magenta in the second.
        const std::size_t nextPosition = std::size_t(positionOf(l.index) + 1);
        const auto isListed = [&](int item) {
            return std::any_of(std::begin(listed), std::end(listed),
                               [&](const Listed& o) { return o.index == item; });
        };
        if (nextPosition < order.size() && order[nextPosition] >= base && !isListed(order[nextPosition])) {
            EXPECT_EQ(QColor(shot.pixel(at(1, 8, 8, 128, 128))), QColor(96, 96, 96));
            EXPECT_EQ(QColor(shot.pixel(at(1, 24, 8, 128, 128))), QColor(255, 0, 255));
        }
    }
    // Every missing picture is the one built-in picture.
    EXPECT_TRUE(textures[std::size_t(base + 3)]->IsFallback());
    EXPECT_EQ(textures[std::size_t(base + 3)]->m_pBitmap, textures[std::size_t(base + 4000)]->m_pBitmap);

    // Clicks far down the list: the clicked cell's texture becomes the current one, and only its
    // cell is framed.
    for (const int item : {base + 2500, base + 4321}) {
        SCOPED_TRACE(item);
        scrollTo(item);
        const int below = order[std::size_t(positionOf(item) + 1)];
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(s / 2, s + s / 2));
        EXPECT_EQ(strip->GetSelectedIndex(), below);
        EXPECT_EQ(list.m_pCurrent, textures[std::size_t(below)]);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(s / 2, s / 2));
        EXPECT_EQ(strip->GetSelectedIndex(), item);
        EXPECT_EQ(list.m_pCurrent, textures[std::size_t(item)]);
        const QImage shot = strip->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(0, s / 2)), QColor(255, 0, 0)) << "the chosen cell's frame";
        EXPECT_NE(QColor(shot.pixel(0, s + s / 2)), QColor(255, 0, 0)) << "the cell chosen before";
    }
}

TEST_F(SceneBarTest, ContextMenusFollowTheTab) {
    openStation();
    std::vector<UINT> shown;
    QPoint shownAt;
    bar->SetMenuPresenter([&](const std::vector<shell::MenuEntry>& menu, const QPoint& at) {
        shown.clear();
        for (const auto& e : menu)
            shown.push_back(e.id);
        shownAt = at;
    });
    const struct {
        int tab;
        std::vector<UINT> ids;
    } cases[] = {{CSceneBar::TAB_OBJECTS, {32837, 32836}},
                 {CSceneBar::TAB_LIGHTS, {32839, 32838}},
                 {CSceneBar::TAB_TEXTURES, {}},
                 {CSceneBar::TAB_SOUNDS, {}},
                 {CSceneBar::TAB_GENERATORS, {32918, 32919, 0, 32915, 32920, 32921, 0, 32922}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        shown.clear();
        bar->SelectTab(c.tab);
        bar->ShowContextMenu(QPoint(300, 400), false);
        EXPECT_EQ(shown, c.ids);
    }
    bar->SelectTab(CSceneBar::TAB_OBJECTS);
    bar->ShowContextMenu(QPoint(300, 400), true);
    EXPECT_EQ(shownAt, bar->Content()->mapToGlobal(QPoint(5, 5))) << "from the keyboard: inside the corner";
}

// Made narrow and wide again, in the frame and by its dock alone, the bar lays out the same way
// at every width: the tabs at the left margin, the pages from the tabs to the right margin, the
// group boxes from margin to margin with the filter boxes in two columns across them.
TEST_F(SceneBarTest, EveryPartFollowsTheBarsWidth) {
    openStation();
    frame->resize(1400, 900);
    frame->show();
    QWidget* content = bar->Content();
    QGroupBox* filter = nullptr;
    for (QGroupBox* box : content->findChildren<QGroupBox*>())
        if (box->title() == "Filter :")
            filter = box;
    ASSERT_NE(filter, nullptr);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    // The template's margins: the same at both sides, a few pixels.
    const int margin = bar->TabBar()->geometry().left();
    ASSERT_GT(margin, 0);
    ASSERT_LT(margin, 12);
    const int inset = bar->FilterBox(CSceneBar::IDC_MODULES)->geometry().left() - filter->geometry().left();
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        settle();
        const int width = content->width(), height = content->height();
        const QRect tabs = bar->TabBar()->geometry();
        EXPECT_EQ(tabs.left(), margin) << "no blank strip left of the tabs";
        for (QGroupBox* box : content->findChildren<QGroupBox*>()) {
            EXPECT_EQ(box->geometry().left(), margin) << box->title().toStdString();
            EXPECT_EQ(width - 1 - box->geometry().right(), margin) << box->title().toStdString();
        }
        for (int tab = CSceneBar::TAB_OBJECTS; tab <= CSceneBar::TAB_GENERATORS; ++tab) {
            const QRect page = bar->Page(tab)->geometry();
            EXPECT_EQ(page.left(), tabs.right() + 4) << "page " << tab;
            EXPECT_EQ(width - 1 - page.right(), margin + 4) << "page " << tab;
            EXPECT_EQ(height - 1 - page.bottom(), 5 + 4) << "page " << tab;
        }
        // The left column starts and the right column ends as far inside the group as in the
        // template; the two columns share the width and do not overlap.
        const QRect left = bar->FilterBox(CSceneBar::IDC_MODULES)->geometry();
        const QRect right = bar->FilterBox(CSceneBar::IDC_OBJECTS)->geometry();
        EXPECT_EQ(left.left() - filter->geometry().left(), inset);
        EXPECT_NEAR(filter->geometry().right() - right.right(), inset, 1);
        EXPECT_LT(left.right(), right.left());
        EXPECT_NEAR(left.width(), right.width(), 1);
        EXPECT_EQ(bar->FilterBox(CSceneBar::IDC_SOUNDSOURCES)->geometry().right(), right.right());
    };
    check("as the frame opens");
    const int opened = content->width();
    EXPECT_EQ(opened, bar->TemplateWidth()) << "the bar opens at the template's width";
    frame->resizeDocks({bar}, {520}, Qt::Horizontal);
    check("the dock made wide");
    const int wide = content->width();
    EXPECT_GT(wide, opened);
    frame->resize(320, 480);
    check("the frame made small");
    frame->resize(1600, 1000);
    frame->resizeDocks({bar}, {520}, Qt::Horizontal);
    check("the frame and the dock made large again");
    EXPECT_EQ(content->width(), wide);
    frame->resizeDocks({bar}, {0}, Qt::Horizontal);
    check("the dock at its narrowest");
    // The narrowest is the template's width: there the tab control has the template's width.
    EXPECT_EQ(content->width(), bar->TemplateWidth());
    frame->resizeDocks({bar}, {360}, Qt::Horizontal);
    check("the dock in between");
    frame->hide();
}

} // namespace
