#pragma once

// The work of render-panes, open to its tests: bind the game-file libraries, load a level on
// the view's device, draw the four panes (or a game frame) and time the redraws.

#include <QImage>
#include <string>
#include <vector>

class CSceneView;
class CZorScene2;

namespace renderpanes {

struct Options {
    std::string level;
    int width = 1280;
    int height = 1024;
    std::string out;
    bool game = false;
    std::string gameFolder; // empty: found from the level's place or beside the program
    int redraws = 7;
};

// Reads the command line; false with a message in `error` for a wrong one.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// The game folder for a level: the nearest folder above the level holding a "graphics"
// folder, else "../demo-game" beside the program's folder.
std::string FindGameFolder(const std::string& level);

// The fourteen icon images copied out of Hidebank for the billboards (once per run); false
// when the library cannot be loaded.
bool LoadIconImages();

// The selection's highlight as the editor shows it.
void InstallHighlightMaterial();

// A view of the size, with its windowed context made. NULL (and a reason) on failure.
CSceneView* MakeView(int width, int height, std::string& error);

// The level read from a file onto the view's device (the caller owns it); NULL with a reason
// on failure.
CZorScene2* LoadLevel(CSceneView& view, const std::string& path, std::string& error);

// Has the view draw the scene (which stays the caller's). Returns the image the window shows
// and the median time of `redraws` full redraws in milliseconds.
struct Result {
    QImage image;
    double medianMs = 0;
    std::vector<double> timesMs;
};
Result Render(CSceneView& view, CZorScene2* scene, bool game, int redraws);

} // namespace renderpanes
