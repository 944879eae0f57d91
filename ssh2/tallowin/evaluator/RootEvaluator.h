// RootEvaluator: runs the settings command language against a tree. It holds the top evaluator
// (not owned) and the stack of open With clauses, each a canonical member path and a dot. The
// window side of the object belongs to the window layer.
#pragma once

#include "ssh2/tallowin/evaluator/ExpressionResult.h"

#include <string>
#include <vector>

class Evaluator;

class RootEvaluator {
public:
    enum Context : INT { QueryContext = 0, ValueContext = 1 };

    explicit RootEvaluator(Evaluator& top) : m_top(&top) {}
    RootEvaluator(const RootEvaluator&) = delete;
    RootEvaluator& operator=(const RootEvaluator&) = delete;

    // One instruction line: a With line, "EndWith" or "}", or an instruction for the tree.
    void ProcessInstruction(const std::u16string& line);
    // Query context: a bare path is a query under the current With clause, empty gives the help
    // text. Value context: a bare word is a Literal, empty is an error.
    void EvaluateExpression(const std::u16string& expression, ExpressionResult& result, INT context);

    std::u16string CurrentWithPrefix() const;
    const std::vector<std::u16string>& WithClauses() const { return m_withClauses; }
    Evaluator& Top() const { return *m_top; }

    // The root help, the test-expression help and the With help.
    static std::u16string HelpText();

private:
    void OpenWith(const std::u16string& line);
    void CloseWith();
    std::u16string DescribeWithClauses() const;

    Evaluator* m_top;
    std::vector<std::u16string> m_withClauses;
};
