// The object dialogs, the strategy menu, the browsers and the camera's go-to commands on a
// small built level: a module and two placed objects sharing a square shape, and two lights.

#include "DialogPictures.h"
#include "HostileNumbers.h"
#include "ItemCommandsFixture.h"
#include "RenderTestSupport.h"
#include "SpoiledLevel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <bit>
#include <cmath>
#include <commands/ItemRecords.h>
#include <cstring>
#include <dialogs/BrowseAllItemsDlg.h>
#include <dialogs/BrowseObjectsDlg.h>
#include <dialogs/BrowsePolygonsDlg.h>
#include <dialogs/ChangeFlagsDlg.h>
#include <dialogs/LightBrowserDlg.h>
#include <dialogs/LightPropertiesDlg.h>
#include <dialogs/ModuleListDlg.h>
#include <dialogs/MoveCameraDlg.h>
#include <dialogs/ObjectPropertiesDlg.h>
#include <dialogs/ObjectStrategyDlg.h>
#include <dialogs/SpinEdit.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <meshport/ImportRecords.h>
#include <platform/ByteReader.h>
#include <platform/GdiDC.h>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <scene/LevelRange.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>

namespace {

using itemtest::DialogScript;
using namespace dialogs;

class ObjectCommandsTest : public itemtest::ItemCommandsTest {
protected:
    void SetUp() override {
        ItemCommandsTest::SetUp();
        CZorScene2& scene = *this->scene();
        shape = rendertest::FlatShape({{4, 7, 0, 1}}, 500.0f);
        // Off centre, so that recentring the shape moves its objects.
        for (std::size_t i = 0; i < shape->m_Vertices.size(); i += 3)
            shape->m_Vertices[i] += 300.0f;
        scene.m_pShapes = shape;
        module = rendertest::MakeObject(g_pD3DDevice, shape, 0, 0, 0, true);
        module->SetName("Hall");
        scene.m_pModules = module;
        scene.m_nModules = 1;
        crate = rendertest::MakeObject(g_pD3DDevice, shape, 10, 20, 30);
        crate->SetName("Crate");
        crate->m_dwFlags = 0x400 | 0x800;
        barrel = rendertest::MakeObject(g_pD3DDevice, shape, -4000, 0, 2500);
        barrel->SetName("Barrel");
        // A quarter turn about y.
        barrel->m_qOrientation[1] = std::sqrt(0.5f);
        barrel->m_qOrientation[3] = std::sqrt(0.5f);
        barrel->BuildVertexBuffer();
        crate->m_pNext = barrel;
        barrel->m_pPrev = crate;
        scene.m_pObjects = crate;
        scene.m_nObjects = 2;
        DialogScript lights([](QDialog&) { return true; });
        commands->items.OnAddLight();
        commands->items.OnAddLight();
        document.SetModifiedFlag(false);
    }
    CZorShape* shape = nullptr;
    CZorObject2* module = nullptr;
    CZorObject2* crate = nullptr;
    CZorObject2* barrel = nullptr;
};

// The crate of a reloaded level: the first object written comes back last, as a load links each
// object at the head of the chain.
CZorObject2* reloadedCrate(const CZorScene2& scene) {
    CZorObject2* o = scene.m_pObjects;
    while (o && o->m_pNext)
        o = o->m_pNext;
    return o;
}

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// The position row reads "X = ", ", Y=", ", Z=" and its edits hold x, z and y in that order,
// shown and written back alike.
TEST_F(ObjectCommandsTest, PropertiesShowXZYUnderTheirLabelsAndWriteBack) {
    CObjectPropertiesDlg dialog(nullptr, crate);
    dialog.EnsureInitialised();
    const char* labels[3] = {"X = ", ", Y=", ", Z="};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(dialog.m_positionLabels[i], nullptr);
        EXPECT_EQ(dialog.m_positionLabels[i]->text(), labels[i]);
        EXPECT_EQ(dialog.m_positionLabels[i]->buddy(), dialog.m_positionEdits[i]);
    }
    EXPECT_EQ(dialog.m_positionEdits[0]->text(), "10");
    EXPECT_EQ(dialog.m_positionEdits[1]->text(), "30");
    EXPECT_EQ(dialog.m_positionEdits[2]->text(), "20");
    EXPECT_EQ(texts(dialog.m_flagsList), (QStringList{"PLACED_OBJECT", "MARINEGAME_OBJECT"}));
    EXPECT_TRUE(dialog.m_strategyButton->isEnabled());
    EXPECT_FALSE(dialog.m_visualsButton->isEnabled());
    dialog.m_isModuleBox->setChecked(true);
    dialog.OnIsModuleClicked();
    EXPECT_EQ(dialog.m_dwFlags, 0x200u | 0x800u);
    EXPECT_EQ(texts(dialog.m_flagsList), QStringList{"MODULE"});
    EXPECT_FALSE(dialog.m_strategyButton->isEnabled());
    dialog.m_isModuleBox->setChecked(false);
    dialog.OnIsModuleClicked();
    dialog.m_nameEdit->setText("Big crate");
    dialog.m_positionEdits[1]->setText("-700"); // under ", Y=": the z
    dialog.m_positionEdits[2]->setText("45");   // under ", Z=": the y
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_STREQ(crate->GetName(), "Big crate");
    EXPECT_FLOAT_EQ(crate->m_vPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(crate->m_vPosition[1], 45.0f);
    EXPECT_FLOAT_EQ(crate->m_vPosition[2], -700.0f);
    EXPECT_EQ(crate->m_dwFlags, 0x400u | 0x800u);
    EXPECT_EQ(crate->m_dwModuleFlags, 0u);

    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded, nullptr);
    CZorObject2* back = reloadedCrate(*reloaded);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "Big crate");
    EXPECT_FLOAT_EQ(back->m_vPosition[1], 45.0f);
    EXPECT_FLOAT_EQ(back->m_vPosition[2], -700.0f);
    // Shown again as typed: each value under the label it was typed under.
    CObjectPropertiesDlg again(nullptr, back);
    again.EnsureInitialised();
    EXPECT_EQ(again.m_positionEdits[1]->text(), "-700");
    EXPECT_EQ(again.m_positionEdits[2]->text(), "45");
    EXPECT_EQ(back->m_dwFlags, 0x400u | 0x800u);
}

