#pragma once

#include <platform/ModuleLoader.h>
#include <skinwright/PackwellBinding.h>
#include <string>

// The demo game folder written for this run.
const std::string& TestGameFolder();

// Packwell as the module binds it: the shared library beside the tests, by name.
struct BoundPackwell {
    platform::Module module{"Packwell.dll"};
    PackwellBinding binding;
    BoundPackwell() { binding.Bind(module.handle()); }
};
