// _set_new_handler: the handler runs as the standard new-handler.
#include <new.h>

#include <atomic>

namespace {

// Adapts the stored handler to the standard new-handler: a nonzero result lets operator new try
// again, and zero, or no handler, throws std::bad_alloc.
std::atomic<_PNH> g_handler{nullptr};

void CallInstalledHandler()
{
    const _PNH handler = g_handler.load();
    if (!handler || handler(0) == 0)
        throw std::bad_alloc();
}

} // namespace

_PNH __cdecl _set_new_handler(_PNH _NewHandler)
{
    const _PNH previous = g_handler.exchange(_NewHandler);
    std::set_new_handler(_NewHandler ? CallInstalledHandler : nullptr);
    return previous;
}