TEST_F(ObjectCommandsTest, ChangeFlagsKeepsBitsWithoutNames) {
    crate->m_dwFlags = 0x400 | 0x800 | 0x10000001;
    DialogScript script([](QDialog& d) {
        auto& flags = dynamic_cast<CChangeFlagsDlg&>(d);
        EXPECT_EQ(flags.m_objectFlags->count(), 2);
        while (flags.m_objectFlags->count()) {
            flags.m_objectFlags->setCurrentRow(0);
            flags.OnRemove();
        }
        flags.m_availableFlags->setCurrentItem(
            flags.m_availableFlags->findItems("LOADONPC", Qt::MatchExactly).front());
        flags.OnAdd();
        return true;
    });
    CObjectPropertiesDlg dialog(nullptr, crate);
    dialog.EnsureInitialised();
    dialog.OnChangeFlags();
    EXPECT_EQ(dialog.m_dwFlags, 0x10000001u | 0x8000u);
    EXPECT_EQ(texts(dialog.m_flagsList), QStringList{"LOADONPC"});
}

TEST_F(ObjectCommandsTest, StrategyMenuAttachEditDetach) {
    CObjectPropertiesDlg dialog(nullptr, crate);
    dialog.EnsureInitialised();
    auto state = dialog.GetStrategyMenuState();
    EXPECT_TRUE(state.attach);
    EXPECT_FALSE(state.edit);
    EXPECT_FALSE(state.detach);
    {
        DialogScript script([](QDialog& d) {
            auto& s = dynamic_cast<CObjectStrategyDlg&>(d);
            // The sorted type list starts with "Ammo".
            EXPECT_EQ(s.m_typeList->itemText(0), "Ammo");
            s.m_typeList->setCurrentIndex(s.m_typeList->findText("Static Object"));
            s.OnTypeChosen();
            EXPECT_FALSE(s.m_subtypeList->isEnabled());
            EXPECT_TRUE(s.m_integrityList->isEnabled());
            EXPECT_EQ(s.m_integrityList->currentIndex(), 2);
            s.m_massEdit->SetText("75");
            return true;
        });
        dialog.OnAttachStrategy();
    }
    state = dialog.GetStrategyMenuState();
    EXPECT_FALSE(state.attach);
    EXPECT_TRUE(state.edit);
    EXPECT_TRUE(state.detach);
    {
        DialogScript script([](QDialog& d) {
            auto& s = dynamic_cast<CObjectStrategyDlg&>(d);
            s.m_typeList->setCurrentIndex(0);
            s.OnTypeChosen();
            EXPECT_EQ(s.m_subtypeList->itemText(8), "Thrummer Grenades");
            s.m_subtypeList->setCurrentIndex(8);
            s.OnSubtypeChosen();
            s.m_explosion->button(2)->setChecked(true);
            return true;
        });
        dialog.OnEditStrategy();
    }
    dialog.accept();
    ASSERT_NE(crate->m_pStrategy, nullptr);
    auto reloaded = SaveAndReload();
    CZorObject2* back = reloadedCrate(*reloaded);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "Crate");
    ASSERT_NE(back->m_pStrategy, nullptr);
    const CZorStrategy& s = *back->m_pStrategy;
    EXPECT_EQ(s.m_dwType, 62u);
    EXPECT_EQ(platform::loadU32le(s.m_Inline + 0), 3u);  // Ammo
    EXPECT_EQ(platform::loadU32le(s.m_Inline + 4), 8u);  // Thrummer Grenades
    EXPECT_EQ(platform::loadU32le(s.m_Inline + 8), 75u); // mass
    EXPECT_EQ(platform::loadU32le(s.m_Inline + 12), 2u); // integrity, not -1
    EXPECT_EQ(platform::loadU32le(s.m_Inline + 16), 2u); // large explosion

    CObjectPropertiesDlg again(nullptr, back);
    again.EnsureInitialised();
    again.OnDetachStrategy();
    EXPECT_TRUE(again.GetStrategyMenuState().attach);
}

TEST_F(ObjectCommandsTest, ArmourSubtypeOneShowsTheLastMatchingEntry) {
    CObjectStrategyDlg dialog;
    dialog.m_dwType = 5;
    dialog.m_dwSubtype = 1;
    dialog.EnsureInitialised();
    EXPECT_EQ(dialog.m_subtypeList->currentText(), "Big armour");
}

TEST_F(ObjectCommandsTest, ModuleListsNameTheLinkedModules) {
    VISUALMODULE seen[2];
    seen[0].pObject = module;
    seen[1].dwId = 77;
    module->SetVisualModules(seen, 2);
    CModuleListDlg dialog(nullptr, module, CModuleListDlg::VisualModules, "Visual Modules");
    dialog.EnsureInitialised();
    EXPECT_EQ(dialog.windowTitle(), "Visual Modules");
    EXPECT_EQ(texts(dialog.m_list), (QStringList{"Hall", "<module 77>"}));
}

TEST_F(ObjectCommandsTest, LightBrowserListsLightsWithTheirDetails) {
    CLightBrowserDlg dialog(nullptr, scene());
    dialog.EnsureInitialised();
    ASSERT_EQ(dialog.m_pStaticRoot->childCount(), 2);
    EXPECT_EQ(dialog.m_pPlacedRoot->childCount(), 0);
    QTreeWidgetItem* first = dialog.m_pStaticRoot->child(0);
    EXPECT_EQ(first->text(0), "Index 0");
    const QStringList details = childTexts(first);
    EXPECT_TRUE(details.contains("Brightness : 1.000000")) << details.join("|").toStdString();
    EXPECT_TRUE(details.contains("Specular light source"));
    EXPECT_TRUE(details.contains("Range [in mm] : 5600.000000"));
    EXPECT_TRUE(details.contains("Engine Flags : 00000007"));
    EXPECT_TRUE(details.contains("Local Flags : 00000011"));
    EXPECT_FALSE(details.contains("Light is never active (no runtime light)"));
    // A detail line disables the actions again; a light enables them.
    dialog.Tree()->setCurrentItem(first);
    EXPECT_TRUE(dialog.GotoButton()->isEnabled());
    dialog.Tree()->setCurrentItem(first->child(0));
    EXPECT_FALSE(dialog.GotoButton()->isEnabled());
    dialog.Tree()->setCurrentItem(first);
    dialog.OnAction(CBrowseItemsDlg::ActionGoto);
    EXPECT_EQ(dialog.m_nAction, CBrowseItemsDlg::ActionGoto);
    EXPECT_EQ(dialog.ChosenLight(), dialog.DataOf(first));
}

