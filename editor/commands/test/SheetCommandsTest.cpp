// The particle generator and scene settings sheets on a small built level: values typed in,
// the records written, saved, loaded again and compared; and a picture of each item dialog.

#include "DialogPictures.h"
#include "ItemCommandsFixture.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <array>
#include <bit>
#include <cmath>
#include <commands/ItemRecords.h>
#include <cstring>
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
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <platform/GfxSupport.h>
#include <platform/ScriptedPrompts.h>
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

// ---- Particle generators -----------------------------------------------------------------

TEST_F(ItemCommandsTest, ParticleGeneratorSheetValuesSurviveSaveAndReload) {
    DialogScript script([](QDialog& d) {
        auto& sheet = dynamic_cast<dialogs::CParticleGeneratorSheet&>(d);
        sheet.m_pGeneral->m_nameEdit->setText("Steam vent");
        sheet.m_pGeneral->m_kindList->setCurrentIndex(1);
        EXPECT_EQ(sheet.m_pGeneral->m_idEdits[0]->text(), "0x00000000");
        EXPECT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.m_pDynamics->m_probabilityEdit->text(), "50");
        sheet.m_pDynamics->m_timeEdit->setText("65535");
        sheet.m_pDynamics->m_probabilityEdit->setText("100");
        sheet.m_pDynamics->m_speedEdit->setText("120");
        sheet.m_pDynamics->m_quantityEdit->setText("9");
        EXPECT_TRUE(sheet.SetActivePage(2));
        // No sound: every control but the box is off, and nothing there can be typed into.
        EXPECT_FALSE(sheet.m_pSound->m_fileEdit->isEnabled());
        EXPECT_TRUE(sheet.m_pSound->m_fileEdit->isReadOnly());
        return true;
    });
    commands->items.OnAddParticleGenerator();
    CZorParticleGenerator* pg = scene()->m_pParticleGenerators;
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(scene()->m_pSelection->GetItem(), pg);
    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded->m_pParticleGenerators, nullptr);
    CZorParticleGenerator* back = reloaded->m_pParticleGenerators;
    EXPECT_STREQ(back->GetName(), "Steam vent");
    EXPECT_EQ(back->m_dwParticleType, 1u);
    EXPECT_EQ(back->m_dwTime, 65535u);
    EXPECT_EQ(back->m_dwProbability, 100u);
    EXPECT_EQ(back->m_dwSpeed, 120u);
    EXPECT_EQ(back->m_dwQuantity, 9u);
    EXPECT_FLOAT_EQ(back->m_vGeneratorPosition[2], 1300.0f);
}

TEST_F(ItemCommandsTest, ParticleGeneratorRefusesWhatSixteenBitsOrAPercentCannotHold) {
    CZorParticleGenerator pg;
    pg.m_ObjectId[0] = 42;
    for (const char* typed : {"101", "-1", "many"}) {
        auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        prompts->answerMessage(IDOK);
        platform::ui::setPromptBackend(prompts);
        dialogs::CParticleGeneratorSheet sheet;
        FillParticleGeneratorSheet(sheet, pg);
        sheet.EnsureInitialised();
        EXPECT_EQ(sheet.m_pGeneral->m_idEdits[0]->text(), "0x0000002a");
        ASSERT_TRUE(sheet.SetActivePage(1));
        sheet.m_pDynamics->m_probabilityEdit->setText(typed);
        EXPECT_FALSE(sheet.SetActivePage(0)) << typed;
        platform::ui::setPromptBackend(nullptr);
        EXPECT_EQ(prompts->remaining(), 0u);
    }
}

