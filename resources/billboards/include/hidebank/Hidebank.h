#pragma once

#include <platform/PlatformApi.h>
#include <platform/WinTypes.h>

// Hidebank: the icon images drawn on the billboards of placed items. A host binds the two
// entry points by name ("Hidebank.dll" through the module loader) and copies an image out:
//
//     DWORD size = GetTextureSize("LightSource");
//     if (size) { BYTE* image = new BYTE[size]; LoadTexture("LightSource", &image, size); }
//
// Each image is a whole DDS file (see hidebank/DdsImage.h for its layout).

// Byte size of the image of a billboard type; 0 for an unknown name or a missing image.
QM_EXPORT DWORD GetTextureSize(const char* typeName);

// Copies the whole image of a billboard type into *buffer, which holds bufferSize bytes.
// False, with nothing written, for a NULL buffer, an unknown name, a missing image, or a
// buffer smaller than GetTextureSize of the name.
QM_EXPORT bool LoadTexture(const char* typeName, BYTE** buffer, DWORD bufferSize);

using PFN_GetTextureSize = DWORD (*)(const char* typeName);
using PFN_LoadTexture = bool (*)(const char* typeName, BYTE** buffer, DWORD bufferSize);