TEST_F(ObjectCommandsTest, LightBrowserGotoPutsCameraAndPanesOnTheLight) {
    CZorLight2* light = scene()->m_pLightSet->GetFirstLight();
    light->m_Light.dvPosition = {100, -2000, 300};
    DialogScript script([&](QDialog& d) {
        auto& b = dynamic_cast<CLightBrowserDlg&>(d);
        for (int i = 0; i < b.m_pStaticRoot->childCount(); ++i)
            if (b.DataOf(b.m_pStaticRoot->child(i)) == light)
                b.Tree()->setCurrentItem(b.m_pStaticRoot->child(i));
        b.OnAction(CBrowseItemsDlg::ActionGoto);
        return true;
    });
    commands->objects.OnLightsBrowse();
    EXPECT_FLOAT_EQ(scene()->m_vCameraPos[1], -2000.0f);
    for (const auto& pane : window.m_panes)
        EXPECT_FLOAT_EQ(pane.vEye[1], -2000.0f);
}

TEST_F(ObjectCommandsTest, ObjectBrowserListsAndActs) {
    struct Case {
        int action;
        bool selects, moves;
    };
    for (const Case& c :
         {Case{CBrowseItemsDlg::ActionSelect, true, false}, Case{CBrowseItemsDlg::ActionGoto, false, true},
          Case{CBrowseItemsDlg::ActionNone, false, false}}) {
        crate->SelectAllPolygons(false);
        scene()->DeleteSelection();
        scene()->m_vCameraPos[0] = 0;
        statusCalls = 0;
        DialogScript script([&](QDialog& d) {
            auto& b = dynamic_cast<CBrowseObjectsDlg&>(d);
            EXPECT_EQ(childTexts(b.m_pModuleRoot), QStringList{"Hall"});
            EXPECT_EQ(childTexts(b.m_pPlacedRoot), (QStringList{"Barrel", "Crate"}));
            QTreeWidgetItem* item = b.m_pPlacedRoot->child(1);
            EXPECT_EQ(childTexts(item).front(), "Position : (10, 20, 30)");
            b.Tree()->setCurrentItem(item);
            if (c.action)
                b.OnAction(c.action);
            return true;
        });
        commands->objects.OnObjectsBrowse();
        EXPECT_EQ(crate->m_pShape->m_pPolygons->m_bSelected != 0, c.selects) << c.action;
        // Select makes the object the selection and announces it: the status bar and the scene
        // bar hear it through the document.
        EXPECT_EQ(statusCalls, c.selects ? 1 : 0) << c.action;
        if (c.selects) {
            ASSERT_NE(statusHead, nullptr);
            EXPECT_EQ(statusHead, scene()->m_pSelection);
            EXPECT_EQ(statusHead->m_dwType, SELITEM_OBJECT);
            EXPECT_EQ(statusHead->GetItem(), crate);
            EXPECT_EQ(statusHead->m_pNext, nullptr);
        }
        // "Goto" lands the camera on the object, not on its mirror image.
        EXPECT_FLOAT_EQ(scene()->m_vCameraPos[0], c.moves ? 10.0f : 0.0f) << c.action;
    }
}

// Select in the light browser makes the chosen light the whole selection, marked, and
// announces it; the other actions leave the selection alone.
TEST_F(ObjectCommandsTest, LightBrowserSelectReplacesTheSelectionAndAnnouncesIt) {
    CZorLight2* first = scene()->m_pLightSet->GetFirstLight();
    CZorLight2* second = first->m_pNext;
    ASSERT_NE(second, nullptr);
    // The second light was selected before; the browser chooses the first.
    auto* old = new CSelectionItem;
    old->SetLight(second);
    scene()->ReplaceSelection(old);
    second->SetSelected(true);
    for (int action : {int(CBrowseItemsDlg::ActionNone), int(CBrowseItemsDlg::ActionSelect)}) {
        SCOPED_TRACE(action);
        statusCalls = 0;
        DialogScript script([&](QDialog& d) {
            auto& b = dynamic_cast<CLightBrowserDlg&>(d);
            for (int i = 0; i < b.m_pStaticRoot->childCount(); ++i)
                if (b.DataOf(b.m_pStaticRoot->child(i)) == first)
                    b.Tree()->setCurrentItem(b.m_pStaticRoot->child(i));
            if (action)
                b.OnAction(action);
            return true;
        });
        commands->objects.OnLightsBrowse();
        const bool selects = action == CBrowseItemsDlg::ActionSelect;
        EXPECT_EQ(statusCalls, selects ? 1 : 0);
        ASSERT_NE(scene()->m_pSelection, nullptr);
        EXPECT_EQ(scene()->m_pSelection->GetItem(), selects ? first : second);
        EXPECT_EQ(scene()->m_pSelection->m_dwType, SELITEM_LIGHT);
        EXPECT_EQ(scene()->m_pSelection->m_pNext, nullptr);
        EXPECT_EQ(first->m_bSelected, selects);
        EXPECT_EQ(second->m_bSelected, !selects);
    }
    EXPECT_EQ(statusHead, scene()->m_pSelection);
}

// The light browser's details of a light: the lines under its item, one to a line.
std::string lightDetails(CZorScene2* scene, const CZorLight2* light) {
    CLightBrowserDlg browser(nullptr, scene);
    browser.EnsureInitialised();
    for (QTreeWidgetItem* root : {browser.m_pStaticRoot, browser.m_pPlacedRoot})
        for (int i = 0; i < root->childCount(); ++i)
            if (CLightBrowserDlg::DataOf(root->child(i)) == light)
                return childTexts(root->child(i)).join("\n").toStdString();
    return {};
}

