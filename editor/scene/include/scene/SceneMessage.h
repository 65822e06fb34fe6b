#pragma once

// The scene's own messages ("BmpHelper" and its neighbours) go through this hook so the
// application can show them in its message boxes. Without a hook the text goes to the debug
// output and the answer is IDOK: nothing in the scene ever waits for a person.

#include <platform/WinTypes.h>

using SceneMessageHook = int (*)(void* context, const char* text, const char* caption, UINT type);

// Installs the hook (NULL restores the debug output); returns the previous one.
SceneMessageHook SetSceneMessageHook(SceneMessageHook hook, void* context = nullptr);
// Shows a message through the hook; MB_OK style unless given.
int SceneMessageBox(const char* text, const char* caption, UINT type = 0);
