// The session tests' runs of one login with the lines it must print: the answers typed on a
// terminal under tmux as their prompts appear, or given as redirected input, and the output checked
// for the lines in order.
#pragma once

#include "testsupport/TerminalSession.h"
#include "testsupport/dravo/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <algorithm>
#include <map>
#include <sstream>

namespace sessiontest {

// An answer typed once `prompt` has appeared once more (from redirected input: the next line).
struct AuthStep {
    const char* prompt;
    std::string answer;
};

struct AuthCase {
    const char* what;
    std::string arguments;
    std::vector<AuthStep> steps;
    std::vector<std::string> lines; // shown in this order
    int status;
    bool onTerminal = true;
    bool redirected = true;
    std::vector<std::string> absent = {}; // never shown
    const char* once = nullptr;           // shown exactly once
    std::string program = Driver();
    std::vector<std::string> wholeLines = {}; // each shown as a line of its own
};

// The output's lines without their line ends and trailing blanks.
inline std::vector<std::string> AuthLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(" \r") + 1);
        lines.push_back(line);
    }
    return lines;
}

// The output without blanks and line ends, which the console's wrapping moves.
inline std::string AuthCompact(const std::string& text)
{
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n')
            compact += c;
    return compact;
}

inline void ExpectAuthLines(const AuthCase& c, const Outcome& run)
{
    const std::string output = AuthCompact(run.output);
    size_t at = 0;
    for (const std::string& line : c.lines) {
        const size_t found = output.find(AuthCompact(line), at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "\"" << line << "\" missing, or not in order; the output:\n" << run.output;
            return;
        }
        at = found + AuthCompact(line).size();
    }
    for (const std::string& line : c.absent)
        EXPECT_EQ(output.find(AuthCompact(line)), std::string::npos) << line << "\n" << run.output;
    if (c.once) {
        EXPECT_EQ(TerminalSession::Count(run.output, c.once), 1u) << c.once << "\n" << run.output;
    }
    const std::vector<std::string> lines = AuthLines(run.output);
    for (const std::string& line : c.wholeLines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.output;
    EXPECT_EQ(run.status, c.status) << run.output;
}

// A session on a terminal of its own, the answers typed as their prompts appear; one that reaches
// the "sftp>" prompt is ended with exit. The output is the terminal's, in colour when asked.
inline Outcome AuthOnTerminal(const AuthCase& c, const TempDir& dir, bool colours = false)
{
    TerminalSession terminal("cd " + dir.Path() + " && " + Environment(dir) + c.program + " " + c.arguments +
                             "; echo EXIT=\\$?");
    std::map<std::string, size_t> seen;
    for (const AuthStep& step : c.steps) {
        const size_t count = ++seen[step.prompt];
        terminal.WaitForCount(step.prompt, count);
        if (!step.answer.empty())
            terminal.Type(step.answer);
        terminal.Keys("Enter");
    }
    const std::string last = terminal.WaitInHistory(
        [](const std::string& h) { return h.find("EXIT=") != std::string::npos || h.find("sftp>") != std::string::npos; },
        "the prompt or the end");
    if (last.find("EXIT=") == std::string::npos) {
        terminal.Type("exit");
        terminal.Keys("Enter");
    }
    Outcome run;
    run.output = terminal.WaitInHistory(
        [](const std::string& h) { return h.find("EXIT=") != std::string::npos; }, "the end");
    const size_t at = run.output.find("EXIT=");
    if (at != std::string::npos)
        run.status = std::atoi(run.output.c_str() + at + 5);
    if (colours)
        run.output = terminal.History(true);
    return run;
}

inline Outcome AuthRedirected(const AuthCase& c, const TempDir& dir)
{
    std::string input;
    for (const AuthStep& step : c.steps)
        input += step.answer + "\n";
    return Session(c.arguments, dir, &input, c.program);
}

// Runs the case each way it names.
inline void RunAuthCase(const AuthCase& c, const TempDir& dir, const std::function<void()>& beforeEach = {})
{
    for (const bool terminal : {false, true}) {
        if (terminal ? !c.onTerminal : !c.redirected)
            continue;
        SCOPED_TRACE(std::string(c.what) + (terminal ? ", on a terminal" : ", from redirected input"));
        if (beforeEach)
            beforeEach();
        ExpectAuthLines(c, terminal ? AuthOnTerminal(c, dir) : AuthRedirected(c, dir));
    }
}

} // namespace sessiontest
