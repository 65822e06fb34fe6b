// The scene's own entry points of the lighting and the detection: what they report, what a
// cancel leaves, and what they do without lights.

#include "GeneratedLevel.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <scene/LevelRange.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/level/ScenePassMonitor.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <vector>

using namespace leveltest;

namespace {

// Records what the scene reports; cancels before the heavy part when asked to.
class RecordingMonitor : public ScenePassMonitor {
public:
    // Tests of the scene's lighting passes and its visual-module detection, run over small
    // generated levels through a RecordingMonitor attached with SetPassMonitor. The monitor logs
    // task and job-count calls as text, collects job names and the lines posted from the worker's
    // side, and counts job steps. When built to cancel, it cancels each job before running the
    // job's work once on the calling thread, and it reports failure. The tests compare vertex
    // colours with reference lighting, visual lists before and after a cancel, and the report of
    // undrawable numbers before and after, attaching a monitor before a pass and detaching it
    // before checking.
    explicit RecordingMonitor(bool cancel) : m_cancel(cancel) {}
    void SetTaskCount(int count) override { log.push_back("tasks " + std::to_string(count)); }
    void SetCurrentTask(const std::string& text) override { log.push_back("task " + text); }
    void StepTask(const std::string& text) override { log.push_back("step " + text); }
    void SetJobCount(int count) override { log.push_back("jobs " + std::to_string(count)); }
    // Current-job texts and posted texts both go into jobs, so jobs holds every module line that
    // either side named.
    void SetCurrentJob(const std::string& text) override { jobs.push_back(text); }
    void StepJob(const std::string&) override { ++jobSteps; }
    void PostJobText(const std::string& text) override {
        jobs.push_back(text);
        posted.push_back(text);
    }
    void PostJobStep(const std::string& text) override {
        ++jobSteps;
        posted.push_back(text);
    }
    void SetJobProgress(std::size_t, std::size_t) override {}
    bool Cancelled() const override { return m_cancel; }
    // The job runs synchronously here. A cancelling monitor sets the job's cancel first so that
    // work() sees it, and the result is false whenever cancelling, even if work() returned true.
    bool RunThread(Job& job) override {
        if (m_cancel)
            job.cancel();
        const bool done = job.work();
        job.progress();
        return done && !m_cancel;
    }
    std::vector<std::string> log, jobs;
    std::vector<std::string> posted; // from the worker's side, texts and steps in order
    int jobSteps = 0;

private:
    bool m_cancel;
};

// Three rooms in one row with three lights, so both lighting passes have modules and lights to
// work with.
std::unique_ptr<CZorScene2> SmallLevel() {
    LevelSpec spec;
    spec.columns = 3;
    spec.rows = 1;
    spec.wallCells = 2;
    spec.lights = 3;
    return GenerateLevel(spec);
}

// One vector per module, in chain order, holding a copy of its vertex intensities. Comparing the
// results compares every module's colours.
std::vector<std::vector<std::uint32_t>> ColoursOf(const CZorScene2& scene) {
    std::vector<std::vector<std::uint32_t>> colours;
    for (const CZorObject2* m = scene.m_pModules; m; m = m->m_pNext)
        colours.emplace_back(m->m_pVertexIntensities, m->m_pVertexIntensities + m->m_nIntensityCount);
    return colours;
}

TEST(ScenePasses, RaytraceLightingReportsAndLights) {
    auto scene = SmallLevel();
    // The reference is computed from the unlit scene with the same arguments the pass receives.
    const ModuleColours expected = ReferenceRaytraceLighting(*scene, {1, false, true});
    RecordingMonitor monitor(false);
    scene->SetPassMonitor(&monitor);
    EXPECT_TRUE(scene->RaytraceLighting(1, false, true));
    scene->SetPassMonitor(nullptr);
    EXPECT_EQ(ColoursOf(*scene), expected);
    // One task and one step, then "jobs 3", which matches the three modules of the row.
    EXPECT_EQ(monitor.log, std::vector<std::string>({"tasks 1", "task Performing Full Scene Raytracing...",
                                                     "step 1/1", "jobs 3"}));
    EXPECT_EQ(monitor.jobSteps, 3);
    ASSERT_FALSE(monitor.jobs.empty());
    EXPECT_EQ(monitor.jobs.back(), "Lighting Module \"Room 0-2\"...");
}

TEST(ScenePasses, CancelledRaytracingChangesNothingAndTheQuickMethodCannotBeCancelled) {
    auto scene = SmallLevel();
    const auto before = ColoursOf(*scene);
    RecordingMonitor cancelling(true);
    scene->SetPassMonitor(&cancelling);
    // A cancelled raytrace returns false and leaves every module's colours as they were, so no
    // partial result is written.
    EXPECT_FALSE(scene->RaytraceLighting(0, true, false));
    EXPECT_EQ(ColoursOf(*scene), before);
    // The same cancelling monitor is still attached, yet QuickLighting returns true and its
    // colours match the quick reference.
    EXPECT_TRUE(scene->QuickLighting(0, true, false));
    scene->SetPassMonitor(nullptr);
    EXPECT_EQ(ColoursOf(*scene), ReferenceQuickLighting(*scene, {0, true, false}));
    EXPECT_EQ(cancelling.log.back(), "jobs 3");
}

TEST(ScenePasses, WithoutLightsNothingIsShownOrDone) {
    // One triangle module and no lights.
    CZorScene2 scene(nullptr);
    CZorShape* shape = NewShape();
    const float c[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    const float n[3] = {0, 0, -1};
    AddPolygon(shape, c, 3, n);
    const float at[3] = {0, 0, 0};
    AddModule(scene, shape, "Lone", 1, at);
    RecordingMonitor monitor(false);
    scene.SetPassMonitor(&monitor);
    // Both passes return false and log nothing, not even a task count, and the module gets no
    // intensities.
    EXPECT_FALSE(scene.QuickLighting(0, false, false));
    EXPECT_FALSE(scene.RaytraceLighting(0, false, false));
    scene.SetPassMonitor(nullptr);
    EXPECT_TRUE(monitor.log.empty());
    EXPECT_EQ(scene.m_pModules->m_nIntensityCount, 0u);
}

TEST(ScenePasses, DetectionReportsItsThreeTasksAndACancelKeepsTheLists) {
    auto scene = SmallLevel();
    // A hand-made visual entry with id 77 marks the old list, so the test can see whether a pass
    // replaced it.
    const VISUALMODULE byHand{77, scene->m_pModules, 0, 0};
    scene->m_pModules->SetVisualModules(&byHand, 1);
    RecordingMonitor cancelling(true);
    scene->SetPassMonitor(&cancelling);
    scene->GenerateVisualModules(20000.0f, 0);
    EXPECT_EQ(scene->m_pModules->m_nVisualCount, 1u);
    // The cancel takes effect in the second of the three tasks. The third task never starts, and
    // the old list stays.
    EXPECT_EQ(cancelling.log,
              std::vector<std::string>({"tasks 3", "task Preparing structures...", "step 1/3", "jobs 3",
                                        "task Searching visual modules...", "step 2/3", "jobs 3"}));
    RecordingMonitor monitor(false);
    scene->SetPassMonitor(&monitor);
    scene->GenerateVisualModules(20000.0f, 0);
    scene->SetPassMonitor(nullptr);
    EXPECT_EQ(monitor.log.back(), "jobs 3");
    EXPECT_EQ(monitor.jobs.back(), "Preparing Module \"Room 0-2\"...");
    ASSERT_GE(scene->m_pModules->m_nVisualCount, 1u);
    // A full run replaces the list, so its first entry is no longer the hand-made one.
    EXPECT_NE(scene->m_pModules->m_pVisualModules[0].dwId, 77u);
}

// The search posts each module's name as its turn comes, then the rays counted before that turn:
// none before the first module, more before each next one.
TEST(ScenePasses, DetectionPostsTheRaysCountedBeforeEachModulesTurn) {
    LevelSpec spec;
    spec.columns = 3;
    spec.rows = 2;
    spec.wallCells = 2;
    // No lights: detection runs over the six rooms without any.
    spec.lights = 0;
    auto scene = GenerateLevel(spec);
    RecordingMonitor monitor(false);
    scene->SetPassMonitor(&monitor);
    scene->GenerateVisualModules(100000.0f, 0);
    scene->SetPassMonitor(nullptr);
    std::vector<std::string> names;
    for (const CZorObject2* m = scene->m_pModules; m; m = m->m_pNext)
        names.push_back(m->GetName());
    ASSERT_EQ(names.size(), 6u);
    // Two posts per module: its name, then the ray count.
    ASSERT_EQ(monitor.posted.size(), 2 * names.size());
    long long previous = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(monitor.posted[2 * i], "Processing Module \"" + names[i] + "\"...");
        const std::string& step = monitor.posted[2 * i + 1];
        const std::string prefix = "Processed Rays : ";
        ASSERT_EQ(step.compare(0, prefix.size(), prefix), 0) << step;
        // The count follows the fixed prefix. It must be 0 for the first module and strictly rise
        // after that.
        const long long rays = std::stoll(step.substr(prefix.size()));
        if (i == 0)
            EXPECT_EQ(rays, 0);
        else
            EXPECT_GT(rays, previous);
        previous = rays;
    }
}

// Module names are the level's game text: every line naming one shows it decoded from the code
// page, with its control characters escaped and a long one cut, whatever pass names it.
TEST(ScenePasses, ModuleNamesAreShownDecodedEscapedAndCut) {
    auto scene = SmallLevel();
    // Three names to show: one with a byte above 0x7F, one with CR LF inside, and one of 60000
    // characters. The matching shown form is listed in the same position in shown.
    const std::string names[] = {"Cr\xfcte 1", "Forged\r\nCause of exception : 0", std::string(60000, 'x')};
    const std::string shown[] = {"Cr\xc3\xbcte 1", "Forged\\r\\nCause of exception : 0",
                                 std::string(64, 'x') + "..."};
    CZorObject2* m = scene->m_pModules;
    for (const std::string& name : names) {
        ASSERT_NE(m, nullptr);
        m->SetName(name.c_str());
        m = m->m_pNext;
    }
    RecordingMonitor lit(false), detected(false);
    scene->SetPassMonitor(&lit);
    EXPECT_TRUE(scene->RaytraceLighting(1, false, true));
    scene->SetPassMonitor(&detected);
    scene->GenerateVisualModules(20000.0f, 0);
    scene->SetPassMonitor(nullptr);
    std::vector<std::string> lines = lit.jobs;
    lines.insert(lines.end(), detected.jobs.begin(), detected.jobs.end());
    // The lighting names the module of the last unit it handed out: here the last one.
    ASSERT_FALSE(lit.jobs.empty());
    EXPECT_EQ(lit.jobs.back(), "Lighting Module \"" + shown[2] + "\"...");
    for (const char* format : {"Processing Module \"%s\"...", "Preparing Module \"%s\"..."})
        for (const std::string& name : shown) {
            // 512 bytes fit every expected line, since the longest shown name is 67 characters.
            char expected[512];
            std::snprintf(expected, sizeof expected, format, name.c_str());
            EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
        }
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        // Escaping removes every CR and LF, and the 64-character cut keeps each line under 100
        // characters.
        EXPECT_LT(line.size(), 100u);
    }
}

} // namespace

