// "riched20.dll": a program loads it before it creates "RichEdit20A" windows. It exports nothing; the
// class itself is one of the layer's standard classes.
#include "window/window_modules.h"

namespace platform::window {

const ModuleDefinition& RichEdit20Module()
{
    static const ModuleDefinition module{"riched20.dll", {}, false};
    return module;
}

} // namespace platform::window
