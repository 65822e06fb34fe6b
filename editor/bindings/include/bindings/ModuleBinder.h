#pragma once

// The one binder of the module slots. The program loads each library itself (with its own
// messages when one is missing) and hands the module here; the command-line tools, benchmarks
// and tests call BindGameLibraries, which loads Treeloom and Packwell from the program's folder
// and binds them the same way. Every Bind fills the slots of one library, every Unbind empties
// them again: a slot whose library or entry point is missing stays NULL.

#include <Treeloom.h>
#include <packwell/Packwell.h>
#include <platform/ModuleLoader.h>

namespace bindings {

// Starts Treeloom (TreeloomInit into `table`, whose size word is set here) and fills its slots.
// False when the module or its entry point is missing or refuses to start.
bool BindTreeloom(HMODULE module, TREELOOMEXPORT& table);
// Starts Packwell (InitHelperDLL into `table`, size word set here) and fills its seventeen slots.
bool BindPackwell(HMODULE module, PACKWELLEXPORT& table);
// AnimateWindow from user32, else from Qximg32; QxTransparentBlt from Qximg32.
void BindWindowHelpers(HMODULE user32, HMODULE qximg32);
void BindTallyglass(HMODULE module);
void BindSkinwright(HMODULE module);
void BindVitrine(HMODULE module);
void BindSheetmill(HMODULE module);
void BindHidebank(HMODULE module);

void UnbindTreeloom();
void UnbindPackwell();
void UnbindWindowHelpers();
void UnbindTallyglass();
void UnbindSkinwright();
void UnbindVitrine();
void UnbindSheetmill();
void UnbindHidebank();

// Loads Treeloom and Packwell from the program's folder (once), starts them and binds their
// slots. The slots are bound again on every call, since a test may have emptied them. False when
// a library or one of its entry points is missing or refuses to start.
bool BindGameLibraries();
// Packwell's table as the last successful BindGameLibraries filled it (all NULL before).
const PACKWELLEXPORT& BoundPackwellTable();

} // namespace bindings
