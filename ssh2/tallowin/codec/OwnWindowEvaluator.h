// The base of the members edited in a window of their own (event lists, client key lists) rather
// than on their parent's page.
#pragma once

#include "ssh2/tallowin/evaluator/Evaluator.h"

class OwnWindowEvaluator : public Evaluator {
public:
    bool HasOwnWindow() const override;

protected:
    OwnWindowEvaluator() = default;
};
