// The modules of the layer. A later module adds its definition function here.
#include "kernel/module_table.h"

#include <iterator>
#include <vector>

namespace platform {

namespace {
constexpr ModuleDefinitionFunction kLayerModules[] = {
    Kernel32Module,
    Advapi32Module,
    Secur32Module,
    SecurityModule,
};
} // namespace

// The window layer's modules when the program links it (window.cmake keeps the definition in the link).
extern "C" [[gnu::weak]] std::span<const ModuleDefinitionFunction> platform_window_modules();

std::span<const ModuleDefinitionFunction> LayerModules()
{
    static const std::vector<ModuleDefinitionFunction> modules = [] {
        std::vector<ModuleDefinitionFunction> all(std::begin(kLayerModules), std::end(kLayerModules));
        if (platform_window_modules) {
            const std::span<const ModuleDefinitionFunction> window = platform_window_modules();
            all.insert(all.end(), window.begin(), window.end());
        }
        return all;
    }();
    return modules;
}

} // namespace platform
