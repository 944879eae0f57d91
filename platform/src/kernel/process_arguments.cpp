// Windows command lines split into arguments, and the command shell mapped to this system's.
#include "kernel/process_arguments.h"

#include "kernel/path_map.h"

#include <cstdlib>

namespace platform {
namespace {

// Turns a command line into the argument vector for a child process. SplitCommandLine reads the
// program name and then the later arguments, passing one position through helpers that each
// advance it, because the two kinds follow different quoting rules. ChildArguments picks the
// program, hands the raw text behind a command shell to ShellArguments, and otherwise splits the
// line and maps the program's path.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// The program name from `at`; moves `at` behind it.
std::string ProgramName(std::string_view text, std::size_t& at)
{
    std::string name;
    bool quoted = false;
    // Backslashes are ordinary characters here, so a quoted "C:\a b\x.exe" keeps them; an unclosed
    // quote runs to the end of the text.
    for (; at < text.size() && (quoted || !IsBlank(text[at])); ++at) {
        if (text[at] == '"')
            quoted = !quoted;
        else
            name.push_back(text[at]);
    }
    return name;
}

// One later argument from `at` (not at a blank); moves `at` behind it.
std::string NextArgument(std::string_view text, std::size_t& at)
{
    std::string argument;
    bool quoted = false;
    while (at < text.size() && (quoted || !IsBlank(text[at]))) {
        std::size_t backslashes = 0;
        while (at < text.size() && text[at] == '\\') {
            ++backslashes;
            ++at;
        }
        // The backslashes are counted first because their meaning depends on what follows: three
        // and a quote give one backslash and a literal quote, and quoting stays as it was.
        if (at < text.size() && text[at] == '"') {
            argument.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1)
                argument.push_back('"');
            else if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
                argument.push_back('"');
                ++at;
            } else
                quoted = !quoted;
            ++at;
        } else {
            // With no quote behind them all backslashes are literal. The text may end or a blank
            // may follow them, hence the second check before a character is taken.
            argument.append(backslashes, '\\');
            if (at < text.size() && (quoted || !IsBlank(text[at])))
                argument.push_back(text[at++]);
        }
    }
    return argument;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool IsCommandShell(std::string_view program)
{
    const std::size_t slash = program.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
    return EqualsIgnoringCase(name, "cmd.exe") || EqualsIgnoringCase(name, "cmd");
}

std::string UserShell()
{
    const char* shell = std::getenv("SHELL");
    // An unset, empty or relative SHELL gives /bin/sh.
    return shell != nullptr && shell[0] == '/' ? shell : "/bin/sh";
}

// The shell's arguments for the text behind "cmd.exe"; empty when the switches are not supported.
std::optional<std::vector<std::string>> ShellArguments(std::string_view rest)
{
    if (rest.empty())
        return std::vector<std::string>{UserShell()};
    // The switch must stand alone: "/c dir" is accepted, "/cdir" and "/k" are not. The text behind
    // it stays one string, so the shell does its own splitting and quoting.
    if (rest.size() >= 2 && rest[0] == '/' && (rest[1] == 'c' || rest[1] == 'C')
        && (rest.size() == 2 || IsBlank(rest[2])))
        return std::vector<std::string>{"/bin/sh", "-c", std::string(rest.substr(SkipBlanks(rest, 2)))};
    return std::nullopt;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    arguments.push_back(ProgramName(commandLine, at));
    // NextArgument starts at a non-blank and so takes at least one character, which lets the loop
    // end.
    for (at = SkipBlanks(commandLine, at); at < commandLine.size(); at = SkipBlanks(commandLine, at))
        arguments.push_back(NextArgument(commandLine, at));
    return arguments;
}

std::optional<std::vector<std::string>> ChildArguments(const char* applicationName, std::string_view commandLine,
                                                       bool& unsupported)
{
    unsupported = false;
    std::size_t at = 0;
    const std::string program = applicationName != nullptr ? std::string(applicationName)
                                                           : ProgramName(commandLine, at);
    if (IsCommandShell(program)) {
        if (applicationName != nullptr)
            ProgramName(commandLine, at); // the command line repeats the program first
        auto shell = ShellArguments(commandLine.substr(SkipBlanks(commandLine, at)));
        unsupported = !shell;
        return shell;
    }
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (applicationName != nullptr || arguments.front().empty())
        arguments.front() = program;
    // `unsupported` is still false here, which CreateProcessA reports as a file not found.
    if (program.empty())
        return std::nullopt;
    // A bare name such as "make" stays unmapped, so that posix_spawnp can search PATH for it.
    if (program.find_first_of("\\/") != std::string::npos)
        arguments.front() = MapPath(program);
    return arguments;
}

} // namespace platform
