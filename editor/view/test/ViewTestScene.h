#pragma once

// A small level made in code for the view's drawing tests: one square wall module of side
// 4000 in the plane z = 0 seen by a camera on +z (the view's up is -y, as the game's levels
// are wound), textured with a plain red image, and a player-start marker (an icon) standing
// beside it.

struct IDirect3DDevice7;
class CZorScene2;

namespace viewtest {

inline constexpr float kWallHalf = 2000.0f;
inline constexpr float kMarkerX = 3500.0f;

// The scene on `device`; with `marker` the player start stands at (kMarkerX, 0, 0).
CZorScene2* MakeWallScene(IDirect3DDevice7* device, bool marker = true);

} // namespace viewtest
