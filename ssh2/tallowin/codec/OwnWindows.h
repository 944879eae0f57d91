// The window side of the members edited in a window of their own, one per kind of member. The
// editor's start-up installs them; where none is installed (the codec and model libraries and their
// tests) the default EvaluatorWindows builds no window and answers every operation with nothing done.
#pragma once

#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

enum class OwnWindowKind { EventList, ClientKeys };

// The installed implementation of the kind (not owned); null puts back the one that shows nothing.
void SetOwnWindows(OwnWindowKind kind, EvaluatorWindows* windows);
EvaluatorWindows& InstalledOwnWindows(OwnWindowKind kind);