// Each dialog drawn as it opens; with QM_TEST_PICTURES set, the pictures are kept there.
TEST_F(ItemCommandsTest, DialogPictures) {
    auto keep = [](QWidget& w, const std::string& name) { return dialogtest::ExpectTextsDrawn(w, name); };
    // Each page of a sheet shows something of its own.
    auto keepPages = [&](auto& sheet, int pages, const std::string& name) {
        QImage previous;
        for (int page = 0; page < pages; ++page) {
            ASSERT_TRUE(sheet.SetActivePage(page));
            const QImage image = keep(sheet, name + "-" + std::to_string(page));
            EXPECT_NE(image, previous) << name << " page " << page << " looks like the page before";
            previous = image;
        }
    };
    {
        CLightPropertiesDlg d;
        d.show();
        keep(d, "light-properties");
    }
    {
        CGeneratorSettings d;
        d.m_Data.dwType = 4;
        d.show();
        keepPages(d, 4, "generator");
    }
    {
        dialogs::CParticleGeneratorSheet d;
        d.show();
        keepPages(d, 3, "particle-generator");
    }
    {
        dialogs::CEnterPositionDlg d;
        d.show();
        keep(d, "enter-position");
    }
    {
        dialogs::CZorScenePropertySheet d;
        d.show();
        keepPages(d, 4, "scene-settings");
    }
}

// ---- Scene settings ----------------------------------------------------------------------

using dialogs::CZorScenePropertySheet;

TEST_F(ItemCommandsTest, SceneSettingsSurviveSaveAndReload) {
    CZorScene2& scene = *this->scene();
    scene.m_vPlayerStart[0] = 10.75f; // left as shown: the fraction stays in memory
    DialogScript script([](QDialog& d) {
        auto& sheet = dynamic_cast<CZorScenePropertySheet&>(d);
        auto* general = sheet.m_pGeneral;
        EXPECT_EQ(general->m_positionEdits[0]->text(), "10");
        general->m_positionEdits[1]->setText("-2500");
        general->m_positionEdits[2]->setText("64000");
        general->m_lookAtEdits[0]->setText("1");
        general->m_lookAtEdits[1]->setText("0");
        general->m_lookAtEdits[2]->setText("0");
        general->m_ambienceEdit->setText("65536");
        general->OnAmbienceEdited();
        EXPECT_EQ(general->m_slider->value(), general->m_slider->maximum());
        EXPECT_EQ(general->m_swatch->GetColor(), 0xFFFFFFu); // white, not black
        EXPECT_TRUE(sheet.SetActivePage(1));
        const char* glogen[5] = {"30", "12", "4", "1", "90000"};
        for (int i = 0; i < 5; ++i)
            sheet.m_pGloGen->m_edits[i]->SetText(glogen[i]);
        EXPECT_TRUE(sheet.SetActivePage(2));
        auto* env = sheet.m_pEnvironment;
        env->m_boxes[1]->setChecked(true);
        env->m_boxes[6]->setChecked(true);
        env->m_spearsEdit->SetText("17");
        env->m_sky->TrackColour(0x302010);
        EXPECT_TRUE(sheet.SetActivePage(3));
        sheet.m_pAcoustics->m_folderEdit->setText("sounds\\castle");
        return true;
    });
    commands->items.OnSceneSettings();
    EXPECT_TRUE(document.IsModified());
    EXPECT_FLOAT_EQ(scene.m_vPlayerStart[0], 10.75f);
    auto reloaded = SaveAndReload();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FLOAT_EQ(reloaded->m_vPlayerStart[1], -2500.0f);
    EXPECT_FLOAT_EQ(reloaded->m_vPlayerStart[2], 64000.0f);
    // Looking along +x: the third column is the direction, the up vector stays +Y.
    EXPECT_FLOAT_EQ(reloaded->m_matPlayerStart.m[0][2], 1.0f);
    EXPECT_FLOAT_EQ(reloaded->m_matPlayerStart.m[2][0], -1.0f);
    EXPECT_FLOAT_EQ(reloaded->m_matPlayerStart.m[1][1], 1.0f);
    ASSERT_NE(reloaded->m_pLightSet, nullptr);
    EXPECT_EQ(reloaded->m_pLightSet->m_dwAmbience, 65536u);
    CZorScenePropertySheet shown;
    FillSceneSheet(shown, *reloaded);
    const std::uint32_t glogen[5] = {30, 12, 4, 1, 90000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shown.m_pGloGen->m_dwValues[i], glogen[i]);
    EXPECT_TRUE(shown.m_pEnvironment->m_bSwitches[1]);
    EXPECT_TRUE(shown.m_pEnvironment->m_bSwitches[6]);
    EXPECT_FALSE(shown.m_pEnvironment->m_bSwitches[0]);
    EXPECT_EQ(shown.m_pEnvironment->m_dwSpears, 17u);
    EXPECT_EQ(shown.m_pEnvironment->m_crSky, 0x302010u);
    EXPECT_EQ(reloaded->m_strSoundDir, "sounds\\castle");
}

