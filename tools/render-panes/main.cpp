// render-panes: draws a level the way the editor's view shows it, without a display, and
// writes the picture.
//
//   render-panes LEVEL --size WxH --out FILE.png [--game] [--game-folder DIR] [--redraws N]

#include "RenderPanes.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <platform/CLocaleFormat.h>
#include <platform/FileSizeSignal.h>
#include <platform/Prompts.h>
#include <scene/TextureImages.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <tools/ImageFile.h>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <view/SceneView.h>

namespace {

const toolcli::Program kProgram{
    "render-panes",
    "usage: render-panes LEVEL --size WxH --out FILE.png [--game] [--game-folder DIR] [--redraws N]\n"
    "Draws a level's four panes (or, with --game, the game view) the way the editor shows\n"
    "them, without a display, writes the picture and prints the median redraw time.\n"
    "  --size WxH        the view's size, 16 to 8192 each way\n"
    "  --out FILE.png    where the picture goes\n"
    "  --game            the game view instead of the four panes\n"
    "  --game-folder DIR the game folder of the level's textures (default: found above LEVEL)\n"
    "  --redraws N       redraws timed, 1 to 1000\n"
    "  --help, --version\n"};

// Nobody is there to answer: every message goes to stderr and is answered as its default;
// every dialog is cancelled.
class StderrPrompts : public platform::ui::PromptBackend {
public:
    int messageBox(QWidget*, const std::string& text, const std::string&, UINT type) override {
        std::fprintf(stderr, "render-panes: message: %s\n", text.c_str());
        return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
    bool fileDialog(QWidget*, const platform::ui::FileDialogRequest&,
                    platform::ui::FileDialogResult&) override {
        return false;
    }
    bool browseFolder(QWidget*, const platform::ui::FolderRequest&, std::string&) override { return false; }
    bool chooseColour(QWidget*, COLORREF&) override { return false; }
    bool chooseFont(QWidget*, platform::ui::FontChoice&) override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // As every tool's command line does (this one is read by its own parser): a write past the
    // file-size limit fails with "File too large" instead of killing the tool.
    platform::ignoreFileSizeSignal();
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(kProgram.usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            toolcli::printVersion(kProgram);
            return 0;
        }
    }
    renderpanes::Options options;
    std::string error;
    if (!renderpanes::ParseArguments(args, options, error))
        return toolcli::printUsageError(kProgram, error);
    // The picture never replaces the level it shows, and goes only into a file.
    if (const std::string same = toolcli::outputIsAnInput(options.out, {options.level}); !same.empty())
        return toolcli::printUsageError(kProgram, same);
    if (const std::string refused = toolcli::outputRefused(options.out); !refused.empty()) {
        std::fprintf(stderr, "render-panes: %s\n", refused.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    platform::ui::setPromptBackend(std::make_shared<StderrPrompts>());

    const std::string gameFolder =
        options.gameFolder.empty() ? renderpanes::FindGameFolder(options.level) : options.gameFolder;
    SetSceneGameFolder(gameFolder);

    std::unique_ptr<CSceneView> view(renderpanes::MakeView(options.width, options.height, error));
    if (!view) {
        std::fprintf(stderr, "render-panes: %s\n", error.c_str());
        return 1;
    }
    // The view points at the scene it draws: it lets go of the scene (ReleaseDevices) before the
    // scene is deleted, whatever ends the run.
    std::unique_ptr<CZorScene2> scene(renderpanes::LoadLevel(*view, options.level, error));
    if (!scene) {
        std::fprintf(stderr, "render-panes: %s\n", error.c_str());
        return 1;
    }
    renderpanes::InstallHighlightMaterial();
    const renderpanes::Result result = renderpanes::Render(*view, scene.get(), options.game, options.redraws);
    view->ReleaseDevices();
    scene.reset();
    if (result.image.isNull()) {
        std::fprintf(stderr, "render-panes: cannot write %s: nothing was drawn\n", options.out.c_str());
        return 1;
    }
    if (std::string why; !toolcli::writePngFile(options.out, result.image, why)) {
        std::fprintf(stderr, "render-panes: cannot write %s: %s\n", options.out.c_str(), why.c_str());
        return 1;
    }
    // With a point whatever the user's locale (Qt set it): scripts read these figures.
    std::fputs(
        platform::formatInCLocale("%s %dx%d: %s redraw median %.2f ms over %zu redraws (game folder %s)\n",
                                  options.level.c_str(), options.width, options.height,
                                  options.game ? "game frame" : "four-pane", result.medianMs,
                                  result.timesMs.size(), gameFolder.c_str())
            .c_str(),
        stdout);
    return 0;
}
