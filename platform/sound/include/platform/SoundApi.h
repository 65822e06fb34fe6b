#pragma once

#include <platform/PlatformApi.h>

// Marks what the sound library exports; everything else in it stays hidden.
#define QM_SOUND_API __attribute__((visibility("default")))
#define QM_SOUND_EXPORT extern "C" __attribute__((visibility("default")))
