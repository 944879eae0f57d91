/*
 * Drives the console through its window controls and finds an answer by comparing the output
 * before and after a line. The key is sent, not posted, so its handler has returned before the
 * output is read again.
 */
#include "testsupport/editor/ConsoleTyping.h"

namespace consoletest {

std::string ConsoleText(const RootWindow& window)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window.m_consoleOutput)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window.m_consoleOutput, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string OutputText(const RootWindow& window)
{
    const std::string text = ConsoleText(window);
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the "\r" of a "\r\n" pair and turns a lone one into "\n": "a\r\nb\rc" gives
        // "a\nb\nc".
        if (text[i] != '\r')
            lines += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            lines += '\n';
    }
    return lines;
}

void PressKey(HWND window, WPARAM key)
{
    SendMessageA(window, WM_KEYDOWN, key, 1);
}

void EnterLine(RootWindow& window, const std::string& line)
{
    SetWindowTextA(window.m_consoleInput, line.c_str());
    PressKey(window.m_consoleInput, VK_RETURN);
}

std::string TypeLine(RootWindow& window, const std::string& line)
{
    const std::size_t before = OutputText(window).size();
    EnterLine(window, line);
    const std::string added = OutputText(window).substr(before);
    const std::size_t echoEnd = added.find('\n');
    if (echoEnd == std::string::npos || added.size() < echoEnd + 2)
        return "(no answer to '" + line + "')";
    // Cuts off the echo and the final "\n": "x\nok\n" gives "ok", and "x\n\n" gives "".
    return added.substr(echoEnd + 1, added.size() - echoEnd - 2);
}

} // namespace consoletest
