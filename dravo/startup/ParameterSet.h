// The registry of the program's parameters: one usage line per parameter group, every parameter
// with its value form and help text, the examples and the return codes; and the pages printed from
// it (usage, parameters, examples, return codes, one parameter's help, the banner).
#pragma once

#include "dravo/console/Console.h"

#include <map>
#include <utility>
#include <vector>

class CmdLine;

// Parameter groups: they order usage lines, parameter help and parse messages.
namespace ParameterGroup {
constexpr int32_t CommandLine = 0;
constexpr int32_t Connection = 100;
constexpr int32_t Authentication = 200;
constexpr int32_t Program = 210;
constexpr int32_t Algorithms = 300;
constexpr int32_t Unattended = 400;
constexpr int32_t NoRegistry = 500;
constexpr int32_t Proxy = 600;
constexpr int32_t HostKeys = 700;
constexpr int32_t Keypair = 800;
} // namespace ParameterGroup

struct ParameterInfo {
    int32_t group = 0;
    widestring name;
    widestring valueForm; // empty for a flag
    widestring help;
};

class ParameterSet : public Console {
public:
    // Replaces an entry of the same name, then appends at the end of its group.
    void RegisterParameter(int32_t group, const widestring& name, const widestring& valueForm,
                           const widestring& help);
    void RegisterFlagParameter(int32_t group, const widestring& name, const widestring& help);
    // The first text of a group is its line; later ones follow after one blank.
    void AddUsageLine(int32_t group, const widestring& text);
    void AddExample(const widestring& commandLine, const widestring& description);
    void AddReturnCode(const widestring& code, const widestring& description);
    void SetProgramName(const widestring& name) { m_programName = name; }
    void SetDescription(const widestring& description) { m_description = description; }

    void PrintBanner();
    void PrintLegalNotice();
    widestring GetVersionText() const;
    void AppendProductLine(ColoredText& text) const;
    void PrintUsagePage();
    void PrintParametersPage();
    void PrintExamplesPage();
    void PrintReturnCodesPage();
    // The entry of the first parameter named exactly `name`; nothing when none is.
    void PrintParameterHelp(const widestring& name);
    // The first parameter, in page order, for which -help-NAME was given (not marked).
    bool FindHelpParameter(CmdLine& commandLine, widestring& name) const;

    ColoredText BuildUsageText() const;
    ColoredText BuildParametersText() const;
    ColoredText BuildExamplesText() const;
    ColoredText BuildReturnCodesText() const;

private:
    void PrintPage(const char16_t* heading, const ColoredText& body);
    static void AppendParameterEntry(ColoredText& text, const ParameterInfo& parameter);

    std::map<int32_t, widestring> m_usageLines;
    std::multimap<int32_t, ParameterInfo> m_parameters;
    std::vector<std::pair<widestring, widestring>> m_examples;
    std::vector<std::pair<widestring, widestring>> m_returnCodes;
    widestring m_programName;
    widestring m_description;
};

// The product name and version the banner shows.
extern const char16_t ProductName[];
extern const char16_t ProductVersion[];
