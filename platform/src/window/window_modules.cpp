// The list of the window layer's modules. The kernel's module table takes it in when the program links
// the window layer (window.cmake keeps this file in every such link).
#include "window/window_modules.h"

namespace platform::window {
namespace {

constexpr ModuleDefinitionFunction kWindowModules[] = {
    Comctl32Module,
    Shell32Module,
    UxthemeModule,
    RichEdit20Module,
};

} // namespace
} // namespace platform::window

extern "C" std::span<const platform::ModuleDefinitionFunction> platform_window_modules()
{
    return platform::window::kWindowModules;
}
