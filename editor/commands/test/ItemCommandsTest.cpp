// The item commands on a small built level: the dialog's values typed in, the records written,
// then saved, loaded again and compared field by field; the enable rules for each kind of
// selection; the generator deletions.

#include "ItemCommandsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <cmath>
#include <commands/ItemRecords.h>
#include <dialogs/ColourSwatchRow.h>
#include <dialogs/EnterPositionDlg.h>
#include <dialogs/GeneratorExtendedPage.h>
#include <dialogs/GeneratorGeneralPage.h>
#include <dialogs/GeneratorRatesNLimitsPage.h>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/GeneratorWeightingsPage.h>
#include <dialogs/LightPropertiesDlg.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/ParticleGeneratorDynamicsPage.h>
#include <dialogs/ParticleGeneratorGeneralPage.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <dialogs/ParticleGeneratorSoundPage.h>
#include <dialogs/SpinEdit.h>
#include <dialogs/ZorSceneAccousticPage.h>
#include <dialogs/ZorSceneEnvironmentPage.h>
#include <dialogs/ZorSceneGeneralPage.h>
#include <dialogs/ZorSceneGloGenPage.h>
#include <dialogs/ZorScenePropertySheet.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <platform/GfxSupport.h>
#include <platform/ScriptedPrompts.h>
#include <scene/items/Billboard.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <uikit/ColorButton.h>
#include <uikit/CustomSliderCtrl.h>
#include <unistd.h>

namespace {

using dialogs::CGeneratorSettings;
using dialogs::CLightPropertiesDlg;
using itemtest::DialogScript;
using itemtest::ItemCommandsTest;

// ---- Lights -------------------------------------------------------------------------------

struct LightCase {
    // Becomes the suffix of the instantiated test's name, so each case needs a distinct name that
    // is valid as a test name.
    const char* name;
    const char* brightness; // as typed
    const char* range;      // as typed
    // The colour expected when the reloaded light is loaded into a dialog again; it is compared
    // exactly.
    COLORREF colour;
    bool nonSpecular, prelighting, runtime;
    // The words the light stores: brightness with 100 % as 65536, and range in thousandths of the
    // typed metres. For example, "80" gives 0.8 × 65536 = 52428.8, kept as 52428, and "3.25 m"
    // gives 3250.
    std::uint32_t brightnessWord, rangeWord;
};

// Runs the round trip once for each LightCase below, each time on a fresh fixture.
class LightRoundTrip : public ItemCommandsTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightRoundTrip, TypedValuesSurviveSaveAndReload) {
    const LightCase& c = GetParam();
    // Fills the properties dialog as a designer would, then presses OK because the callback
    // returns true.
    DialogScript script([&](QDialog& d) {
        auto& dialog = dynamic_cast<CLightPropertiesDlg&>(d);
        dialog.BrightnessEdit()->SetText(c.brightness);
        dialog.RangeEdit()->SetText(c.range);
        dialog.Colour()->TrackColour(c.colour);
        dialog.NonSpecularBox()->setChecked(c.nonSpecular);
        dialog.PrelightingBox()->setChecked(c.prelighting);
        dialog.RuntimeBox()->setChecked(c.runtime);
        return true;
    });
    commands->items.OnAddLight();
    // The add command must have run exactly one dialog.
    ASSERT_EQ(script.shown, 1);
    // The set is only relied on after the add; the bad-text test allows the empty scene to have no
    // set at all.
    CLightSet* set = scene()->m_pLightSet;
    ASSERT_NE(set, nullptr);
    CZorLight2* light = set->GetFirstLight();
    ASSERT_NE(light, nullptr);
    // Placed 1000 units ahead of the camera (view direction +z) and selected alone.
    EXPECT_FLOAT_EQ(light->m_vLightPosition[2], 1300.0f);
    // The new light is both the head and the only node of the selection list.
    ASSERT_NE(scene()->m_pSelection, nullptr);
    EXPECT_EQ(scene()->m_pSelection->GetItem(), light);
    EXPECT_EQ(scene()->m_pSelection->m_pNext, nullptr);
    EXPECT_TRUE(document.IsModified());
    // The listener recorded the selection head when the selection edit was announced, and that
    // head must still be current.
    EXPECT_EQ(statusHead, scene()->m_pSelection);
    EXPECT_EQ(light->m_dwBrightness, c.brightnessWord);
    EXPECT_EQ(light->m_dwRange, c.rangeWord);

