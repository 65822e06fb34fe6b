// The dialogs of the scene-wide computations: the lighting options and their profile values,
// the visibility range in metres, and the progress dialog's cancel and priority slider, also
// driving a real detection.

#include "GeneratedLevel.h"

#include <QAbstractButton>
#include <QSlider>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <dialogs/ProcessingSceneDlg.h>
#include <dialogs/RaytracingOptionsDlg.h>
#include <dialogs/VisibilityDetectionDlg.h>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <platform/RegistryStore.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <thread>
#include <uikit/CustomSliderCtrl.h>
#include <vector>

namespace {

// Saves what the dialog looks like when QM_DIALOG_PNG_DIR names a folder (for looking at it).
void SavePicture(QWidget& dialog, const char* name) {
    // getenv gives null when the variable is unset, and then nothing is written. grab draws the
    // widget even on the offscreen platform.
    if (const char* dir = std::getenv("QM_DIALOG_PNG_DIR"))
        dialog.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// A generated level of rooms in a grid.
std::unique_ptr<CZorScene2> GridLevel(int columns, int rows, int wallCells) {
    leveltest::LevelSpec spec;
    spec.columns = columns;
    spec.rows = rows;
    spec.wallCells = wallCells;
    return leveltest::GenerateLevel(spec);
}

// gtest builds a fresh fixture for each test, so every test starts from a new registry and
// profile.
struct OptionsTest : ::testing::Test {
    platform::ScopedMemoryRegistry registry;
    platform::Profile profile{"Brannock Software Development", "Quillmere"};
};

// Reading back with a default of 7 tells a written 0 apart from a value that was never written.
TEST_F(OptionsTest, ReadsTheStoredValuesAndWritesAllFourOnOk) {
    CRaytracingOptionsDlg fresh(profile);
    EXPECT_EQ(fresh.m_nMethod, 0);
    EXPECT_EQ(fresh.m_nAttenuation, 0);
    // OK on an untouched dialog must still write all four values.
    fresh.accept(); // unchanged, still written
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "Method", 7), 0u);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "Attenuation", 7), 0u);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "UseAllLights", 7), 0u);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "RenderDiffuseComponent", 7), 0u);

    profile.WriteProfileInt("Raytracer", "Method", 1);
    profile.WriteProfileInt("Raytracer", "Attenuation", 2);
    // UseAllLights is left unwritten, so its box must start unchecked.
    profile.WriteProfileInt("Raytracer", "RenderDiffuseComponent", 1);
    CRaytracingOptionsDlg dlg(profile);
    SavePicture(dlg, "raytracing-options");
    auto button = [&](int id) { return qobject_cast<QAbstractButton*>(platform::ui::controlById(&dlg, id)); };
    EXPECT_TRUE(button(CRaytracingOptionsDlg::kFullId)->isChecked());
    EXPECT_TRUE(button(CRaytracingOptionsDlg::kExponentialId)->isChecked());
    EXPECT_FALSE(button(CRaytracingOptionsDlg::kUseAllLightsId)->isChecked());
    EXPECT_TRUE(button(CRaytracingOptionsDlg::kDiffuseId)->isChecked());
    // Method becomes Simple (0), attenuation becomes Linear (1) and UseAllLights is checked.
    // Diffuse stays as stored (1), and all four are written back.
    button(CRaytracingOptionsDlg::kSimpleId)->setChecked(true);
    button(CRaytracingOptionsDlg::kLinearId)->setChecked(true);
    button(CRaytracingOptionsDlg::kUseAllLightsId)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.m_nMethod, 0);
    EXPECT_EQ(dlg.m_nAttenuation, 1);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "Method", 7), 0u);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "Attenuation", 7), 1u);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "UseAllLights", 7), 1u);
    EXPECT_EQ(profile.GetProfileInt("Raytracer", "RenderDiffuseComponent", 7), 1u);
}