// A lamp's properties, opened from the light browser as a designer opens them: every field the
// dialog takes reaches the file and comes back after reopening. The colour is the lamp's up
// colour (its record holds no other; the dialog shows it even while the lamp flickers in its
// down colour); the down colour, times and types stay as they were, and a brightness left as
// shown keeps its exact word.
TEST_F(ObjectCommandsTest, LampPropertiesFromTheBrowserReachTheFile) {
    struct Case {
        const char* what;
        const char* brightness; // typed; NULL leaves the text as shown
        const char* range;
        COLORREF colour; // chosen in the swatch; 0xFFFFFFFF chooses none
        bool nonSpecular, prelighting, runtime;
        std::uint32_t brightnessWord, rangeWord, upColour, engineFlags, localFlags;
    } cases[] = {
        {"the colour alone", nullptr, nullptr, RGB(0xC8, 0x64, 0x0A), false, false, true, 50000, 7000,
         0xAAC8640Au, 7, 0x11},
        {"everything but the colour", "150 %", "9.5 m", 0xFFFFFFFFu, true, true, false, 98304, 9500,
         0xAA102030u, 7 | 0x800, 0x41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The crate's lamp: brightness 50000 / 65536, range 7 m, up colour 0x102030 (with a top
        // byte the game keeps), down colour 0x405060, flickering, with its times.
        std::uint8_t record[kPlacedLightBytes] = {};
        const std::uint32_t words[16] = {50000, 0,   7000, 0xAA102030u, 0x405060, 7, 0x11, 100,
                                         200,   300, 400,  500,         2,        1, 1,    0};
        for (int i = 0; i < 16; ++i)
            platform::storeU32le(record + 4 * i, words[i]);
        // The level read back last made its own light set the current one.
        g_pCurrentLightSet = scene()->m_pLightSet;
        auto* lamp = new CZorPlacedObjectLight2(crate);
        scene()->m_pLightSet->RegisterObjectLight(lamp, crate);
        ASSERT_TRUE(lamp->ReadPayload(record, sizeof record, 10, 20, 30));
        crate->SetPlacedLight(lamp);
        const std::string before = lightDetails(scene(), lamp);
        ASSERT_FALSE(before.empty());
        // Mid-flicker: the lamp's diffuse colour is its down colour's.
        lamp->m_Light.dcvDiffuse = {0x40 * (50000 / 65536.0f) / 255, 0x50 * (50000 / 65536.0f) / 255,
                                    0x60 * (50000 / 65536.0f) / 255, 0};

        COLORREF shownColour = 0;
        DialogScript script([&](QDialog& d) {
            if (auto* browser = dynamic_cast<CLightBrowserDlg*>(&d)) {
                for (int i = 0; i < browser->m_pPlacedRoot->childCount(); ++i)
                    if (browser->DataOf(browser->m_pPlacedRoot->child(i)) == lamp)
                        browser->Tree()->setCurrentItem(browser->m_pPlacedRoot->child(i));
                browser->OnAction(CBrowseItemsDlg::ActionProperties);
                return true;
            }
            auto& dialog = dynamic_cast<CLightPropertiesDlg&>(d);
            shownColour = dialog.Colour()->GetColor();
            if (c.brightness)
                dialog.BrightnessEdit()->SetText(c.brightness);
            if (c.range)
                dialog.RangeEdit()->SetText(c.range);
            if (c.colour != 0xFFFFFFFFu)
                dialog.Colour()->TrackColour(c.colour);
            dialog.NonSpecularBox()->setChecked(c.nonSpecular);
            dialog.PrelightingBox()->setChecked(c.prelighting);
            dialog.RuntimeBox()->setChecked(c.runtime);
            return true;
        });
        commands->objects.OnLightsBrowse();
        ASSERT_EQ(script.shown, 2);
        EXPECT_EQ(shownColour, RGB(0x10, 0x20, 0x30)) << std::hex << shownColour;
        EXPECT_TRUE(document.IsModified());
        const std::string edited = lightDetails(scene(), lamp);

        auto reloaded = SaveAndReload();
        ASSERT_NE(reloaded, nullptr);
        CZorObject2* crateBack = reloadedCrate(*reloaded);
        ASSERT_NE(crateBack, nullptr);
        const CZorPlacedObjectLight2* back = crateBack->m_pPlacedLights;
        ASSERT_NE(back, nullptr);
        std::uint8_t written[kPlacedLightBytes];
        back->EncodeChunk(written);
        // The words the dialog edits; every other word of the record as it was read.
        std::uint32_t expected[16];
        std::copy(std::begin(words), std::end(words), expected);
        expected[0] = c.brightnessWord;
        expected[2] = c.rangeWord;
        expected[3] = c.upColour;
        expected[5] = c.engineFlags;
        expected[6] = c.localFlags;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(platform::loadU32le(written + 4 * i), expected[i]) << "word " << i;
        // The browser shows after reopening what it showed after the edit.
        EXPECT_EQ(lightDetails(reloaded.get(), back), edited);
        if (c.colour != 0xFFFFFFFFu) {
            EXPECT_NE(edited, before);
        }
        CLightPropertiesDlg shown;
        FillLightDialog(shown, *back);
        EXPECT_EQ(shown.m_crColor, c.colour != 0xFFFFFFFFu ? c.colour : RGB(0x10, 0x20, 0x30));
        reloaded.reset();
        document.SetModifiedFlag(false);
    }
}

// Nothing the light records hold answers the "Attenuation" box: it is not offered.
TEST_F(ObjectCommandsTest, LightDialogOffersOnlyWhatTheRecordsHold) {
    CLightPropertiesDlg dialog;
    dialog.EnsureInitialised();
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        SCOPED_TRACE(box->text().toStdString());
        const bool held =
            box == dialog.NonSpecularBox() || box == dialog.PrelightingBox() || box == dialog.RuntimeBox();
        EXPECT_EQ(box->isEnabled(), held);
    }
}

TEST_F(ObjectCommandsTest, ObjectBrowserNumbersStrategies) {
    barrel->SetStrategy(new CZorStrategy);
    module->SetStrategy(new CZorStrategy);
    barrel->m_pStrategy->m_dwNumber = 9;
    DialogScript script([](QDialog&) { return false; });
    commands->objects.OnObjectsBrowse();
    EXPECT_EQ(barrel->m_pStrategy->m_dwNumber, 0u);
    EXPECT_EQ(module->m_pStrategy->m_dwNumber, 1u);
}

TEST_F(ObjectCommandsTest, PolygonBrowserDescribesEachPolygon) {
    CBrowsePolygonsDlg dialog(nullptr, crate);
    dialog.EnsureInitialised();
    QTreeWidgetItem* root = dialog.Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->child(0)->text(0), "Assoc. Object : <Crate>");
    QTreeWidgetItem* polygon = root->child(2);
    EXPECT_EQ(polygon->text(0), "Polygon 0");
    const QStringList lines = childTexts(polygon);
    EXPECT_TRUE(lines.contains("Polygon is visible"));
    EXPECT_TRUE(lines.contains("4 Vertices"));
    dialog.Tree()->setCurrentItem(polygon);
    EXPECT_FALSE(dialog.SelectButton()->isEnabled());
}