    // Saving and reading the file back must keep the stored words. x comes from the camera's 100,
    // and z from 300 + 1000.
    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->m_pLightSet, nullptr);
    CZorLight2* back = reloaded->m_pLightSet->GetFirstLight();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_dwBrightness, c.brightnessWord);
    EXPECT_EQ(back->m_dwRange, c.rangeWord);
    EXPECT_FLOAT_EQ(back->m_vLightPosition[0], 100.0f);
    EXPECT_FLOAT_EQ(back->m_vLightPosition[2], 1300.0f);
    // Colour and check boxes are compared in dialog form, so the reloaded light is loaded into a
    // fresh dialog to read them back.
    CLightPropertiesDlg shown;
    FillLightDialog(shown, *back);
    EXPECT_EQ(shown.m_crColor, c.colour) << std::hex << shown.m_crColor;
    EXPECT_EQ(shown.m_bNonSpecular, c.nonSpecular);
    EXPECT_EQ(shown.m_bPrelighting, c.prelighting);
    EXPECT_EQ(shown.m_bRuntime, c.runtime);
    // Apart from the non-specular bit, which follows the case, the engine flags come back as the
    // same fixed value for every case.
    EXPECT_EQ(back->m_dwEngineFlags & ~LIGHT_ENGINE_NONSPECULAR, 7u & ~LIGHT_ENGINE_NONSPECULAR);
}

// The cases cover plain numbers, percent and metre suffixes, zero brightness with the smallest
// non-zero range, the upper ends 200 % and 1000 m, and a colour with three distinct bytes.
INSTANTIATE_TEST_SUITE_P(
    Lights, LightRoundTrip,
    ::testing::Values(LightCase{"plain", "100", "5.6 m", 0x646464, false, false, true, 65536, 5600},
                      LightCase{"half", "50.0 %", "12.000 m", 0x1EC80A, true, true, false, 32768, 12000},
                      LightCase{"dark", "0", "0.001", 0x19327D, false, true, true, 0, 1},
                      LightCase{"bright", "200", "1000", 0xFFFFFF, true, false, true, 131072, 1000000},
                      LightCase{"oddColour", "80", "3.25 m", 0x010203, false, false, true, 52428, 3250}),
    [](const auto& info) { return std::string(info.param.name); });

// Drives the dialog directly, outside a modal run. EnsureInitialised formats the stored values
// into the edits: 0.5 becomes "50.0 %" and 12000 becomes "12.000 m".
TEST_F(ItemCommandsTest, LightDialogStepsAndLimits) {
    CLightPropertiesDlg dialog;
    dialog.m_fBrightness = 0.5f;
    dialog.m_dwRange = 12000;
    dialog.EnsureInitialised();
    EXPECT_EQ(dialog.BrightnessEdit()->Text(), "50.0 %");
    EXPECT_EQ(dialog.RangeEdit()->Text(), "12.000 m");
    // A step below nothing stays at nothing instead of jumping to the far end.
    dialog.RangeEdit()->SetText("0.000 m");
    // The step starts from the typed text rather than the stored 12000, so it starts at 0 m.
    dialog.OnRangeStep(-1);
    EXPECT_EQ(dialog.m_dwRange, 0u);
    // The rewritten text has a leading space, so this comparison also checks the formatting.
    EXPECT_EQ(dialog.RangeEdit()->Text(), " 0.000 m");
    dialog.RangeEdit()->SetText("1000.000 m");
    // One step above 1000 m stays at the upper end of 1000000 thousandths.
    dialog.OnRangeStep(+1);
    EXPECT_EQ(dialog.m_dwRange, 1000000u);
    dialog.BrightnessEdit()->SetText("200.0 %");
    // Brightness is held at 200 % in the same way, which is a factor of 2.0.
    dialog.OnBrightnessStep(+1);
    EXPECT_EQ(dialog.BrightnessEdit()->Text(), "200.0 %");
    EXPECT_FLOAT_EQ(dialog.m_fBrightness, 2.0f);
}

