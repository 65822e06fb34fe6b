#pragma once

// The scripted driver's steps that act like a person at the view: clicks, drags and the wheel
// in a pane with modifiers, the context menu, game keys held for a number of frames, and
// reading back the selection, the selected items' positions and the camera. Points in a pane
// are fractions of its drawing area ("0.5 0.5" is its centre); panes are 0 to 3 or their
// titles ("front", "top", ...); modifiers are any of "shift", "ctrl" and "alt" at the end.
//
//   click PANE FX FY [mods]     wheel PANE FX FY NOTCHES [mods]
//   rclick PANE FX FY (the context menu opens; the steps after it run while it is open)
//   down PANE FX FY [mods]      move PANE FX FY [mods] up PANE FX FY [mods]
//   drag PANE FX0 FY0 FX1 FY1 [mods]                   (down, eight moves, up)
//   hold KEY FRAMES (a game key, by its DirectInput name without "DIK_", held for that many
//   idle frames, then released for one)           press KEY (held for five frames)
//   menu-key KEY (Escape, Return, Down, ... or a character, to the open popup menu)
//   camera (logs "camera: x y z dx dy dz")        selection (logs every selected item)
//   current-module (logs "current-module: NAME", the module the panes name)
//   panes (logs "pane: N TITLE shown|hidden LEFT TOP RIGHT BOTTOM" for each editor pane)
//   object NAME (logs "object: NAME at x y z")
//   expect-game-mode 0|1   expect-navigation 0|1  expect-pane N TEXT (a status pane's text; TEXT* a prefix)
//   profile SECTION|NAME|VALUE (an integer setting)       screenshot-screen FILE.png
//   count-screen-pixels RRGGBB (the screen's pixels of a colour as shown, logs "screen-pixels: RRGGBB N")
//   expect-window TITLE (a shown window no modal loop runs, such as the gamma dialog over game
//   mode; logs "window: TITLE")   window-key TITLE|KEY (Escape or Return, given to that window)
//   pane-box PANE (logs "pane-box: PANE left top right bottom", its drawing area in the
//   coordinates of the window's screenshot)

#include <functional>
#include <string>

class CMainFrame;

namespace shell {

struct ScriptContext {
    CMainFrame& frame;
    std::function<void(const std::string& kind, const std::string& text)> log;
    std::function<void(const std::string& why)> fail;
};

// Runs `verb` when it is one of these steps: true when it was (with `ok` telling whether it
// succeeded), false for a verb of another kind.
bool RunInputStep(ScriptContext& context, const std::string& verb, const std::string& rest, bool& ok);

} // namespace shell
