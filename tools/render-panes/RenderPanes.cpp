/*
 * Each function here is one step of rendering a level and timing it: reading the command line into
 * Options, finding a game folder, loading the billboard icon images, setting the highlight
 * material, building an off-screen view with a device, reading a level onto it, and drawing.
 * LoadLevel takes the device from g_pD3DDevice and the sound object from the view, so it follows
 * MakeView. Several steps write process-wide state (the billboard textures, the render-state
 * cache, the highlight material), so their effects outlast the call. Render leaves the scene with
 * the caller, while LoadLevel hands ownership to it.
 */
#include "RenderPanes.h"

#include <QElapsedTimer>
#include <Treeloom.h>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <filesystem>
#include <hidebank/Hidebank.h>
#include <memory>
#include <packwell/Packwell.h>
#include <platform/ModuleLoader.h>
#include <scene/RenderContext.h>
#include <scene/TextureImages.h>
#include <scene/items/BillboardTextures.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorScene2.h>
#include <tools/ToolCli.h>
#include <view/SceneView.h>

namespace fs = std::filesystem;

namespace renderpanes {

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // value consumes the next argument by advancing i, so the loop skips it. At the end of the
        // list it sets error and returns null.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--size") {
            const std::string* v = value("--size");
            if (!v)
                return false;
            int w = 0, h = 0;
            std::string size = *v;
            // Only the first upper-case X is folded to x before parsing, so "800X600" reads as 800
            // by 600.
            if (const std::size_t x = size.find('X'); x != std::string::npos)
                size[x] = 'x';
            if (!toolcli::parseSize(size.c_str(), 16, 8192, w, h)) {
                error = "--size wants WxH between 16 and 8192, not " + *v;
                return false;
            }
            options.width = w;
            options.height = h;
        } else if (a == "--out") {
            const std::string* v = value("--out");
            if (!v)
                return false;
            options.out = *v;
        } else if (a == "--game-folder") {
            const std::string* v = value("--game-folder");
            if (!v)
                return false;
            options.gameFolder = *v;
        } else if (a == "--redraws") {
            const std::string* v = value("--redraws");
            if (!v)
                return false;
            if (!toolcli::parseInteger(v->c_str(), 1, 1000, options.redraws)) {
                error = "--redraws wants 1 to 1000";
                return false;
            }
        } else if (a == "--game") {
            options.game = true;
        } else if (!a.empty() && a[0] == '-') {
            error = toolcli::unknownOptionMessage(a);
            return false;
        } else if (options.level.empty()) {
            // The first argument that is not an option is the level; a second one is an error.
            options.level = a;
        } else {
            error = "more than one level given";
            return false;
        }
    }
    // --out has no default, so every run must name both a level and an output file.
    if (options.level.empty() || options.out.empty()) {
        error = "a level and --out FILE.png are needed";
        return false;
    }
    return true;
}

std::string FindGameFolder(const std::string& level) {
    std::error_code ec;
    // Errors go to ec and are not checked: a failing absolute() gives an empty path, so the loop
    // is skipped and the fallback is used.
    fs::path at = fs::absolute(fs::path(level), ec).parent_path();
    // Walks up from the level's folder. The root check is needed because a root's parent_path is
    // the root itself, which never becomes empty.
    for (; !at.empty(); at = at.parent_path()) {
        if (fs::is_directory(at / "graphics", ec))
            return at.string();
        if (at == at.root_path())
            break;
    }
    // The fallback is built by joining paths and normalising lexically, so ".." is resolved
    // without touching the disk.
    return (fs::path(platform::executableFolder()) / ".." / "demo-game").lexically_normal().string();
}