TEST_F(ItemCommandsTest, LightDialogRefusesBadTextAndKeepsTheScene) {
    // Message boxes go to a scripted backend, which answers the one expected message with OK; that
    // answer is tied to the text "brightness".
    auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
    prompts->answerMessage(IDOK, "brightness");
    platform::ui::setPromptBackend(prompts);
    DialogScript script([&](QDialog& d) {
        dynamic_cast<CLightPropertiesDlg&>(d).BrightnessEdit()->SetText("lots");
        return true;
    });
    commands->items.OnAddLight();
    // The backend is cleared right after the command, so later tests get the normal prompts again.
    platform::ui::setPromptBackend(nullptr);
    // No answer is left over, so the refusal message was shown.
    EXPECT_EQ(prompts->remaining(), 0u);
    // The set may be absent or empty; either way, no light was added.
    EXPECT_TRUE(scene()->m_pLightSet == nullptr || scene()->m_pLightSet->GetFirstLight() == nullptr);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(ItemCommandsTest, DeleteLightRemovesEverySelectedLight) {
    // Every light dialog is accepted with its default values.
    DialogScript script([](QDialog&) { return true; });
    commands->items.OnAddLight();
    commands->items.OnAddLight();
    CLightSet* set = scene()->m_pLightSet;
    ASSERT_NE(set->GetFirstLight(), nullptr);
    // Builds a two-node selection by hand, one node per light, in place of the selection the
    // second add left.
    auto* both = new CSelectionItem;
    both->SetLight(set->GetFirstLight());
    auto* second = new CSelectionItem;
    second->SetLight(set->GetFirstLight()->m_pNext);
    both->Append(second);
    // The old list is deleted first because the scene's pointer is simply overwritten.
    delete scene()->m_pSelection;
    scene()->m_pSelection = both;
    // Reset so that only the deletion's announcements are counted.
    statisticsCalls = 0;
    commands->items.OnDeleteLight();
    EXPECT_EQ(set->GetFirstLight(), nullptr);
    EXPECT_EQ(scene()->m_pSelection, nullptr);
    EXPECT_GE(statisticsCalls, 1);
}

// ---- Generators ---------------------------------------------------------------------------

struct GeneratorCase {
    const char* name;
    // Applied to a default GENERATORDATA to give the record that is typed into the sheet; an empty
    // edit keeps the defaults.
    std::function<void(GENERATORDATA&)> edit; // what the designer sets
    // The spawn point's flag word expected after OK; on failure it is printed in hex.
    std::uint32_t flags;
    // The expected texture choice, then option bytes 25, 26 and 27, in that order.
    std::uint8_t options[4];
    // Whether the spawn point is expected to have the extension; only then are rates, limits and
    // weights compared after reload.
    bool extension;
};

// Sets the sheet's controls to the record's values, as a designer would type them.
void TypeIntoSheet(CGeneratorSettings& sheet, const GENERATORDATA& want) {
    // The type is chosen and its handler called first, so the other controls are enabled or
    // disabled for that type before they are set.
    auto* general = sheet.m_pGeneral;
    general->m_typeList->setCurrentIndex(int(want.dwType));
    general->OnTypeChosen();
    general->m_startInactiveBox->setChecked(want.bStartInactive);
    general->m_easyBox->setChecked(want.bEasy);
    general->m_mediumBox->setChecked(want.bMedium);
    general->m_hardBox->setChecked(want.bHard);
    general->m_nameEdit->setText(QString::fromStdString(want.strName));
    // Any non-zero texture is typed as the second entry, and zero as the first.
    general->m_textureList->setCurrentIndex(want.dwTexture ? 1 : 0);
    // Each page switch must succeed. A page that refuses to be left stops the typing here, because
    // ASSERT returns from this function.
    ASSERT_TRUE(sheet.SetActivePage(1));
    auto* extended = sheet.m_pExtended;
    extended->m_marineBox->setChecked(want.bMultiMarine);
    extended->m_vessidBox->setChecked(want.bMultiVessid);
    extended->m_tharokBox->setChecked(want.bMultiTharok);
    extended->m_ammoEdit->SetText(QString::number(want.dwAmmo));
    extended->m_activeTimeEdit->SetText(QString::number(want.wActiveTime));
    extended->m_moduleRangeEdit->SetText(QString::number(want.wModuleRange));
    extended->m_primaryList->setCurrentIndex(want.wPrimaryWeapon);
    extended->m_secondaryList->setCurrentIndex(want.wSecondaryWeapon);
    // The subtype list is searched by the data stored in each row. A subtype that is in no row
    // leaves the list as it is.
    const int row = extended->m_subtypeList->findData(QVariant::fromValue(want.dwMarineSubtype));
    if (row >= 0)
        extended->m_subtypeList->setCurrentIndex(row);
    ASSERT_TRUE(sheet.SetActivePage(2));
    auto* rates = sheet.m_pRates;
    // The custom boxes are set only when the chosen type enables them, as a designer could not
    // click them otherwise.
    if (rates->m_customRatesBox->isEnabled()) {
        rates->m_customRatesBox->setChecked(want.bCustomRates);
        rates->m_customLimitsBox->setChecked(want.bCustomLimits);
    }
    rates->m_rateEdit->SetText(QString::number(want.dwRate));
    rates->m_increaseEdit->SetText(QString::number(want.dwRateIncrease));
    rates->m_limitEdit->SetText(QString::number(want.dwLimit));
    ASSERT_TRUE(sheet.SetActivePage(3));
    auto* weights = sheet.m_pWeightings;
    // Each row is made current before its weight is typed. This way the single weight edit is
    // stored to that row's slot, which the row keeps under Qt::UserRole.
    for (int row = 0; row < weights->m_list->count(); ++row) {
        weights->m_list->setCurrentRow(row);
        const int slot = weights->m_list->item(row)->data(Qt::UserRole).toInt();
        weights->m_weightEdit->SetText(QString::number(want.dwWeights[slot]));
    }
}

class GeneratorRoundTrip : public ItemCommandsTest, public ::testing::WithParamInterface<GeneratorCase> {};

// Types the case's record into the sheet and accepts it. It then checks the spawn point's packed
// fields, and after that the record unpacked from the reloaded level.
TEST_P(GeneratorRoundTrip, SheetValuesSurviveSaveAndReload) {
    const GeneratorCase& c = GetParam();
    GENERATORDATA want;
    c.edit(want);
    DialogScript script([&](QDialog& d) {
        TypeIntoSheet(dynamic_cast<CGeneratorSettings&>(d), want);
        return true;
    });
    commands->items.OnAddGenerator();
    ASSERT_EQ(script.shown, 1);
    CZorSpawnPoint2* sp = scene()->m_pSpawnPoints;
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->m_dwFlags, c.flags) << std::hex << sp->m_dwFlags;
    EXPECT_EQ(sp->m_dwTextureChoice, c.options[0]);
    EXPECT_EQ(sp->m_bOption25, c.options[1]);
    EXPECT_EQ(sp->m_bOption26, c.options[2]);
    EXPECT_EQ(sp->m_bOption27, c.options[3]);
    EXPECT_EQ(sp->m_bHasExtension, c.extension);
    // Placed like the light: z is the camera's 300 plus 1000.
    EXPECT_FLOAT_EQ(sp->m_vPosition[2], 1300.0f);
    // The scene's count must follow the chain.
    EXPECT_EQ(scene()->m_nSpawnPoints, 1u);
    ASSERT_NE(scene()->m_pSelection, nullptr);
    EXPECT_EQ(scene()->m_pSelection->GetItem(), sp);

    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->m_pSpawnPoints, nullptr);
    // GeneratorDataFrom unpacks the reloaded spawn point back into a record, so the values are
    // compared field by field.
    const GENERATORDATA got = GeneratorDataFrom(*reloaded->m_pSpawnPoints);
    EXPECT_EQ(got.dwType, want.dwType);
    EXPECT_EQ(got.strName, want.strName);
    EXPECT_EQ(got.bEasy, want.bEasy);
    EXPECT_EQ(got.bMedium, want.bMedium);
    EXPECT_EQ(got.bHard, want.bHard);
    EXPECT_FLOAT_EQ(reloaded->m_pSpawnPoints->m_vPosition[0], 100.0f);
    // The option of the generator's own type comes back as typed.
    switch (want.dwType) {
    case 2:
        EXPECT_EQ(got.wPrimaryWeapon, want.wPrimaryWeapon);
        EXPECT_EQ(got.wSecondaryWeapon, want.wSecondaryWeapon);
        break;
    case 4:
        EXPECT_EQ(got.wActiveTime, want.wActiveTime);
        EXPECT_EQ(got.wModuleRange, want.wModuleRange);
        break;
    case 7:
        EXPECT_EQ(got.dwMarineSubtype, want.dwMarineSubtype);
        EXPECT_EQ(got.dwTexture, want.dwTexture);
        break;
    case 9:
        EXPECT_EQ(got.dwAmmo, want.dwAmmo);
        break;
    default:
        break;
    }
    // Type 0 keeps the three multiplayer flags; every other type keeps start-inactive and the
    // custom switches instead.
    if (want.dwType == 0) {
        EXPECT_EQ(got.bMultiMarine, want.bMultiMarine);
        EXPECT_EQ(got.bMultiVessid, want.bMultiVessid);
        EXPECT_EQ(got.bMultiTharok, want.bMultiTharok);
    } else {
        EXPECT_EQ(got.bStartInactive, want.bStartInactive);
        EXPECT_EQ(got.bCustomRates, want.bCustomRates);
        EXPECT_EQ(got.bCustomLimits, want.bCustomLimits);
    }
    // Rates, limits and weights are compared only when the case expects the extension.
    if (c.extension) {
        EXPECT_EQ(got.dwRate, want.dwRate);
        EXPECT_EQ(got.dwRateIncrease, want.dwRateIncrease);
        EXPECT_EQ(got.dwLimit, want.dwLimit);
        for (int i = 0; i < kGeneratorWeightCount; ++i)
            EXPECT_EQ(got.dwWeights[i], want.dwWeights[i]) << "slot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generators, GeneratorRoundTrip,
    ::testing::Values(
        GeneratorCase{
            "defaults", [](GENERATORDATA&) {}, 0x40000000 | 0x800 | 0x1000 | 0x2000, {0, 0, 0, 0}, false},
        GeneratorCase{"sentryGun",
                      [](GENERATORDATA& d) {
                          // Ammo 500 packs into options 26 and 27 as high and low byte: 500 = 1 ×
                          // 256 + 244.
                          d.dwType = 9;
                          d.dwAmmo = 500;
                          d.bMultiMarine = d.bMultiVessid = d.bMultiTharok = 0;
                      },
                      0,
                      {0, 0, 1, 244},
                      false},
        GeneratorCase{"mechanoid",
                      [](GENERATORDATA& d) {
                          d.dwType = 4;
                          // Active time 125 is kept as 25 in option 26, that is 125 / 5; module
                          // range 255 is kept as itself in option 27.
                          d.wActiveTime = 125;
                          d.wModuleRange = 255;
                          d.bMultiMarine = d.bMultiVessid = d.bMultiTharok = 0;
                          d.bHard = 0;
                          d.bStartInactive = 1;
                      },
                      0x400000 | 0x80000000,
                      {0, 0, 25, 255},
                      false},
        GeneratorCase{"tharok",
                      [](GENERATORDATA& d) {
                          d.dwType = 2;
                          // The weapons pack into option 25 as secondary × 8 + primary: 2 × 8 + 3
                          // = 19.
                          d.wPrimaryWeapon = 3;
                          d.wSecondaryWeapon = 2;
                          d.bMultiMarine = d.bMultiVessid = d.bMultiTharok = 0;
                          d.strName = "Tharok by the door";
                      },
                      0,
                      {0, 2 * 8 + 3, 0, 0},
                      false},
        GeneratorCase{"marineOriginalVexlar",
                      [](GENERATORDATA& d) {
                          d.dwType = 7;
                          // Texture 1 becomes the texture choice, and subtype 60 is stored in
                          // option 25.
                          d.dwTexture = 1;
                          d.dwMarineSubtype = 60;
                          d.bMultiMarine = d.bMultiVessid = d.bMultiTharok = 0;
                          d.bEasy = 0;
                      },
                      0x100000,
                      {1, 60, 0, 0},
                      false},
        GeneratorCase{"customRatesAndWeights",
                      [](GENERATORDATA& d) {
                          d.dwType = 1;
                          d.bMultiMarine = d.bMultiVessid = d.bMultiTharok = 0;
                          d.bCustomRates = 1;
                          d.dwRate = 12;
                          d.dwRateIncrease = 3;
                          // A limit near the top of 32 bits checks that the extension keeps the
                          // whole word.
                          d.dwLimit = 4000000000u;
                          // Weights 7, 107, 207 and so on give every slot a distinct value, so a
                          // swapped slot shows up.
                          for (int i = 0; i < kGeneratorWeightCount; ++i)
                              d.dwWeights[i] = 100u * i + 7;
                      },
                      0x4000000 | 0x8000000,
                      {0, 0, 0, 0},
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemCommandsTest, GeneratorValuesTheLayoutCannotKeepAreRefused) {
    // An active time of 123 would be kept as 120, and an ammunition of 70000 as 4464: both
    // are refused with a message instead, and Cancel then leaves the scene alone.
    for (const char* field : {"activeTime", "ammo", "moduleRange"}) {
        // A fresh backend with one OK answer is used for each field, so every refusal must use up
        // its own message.
        auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        prompts->answerMessage(IDOK);
        platform::ui::setPromptBackend(prompts);
        bool refused = false;
        DialogScript script([&](QDialog& d) {
            auto& sheet = dynamic_cast<CGeneratorSettings&>(d);
            // Each run picks type 4 before typing the bad value on the extended page.
            sheet.m_pGeneral->m_typeList->setCurrentIndex(4);
            sheet.m_pGeneral->OnTypeChosen();
            EXPECT_TRUE(sheet.SetActivePage(1));
            // 256 is one past 255, the largest module range the mechanoid case keeps.
            const char* text = std::string(field) == "activeTime" ? "123"
                               : std::string(field) == "ammo"     ? "70000"
                                                                  : "256";
            // The edit is found by its object name, which must equal the field string.
            sheet.m_pExtended->findChild<QLineEdit*>(field)->setText(text);
            // Leaving the extended page is refused for the bad value; the message for that refusal
            // uses up the scripted answer.
            refused = !sheet.SetActivePage(2);
            // Returning false cancels the sheet.
            return false;
        });
        commands->items.OnAddGenerator();
        platform::ui::setPromptBackend(nullptr);
        EXPECT_TRUE(refused) << field;
        EXPECT_EQ(prompts->remaining(), 0u) << field;
        EXPECT_EQ(scene()->m_pSpawnPoints, nullptr);
        EXPECT_FALSE(document.IsModified());
    }
}

TEST_F(ItemCommandsTest, GeneratorPropertiesShowStoredValuesAndKeepAnUnknownSubtype) {
    GENERATORDATA data;
    data.dwType = 7;
    data.dwMarineSubtype = 7; // in no row of the table
    data.bMultiMarine = data.bMultiVessid = data.bMultiTharok = 0;
    {
        DialogScript none([](QDialog&) { return true; });
        // AddGenerator takes a record directly. The accepting script is scoped to this block, so
        // it is gone before the properties dialog gets its own script.
        commands->items.AddGenerator(data);
    }
    CZorSpawnPoint2* sp = scene()->m_pSpawnPoints;
    // For type 7 the subtype is stored as it is in option 25, here 7.
    ASSERT_EQ(sp->m_bOption25, 7);
    int subtypeRow = 0;
    DialogScript script([&](QDialog& d) {
        auto& sheet = dynamic_cast<CGeneratorSettings&>(d);
        EXPECT_TRUE(sheet.SetActivePage(1));
        // Read inside the run, because the sheet no longer exists afterwards.
        subtypeRow = sheet.m_pExtended->m_subtypeList->currentIndex();
        EXPECT_TRUE(sheet.m_pExtended->m_subtypeList->isEnabled());
        EXPECT_FALSE(sheet.m_pExtended->m_ammoEdit->isEnabled());
        sheet.m_pGeneral->m_nameEdit->setText("renamed"); // read back only when General is left
        return true;
    });
    commands->items.OnGeneratorProperties();
    // -1 means no row is current, since 7 matches no row.
    EXPECT_EQ(subtypeRow, -1);
    EXPECT_EQ(sp->m_bOption25, 7); // kept, not -1
    // OK still counts as an edit, even though the subtype was left alone.
    EXPECT_TRUE(document.IsModified());
}

TEST_F(ItemCommandsTest, GeneratorPagesFollowTheirRules) {
    // The sheet is built outside a modal run, and its pages are driven directly.
    CGeneratorSettings sheet;
    sheet.m_Data.dwType = 1;
    sheet.m_Data.bCustomRates = 1;
    sheet.m_Data.dwWeights[0] = 11;
    sheet.EnsureInitialised();
    auto* general = sheet.m_pGeneral;
    // The texture list only for marines, "start inactive" not for multiplayer starts or guns.
    for (int type = 0; type < 10; ++type) {
        general->m_typeList->setCurrentIndex(type);
        general->OnTypeChosen();
        EXPECT_EQ(general->m_textureList->isEnabled(), type == 7) << type;
        EXPECT_EQ(general->m_startInactiveBox->isEnabled(), type != 0 && type != 9) << type;
    }
    general->m_typeList->setCurrentIndex(1);
    general->OnTypeChosen();
    // With type 1 chosen again, the rates page reflects the record: custom rates on, custom limits
    // off.
    ASSERT_TRUE(sheet.SetActivePage(2));
    auto* rates = sheet.m_pRates;
    EXPECT_TRUE(rates->m_customRatesBox->isChecked());
    EXPECT_FALSE(rates->m_customLimitsBox->isChecked());
    // Each edit follows its box: the rate edit is enabled, the limit edit disabled.
    EXPECT_TRUE(rates->m_rateEdit->isEnabled());
    EXPECT_FALSE(rates->m_limitEdit->isEnabled());
    // Leaving and re-entering the rates page must not lose the box states.
    ASSERT_TRUE(sheet.SetActivePage(3));
    ASSERT_TRUE(sheet.SetActivePage(2));
    EXPECT_TRUE(rates->m_customRatesBox->isChecked());
    EXPECT_FALSE(rates->m_customLimitsBox->isChecked());

    // A weight typed for "Gorvant" stays with it when another entry is chosen.
    ASSERT_TRUE(sheet.SetActivePage(3));
    auto* weights = sheet.m_pWeightings;
    const auto row = [&](const char* name) {
        return weights->m_list->row(weights->m_list->findItems(name, Qt::MatchExactly).front());
    };
    weights->m_list->setCurrentRow(row("Gorvant"));
    weights->m_weightEdit->SetText("7");
    weights->m_list->setCurrentRow(row("Vessid"));
    // Vessid shows the record's 11 from slot 0, and the 7 typed for Gorvant was stored before the
    // switch.
    EXPECT_EQ(weights->m_weightEdit->Text(), "11");
    // accept() writes the pages back into m_Data: Gorvant's weight lands in slot 8, and slot 0
    // keeps 11.
    sheet.accept();
    EXPECT_EQ(sheet.m_Data.dwWeights[8], 7u);
    EXPECT_EQ(sheet.m_Data.dwWeights[0], 11u);
    EXPECT_EQ(sheet.m_Data.bCustomRates, 1);
    EXPECT_EQ(sheet.m_Data.bCustomLimits, 0);
}

TEST_F(ItemCommandsTest, CustomRatesSwitchedOnLaterAreSaved) {
    GENERATORDATA data;
    data.dwType = 3;
    // Made without custom values, so the spawn point starts without the extension.
    commands->items.AddGenerator(data);
    CZorSpawnPoint2* sp = scene()->m_pSpawnPoints;
    ASSERT_FALSE(sp->m_bHasExtension);
    data.bCustomLimits = 1;
    data.dwLimit = 77;
    // Switching custom limits on afterwards must make the save write the extension, carrying the
    // limit 77.
    ApplyGeneratorData(data, *sp);
    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded->m_pSpawnPoints, nullptr);
    EXPECT_TRUE(reloaded->m_pSpawnPoints->m_bHasExtension);
    EXPECT_EQ(GeneratorDataFrom(*reloaded->m_pSpawnPoints).dwLimit, 77u);
}

TEST_F(ItemCommandsTest, DeletingTheHeadGeneratorMovesTheChainAndRefreshesTheBars) {
    GENERATORDATA data;
    data.strName = "first";
    commands->items.AddGenerator(data);
    data.strName = "second";
    // The second generator added becomes the head of the chain and is returned.
    CZorSpawnPoint2* head = commands->items.AddGenerator(data);
    ASSERT_EQ(scene()->m_pSpawnPoints, head);
    ASSERT_EQ(scene()->m_nSpawnPoints, 2u);
    // Reset so that only the deletion's announcements are counted.
    statusCalls = statisticsCalls = 0;
    // The head is deleted, so the older spawn point moves up and its back link is cleared.
    commands->items.OnDeleteGenerator();
    ASSERT_NE(scene()->m_pSpawnPoints, nullptr);
    EXPECT_STREQ(scene()->m_pSpawnPoints->GetName(), "first");
    EXPECT_EQ(scene()->m_pSpawnPoints->m_pPrev, nullptr);
    EXPECT_EQ(scene()->m_nSpawnPoints, 1u);
    EXPECT_EQ(scene()->m_pSelection, nullptr);
    EXPECT_GE(statusCalls, 1);
    EXPECT_GE(statisticsCalls, 1);
}

TEST_F(ItemCommandsTest, GotoGeneratorPutsCameraBehindItAndPanesOnTheCamera) {
    GENERATORDATA data;
    commands->items.AddGenerator(data);
    // Goto puts the camera 5000 units before the generator along z. The fake window's GotoPoint
    // then centres every pane on that camera position.
    commands->items.OnGotoGenerator();
    const float* sp = scene()->m_pSpawnPoints->m_vPosition;
    EXPECT_FLOAT_EQ(scene()->m_vCameraPos[2], sp[2] - 5000.0f);
    for (const auto& pane : window.m_panes)
        EXPECT_FLOAT_EQ(pane.vEye[2], scene()->m_vCameraPos[2]);
}

TEST_F(ItemCommandsTest, ShowAndHideAllGenerators) {
    GENERATORDATA data;
    commands->items.AddGenerator(data);
    commands->items.AddGenerator(data);
    // false hides every spawn point in the chain, and true shows them all again.
    commands->items.OnShowAllGenerators(false);
    for (CZorSpawnPoint2* sp = scene()->m_pSpawnPoints; sp; sp = sp->m_pNext)
        EXPECT_FALSE(sp->IsVisible());
    commands->items.OnShowAllGenerators(true);
    for (CZorSpawnPoint2* sp = scene()->m_pSpawnPoints; sp; sp = sp->m_pNext)
        EXPECT_TRUE(sp->IsVisible());
}

// ---- Player start -------------------------------------------------------------------------

TEST_F(ItemCommandsTest, StartPointTakesTypedAndCurrentPositions) {
    DialogScript script([](QDialog& d) {
        // The three position edits take x, y and z as text.
        auto& dialog = dynamic_cast<dialogs::CEnterPositionDlg&>(d);
        dialog.m_edits[0]->setText("12.5");
        dialog.m_edits[1]->setText("-7.25");
        dialog.m_edits[2]->setText("100000");
        return true;
    });
    // The typed values are held in the scene exactly until the level is saved.
    commands->items.OnStartPointSet();
    EXPECT_FLOAT_EQ(scene()->m_vPlayerStart[0], 12.5f);
    EXPECT_FLOAT_EQ(scene()->m_vPlayerStart[1], -7.25f);
    // The level keeps the player start in whole millimetres.
    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded, nullptr);
    // 12.5 is saved as 12 and -7.25 as -7, so fractions are dropped toward zero.
    EXPECT_FLOAT_EQ(reloaded->m_vPlayerStart[0], 12.0f);
    EXPECT_FLOAT_EQ(reloaded->m_vPlayerStart[1], -7.0f);
    EXPECT_FLOAT_EQ(reloaded->m_vPlayerStart[2], 100000.0f);
    // The current position copies the camera's (100, -200, 300).
    commands->items.OnStartPointCurrent();
    EXPECT_FLOAT_EQ(scene()->m_vPlayerStart[1], -200.0f);
    ASSERT_NE(scene()->m_pPlayerStartMarker, nullptr);
    EXPECT_STREQ(scene()->m_pPlayerStartMarker->GetName(), "Player Start");
}