// Normals and texture coordinates that are no finite numbers show as empty fields, never as
// "nan" or "inf"; the finite ones beside them show as always.
TEST_F(ObjectCommandsTest, PolygonBrowserShowsNoNumberThatIsNotFinite) {
    shape->m_Normals[0] = std::numeric_limits<float>::quiet_NaN();
    CZorPolygon2* first = shape->m_pPolygons;
    first->m_TexCoords[1] = std::numeric_limits<float>::infinity();
    crate->BuildVertexBuffer();
    CBrowsePolygonsDlg dialog(nullptr, crate);
    dialog.EnsureInitialised();
    QStringList lines;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        lines << item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    walk(dialog.Tree()->topLevelItem(0));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("nan", Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains("inf", Qt::CaseInsensitive)) << line.toStdString();
    }
    EXPECT_TRUE(lines.contains("Texel  : <0.00, >")) << lines.join("\n").toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith("Normal : <, ") || l == "Normal : <, , >";
    })) << lines.join("\n").toStdString();
}

TEST_F(ObjectCommandsTest, MoveCameraToAPositionOrANamedItem) {
    window.m_bLockCamera = false;
    window.m_nActivePane = 1;
    const float otherEye = window.m_panes[2].vEye[0];
    DialogScript typed([](QDialog& d) {
        auto& m = dynamic_cast<CMoveCameraDlg&>(d);
        EXPECT_EQ(m.m_edits[0]->text(), "100"); // the camera, whole numbers
        EXPECT_FALSE(m.m_itemEdit->isEnabled());
        m.m_edits[0]->setText("-1234");
        return true;
    });
    commands->objects.OnGotoPosition();
    EXPECT_FLOAT_EQ(scene()->m_vCameraPos[0], -1234.0f);
    EXPECT_FLOAT_EQ(window.m_panes[1].vEye[0], -1234.0f);
    EXPECT_FLOAT_EQ(window.m_panes[2].vEye[0], otherEye);

    window.m_bLockCamera = true;
    DialogScript named([](QDialog& d) {
        auto& m = dynamic_cast<CMoveCameraDlg&>(d);
        m.m_modeButtons[1]->setChecked(true);
        m.OnModeChosen(1);
        EXPECT_FALSE(m.m_edits[0]->isEnabled());
        // The item browser's choice fills the name.
        DialogScript browse([](QDialog& b) {
            auto& all = dynamic_cast<CBrowseAllItemsDlg&>(b);
            EXPECT_EQ(all.m_tree->topLevelItemCount(), 3);
            const auto found = all.m_result->findItems("Barrel", Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1);
            if (!found.isEmpty())
                all.m_result->setCurrentItem(found.front());
            return true;
        });
        m.OnBrowse();
        EXPECT_EQ(m.m_itemEdit->text(), "Barrel");
        return true;
    });
    commands->objects.OnGotoPosition();
    EXPECT_FLOAT_EQ(scene()->m_vCameraPos[0], -4000.0f);
    for (const auto& pane : window.m_panes)
        EXPECT_FLOAT_EQ(pane.vEye[2], 2500.0f);
}

// A camera anywhere (started from a level's player start, or flown past the range) opens Goto
// Position at its coordinates cut toward zero to whole numbers, held to the range the dialog
// takes (no number shows as 0); cancelled, it stays where it was.
TEST_F(ObjectCommandsTest, GotoPositionShowsACameraAnywhereCutTowardZeroWithinTheDialogsRange) {
    for (const double value : hostile::Floats()) {
        SCOPED_TRACE(value);
        const float at = float(value);
        scene()->m_vCameraPos[0] = at;
        long long expected = 0;
        if (!std::isnan(at))
            expected =
                std::clamp<long double>(std::trunc(static_cast<long double>(at)), INT32_MIN, INT32_MAX);
        DialogScript shown([expected](QDialog& d) {
            EXPECT_EQ(dynamic_cast<CMoveCameraDlg&>(d).m_edits[0]->text(), QString::number(expected));
            return false;
        });
        commands->objects.OnGotoPosition();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(scene()->m_vCameraPos[0]), std::bit_cast<std::uint32_t>(at));
    }
}

// Where the object's first shape vertex is drawn in the world.
D3DXVECTOR3 firstVertexInWorld(const CZorObject2& o) {
    const D3DXVECTOR3 v(o.m_pShape->m_Vertices[0], o.m_pShape->m_Vertices[1], o.m_pShape->m_Vertices[2]);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &o.m_mWorld);
    return out;
}

TEST_F(ObjectCommandsTest, RecalculatePivotsKeepsEveryObjectWhereItWas) {
    auto* empty = new CZorShape(nullptr);
    shape->m_pNext = empty;
    empty->m_pPrev = shape;
    std::vector<D3DXVECTOR3> before;
    for (CZorObject2* o : {module, crate, barrel})
        before.push_back(firstVertexInWorld(*o));
    commands->objects.OnRecalculatePivots();
    double sum = 0;
    for (std::size_t i = 0; i < shape->m_Vertices.size(); i += 3)
        sum += shape->m_Vertices[i];
    EXPECT_NEAR(sum, 0.0, 1e-3); // centred
    int k = 0;
    for (CZorObject2* o : {module, crate, barrel}) {
        const D3DXVECTOR3 after = firstVertexInWorld(*o);
        EXPECT_NEAR(after.x, before[k].x, 0.05) << o->GetName();
        EXPECT_NEAR(after.y, before[k].y, 0.05) << o->GetName();
        EXPECT_NEAR(after.z, before[k].z, 0.05) << o->GetName();
        EXPECT_TRUE(std::isfinite(o->m_vPosition[0]));
        ++k;
    }
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(scene()->m_bBusy, 0);
}

// Recentring a shape moves its objects; where that would take one past the level's range, the
// shape keeps its pivot and its objects their places (the module shares it). A shape of its own
// is still recentred. An orientation that is no number is taken as no turn: nothing becomes NaN.
TEST_F(ObjectCommandsTest, RecalculatePivotsLeavesAShapeWhoseObjectWouldLeaveTheRange) {
    auto* own = rendertest::FlatShape({{4, 7, 0, 1}}, 500.0f);
    for (std::size_t i = 0; i < own->m_Vertices.size(); i += 3)
        own->m_Vertices[i] += 300.0f;
    shape->m_pNext = own;
    own->m_pPrev = shape;
    barrel->m_pShape = own;
    barrel->m_qOrientation[1] = std::numeric_limits<float>::quiet_NaN();
    crate->m_vPosition[0] = 2147483520.0f; // 300 further is past the range
    const std::vector<float> sharedBefore = shape->m_Vertices;
    const float barrelBefore[3] = {barrel->m_vPosition[0], barrel->m_vPosition[1], barrel->m_vPosition[2]};
    commands->objects.OnRecalculatePivots();
    EXPECT_EQ(shape->m_Vertices, sharedBefore);
    EXPECT_EQ(crate->m_vPosition[0], 2147483520.0f);
    EXPECT_EQ(module->m_vPosition[0], 0.0f);
    double sum = 0;
    for (std::size_t i = 0; i < own->m_Vertices.size(); i += 3)
        sum += own->m_Vertices[i];
    EXPECT_NEAR(sum, 0.0, 1e-3); // the barrel's own shape is centred
    EXPECT_EQ(barrel->m_vPosition[0], barrelBefore[0] + 300);
    EXPECT_TRUE(scene::FitsLevelPositions(barrel->m_vPosition, 3));
    EXPECT_EQ(scene()->m_bBusy, 0);
}

