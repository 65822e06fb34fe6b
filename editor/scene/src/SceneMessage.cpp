/*
 * Sends scene messages to a hook when one is set; otherwise writes "caption: text" to debug output
 * and returns 1, as if OK were pressed.
 */
#include <platform/DebugOutput.h>
#include <scene/SceneMessage.h>
#include <string>

namespace {

SceneMessageHook g_hook = nullptr;
void* g_hookContext = nullptr;

} // namespace

// Returns the previous hook so that a caller can put it back, though the previous context is
// replaced and not returned.
SceneMessageHook SetSceneMessageHook(SceneMessageHook hook, void* context) {
    SceneMessageHook previous = g_hook;
    g_hook = hook;
    g_hookContext = context;
    return previous;
}

int SceneMessageBox(const char* text, const char* caption, UINT type) {
    if (g_hook)
        return g_hook(g_hookContext, text ? text : "", caption ? caption : "", type);
    std::string line = caption ? caption : "";
    line += ": ";
    line += text ? text : "";
    line += "\n";
    OutputDebugStringA(line.c_str());
    return 1; // IDOK
}
