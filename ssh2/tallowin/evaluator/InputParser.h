// InputParser: takes one line of the command language apart (verb, delimiter, test, rest) and
// raises every failure as "<context>: Input '<line>': <reason>".
#pragma once

#include "ssh2/tallowin/evaluator/ExpressionResult.h"

#include <string>

class RootEvaluator;

class InputParser {
public:
    // Fails with "No processable input" for an empty line and "Not trimmed" for one that starts
    // or ends with whitespace. line and root must outlive the parser.
    InputParser(const std::u16string& line, RootEvaluator& root, const char16_t* context);

    // Splits off the verb at the first character of delimiters. With "(" the parenthesised test
    // is cut out too; otherwise an empty verb fails with "Missing verb".
    void SplitVerb(const std::u16string& delimiters);
    // m_result := the rest evaluated in value context; its failures become this parser's reason.
    void EvaluateRest();
    [[noreturn]] void Fail(const std::u16string& reason) const;
    // The whole line.
    const std::u16string& Input() const { return m_input; }

    char16_t m_delimiter = 0;
    std::u16string m_verb;
    std::u16string m_test;
    std::u16string m_rest;
    ExpressionResult m_result;

private:
    const std::u16string& m_input;
    RootEvaluator& m_root;
    const char16_t* m_context;
};