// Each dialog drawn as it opens; with QM_TEST_PICTURES set, the pictures are kept there.
TEST_F(ObjectCommandsTest, DialogPictures) {
    auto keep = [](QDialog& w, const char* name) {
        w.show();
        return dialogtest::ExpectTextsDrawn(w, name);
    };
    // A browser's tree shows its first row too.
    auto keepBrowser = [&](dialogs::CBrowseItemsDlg& w, const char* name) {
        w.EnsureInitialised();
        w.Tree()->expandAll();
        const QImage image = keep(w, name);
        dialogtest::ExpectFirstRowDrawn(w, image, *w.Tree(), name);
    };
    crate->m_pPlacedLights = nullptr;
    CObjectPropertiesDlg properties(nullptr, crate);
    keep(properties, "object-properties");
    CChangeFlagsDlg flags;
    for (const NAMEDFLAG& f : kObjectFlagNames) {
        flags.m_Names.push_back(f.pszName);
        flags.m_Values.push_back(f.dwValue);
    }
    flags.m_dwFlags = crate->m_dwFlags;
    keep(flags, "change-flags");
    CObjectStrategyDlg strategy;
    keep(strategy, "object-strategy");
    CModuleListDlg modules(nullptr, module, CModuleListDlg::AdjacentModules, "Adjacent Modules");
    keep(modules, "module-list");
    CLightBrowserDlg lights(nullptr, scene());
    keepBrowser(lights, "light-browser");
    CBrowseObjectsDlg objects(nullptr, scene());
    keepBrowser(objects, "object-browser");
    CBrowsePolygonsDlg polygons(nullptr, crate);
    keepBrowser(polygons, "polygon-browser");
    CBrowseAllItemsDlg all(nullptr, scene());
    all.EnsureInitialised();
    all.m_tree->expandAll();
    dialogtest::ExpectFirstRowDrawn(all, keep(all, "item-browser"), *all.m_tree, "item-browser");
    CMoveCameraDlg camera;
    camera.m_pScene = scene();
    keep(camera, "move-camera");
}

TEST_F(ObjectCommandsTest, CommandsNeedAScene) {
    for (UINT id : {32815u, 32810u, 32841u, 32982u, 32902u})
        EXPECT_TRUE(Enabled(id)) << id;
    document.DeleteContents();
    for (UINT id : {32815u, 32810u, 32841u, 32982u, 32902u})
        EXPECT_FALSE(Enabled(id)) << id;
}

} // namespace

namespace {

// A level whose numbers cannot be drawn, opened as a designer would: one message names the
// items; the crate, turned by an orientation that is no number, is chosen by name in the object
// browser, its properties show empty orientation edits (never "nan") that take a rotation typed
// into them; saved and opened again it is finite, drawn and nothing is told. The chair, whose
// orientation was left alone, keeps its number through the save.
TEST_F(ObjectCommandsTest, AnObjectThatCannotBeDrawnIsToldOnOpenAndMendedInItsDialog) {
    using leveltest::Spot;
    const std::uint32_t nan = 0x7FC00000u;
    const leveltest::LevelBytes spoiled =
        leveltest::SpoilLevel(leveltest::CleanLevelBytes(),
                              {{Spot::Orientation, "crate", 1, nan}, {Spot::Orientation, "chair", 0, nan}});
    const std::string file = path + ".spoiled.rif";
    leveltest::WriteLevelFile(file, spoiled);
    auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
    prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
    platform::ui::setPromptBackend(prompts);
    struct PromptsOff {
        ~PromptsOff() { platform::ui::setPromptBackend(nullptr); }
    } promptsOff;

    prompts->answerMessage(IDOK, "2 items of this level hold numbers that cannot be drawn");
    ASSERT_TRUE(document.OpenModule(file));
    ASSERT_EQ(prompts->messageTexts().size(), 1u);
    const std::string told = prompts->messageTexts()[0];
    EXPECT_NE(told.find("Object \"crate\": orientation NaN"), std::string::npos) << told;
    EXPECT_NE(told.find("Object \"chair\": orientation NaN"), std::string::npos) << told;

    auto findObject = [](CZorScene2& level, const char* name) -> CZorObject2* {
        for (CZorObject2* o = level.m_pObjects; o; o = o->m_pNext)
            if (std::string(o->GetName()) == name)
                return o;
        return nullptr;
    };
    CZorObject2* spoiledCrate = findObject(*scene(), "crate");
    ASSERT_NE(spoiledCrate, nullptr);
    EXPECT_GT(spoiledCrate->m_vMin[0], spoiledCrate->m_vMax[0]); // no box: drawn and picked nowhere

    int step = 0;
    DialogScript script([&](QDialog& d) {
        if (step++ == 0) {
            auto& b = dynamic_cast<CBrowseObjectsDlg&>(d);
            for (int i = 0; i < b.m_pPlacedRoot->childCount(); ++i)
                if (b.m_pPlacedRoot->child(i)->text(0) == "crate")
                    b.Tree()->setCurrentItem(b.m_pPlacedRoot->child(i));
            b.OnAction(CBrowseItemsDlg::ActionProperties);
            return true;
        }
        auto& p = dynamic_cast<CObjectPropertiesDlg&>(d);
        EXPECT_EQ(p.m_pObject, spoiledCrate);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(p.findChild<QLineEdit*>(QString("box%1").arg(i))->text(), "") << i;
        const QString shown[4] = {"0", "", "0", "1"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(p.m_orientationEdits[i]->text(), shown[i]);
            EXPECT_FALSE(p.m_orientationEdits[i]->isReadOnly());
            EXPECT_FALSE(p.m_orientationEdits[i]->text().contains("nan", Qt::CaseInsensitive));
        }
        // With y left empty the typed rotation is refused and the dialog stays; with y, or a
        // quaternion that would stretch the crate past the level, likewise; a rotation is taken.
        p.m_orientationEdits[3]->setText("1");
        p.m_orientationEdits[3]->setModified(true);
        prompts->answerMessage(IDOK, "Please enter a number.");
        p.accept();
        EXPECT_TRUE(p.isVisible());
        p.m_orientationEdits[1]->setText("1e9");
        prompts->answerMessage(IDOK, "past the level's range");
        p.accept();
        EXPECT_TRUE(p.isVisible());
        EXPECT_NE(std::bit_cast<std::uint32_t>(spoiledCrate->m_qOrientation[1]), 0u);
        p.m_orientationEdits[1]->setText("0");
        return true;
    });
    commands->objects.OnObjectsBrowse();
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(spoiledCrate->m_qOrientation[1], 0.0f);
    EXPECT_LE(spoiledCrate->m_vMin[0], spoiledCrate->m_vMax[0]);
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(document.DoFileSave());

    prompts->answerMessage(IDOK, "1 item of this level holds");
    ASSERT_TRUE(document.OpenModule(file));
    EXPECT_EQ(prompts->messageTexts().size(), 4u); // the open, two refusals, the open again
    EXPECT_NE(prompts->messageTexts().back().find("Object \"chair\""), std::string::npos);
    EXPECT_EQ(prompts->messageTexts().back().find("crate"), std::string::npos);
    CZorObject2* mended = findObject(*scene(), "crate");
    ASSERT_NE(mended, nullptr);
    EXPECT_TRUE(scene::ObjectNumberFaults(*mended).empty());
    EXPECT_GT(mended->m_nVertexCount, 0u);
    EXPECT_LE(mended->m_vMin[0], mended->m_vMax[0]); // a box again: drawn and picked
    EXPECT_TRUE(std::isfinite(mended->m_vMin[0]) && std::isfinite(mended->m_vMax[2]));
    const CZorObject2* chair = findObject(*scene(), "chair");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(chair->m_qOrientation[0]), nan);
    std::filesystem::remove(file);
}

} // namespace