// A scene without a player-start marker (the empty scene has none) gets one from "Current 3D
// Position" that is made like the one a loaded level has: it spins and has no mip-map chain.
TEST_F(ItemCommandsTest, NewPlayerStartMarkerIsMadeLikeTheLoadedOne) {
    // Precondition: the empty scene has no marker.
    ASSERT_EQ(scene()->m_pPlayerStartMarker, nullptr);

    commands->items.OnStartPointCurrent();
    const CBillboard* made = scene()->m_pPlayerStartMarker;
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Player Start");
    EXPECT_STREQ(made->m_pszTypeName, "SinglePlayer");
    EXPECT_FLOAT_EQ(made->m_vPosition[0], 100.0f);
    EXPECT_FLOAT_EQ(made->m_vPosition[1], -200.0f);
    EXPECT_FLOAT_EQ(made->m_vPosition[2], 300.0f);
    // The facing mode, spin speed, mip levels, sides, size and vertex count are fixed values,
    // checked one by one; the negative height is one of them.
    EXPECT_EQ(made->m_dwFacingMode, 2u);
    EXPECT_FLOAT_EQ(made->m_fSpinSpeed, 2.0e-6f);
    EXPECT_EQ(made->m_dwMipLevels, 0u);
    EXPECT_TRUE(made->m_bTwoSided);
    EXPECT_FLOAT_EQ(made->m_fWidth, 2000.0f);
    EXPECT_FLOAT_EQ(made->m_fHeight, -2000.0f);
    EXPECT_EQ(made->m_dwVertexCount, 6u);
    EXPECT_TRUE(document.IsModified());
    // A second use moves the marker it made.
    scene()->m_vCameraPos[0] = -4000;
    commands->items.OnStartPointCurrent();
    // The same object is moved; no second marker is made.
    EXPECT_EQ(scene()->m_pPlayerStartMarker, made);
    EXPECT_FLOAT_EQ(made->m_vPosition[0], -4000.0f);
}

