#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"

bool OwnWindowEvaluator::HasOwnWindow() const { return true; }