namespace {

// A module turned by NaN is left out of the level's box; given a rotation in its Properties it
// is taken into the box, so the flat panes, whose eyes stand outside the box, show it.
TEST_F(ObjectCommandsTest, AModuleMendedInItsPropertiesJoinsTheLevelsBox) {
    CZorScene2& level = *scene();
    for (float& p : module->m_vPosition)
        p = 90000.0f;
    module->m_qOrientation[0] = std::numeric_limits<float>::quiet_NaN();
    module->BuildVertexBuffer();
    level.ComputeBoundingBox();
    for (int a = 0; a < 3; ++a)
        ASSERT_LT(level.m_vBoxMax[a], 80000.0f) << "the spoiled module is in the box already";

    int step = 0;
    DialogScript script([&](QDialog& d) -> bool {
        if (step++ == 0) {
            auto& b = dynamic_cast<CBrowseObjectsDlg&>(d);
            if (b.m_pModuleRoot->childCount() == 0)
                return false;
            b.Tree()->setCurrentItem(b.m_pModuleRoot->child(0));
            b.OnAction(CBrowseItemsDlg::ActionProperties);
            return true;
        }
        auto& p = dynamic_cast<CObjectPropertiesDlg&>(d);
        EXPECT_EQ(p.m_pObject, module);
        p.m_orientationEdits[0]->setText("0");
        p.m_orientationEdits[0]->setModified(true);
        return true;
    });
    commands->objects.OnObjectsBrowse();
    ASSERT_EQ(step, 2);
    ASSERT_LE(module->m_vMin[0], module->m_vMax[0]);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        EXPECT_LE(level.m_vBoxMin[a], module->m_vMin[a]);
        EXPECT_GE(level.m_vBoxMax[a], module->m_vMax[a]);
    }
}

// The messages the scene gives (a merge's or an import's list of what it left out).
std::vector<std::string>* g_sceneMessages = nullptr;
int keepSceneMessage(void*, const char* text, const char*, UINT) {
    if (g_sceneMessages)
        g_sceneMessages->push_back(text);
    return IDOK;
}