// ---- Enable rules -------------------------------------------------------------------------

struct EnableCase {
    const char* name;
    std::uint32_t selected; // SELITEM_NONE: nothing selected
    // Whether the light, spawn-point and particle-generator commands are expected to be enabled.
    bool light, spawnPoint, particleGenerator;
};

class EnableRules : public ItemCommandsTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableRules, CommandsFollowTheSelection) {
    const EnableCase& c = GetParam();
    GENERATORDATA data;
    // A spawn point and a light exist in every case. The particle generator is created outside the
    // scene and is owned by the test.
    CZorSpawnPoint2* sp = commands->items.AddGenerator(data);
    DialogScript script([](QDialog&) { return true; });
    commands->items.OnAddLight();
    CZorLight2* light = scene()->m_pLightSet->GetFirstLight();
    auto* pg = new CZorParticleGenerator;
    // The selection left by the adds is dropped, so that only the case's node, if any, is
    // selected.
    delete scene()->m_pSelection;
    scene()->m_pSelection = nullptr;
    if (c.selected != SELITEM_NONE) {
        auto* node = new CSelectionItem;
        if (c.selected == SELITEM_LIGHT)
            node->SetLight(light);
        else if (c.selected == SELITEM_SPAWNPOINT)
            node->SetSpawnPoint(sp);
        else if (c.selected == SELITEM_PARTICLEGENERATOR)
            node->SetParticleGenerator(pg);
        scene()->m_pSelection = node;
    }
    // Each id is queried through the update path and is enabled only when the selected kind
    // matches.
    EXPECT_EQ(Enabled(32937), c.light);
    EXPECT_EQ(Enabled(32772), c.light);
    EXPECT_EQ(Enabled(32920), c.spawnPoint);
    EXPECT_EQ(Enabled(32921), c.spawnPoint);
    EXPECT_EQ(Enabled(32922), c.spawnPoint);
    EXPECT_EQ(Enabled(32929), c.particleGenerator);
    // These ids stay enabled for every selection while a scene exists.
    for (UINT always : {32931u, 32915u, 32918u, 32919u, 32926u, 32938u, 32939u})
        EXPECT_TRUE(Enabled(always)) << always;
    // The node is deleted before the particle generator it refers to.
    delete scene()->m_pSelection;
    scene()->m_pSelection = nullptr;
    delete pg;
    // Without a scene nothing is enabled.
    document.DeleteContents();
    for (UINT id : {32931u, 32937u, 32772u, 32915u, 32920u, 32926u, 32929u, 32938u})
        EXPECT_FALSE(Enabled(id)) << id;
}

// One case for each selectable kind, plus one with nothing selected.
INSTANTIATE_TEST_SUITE_P(Selections, EnableRules,
                         ::testing::Values(EnableCase{"nothing", SELITEM_NONE, false, false, false},
                                           EnableCase{"light", SELITEM_LIGHT, true, false, false},
                                           EnableCase{"spawnPoint", SELITEM_SPAWNPOINT, false, true, false},
                                           EnableCase{"particleGenerator", SELITEM_PARTICLEGENERATOR, false,
                                                      false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
