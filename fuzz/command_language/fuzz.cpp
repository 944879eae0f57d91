// The settings command language over a default tree: every line of the input (bytes widened to
// UTF-16) through RootEvaluator::ProcessInstruction, or, after a leading '?', evaluated as a query.
// Lines that name "import" are skipped, so no file of the machine is read. A refused line says why.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <algorithm>
#include <string>

namespace {

bool NamesImport(std::string_view line)
{
    std::string lower(line);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("import") != std::string::npos;
}

void Run(RootEvaluator& root, std::string_view line)
{
    const bool query = !line.empty() && line.front() == '?';
    const std::u16string text(line.begin() + (query ? 1 : 0), line.end());
    try {
        if (query) {
            ExpressionResult result;
            root.EvaluateExpression(text, result, RootEvaluator::QueryContext);
        } else {
            root.ProcessInstruction(text);
        }
    } catch (const EvaluationErr& refused) {
        fuzz::CheckReason(refused.what(), "a refused line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SettingsRoot tree;
    RootEvaluator root(tree);
    std::string_view rest = fuzz::AsText(data, size);
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!NamesImport(line))
            Run(root, line);
    }
    return 0;
}