TEST_F(ItemCommandsTest, SceneSettingsOkWithoutChangesKeepsATurnedStart) {
    CZorScene2& scene = *this->scene();
    scene.m_matPlayerStart.m[0][2] = 0.7f;
    scene.m_matPlayerStart.m[2][2] = 0.7f;
    const D3DXMATRIX before = scene.m_matPlayerStart;
    DialogScript script([](QDialog& d) {
        auto& sheet = dynamic_cast<CZorScenePropertySheet&>(d);
        EXPECT_EQ(sheet.m_pGeneral->m_lookAtEdits[0]->text(), "0.699999988");
        return true;
    });
    commands->items.OnSceneSettings();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(scene.m_matPlayerStart.m[row][col], before.m[row][col]);
    // Enemy generation values without a count, a limit or a hive time drop the record.
    EXPECT_EQ(scene.m_pGlobalGenData, nullptr);
    ASSERT_NE(scene.m_pEnvironmentData, nullptr);
}

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A player-start orientation: rows of the 3 x 3 part, the rest as an identity.
D3DXMATRIX StartOrientation(const float rows[3][3]) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.m[row][col] = rows[row][col];
    return m;
}

// Column c of the 3 x 3 part.
std::array<double, 3> Column(const D3DXMATRIX& m, int c) {
    return {m.m[0][c], m.m[1][c], m.m[2][c]};
}

