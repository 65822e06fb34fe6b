#pragma once

/* The prompts a library without a user interface of its own may need (a message box, a
   folder question), as plain C function pointers. The host program fills the record from
   its prompt service and hands it to the library, so the library's questions are answered
   the same way as the program's own, scripted ones included. */

#include <platform/WinTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Shows `text` with `caption` and the MB_* flags `type`; returns the IDOK/IDYES/... answer. */
typedef int (*QmMessageBoxHook)(void* context, const char* text, const char* caption, UINT type);
/* Asks for a folder under `title`, starting at `path` when it is not empty; on IDOK the chosen
   folder is written to `path` (at most `size` bytes with the terminating zero). Returns IDOK
   or IDCANCEL (IDCANCEL also when the folder does not fit). */
typedef int (*QmBrowseFolderHook)(void* context, const char* title, char* path, DWORD size);

typedef struct QmPromptHooks {
    DWORD dwSize; /* sizeof(QmPromptHooks) */
    void* context;
    QmMessageBoxHook messageBox;
    QmBrowseFolderHook browseFolder;
} QmPromptHooks;

#ifdef __cplusplus
}
#endif
