#pragma once

#include <platform/PlatformApi.h>

// Marks what the graphics library exports; everything else in it stays hidden.
#define QM_GFX_API __attribute__((visibility("default")))
#define QM_GFX_EXPORT extern "C" __attribute__((visibility("default")))

#include <cstdint>

using ULONG = std::uint32_t;