TEST(VisibilityDetectionDlg, RangeInMetres) {
    // The range is held at 1000 per metre shown: 100000 is shown as "100 m", and one spin step
    // adds 1000.
    CVisibilityDetectionDlg dlg(100000.0f);
    SavePicture(dlg, "visibility-detection");
    EXPECT_EQ(dlg.RangeText(), "100 m");
    dlg.OnDeltaposSpin(1);
    EXPECT_EQ(dlg.RangeText(), "101 m");
    EXPECT_EQ(dlg.m_fRange, 101000.0f);

    dlg.SetRangeText("5 m");
    // 5 m is the floor, so a step down from it does nothing.
    dlg.OnDeltaposSpin(-1);
    EXPECT_EQ(dlg.RangeText(), "5 m");
    EXPECT_EQ(dlg.m_fRange, 5000.0f);

    struct Case {
        const char* typed;
        float range;
    } cases[] = {{"250 m", 250000.0f},
                 {"  42", 42000.0f},
                 {"no number", 5000.0f},
                 {"-3 m", 5000.0f},
                 {"4 m", 5000.0f}};
    // Each case starts from a fresh dialog at 100 m. Leading spaces and a missing unit still read
    // as metres ("  42" gives 42000). Text with no number, a negative value or anything below 5 m
    // ends at the 5 m floor, not at the starting 100 m.
    for (const Case& c : cases) {
        CVisibilityDetectionDlg typed(100000.0f);
        typed.SetRangeText(c.typed);
        typed.accept();
        EXPECT_EQ(typed.m_fRange, c.range) << c.typed;
    }
}

TEST(ProcessingSceneDlg, CancelStopsTheWorkAndSaysItWaits) {
    CProcessingSceneDlg dlg;
    // StepTask moves the task bar from 0 to 1, the value checked after the run.
    dlg.SetTaskCount(3);
    dlg.SetCurrentTask("Searching visual modules...");
    dlg.StepTask("2/3");
    dlg.SetJobCount(10);
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    ScenePassMonitor::Job job;
    // The work ends only when cancel sets the flag, so RunThread can return only through the
    // dialog's Cancel.
    job.work = [&] {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    job.cancel = [&] { stop.store(true); };
    job.progress = [&] { ++steps; };
    std::string shownWhileWaiting;
    // The timer fires inside the loop RunThread keeps while it waits. The step line is read
    // straight after reject, while the worker may still be running.
    QTimer::singleShot(200, &dlg, [&] {
        SavePicture(dlg, "processing-scene");
        dlg.reject();
        shownWhileWaiting = dlg.Text(CProcessingSceneDlg::kJobStepId);
    });
    // The work returned true, but a cancelled run gives false.
    EXPECT_FALSE(dlg.RunThread(job));
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_EQ(shownWhileWaiting, "Waiting for thread to terminate...");
    // The progress callback was called at least once during the 200 ms.
    EXPECT_GT(steps.load(), 0);
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kTaskId), "Searching visual modules...");
    EXPECT_EQ(dlg.BarValue(CProcessingSceneDlg::kTaskBarId), 1);
}

// The job lines a worker posts reach the dialog through its own thread; on that thread they show
// at once. A NULL dialog takes nothing. Pumping answers whether the user has cancelled.
TEST(ProcessingSceneDlg, JobLinesPostedFromAWorkerShowOnTheDialog) {
    CProcessingSceneDlg dlg;
    dlg.SetJobCount(4);
    ScenePassMonitor::Job job;
    std::thread::id workedOn;
    job.work = [&] {
        workedOn = std::this_thread::get_id();
        // Posted from the worker, so these lines reach the dialog through its own thread rather
        // than at once.
        CProcessingSceneDlg::PostJobText(&dlg, "Processing Module \"Hall\"...");
        CProcessingSceneDlg::PostJobStep(&dlg, "Processed Rays : 9");
        CProcessingSceneDlg::PostJobText(nullptr, "nobody");
        CProcessingSceneDlg::PostJobStep(nullptr, "nobody");
        return true;
    };
    EXPECT_TRUE(dlg.RunThread(job));
    EXPECT_NE(workedOn, std::this_thread::get_id());
    // True means no cancel yet; the posted lines are shown by now.
    EXPECT_TRUE(dlg.PumpMessages());
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kJobId), "Processing Module \"Hall\"...");
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kJobStepId), "Processed Rays : 9");
    EXPECT_EQ(dlg.BarValue(CProcessingSceneDlg::kJobBarId), 1);

    // On the dialog's own thread the text shows at once, with no pumping, and even an empty step
    // moves the job bar from 1 to 2.
    dlg.PostJobText("Preparing Module \"Store\"...");
    dlg.PostJobStep("");
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kJobId), "Preparing Module \"Store\"...");
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kJobStepId), "");
    EXPECT_EQ(dlg.BarValue(CProcessingSceneDlg::kJobBarId), 2);

    dlg.reject();
    EXPECT_FALSE(dlg.PumpMessages());
}

