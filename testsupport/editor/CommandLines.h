// Lines and queries of the command language run against a root, as the console runs them, with the
// error text in place of an exception.
#pragma once

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"

#include <string>

namespace commandlines {

// "" when the line ran, else the error text.
inline std::u16string Run(RootEvaluator& root, const std::u16string& line)
{
    try {
        root.ProcessInstruction(line);
        return u"";
    } catch (const EvaluationErr& error) {
        return error.Text();
    }
}

// The query's answer as the console prints it, or the error text.
inline std::u16string Query(RootEvaluator& root, const std::u16string& query)
{
    try {
        ExpressionResult result;
        root.EvaluateExpression(query, result, RootEvaluator::QueryContext);
        std::u16string text;
        result.ToString(text, false);
        return text;
    } catch (const EvaluationErr& error) {
        return error.Text();
    }
}

// Types every line of the script (lines end with CR LF) into root; returns the first failing line
// with its error text, "" when all ran.
inline std::u16string TypeBack(RootEvaluator& root, const std::u16string& script)
{
    size_t start = 0;
    while (start < script.size()) {
        const size_t end = script.find(u"\r\n", start);
        const std::u16string line = script.substr(start, end - start);
        start = end == std::u16string::npos ? script.size() : end + 2;
        const std::u16string failure = Run(root, line);
        if (!failure.empty())
            return line + u" -> " + failure;
    }
    return u"";
}

} // namespace commandlines
