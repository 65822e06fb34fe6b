#pragma once

#include <cstdint>
#include <scene/RenderFlags.h>

// The selection flags of every pick.
inline constexpr std::uint32_t SEL_INTERSECT = 0x20;
inline constexpr std::uint32_t SEL_ADD = 0x40;
inline constexpr std::uint32_t SEL_SUBTRACT = 0x80;
inline constexpr std::uint32_t SEL_MODEMASK = 0xE0;
inline constexpr std::uint32_t SEL_POLYGONS = 0x100;
inline constexpr std::uint32_t SEL_OBJECTS = 0x200;
inline constexpr std::uint32_t SEL_GENERATORS = 0x1000;
inline constexpr std::uint32_t SEL_LIGHTS = 0x2000;

// The eye point for drawing an item in an orthographic pane: the item's position plus the
// unit vector of the pane's view flag (a later flag wins). Without any of the six flags (the
// perspective pane) the given eye point is kept.
void EyeForView(const float position[3], std::uint32_t viewFlags, const float eye[3], float out[3]);
