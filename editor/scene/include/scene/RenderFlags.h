#pragma once

#include <cstdint>

// The render flags the view builds per pane or game frame and hands to every drawing entry
// point of the scene, its textures and its items.
inline constexpr std::uint32_t RF_INTERACTIVE = 0x1;
inline constexpr std::uint32_t RF_FULLLIGHTING = 0x2;
inline constexpr std::uint32_t RF_COMPLETESCENE = 0x4;
inline constexpr std::uint32_t RF_WIREFRAME = 0x8;
inline constexpr std::uint32_t RF_FULLTEXTURING = 0x10;
inline constexpr std::uint32_t RF_PERSPECTIVE = 0x4000;
inline constexpr std::uint32_t RF_VIEW_TOP = 0x8000;
inline constexpr std::uint32_t RF_VIEW_BOTTOM = 0x10000;
inline constexpr std::uint32_t RF_VIEW_LEFT = 0x20000;
inline constexpr std::uint32_t RF_VIEW_RIGHT = 0x40000;
inline constexpr std::uint32_t RF_VIEW_FRONT = 0x80000;
inline constexpr std::uint32_t RF_VIEW_REAR = 0x100000;
inline constexpr std::uint32_t RF_HIDEMODULES = 0x200000;
inline constexpr std::uint32_t RF_HIDEOBJECTS = 0x400000;
inline constexpr std::uint32_t RF_HIDESTATICLIGHTS = 0x800000;
inline constexpr std::uint32_t RF_HIDEDYNAMICLIGHTS = 0x1000000;
inline constexpr std::uint32_t RF_HIDEGENERATORS = 0x2000000;
inline constexpr std::uint32_t RF_HIDESOUNDS = 0x4000000;
inline constexpr std::uint32_t RF_VISUALMODULES = 0x8000000;
inline constexpr std::uint32_t RF_ADJACENTMODULES = 0x10000000;
inline constexpr std::uint32_t RF_VISIBILITYCHECKS = 0x80000000u;