// One rule decides what fits, whichever way an object's numbers come in: an open names the
// object, a merge and an import leave it out, and a move, a position typed in its Properties and
// an orientation typed there are refused. Each case is a place and an orientation; the ways that
// carry only a position (a move, the position edits) take the case's bad number as the position.
TEST_F(ObjectCommandsTest, OneRuleDecidesWhatFitsForEveryWayIn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float half = std::sqrt(0.5f);
    const struct {
        const char* name;
        float orientation[4];
        float position[3];
        bool fits;
        bool byPosition = false; // what fails it is the place alone
    } cases[] = {
        {"finite, in range", {0, half, 0, half}, {5000, -300, 2000}, true},
        {"NaN", {0, nan, 0, 1}, {nan, 0, 0}, false},
        {"infinite", {inf, 0, 0, 1}, {0, -inf, 0}, false},
        {"1e19 orientation", {1e19f, 0, 0, 1}, {1e19f, 0, 0}, false},
        // The crate's shape reaches 800 units right of its position: past 2^31.
        {"past the range by position", {0, 0, 0, 1}, {2147483000.0f, 0, 0}, false, true},
    };
    auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
    prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
    platform::ui::setPromptBackend(prompts);
    std::vector<std::string> sceneMessages;
    g_sceneMessages = &sceneMessages;
    const SceneMessageHook previousHook = SetSceneMessageHook(keepSceneMessage, nullptr);
    struct Restore {
        SceneMessageHook hook;
        ~Restore() {
            platform::ui::setPromptBackend(nullptr);
            SetSceneMessageHook(hook, nullptr);
            g_sceneMessages = nullptr;
        }
    } restore{previousHook};
    const float unit[4] = {0, 0, 0, 1};
    const float home[3] = {10, 20, 30};
    auto place = [&](const float position[3], const float orientation[4]) {
        std::copy(position, position + 3, crate->m_vPosition);
        std::copy(orientation, orientation + 4, crate->m_qOrientation);
        crate->BuildVertexBuffer();
    };
    auto at = [&](const float* position) { return std::equal(position, position + 3, crate->m_vPosition); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the ways that carry both numbers put the crate: a file holds whole numbers only.
        const float* held = scene::FitsLevelPositions(c.position, 3) ? c.position : home;

        // Open: the check names the crate, and only it.
        place(held, c.orientation);
        {
            auto reloaded = SaveAndReload();
            ASSERT_NE(reloaded, nullptr);
            const std::string told =
                scene::DescribeUndrawableNumbers(scene::FindUndrawableNumbers(*reloaded));
            EXPECT_EQ(told.find("Object \"Crate\"") != std::string::npos, !c.fits) << "open\n" << told;
            EXPECT_EQ(told.find("Barrel"), std::string::npos) << told;
        }

        // Merge: every object of that file, as modules (which keep their places), then as placed
        // objects (which come to stand in front of the camera: only the orientation can fail them).
        for (const int mode : {0, 1}) {
            std::size_t inFile = 0;
            const auto chooseAll = [&](RIFITEM* root, std::vector<RIFITEM*>& items, int& chosen) {
                items = scene::FindChildren(root, "RBOBJECT");
                inFile = items.size();
                chosen = mode;
                return true;
            };
            const bool fits = c.fits || (mode == 1 && c.byPosition);
            sceneMessages.clear();
            const std::uint32_t before = mode == 0 ? scene()->m_nModules : scene()->m_nObjects;
            ASSERT_TRUE(scene()->MergeRIF(path, chooseAll));
            EXPECT_EQ((mode == 0 ? scene()->m_nModules : scene()->m_nObjects) - before,
                      inFile - (fits ? 0 : 1))
                << "merge as " << mode;
            ASSERT_EQ(sceneMessages.size(), fits ? 0u : 1u) << "merge as " << mode;
            if (!fits) {
                EXPECT_NE(sceneMessages[0].find("not merged"), std::string::npos) << sceneMessages[0];
            }
        }

        // Import: a mesh 2000 units high, its own reference, so that nothing is scaled.
        {
            float vertices[9] = {-200, 0, 0, 800, 0, 0, 0, 0, 2000};
            IMPORTFACE face{};
            for (DWORD v = 0; v < 3; ++v)
                face.vertex[v] = face.texIndex[v] = v;
            face.normal[1] = -1;
            char name[] = "Imported";
            IMPORTMESH mesh{};
            mesh.faceCount = 1;
            mesh.vertexCount = 3;
            mesh.name = name;
            mesh.vertices = vertices;
            mesh.faces = &face;
            std::copy(held, held + 3, mesh.position);
            std::memcpy(mesh.reserved2, c.orientation, 12);
            mesh.scale = c.orientation[3];
            IMPORTSCENE imported{};
            imported.version = 1;
            imported.meshCount = 1;
            imported.meshes = &mesh;
            sceneMessages.clear();
            const std::uint32_t before = scene()->m_nObjects;
            ASSERT_TRUE(scene()->ImportMeshes(&imported, &mesh, false, false));
            EXPECT_EQ(scene()->m_nObjects - before, c.fits ? 1u : 0u) << "import";
            ASSERT_EQ(sceneMessages.size(), c.fits ? 0u : 1u) << "import";
        }

        // Move: the crate at home, moved to the case's position.
        place(home, unit);
        {
            auto* node = new CSelectionItem;
            node->SetObject(crate);
            scene()->ReplaceSelection(node);
            scene()->MoveSelection(c.position[0] - home[0], c.position[1] - home[1], c.position[2] - home[2]);
            EXPECT_EQ(at(c.position), c.fits) << "move";
            if (!c.fits) {
                EXPECT_TRUE(at(home)) << "move";
            }
            delete scene()->m_pSelection;
            scene()->m_pSelection = nullptr;
        }

        // Properties, position: typed into the edits of x, z and y.
        place(home, unit);
        {
            CObjectPropertiesDlg dialog(nullptr, crate);
            dialog.EnsureInitialised();
            for (int i = 0; i < 3; ++i)
                dialog.m_positionEdits[i]->setText(
                    QString::number(double(c.position[CObjectPropertiesDlg::kPositionEditAxis[i]]), 'g', 10));
            if (!c.fits)
                prompts->answerMessage(IDOK);
            dialog.accept();
            EXPECT_EQ(dialog.result() == QDialog::Accepted, c.fits) << "Properties position";
            EXPECT_TRUE(at(c.fits ? c.position : home)) << "Properties position";
            EXPECT_TRUE(std::equal(unit, unit + 4, crate->m_qOrientation));
        }

        // Properties, orientation: typed for a crate whose orientation is no number (the only
        // kind whose orientation may be typed), at the place the case gives it.
        const float spoiled[4] = {0, nan, 0, 1};
        place(held, spoiled);
        {
            CObjectPropertiesDlg dialog(nullptr, crate);
            dialog.EnsureInitialised();
            for (int i = 0; i < 4; ++i) {
                ASSERT_FALSE(dialog.m_orientationEdits[i]->isReadOnly());
                dialog.m_orientationEdits[i]->setText(QString::number(double(c.orientation[i]), 'g', 10));
                dialog.m_orientationEdits[i]->setModified(true);
            }
            if (!c.fits)
                prompts->answerMessage(IDOK);
            dialog.accept();
            EXPECT_EQ(dialog.result() == QDialog::Accepted, c.fits) << "Properties orientation";
            EXPECT_EQ(std::isnan(crate->m_qOrientation[1]), !c.fits) << "Properties orientation";
        }
        place(home, unit);
    }
}

// A shape whose first vertex is no number is the shape's fault, told once with the shape: the
// objects placing it keep read-only orientations that any rotation may not mend, and move.
TEST_F(ObjectCommandsTest, AShapesSpoiledVertexIsNoFaultOfItsObjectsPlacement) {
    shape->m_Vertices[0] = std::numeric_limits<float>::quiet_NaN();
    crate->BuildVertexBuffer();
    EXPECT_TRUE(scene::ObjectPlacementFits(*crate, crate->m_vPosition, crate->m_qOrientation));
    const auto faults = scene::ObjectNumberFaults(*crate);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].field, "shape " + std::to_string(shape->m_dwShapeId) + " vertices");

    CObjectPropertiesDlg dialog(nullptr, crate);
    dialog.EnsureInitialised();
    for (QLineEdit* edit : dialog.m_orientationEdits)
        EXPECT_TRUE(edit->isReadOnly());
    dialog.m_positionEdits[0]->setText("700");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(crate->m_vPosition[0], 700.0f);

    // Still bounded by the vertices that are numbers: past the range, refused.
    auto* node = new CSelectionItem;
    node->SetObject(crate);
    scene()->ReplaceSelection(node);
    scene()->MoveSelection(2147483000.0f - 700.0f, 0, 0);
    EXPECT_EQ(crate->m_vPosition[0], 700.0f);
    scene()->MoveSelection(-1700.0f, 0, 0);
    EXPECT_EQ(crate->m_vPosition[0], -1000.0f);
    delete scene()->m_pSelection;
    scene()->m_pSelection = nullptr;
}

} // namespace
