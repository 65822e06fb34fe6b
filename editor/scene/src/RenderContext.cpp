/*
 * Defines the global render context and render statistics objects.
 */
#include <scene/RenderContext.h>

RENDERCONTEXT g_RenderContext;
RENDERSTATS g_RenderStats;
