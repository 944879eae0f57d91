/*
 * Keeps one window implementation per kind in a table indexed by the enumeration's value; both
 * slots start at the default, so a lookup never yields null.
 */
#include "ssh2/tallowin/codec/OwnWindows.h"

namespace {

EvaluatorWindows g_noWindows;
EvaluatorWindows* g_windows[] = {&g_noWindows, &g_noWindows};

EvaluatorWindows*& Slot(OwnWindowKind kind)
{
    return g_windows[static_cast<int>(kind)];
}

} // namespace

void SetOwnWindows(OwnWindowKind kind, EvaluatorWindows* windows)
{
    Slot(kind) = windows ? windows : &g_noWindows;
}

EvaluatorWindows& InstalledOwnWindows(OwnWindowKind kind)
{
    return *Slot(kind);
}