TEST(ProcessingSceneDlg, PrioritySliderSetsTheWorkersNiceValue) {
    CProcessingSceneDlg dlg;
    dlg.SetLowestNice(-20); // a system that seems to allow everything, then refuses raising
    EXPECT_NE(dynamic_cast<uikit::CCustomSliderCtrl*>(dlg.Slider().Widget()), nullptr);
    // Not running: the slider does not move the priority.
    dlg.Slider().SetPosition(0);
    // The position stays at kNormalPosition and its label stays "Normal".
    EXPECT_EQ(dlg.Slider().Position(), CProcessingSceneDlg::kNormalPosition);
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kPriorityId), "Normal");

    std::vector<int> asked;
    std::atomic<bool> stop{false};
    ScenePassMonitor::Job job;
    job.work = [&] {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    job.cancel = [&] { stop.store(true); };
    // A system that allows lowering only.
    job.setNice = [&](int nice) {
        asked.push_back(nice);
        return nice >= 0;
    };
    std::string afterLowering, afterRaising;
    int positionAfterRaising = -1;
    // While running, position 0 asks for nice 19 (accepted, "Idle") and position 3 asks for 0.
    // Position 6 asks for -20, which is refused, so the slider goes back to 3 and shows "Normal".
    // That gives the three asks in order.
    QTimer::singleShot(100, &dlg, [&] {
        dlg.Slider().SetPosition(0);
        afterLowering = dlg.Text(CProcessingSceneDlg::kPriorityId);
        dlg.Slider().SetPosition(3);
        dlg.Slider().SetPosition(6);
        afterRaising = dlg.Text(CProcessingSceneDlg::kPriorityId);
        positionAfterRaising = dlg.Slider().Position();
        stop.store(true);
    });
    EXPECT_TRUE(dlg.RunThread(job));
    EXPECT_EQ(afterLowering, "Idle");
    EXPECT_EQ(afterRaising, "Normal");
    EXPECT_EQ(positionAfterRaising, 3);
    EXPECT_EQ(asked, std::vector<int>({19, 0, -20}));
}

TEST(ProcessingSceneDlg, WithoutTheRightToRaiseTheSliderStopsAtNormal) {
    CProcessingSceneDlg dlg;
    // With 0 as the lowest nice value, the slider's maximum is the normal position.
    dlg.SetLowestNice(0);
    std::atomic<bool> stop{false};
    std::vector<int> asked;
    ScenePassMonitor::Job job;
    job.work = [&] {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    job.cancel = [&] { stop.store(true); };
    job.setNice = [&](int nice) {
        asked.push_back(nice);
        return true;
    };
    int maximum = -1, positionAfterRaising = -1;
    // Asking for 6 is held at the normal position, where the slider already was, so nothing is
    // asked. Position 1 then asks for nice 10 and shows "Slowest".
    QTimer::singleShot(100, &dlg, [&] {
        maximum = dlg.Slider().Widget()->maximum();
        dlg.Slider().SetPosition(6);
        positionAfterRaising = dlg.Slider().Position();
        dlg.Slider().SetPosition(1);
        stop.store(true);
    });
    EXPECT_TRUE(dlg.RunThread(job));
    EXPECT_EQ(maximum, CProcessingSceneDlg::kNormalPosition);
    EXPECT_EQ(positionAfterRaising, CProcessingSceneDlg::kNormalPosition);
    EXPECT_EQ(asked, std::vector<int>({10}));
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kPriorityId), "Slowest");
}

