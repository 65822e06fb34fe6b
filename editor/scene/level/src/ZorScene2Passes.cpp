// The scene-wide computations: vertex lighting and visible-module detection. Their heavy parts
// run on workers over copies of the scene; while they run the scene is marked as held by a
// pass, which the view's editing commands honour, and the panes keep drawing the scene as it is.

#include <cstdio>
#include <platform/GameText.h>
#include <scene/level/HeavyPass.h>
#include <scene/level/ScenePassMonitor.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace {

// Holds the scene for the length of a computation.
class PassHold {
public:
    explicit PassHold(std::uint8_t& flag) : m_flag(flag) { m_flag = 1; }
    ~PassHold() { m_flag = 0; }
    PassHold(const PassHold&) = delete;
    PassHold& operator=(const PassHold&) = delete;

private:
    std::uint8_t& m_flag;
};

// Runs the job through the monitor, or right here without one.
bool RunJob(ScenePassMonitor* monitor, ScenePassMonitor::Job& job) {
    return monitor ? monitor->RunThread(job) : job.work();
}

// A line naming a module: the name is the level's game text, shown decoded, escaped and cut as
// in every message, so that no name can break or flood the dialog's line.
std::string Quoted(const char* format, const std::string& name) {
    char text[512];
    std::snprintf(text, sizeof text, format, platform::gameTextForMessage(name).c_str());
    return text;
}

} // namespace

bool CZorScene2::QuickLighting(int attenuation, bool useAllLights, bool diffuse) {
    return Lighting(false, {attenuation, useAllLights, diffuse});
}

bool CZorScene2::RaytraceLighting(int attenuation, bool useAllLights, bool diffuse) {
    return Lighting(true, {attenuation, useAllLights, diffuse});
}

float CZorScene2::ShadowTransmission(CZorObject2* module, CZorPolygon2* polygon, const D3DVECTOR& origin,
                                     const D3DVECTOR& direction, float maxDistance) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    return ReferenceShadowTransmission(module, polygon, o, d, maxDistance);
}

bool CZorScene2::Lighting(bool raytrace, const LightingOptions& options) {
    // One set of workers copies the scene and then lights it.
    HeavyPass pass;
    VertexLighting lighting(*this, options, pass);
    if (!lighting.HasLights())
        return false;
    PassHold hold(m_bPassRunning);
    ScenePassMonitor* monitor = m_pPassMonitor;
    const std::size_t modules = lighting.ModuleCount();
    if (monitor) {
        monitor->SetTaskCount(1);
        monitor->SetCurrentTask(raytrace ? "Performing Full Scene Raytracing..." : "Quick Lighting Scene");
        monitor->StepTask("1/1");
        monitor->SetJobCount(static_cast<int>(modules));
    }
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t shownModule = kNone, shownDone = 0;
    ScenePassMonitor::Job job;
    job.work = [&] { return raytrace ? lighting.RunRaytrace(pass) : lighting.RunQuick(pass); };
    // The quick method has no cancel: it runs to its end whatever the dialog is told.
    job.cancel = [&] {
        if (raytrace)
            pass.Cancel();
    };
    job.setNice = [&](int nice) { return pass.SetNice(nice); };
    job.progress = [&] {
        // The module of the unit last handed out; the modules go in chain order.
        const std::size_t started = pass.UnitsStarted();
        if (started > 0) {
            const std::size_t module = lighting.ModuleOfUnit(started - 1);
            if (shownModule == kNone || module > shownModule) {
                monitor->PostJobText(Quoted("Lighting Module \"%s\"...", lighting.ModuleName(module)));
                shownModule = module;
            }
        }
        for (const std::size_t done = lighting.ModulesFinished(); shownDone < done; ++shownDone)
            monitor->PostJobStep("");
    };
    const bool finished = RunJob(monitor, job);
    if (monitor)
        job.progress();
    // Modules finished before a cancel keep their new colours.
    lighting.Apply(*this);
    return finished || !raytrace;
}

void CZorScene2::GenerateVisualModules(float range, std::int32_t /*reserved*/) {
    ScenePassMonitor* monitor = m_pPassMonitor;
    PassHold hold(m_bPassRunning);
    if (monitor) {
        monitor->SetTaskCount(3);
        monitor->SetCurrentTask("Preparing structures...");
        monitor->StepTask("1/3");
        monitor->SetJobCount(static_cast<int>(m_nModules));
    }
    // One set of workers makes the records and then searches.
    HeavyPass pass;
    VisibilityDetector detector(*this, range, pass);
    if (monitor) {
        for (std::size_t r = 0; r < detector.RecordCount(); ++r) {
            monitor->StepJob(Quoted("Preprocessing Module %s...", detector.Record(r).name));
        }
        monitor->SetCurrentTask("Searching visual modules...");
        monitor->StepTask("2/3");
        monitor->SetJobCount(static_cast<int>(detector.RecordCount()));
    }
    // A cancel during the preparation stops the search before it starts.
    if (monitor && monitor->Cancelled())
        pass.Cancel();
    ScenePassMonitor::Job job;
    job.work = [&] { return detector.Run(pass); };
    job.cancel = [&] { pass.Cancel(); };
    job.setNice = [&](int nice) { return pass.SetNice(nice); };
    // One line and one step per module as its turn comes, with the rays counted before it.
    std::size_t shownTurns = 0;
    job.progress = [&] {
        for (const std::size_t reached = detector.TurnsReached(); shownTurns < reached; ++shownTurns) {
            monitor->PostJobText(Quoted("Processing Module \"%s\"...", detector.Record(shownTurns).name));
            char rays[64];
            std::snprintf(rays, sizeof rays, "Processed Rays : %llu",
                          static_cast<unsigned long long>(detector.RaysBeforeTurn(shownTurns)));
            monitor->PostJobStep(rays);
        }
        monitor->SetJobProgress(detector.PairsDone(), detector.PairCount());
    };
    if (!RunJob(monitor, job))
        return; // cancelled: every list stays as it was
    if (monitor) {
        // The turns reached after the monitor last looked.
        job.progress();
        monitor->SetCurrentTask("Preparing objects...");
        monitor->StepTask("3/3");
        monitor->SetJobCount(static_cast<int>(detector.RecordCount()));
        for (std::size_t r = 0; r < detector.RecordCount(); ++r) {
            monitor->SetCurrentJob(Quoted("Preparing Module \"%s\"...", detector.Record(r).name));
            monitor->StepJob("");
        }
    }
    detector.Apply(*this);
}
