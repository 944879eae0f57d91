// Test expressions: "<member path> <operator> <expression>", decided for one evaluator (in
// practice a list entry's record). Symbolic operators compare numbers, addresses and literals;
// the word operators compare strings, the ones ending in "i" without regard to ASCII case.
#pragma once

#include <string>

class Evaluator;
class RootEvaluator;

class IsolatedEvaluator {
public:
    // True when the test holds for subject; a malformed test or sides that cannot be compared
    // raise EvaluationErr. Nothing in subject changes.
    static bool EvaluateTest(Evaluator& subject, const std::u16string& test, RootEvaluator& root);
};

// Six help lines on test expressions, each after indent and ended by CR LF.
std::u16string DescribeTestExpressions(const std::u16string& indent);
