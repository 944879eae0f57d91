// The base of the members edited in a window of their own (event lists, client key lists) rather
// than on their parent's page. Their windows are a kind that the editor registers with the page
// framework; without it every window operation does nothing.
#pragma once

#include "ssh2/tallowin/evaluator/Evaluator.h"

#include <vector>

class OwnWindowEvaluator : public Evaluator {
public:
    // Copies the evaluator texts, the window state and the templates.
    OwnWindowEvaluator& operator=(const OwnWindowEvaluator& other);

    bool HasOwnWindow() const override;

    // The serialised dialog templates of the member's windows, made by CreatePage (the main window's
    // first), replacing earlier ones.
    std::vector<std::vector<BYTE>> m_windowTemplates;

protected:
    OwnWindowEvaluator() = default;
};
