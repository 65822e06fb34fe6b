#pragma once

// Marks what the platform library exports; everything else in it stays hidden.
#define QM_PLATFORM_API __attribute__((visibility("default")))

// Marks the plain C entry points of the system's own libraries.
#define QM_EXPORT extern "C" __attribute__((visibility("default")))