bool LoadIconImages() {
    // Both statics live for the whole run: g_BillboardTextures keeps raw pointers into these
    // buffers, so they must not be freed.
    static platform::Module hidebank("Hidebank.dll");
    static std::vector<std::unique_ptr<BYTE[]>> images;
    // Once any image has loaded, later calls return at once; if none loaded, each call tries
    // again.
    if (!images.empty())
        return true;
    if (!hidebank)
        return false;
    auto size = hidebank.function<PFN_GetTextureSize>("GetTextureSize");
    auto load = hidebank.function<PFN_LoadTexture>("LoadTexture");
    if (!size || !load)
        return false;
    for (int slot = 0; slot < kBillboardTextureCount; ++slot) {
        const DWORD bytes = size(g_BillboardTypeNames[slot]);
        // A name whose size is zero, or whose load fails, is skipped, and its slot keeps what it
        // held before.
        if (bytes == 0)
            continue;
        auto image = std::make_unique<BYTE[]>(bytes);
        BYTE* at = image.get();
        if (!load(g_BillboardTypeNames[slot], &at, bytes))
            continue;
        g_BillboardTextures[slot].pImage = image.get();
        g_BillboardTextures[slot].dwImageSize = bytes;
        images.push_back(std::move(image));
    }
    // True when at least one slot got an image, so a partial set counts as success.
    return !images.empty();
}

void InstallHighlightMaterial() {
    // Static, so the pointer passed on stays valid after the function returns; the colours are set
    // again on each call.
    static D3DMATERIAL7 highlight{};
    highlight.diffuse = {1.0f, 1.0f, 0.0f, 1.0f};
    highlight.ambient = {1.0f, 1.0f, 0.0f, 1.0f};
    highlight.emissive = {1.0f, 1.0f, 0.0f, 1.0f};
    SetHighlightMaterial(&highlight);
}

CSceneView* MakeView(int width, int height, std::string& error) {
    LoadIconImages(); // before the device, which makes the icon surfaces from them
    // The render-state cache describes the device of a view made before; this view's device is
    // new, and a scene made by hand on it never passes through SetDevice to read it again.
    g_RenderContext = RENDERCONTEXT{};
    auto* view = new CSceneView();
    view->resize(width, height);
    // Shown off-screen so that the view hears its size as a window would.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    // On failure the view is deleted here, so the caller only ever receives a view that has a
    // context.
    if (!view->CreateDeviceContext(false)) {
        error = "the view could not make its 3D context";
        delete view;
        return nullptr;
    }
    return view;
}

CZorScene2* LoadLevel(CSceneView& view, const std::string& path, std::string& error) {
    // Binding is attempted on every load, and both named libraries must bind before a level can be
    // read.
    if (!bindings::BindGameLibraries()) {
        error = "Treeloom or Packwell could not be loaded";
        return nullptr;
    }
    scene::LevelRead level = scene::ReadLevelFile(path, g_pD3DDevice, view.m_pDirectSound);
    // On failure, error reads "reason (name)"; the returned pointer is whatever the read left in
    // level.scene.
    if (!level)
        error = level.reason + " (" + scene::LevelFileErrorName(level.error) + ")";
    return level.scene.release();
}

Result Render(CSceneView& view, CZorScene2* scene, bool game, int redraws) {
    Result result;
    view.m_pScene = scene;
    // In the four-pane mode the panes are reset only when there is a scene to frame.
    if (scene && !game) {
        view.ResetPanes();
    }
    // Game mode lays one pane over the whole view and sets its projection and view matrix before
    // drawing; the flag is cleared again at the end.
    if (game) {
        view.m_bGameMode = true;
        view.LayoutPanes(0, 0, view.width(), view.height());
        if (scene)
            scene->PrepareGameMode();
        view.SetupProjection(view.m_gamePane);
        view.SetupViewMatrix(view.m_gamePane);
    }
    view.RenderAll(true, 0, true); // the first frame makes the textures' device copies
    QElapsedTimer timer;
    // Only redraws after the first frame are timed. With redraws 0 the list stays empty and
    // medianMs is 0.
    for (int i = 0; i < redraws; ++i) {
        timer.start();
        view.RenderAll(true, 0, true);
        result.timesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = result.timesMs;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this takes the upper middle: of 4 sorted times, index 2. With the default
    // 7 it is the fourth.
    result.medianMs = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    // The image is taken before the game-mode state is released.
    result.image = view.displayedImage();
    if (game) {
        // FreeModuleStateBlocks undoes the PrepareGameMode call made above.
        if (scene)
            scene->FreeModuleStateBlocks();
        view.m_bGameMode = false;
    }
    return result;
}

} // namespace renderpanes