namespace {

// A level with rooms that cannot be drawn (an orientation that is no number, one that scales a
// room past the level's range, normals and texture coordinates that are no numbers): lighting
// and detection run through it and make no number that cannot be drawn: the same rooms are
// named before and after, each with the same faults, and every visual entry names a module.
TEST(ScenePasses, PassesOverRoomsThatCannotBeDrawnMakeNoNewNumberThatCannotBe) {
    auto scene = SmallLevel();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CZorObject2* rooms[3] = {};
    int n = 0;
    for (CZorObject2* m = scene->m_pModules; m && n < 3; m = m->m_pNext)
        rooms[n++] = m;
    ASSERT_EQ(n, 3);
    rooms[0]->m_qOrientation[1] = nan;
    rooms[1]->m_qOrientation[0] = 1e19f;
    // The shape faults are set only where the shape has normals, so the test does not index an
    // empty vector.
    if (rooms[2]->m_pShape && !rooms[2]->m_pShape->m_Normals.empty()) {
        rooms[2]->m_pShape->m_Normals[0] = nan;
        rooms[2]->m_pShape->m_pPolygons->m_vNormal[1] = -std::numeric_limits<float>::infinity();
        if (!rooms[2]->m_pShape->m_pPolygons->m_TexCoords.empty())
            rooms[2]->m_pShape->m_pPolygons->m_TexCoords[0] = nan;
    }
    // Rebuilding the vertex buffers carries the faulty values into the built data before any pass
    // runs.
    for (CZorObject2* room : rooms)
        room->BuildVertexBuffer();
    // Each item is listed with its own faults and, once, its shape's faults. Equal texts before
    // and after show that the passes neither added nor removed a fault.
    auto describe = [&] {
        std::string text;
        for (const auto& item : scene::FindUndrawableNumbers(*scene)) {
            text += item.item;
            for (const auto& f : item.faults)
                text += " " + f.field + "=" + scene::NumberFaultText(f.fault);
            if (item.shapeFaults) // held once with the shape
                for (const auto& f : *item.shapeFaults)
                    text += " shape " + std::to_string(item.shapeId) + " " + f.field + "=" +
                            scene::NumberFaultText(f.fault);
            text += "\n";
        }
        return text;
    };
    const std::string before = describe();
    EXPECT_NE(before.find("orientation=NaN"), std::string::npos) << before;
    EXPECT_NE(before.find("orientation (world coordinates)=too large"), std::string::npos) << before;
    EXPECT_NE(before.find("vertex normals=NaN"), std::string::npos) << before;
    EXPECT_TRUE(scene->QuickLighting(1, true, true));
    EXPECT_TRUE(scene->RaytraceLighting(2, true, true));
    scene->GenerateVisualModules(20000.0f, 0);
    EXPECT_EQ(describe(), before);
    for (const CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
        // Every module position stays inside the level's range after the passes.
        EXPECT_TRUE(scene::FitsLevelPositions(m->m_vPosition, 3));
        for (std::uint32_t v = 0; v < m->m_nVisualCount; ++v)
            EXPECT_NE(m->m_pVisualModules[v].pObject, nullptr);
    }
    // The busy flag is clear again once all three passes have returned.
    EXPECT_EQ(scene->m_bBusy, 0);
}

} // namespace