double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// The start's look-at through Scene > Settings, over stored orientations (identity, turned,
// tilted and rolled, one whose column shows with fractions, one that is no number) and typed
// directions. OK without touching the fields keeps the orientation bit for bit, so the saved
// file is the file it was; typing the direction shown again counts as untouched. The level
// keeps the orientation in whole numbers, so the page takes a direction along an axis only
// (the same direction longer, with a fraction, tiny or huge, straight up or down): it gives a
// rotation of whole numbers, orthonormal, determinant +1, its third column the typed direction
// and its up vector as near +Y as the direction allows, which the level reads back as it is.
// Any other direction, and 0, 0, 0, is refused on the page with a word of the directions a
// level holds, and the orientation stays as it was.
TEST_F(ItemCommandsTest, SceneSheetTakesALookAtAlongAnAxisOnlyAndKeepsTheOrientationOtherwise) {
    CZorScene2& scene = *this->scene();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Stored {
        const char* name;
        float rows[3][3];
        const char* shown[3]; // the look-at the page shows
    };
    const Stored stored[] = {
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {"0", "0", "1"}},
        {"turned", {{0.8f, 0, -0.6f}, {0, 1, 0}, {0.6f, 0, 0.8f}}, {"-0.600000024", "0", "0.800000012"}},
        {"tilted and rolled",
         {{0.8f, 0.36f, -0.48f}, {-0.6f, 0.48f, -0.64f}, {0, 0.8f, 0.6f}},
         {"-0.479999989", "-0.639999986", "0.600000024"}},
        {"fractions that truncate",
         {{1, 0, 0.7f}, {0, 1, 0}, {0, 0, 0.7f}},
         {"0.699999988", "0", "0.699999988"}},
        {"no number", {{1, 0, nan}, {0, 1, nan}, {0, 0, nan}}, {"", "", ""}},
    };
    enum Outcome { Untouched, Taken, Refused };
    struct Typed {
        const char* xyz[3]; // nullptr: the fields are left alone
        Outcome outcome;
        bool retypeShown = false; // the shown text typed over itself
    };
    const Typed typed[] = {{{nullptr, nullptr, nullptr}, Untouched},
                           {{nullptr, nullptr, nullptr}, Untouched, true},
                           {{"0", "0", "5"}, Taken},
                           {{"1", "0", "0"}, Taken},
                           {{"-2.5", "0", "0"}, Taken},
                           {{"-0", "0", "-1e-30"}, Taken},
                           {{"0", "1", "0"}, Taken},
                           {{"0", "-3e38", "0"}, Taken},
                           {{"0.7", "0", "0.7"}, Refused},
                           {{"-1", "2.5", "-3"}, Refused},
                           {{"0", "1", "1e-30"}, Refused},
                           {{"3e38", "-3e38", "3e38"}, Refused},
                           {{"0", "0", "0"}, Refused}};
    // A first OK writes the records the sheet always writes, so that later saves compare.
    {
        DialogScript settle([](QDialog&) { return true; });
        commands->items.OnSceneSettings();
    }
    for (const Stored& s : stored) {
        for (const Typed& t : typed) {
            SCOPED_TRACE(std::string(s.name) + " typed " +
                         (t.retypeShown         ? "what it shows"
                          : t.xyz[0] == nullptr ? "nothing"
                                                : std::string(t.xyz[0]) + ", " + t.xyz[1] + ", " + t.xyz[2]));
            scene.m_matPlayerStart = StartOrientation(s.rows);
            const D3DXMATRIX before = scene.m_matPlayerStart;
            ASSERT_TRUE(scene.SaveRIF(path));
            const std::string bytesBefore = FileBytes(path);
            auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
            if (t.outcome == Refused)
                prompts->answerMessage(IDOK, "+X, -X, +Y, -Y, +Z or -Z");
            platform::ui::setPromptBackend(prompts);
            DialogScript script([&](QDialog& d) {
                auto* general = dynamic_cast<CZorScenePropertySheet&>(d).m_pGeneral;
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(general->m_lookAtEdits[i]->text(), s.shown[i]);
                    if (t.xyz[0] || t.retypeShown)
                        general->m_lookAtEdits[i]->setText(t.retypeShown ? s.shown[i] : t.xyz[i]);
                }
                return true;
            });
            commands->items.OnSceneSettings();
            platform::ui::setPromptBackend(nullptr);
            EXPECT_EQ(prompts->remaining(), 0u);
            if (t.outcome != Taken) {
                EXPECT_EQ(std::memcmp(&scene.m_matPlayerStart, &before, sizeof before), 0);
                if (t.outcome == Untouched) {
                    ASSERT_TRUE(scene.SaveRIF(path));
                    EXPECT_TRUE(FileBytes(path) == bytesBefore) << "the saved file changed";
                }
                continue;
            }
            const D3DXMATRIX& m = scene.m_matPlayerStart;
            // Read with a point whatever the locale, as the page reads what is typed; the one
            // component not 0 gives the direction's sign.
            double dir[3];
            for (int i = 0; i < 3; ++i) {
                const double v = QByteArray(t.xyz[i]).toDouble();
                dir[i] = v > 0 ? 1 : v < 0 ? -1 : 0;
            }
            const auto right = Column(m, 0), up = Column(m, 1), look = Column(m, 2);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(Dot(Column(m, i), Column(m, j)), i == j ? 1.0 : 0.0) << i << j;
            const double det = right[0] * (up[1] * look[2] - up[2] * look[1]) -
                               right[1] * (up[0] * look[2] - up[2] * look[0]) +
                               right[2] * (up[0] * look[1] - up[1] * look[0]);
            EXPECT_EQ(det, 1.0);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(look[i], dir[i]) << "faces the typed direction";
            // The highest an up vector across the direction can point.
            EXPECT_EQ(up[1], dir[1] == 0 ? 1.0 : 0.0);
            for (int i = 0; i < 3; ++i) { // the fourth row and column are left as they were
                EXPECT_EQ(m.m[3][i], before.m[3][i]);
                EXPECT_EQ(m.m[i][3], before.m[i][3]);
            }
            // What the start now holds is what the level keeps: the same numbers, bit for bit.
            auto reloaded = SaveAndReload();
            ASSERT_NE(reloaded, nullptr);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(reloaded->m_matPlayerStart.m[row][col]),
                              std::bit_cast<std::uint32_t>(m.m[row][col]))
                        << row << col << ": " << m.m[row][col];
        }
    }
}

