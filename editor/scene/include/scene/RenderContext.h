#pragma once

#include <cstdint>
#include <platform/WinTypes.h>

class CZorObject2;
struct IDirectDrawSurface7;

// The game-mode render context: pointers into the scene being drawn and the render-state
// caches that keep redundant state changes off the device.
struct RENDERCONTEXT {
    float* pCameraPosition = nullptr;
    float* pViewDirection = nullptr;
    float* pVelocity = nullptr;
    float* pThrust = nullptr;
    float* pListenerFront = nullptr;
    float* pListenerTop = nullptr;
    float* pRegionMax = nullptr;
    float* pRegionMin = nullptr;
    CZorObject2* pCurrentModule = nullptr;
    // Caches: the last texture handed to the device (NULL = none) and the last values set.
    IDirectDrawSurface7* pBoundTexture = nullptr;
    DWORD dwCullMode = 0;
    DWORD dwAlphaBlending = 0;
    DWORD dwColorOp0 = 0;
};

// The five counters of the game overlay.
struct RENDERSTATS {
    DWORD dwPolygons = 0;
    DWORD dwVertices = 0;
    DWORD dwObjects = 0;
    DWORD dwStaticLights = 0;
    DWORD dwDynamicLights = 0;
};

extern RENDERCONTEXT g_RenderContext;
extern RENDERSTATS g_RenderStats;
