// The modules of the layer. A later module adds its definition function here.
#include "kernel/module_table.h"

namespace platform {

namespace {
constexpr ModuleDefinitionFunction kLayerModules[] = {
    Kernel32Module,
    Advapi32Module,
    Secur32Module,
    SecurityModule,
};
} // namespace

std::span<const ModuleDefinitionFunction> LayerModules() { return kLayerModules; }

} // namespace platform
