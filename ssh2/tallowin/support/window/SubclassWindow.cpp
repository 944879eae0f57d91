/*
 * Puts handler objects in front of window procedures. A window procedure receives no context
 * pointer, so each slot has its own instantiated procedure that knows its property name, and
 * DispatchSubclassedWindow uses that name to fetch the handler from the window. Installation
 * stores the property before switching the procedure, because a message reaching an entry
 * procedure without its property is answered with 0.
 */
#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include <array>
#include <new>
#include <utility>

namespace {

using HandlerCell = RefPtr<SubclassHandler>;

constexpr const char* kSlotNames[] = {
    "HALVANE_SUBWND_0", "HALVANE_SUBWND_1", "HALVANE_SUBWND_2", "HALVANE_SUBWND_3", "HALVANE_SUBWND_4",
    "HALVANE_SUBWND_5", "HALVANE_SUBWND_6", "HALVANE_SUBWND_7", "HALVANE_SUBWND_8", "HALVANE_SUBWND_9",
};

template <std::size_t Slot>
LRESULT CALLBACK SlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DispatchSubclassedWindow(kSlotNames[Slot], window, message, wParam, lParam);
}

struct Slot {
    WNDPROC procedure;
    const char* propertyName;
};

template <std::size_t... Index>
constexpr auto MakeSlots(std::index_sequence<Index...>)
{
    // SlotProcedure<Index> looks up kSlotNames[Index], so both halves of a slot must use the same
    // index.
    return std::array<Slot, sizeof...(Index)>{Slot{SlotProcedure<Index>, kSlotNames[Index]}...};
}

constexpr auto kSlots = MakeSlots(std::make_index_sequence<std::size(kSlotNames)>());

} // namespace

void SubclassHandler::Attach(HWND) {}

LRESULT SubclassHandler::CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(m_previous, window, message, wParam, lParam);
}

bool SubclassWindow(HWND window, RefPtr<SubclassHandler> handler)
{
    auto* cell = new (std::nothrow) HandlerCell(handler);
    if (!cell) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    const Slot* free = nullptr;
    for (const Slot& slot : kSlots)
        if (!free && !GetPropA(window, slot.propertyName))
            free = &slot;
    if (!free) {
        delete cell;
        SetLastError(ERROR_OUT_OF_STRUCTURES);
        return false;
    }
    if (!SetPropA(window, free->propertyName, cell)) {
        delete cell;
        return false;
    }
    const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(free->procedure));
    if (previous == 0) {
        // Saved first, since the cleanup calls may change the last error.
        const DWORD error = GetLastError();
        RemovePropA(window, free->propertyName);
        delete cell;
        SetLastError(error);
        return false;
    }
    // The handler holds a single previous procedure, so one object can serve one installation at a
    // time.
    handler->m_previous = reinterpret_cast<WNDPROC>(previous);
    handler->Attach(window);
    return true;
}

LRESULT DispatchSubclassedWindow(const char* propertyName, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* cell = static_cast<HandlerCell*>(GetPropA(window, propertyName));
    if (!cell)
        return 0;
    if (message != WM_NCDESTROY) {
        // A reference of the call's own, so a handler that destroys its window outlives the call.
        const HandlerCell handler = *cell;
        return handler->WindowProc(window, message, wParam, lParam);
    }
    // Read before the delete, which may release the last reference and destroy the handler. With
    // two layers, the call below reaches the older entry procedure, which cleans up its own slot
    // in the same way.
    const WNDPROC previous = (*cell)->m_previous;
    delete cell;
    RemovePropA(window, propertyName);
    return CallWindowProcA(previous, window, WM_NCDESTROY, wParam, lParam);
}
