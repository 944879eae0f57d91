/*
 * Types a command into the console window's input control and returns just the answer, found by
 * comparing the output text before and after.
 */
#include "ConsoleTyping.h"

namespace consoletest {

std::string OutputText(const RootWindow& window)
{
    // One extra character holds the terminator GetWindowTextA writes; the resize below cuts the
    // text to what was copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window.m_consoleOutput)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window.m_consoleOutput, text.data(), static_cast<int>(text.size()))));
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            lines += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            lines += '\n';
    }
    return lines;
}

std::string TypeLine(RootWindow& window, const std::string& line)
{
    const std::size_t before = OutputText(window).size();
    SetWindowTextA(window.m_consoleInput, line.c_str());
    SendMessageA(window.m_consoleInput, WM_KEYDOWN, VK_RETURN, 1);
    const std::string added = OutputText(window).substr(before);
    const std::size_t echoEnd = added.find('\n');
    if (echoEnd == std::string::npos || added.size() < echoEnd + 2)
        return "(no answer to '" + line + "')";
    // Drops the echoed line and the last character: "ls\nok\n" has echoEnd 2, so substr(3, 2)
    // gives "ok".
    return added.substr(echoEnd + 1, added.size() - echoEnd - 2);
}

} // namespace consoletest
