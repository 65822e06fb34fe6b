#pragma once

// The application's global entry-point slots: one function pointer per entry point of the
// system's libraries and the outside modules the editor binds at start-up. Only the binder
// (bindings/ModuleBinder.h) writes them, for the program at start-up and for the tools and
// tests; every user tests its slot, and an empty slot makes the operation do nothing and
// report failure.
//
// The Treeloom and Packwell slots are filled from the libraries' function tables by
// BindTreeloomSlots and BindPackwellSlots; the rest come from plain look-ups by name.

#include <Treeloom.h>
#include <cstdint>
#include <packwell/Packwell.h>
#include <platform/WinTypes.h>

#ifndef QM_WIN_HWND_DEFINED
#define QM_WIN_HWND_DEFINED
struct HWND__;
using HWND = HWND__*;
#endif
struct HDC__;
using HDC = HDC__*;
struct IDirectDrawSurface7;
struct POLYSET;

// Entry points of the modules that have no header of their own in this tree.
using PFN_AnimateWindow = BOOL (*)(HWND window, DWORD time, DWORD flags);
using PFN_QxTransparentBlt = BOOL (*)(HDC dest, int destX, int destY, int destWidth, int destHeight,
                                      HDC source, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                      UINT transparentColour);
using PFN_TallyglassCall = BOOL (*)();
using MODULESTATUSCALLBACK = void (*)(const char* text);
using PFN_ModuleInitialize = BOOL (*)(MODULESTATUSCALLBACK callback);
using PFN_ModuleRegisterControls = BOOL (*)();
using PFN_OpenTextureStudio = POLYSET* (*)(HWND parent, POLYSET* set);
using PFN_DisplayTextureStudio = std::uint8_t (*)(POLYSET** result);
using PFN_CloseTextureStudio = void (*)();
using PFN_OpenRIMTexturePath = DWORD (*)(char* name, char* path, DWORD size[2], void** bitmap);
using PFN_OpenObjectGallery = BOOL (*)(HWND parent);
using PFN_DisplayObjectGallery = BOOL (*)(POLYSET* set, DWORD* value);
using PFN_CloseObjectGallery = BOOL (*)(DWORD value);
using PFN_WriteSurfaceToDisk = DWORD (*)(IDirectDrawSurface7* surface, DWORD width, DWORD height,
                                         DWORD bitsPerPixel);
using PFN_GetTextureSize = DWORD (*)(const char* typeName);
using PFN_LoadTexture = bool (*)(const char* typeName, BYTE** buffer, DWORD bufferSize);

// Platform and outside modules.
extern PFN_AnimateWindow g_pfnAnimateWindow;
extern PFN_QxTransparentBlt g_pfnQxTransparentBlt;
extern PFN_TallyglassCall g_pfnInitializeTallyglass;
extern PFN_TallyglassCall g_pfnShowTallyglass;
extern PFN_TallyglassCall g_pfnHideTallyglass;

// Packwell (eighteen entries of its function table).
extern PFN_CreateFFLFile g_pfnCreateFFLFile;
extern PFN_CloseFFLFile g_pfnCloseFFLFile;
extern PFN_GetFirstFFLFilePosition g_pfnGetFirstFFLFilePosition;
extern PFN_GetNextFFLFile g_pfnGetNextFFLFile;
extern PFN_GetFirstFFLFilePosition g_pfnGetFirstFFLFileInfoPosition;
extern PFN_GetNextFFLFileInfo g_pfnGetNextFFLFileInfo;
extern PFN_GetFFLArchiveName g_pfnGetFFLArchiveName;
extern PFN_DecompressRIF g_pfnDecompressRIF;
extern PFN_CompressRIF g_pfnCompressRIF;
extern PFN_CompressRIM g_pfnCompressRIM;
extern PFN_DecompressRIFFile g_pfnDecompressRIFFile;
extern PFN_ReleaseMemory g_pfnReleaseMemory;
extern PFN_CompressRIFFile g_pfnCompressRIFFile;
extern PFN_GetRIMFileInfo g_pfnGetRIMFileInfo;
extern PFN_DecompressRIM g_pfnDecompressRIM;
extern PFN_CloseRIMHandle g_pfnCloseRIMHandle;
// Why the last call failed, or why a picture came back damaged (error 1009).
extern PFN_GetLastErrorInfo g_pfnGetLastErrorInfo;
extern PFN_GetZorFolder g_pfnGetZorFolder;

// Treeloom (ten entries of its function table, and the bounded parser).
extern PFN_ParseRif g_pfnParseRif;
extern PFN_ParseRifBuffer g_pfnParseRifBuffer;
extern PFN_CompileRif g_pfnCompileRif;
extern PFN_ReleaseBuffer g_pfnReleaseBuffer;
extern PFN_CreateRifItem g_pfnCreateRifItem;
extern PFN_InsertRifItem g_pfnInsertRifItem;
extern PFN_DeleteRifItem g_pfnDeleteRifItem;
extern PFN_GetRifItemData g_pfnGetRifItemData;
extern PFN_FindFirstRifItem g_pfnFindFirstRifItem;
extern PFN_FindNextRifItem g_pfnFindNextRifItem;
extern PFN_GetRebShapeData g_pfnGetRebShapeData;
// The walk over a whole tree that tells which chunks of a level the model does not keep.
extern PFN_GetRifItemName g_pfnGetRifItemName;
extern PFN_GetRifItem g_pfnGetChildRifItem;
extern PFN_GetRifItem g_pfnGetNextRifItem;

// Skinwright.
extern PFN_ModuleInitialize g_pfnSkinwrightInitialize;
extern PFN_ModuleRegisterControls g_pfnSkinwrightRegisterControls;
extern PFN_OpenTextureStudio g_pfnOpenTextureStudio;
extern PFN_DisplayTextureStudio g_pfnDisplayTextureStudio;
extern PFN_CloseTextureStudio g_pfnCloseTextureStudio;
extern PFN_OpenRIMTexturePath g_pfnOpenRIMTexturePath;

// Vitrine.
extern PFN_ModuleInitialize g_pfnVitrineInitialize;
extern PFN_ModuleRegisterControls g_pfnVitrineRegisterControls;
extern PFN_OpenObjectGallery g_pfnOpenObjectGallery;
extern PFN_DisplayObjectGallery g_pfnDisplayObjectGallery;
extern PFN_CloseObjectGallery g_pfnCloseObjectGallery;

// Sheetmill and Hidebank.
extern PFN_WriteSurfaceToDisk g_pfnWriteSurfaceToDisk;
extern PFN_LoadTexture g_pfnLoadTexture;
extern PFN_GetTextureSize g_pfnGetTextureSize;

// Copies the Treeloom entries of a table TreeloomInit filled. A table too short for an entry
// leaves its slot empty (a table without the bounded parser leaves g_pfnParseRifBuffer NULL).
void BindTreeloomSlots(const TREELOOMEXPORT* table);
// Copies the eighteen Packwell entries of a table InitHelperDLL filled, by the table's
// variant (dwSize): the full table, the two shorter ones that drop entries at the end, and
// the short one of its own order. Any other size fills nothing.
void BindPackwellSlots(const PACKWELLEXPORT* table);
// Empties every slot of the two libraries.
void ClearTreeloomSlots();
void ClearPackwellSlots();