// The detection through the dialog: a cancel before the search leaves every list as it was;
// a full run gives the lists of the detector itself.
TEST(ProcessingSceneDlg, DrivesTheDetection) {
    std::unique_ptr<CZorScene2> scene = GridLevel(3, 2, 3);
    // A one-entry visual list with id 99 on the first module marks whether a cancelled pass
    // touched the lists.
    const VISUALMODULE byHand{99, scene->m_pModules, 0, 0};
    scene->m_pModules->SetVisualModules(&byHand, 1);
    {
        CProcessingSceneDlg dlg;
        scene->SetPassMonitor(&dlg);
        // Rejected before the pass starts, so the generation sees the cancel and every list keeps
        // its entries.
        dlg.reject();
        scene->GenerateVisualModules(16000.0f, 0);
        scene->SetPassMonitor(nullptr);
        EXPECT_EQ(scene->m_pModules->m_nVisualCount, 1u);
        EXPECT_EQ(scene->m_pModules->m_pVisualModules[0].dwId, 99u);
    }
    // The reference run on the same scene and range gives, for record r, the visible records that
    // module r's list must name, in the same order.
    VisibilityDetector expected(*scene, 16000.0f);
    ASSERT_TRUE(expected.RunReference());
    CProcessingSceneDlg dlg;
    scene->SetPassMonitor(&dlg);
    scene->GenerateVisualModules(16000.0f, 0);
    scene->SetPassMonitor(nullptr);
    // A full run completes all three tasks.
    EXPECT_EQ(dlg.BarValue(CProcessingSceneDlg::kTaskBarId), 3);
    std::size_t r = 0, entries = 0;
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext, ++r) {
        ASSERT_EQ(m->m_nVisualCount, expected.Record(r).visible.size());
        for (std::uint32_t i = 0; i < m->m_nVisualCount; ++i)
            EXPECT_EQ(m->m_pVisualModules[i].pObject,
                      expected.Record(expected.Record(r).visible[i].record).module);
        entries += m->m_nVisualCount;
    }
    EXPECT_GT(entries, 0u);
}

// A module's name is the level's game text: the dialog's lines show it decoded from the code
// page (0xFC is a u with diaeresis), never as bytes that are no UTF-8.
TEST(ProcessingSceneDlg, ShowsModuleNamesDecoded) {
    std::unique_ptr<CZorScene2> scene = GridLevel(2, 1, 2);
    CZorObject2* last = scene->m_pModules;
    while (last->m_pNext)
        last = last->m_pNext;
    last->SetName("Cr\xfcte 1");
    CProcessingSceneDlg dlg;
    dlg.show();
    scene->SetPassMonitor(&dlg);
    scene->GenerateVisualModules(16000.0f, 0);
    scene->SetPassMonitor(nullptr);
    // The last job line is the last module's preparing line, with the code-page byte turned into
    // UTF-8.
    EXPECT_EQ(dlg.Text(CProcessingSceneDlg::kJobId), "Preparing Module \"Cr\xc3\xbcte 1\"...");
    SavePicture(dlg, "processing-scene-names");
}

// Through the dialog, whose timer looks at the search now and then: every module's turn shows
// once on the job's progress line, in order, with more rays counted before each next one.
TEST(ProcessingSceneDlg, ShowsTheRaysCountedBeforeEachModulesTurn) {
    class StepsDlg : public CProcessingSceneDlg {
    public:
        void StepJob(const std::string& text) override {
            // rfind at position 0 tests for the prefix. 17 is the prefix's length, so stoll reads
            // only the count that follows it.
            if (text.rfind("Processed Rays : ", 0) == 0)
                rays.push_back(std::stoll(text.substr(17)));
            CProcessingSceneDlg::StepJob(text);
        }
        std::vector<long long> rays;
    };
    std::unique_ptr<CZorScene2> scene = GridLevel(4, 2, 3);
    StepsDlg dlg;
    scene->SetPassMonitor(&dlg);
    scene->GenerateVisualModules(100000.0f, 0);
    scene->SetPassMonitor(nullptr);
    // One progress line per module, the first at 0 and each one higher than the one before.
    ASSERT_EQ(dlg.rays.size(), std::size_t(scene->m_nModules));
    EXPECT_EQ(dlg.rays.front(), 0);
    for (std::size_t i = 1; i < dlg.rays.size(); ++i)
        EXPECT_GT(dlg.rays[i], dlg.rays[i - 1]) << "module " << i;
}

} // namespace