TEST_F(ItemCommandsTest, ANewSoundFolderWithSoundsInTheSceneAsksFirst) {
    CZorScene2& scene = *this->scene();
    delete scene.m_pSoundManager;
    scene.m_pSoundManager = new CZorSoundManager;
    scene.m_pSoundManager->AddObject(new CZorSoundObject);
    scene.m_strSoundDir = "sounds\\old";
    for (const char* folder : {"sounds\\old", "sounds\\new"}) {
        const bool changed = std::string(folder) != "sounds\\old";
        auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        if (changed)
            prompts->answerMessage(IDNO, "still contains sound events from another folder");
        platform::ui::setPromptBackend(prompts);
        DialogScript script([&](QDialog& d) {
            auto& sheet = dynamic_cast<CZorScenePropertySheet&>(d);
            EXPECT_TRUE(sheet.SetActivePage(3));
            sheet.m_pAcoustics->m_presetList->setCurrentIndex(8);
            sheet.m_pAcoustics->m_folderEdit->setText(folder);
            sheet.m_pAcoustics->OnSliderMoved(2500);
            return true;
        });
        commands->items.OnSceneSettings();
        platform::ui::setPromptBackend(nullptr);
        EXPECT_EQ(prompts->remaining(), 0u) << folder;
        EXPECT_EQ(scene.m_strSoundDir, folder);
        EXPECT_EQ(scene.m_pSoundManager->m_dwEnvironment, 8u);
        EXPECT_FLOAT_EQ(scene.m_pSoundManager->m_fReverbMix, 0.25f);
    }
}

// A level whose reverb mix or environment scale is no number: the sheet shows empty fields
// (never "nan"), OK without typing keeps the mix as read, bit for bit, and a typed mix is taken.
TEST_F(ItemCommandsTest, SceneSheetShowsNoNumberThatIsNotFiniteAndKeepsItUntilOneIsTyped) {
    CZorScene2& scene = *this->scene();
    const std::uint32_t nanBits = 0x7FC01234u;
    scene.m_pSoundManager->m_fReverbMix = std::bit_cast<float>(nanBits);
    scene.m_dEnvScale = std::numeric_limits<double>::infinity();
    for (const char* typed : {"", "0.75"}) {
        SCOPED_TRACE(typed);
        DialogScript script([&](QDialog& d) {
            auto& sheet = dynamic_cast<CZorScenePropertySheet&>(d);
            EXPECT_EQ(sheet.m_pGeneral->m_scalingEdit->text(), "");
            EXPECT_TRUE(sheet.SetActivePage(3));
            EXPECT_EQ(sheet.m_pAcoustics->m_reverbEdit->text(), "");
            EXPECT_EQ(sheet.m_pAcoustics->m_slider->value(), 0);
            if (*typed) {
                sheet.m_pAcoustics->m_reverbEdit->setText(typed);
                sheet.m_pAcoustics->m_reverbEdit->setModified(true);
            }
            return true;
        });
        commands->items.OnSceneSettings();
        if (*typed)
            EXPECT_EQ(scene.m_pSoundManager->m_fReverbMix, 0.75f);
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(scene.m_pSoundManager->m_fReverbMix), nanBits);
        EXPECT_EQ(scene.m_dEnvScale, std::numeric_limits<double>::infinity());
    }
}

TEST_F(ItemCommandsTest, SceneSheetSlidersFollowTheirValues) {
    CZorScenePropertySheet sheet;
    sheet.m_pGeneral->m_dwAmbience = 0x8000;
    sheet.m_pAcoustics->m_dReverbMix = 0.5;
    sheet.EnsureInitialised();
    EXPECT_EQ(sheet.m_pGeneral->m_swatch->GetColor(), 0x808080u);
    ASSERT_TRUE(sheet.SetActivePage(3));
    EXPECT_EQ(sheet.m_pAcoustics->m_slider->value(), 5000);
    sheet.m_pAcoustics->OnSliderMoved(2500);
    EXPECT_EQ(sheet.m_pAcoustics->m_reverbEdit->text(), "0.25");
    EXPECT_EQ(sheet.m_pAcoustics->m_presetList->count(), 26);
    EXPECT_EQ(sheet.m_pAcoustics->m_presetList->itemText(25), "Psychotic");
}

} // namespace
