#pragma once

// Copies of the selected-polygon set the editor hands to the modules. A copy is laid out and
// allocated like the editor's own set (C heap, one block per array and text), so either side
// frees it the same way; its image records share the source's bitmaps.

#include <scene/level/PolySet.h>

namespace modulekit {

// A deep copy: every array and text duplicated, each polygon's image pointer re-pointed at the
// copy's record of the same index. NULL for a NULL set or when memory ran out (nothing leaks).
POLYSET* CopyPolySet(const POLYSET* source);
// The index of `image` in the set's image table; -1 for an empty table or a foreign pointer.
int FindPolySetImage(const POLYSET* set, const POLYIMAGE* image);
// Frees a set made by CopyPolySet (or by the editor): arrays and texts, never the bitmaps.
void FreePolySetCopy(POLYSET* set);

} // namespace modulekit
