// The modules of the window layer, found by LoadLibrary beside the kernel's own.
#pragma once

#include "kernel/module_table.h"

namespace platform::window {

const ModuleDefinition& Comctl32Module();
const ModuleDefinition& Shell32Module();
const ModuleDefinition& UxthemeModule();
const ModuleDefinition& RichEdit20Module();

} // namespace platform::window
