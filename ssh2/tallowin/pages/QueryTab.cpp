// The Query tab: a console for the settings command language, with echo, colours and history.
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/TemplateDialogs.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/evaluator/ConsoleEcho.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "foundation/SecureZero.h"

#include <win/window_relations.h>

#include <richedit.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kErrorColour = RGB(255, 50, 0);

// Null until AdoptTabPage has stored the pointer during WM_INITDIALOG; callers must check.
RootWindow* RootOfPage(HWND page)
{
    return reinterpret_cast<RootWindow*>(GetWindowLongPtrA(page, DWLP_USER));
}

// A negative height asks for a character height in pixels rather than a cell height. The caller
// owns the font; the two made for this page are released by DeleteOwnedFonts.
HFONT ConsoleFont(LONG height)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = 500;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(font.lfFaceName, "Courier New", LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectA(&font);
    if (!handle)
        RaiseWindowError("Error creating font", "CreateFontIndirect");
    return handle;
}

std::string InputText(HWND input)
{
    // The extra character is room for the terminator that GetWindowTextA writes; the resize below
    // then cuts the string to the characters really copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(input)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(input, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ShowInInput(HWND input, const std::string& text)
{
    SetWindowTextA(input, text.c_str());
    const int end = static_cast<int>(text.size());
    SendMessageA(input, EM_SETSEL, end, end);
}

} // namespace

HWND RootWindow::CreateQueryPage(HWND parent, DLGPROC procedure, LPARAM parameter)
{
    DialogTemplate page = EditorDialogTemplate(0x42C00400, 0x10100, 10, 10, 400, 220, "Query");
    // The text "EditCommands" is the key by which QueryPageProc finds this control, and it is
    // replaced right after that. The position and size given here last until the first WM_SIZE.
    page.items = {TemplateItem("Edit", "EditCommands", 0x50810044, 0, 10, 60, 80, 10, 0)};
    return CreateTemplateDialog(m_instance, page, parent, procedure, parameter);
}

void RootWindow::AppendConsoleText(const std::string& text, COLORREF colour, bool bold)
{
    // Collapsing the selection at the end must come first: the format then applies to the
    // insertion point and the replacement inserts there, leaving earlier output and its colours
    // alone.
    const LRESULT end = GetWindowTextLengthA(m_consoleOutput);
    SendMessageA(m_consoleOutput, EM_SETSEL, end, end);
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR | CFM_BOLD;
    format.crTextColor = colour;
    format.dwEffects = bold ? CFE_BOLD : 0;
    SendMessageA(m_consoleOutput, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    SendMessageA(m_consoleOutput, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(m_consoleOutput, WM_VSCROLL, SB_BOTTOM, 0);
}

// Runs one line as a query or as an instruction, prints the echo and the outcome, then updates the
// history. An EvaluationErr becomes console text; other exceptions pass through.
void RootWindow::RunConsoleLine(const std::string& line)
{
    const std::u16string wide = BytesToWideAnsi(line);
    ExpressionResult result;
    result.Clear();
    std::u16string error;
    bool produced = false;
    // Only an exact leading "q" makes a query. "q a" evaluates " a" and a lone "q" evaluates an
    // empty text, while " q a" has an empty first word and goes to ProcessInstruction.
    const std::string firstWord = line.substr(0, line.find_first_of(" \t"));
    if (firstWord == "q") {
        try {
            EvaluateExpression(wide.substr(1), result, 0);
            produced = true;
        } catch (const EvaluationErr& failure) {
            error = failure.Text();
        }
    } else {
        try {
            ProcessInstruction(wide);
            // Skipped when ProcessInstruction throws, so a failed instruction does not enable OK
            // from here.
            MarkModified();
        } catch (const EvaluationErr& failure) {
            error = failure.Text();
        }
    }
    // The output and the history both take this echo text, not the line as typed.
    const std::string echo = WideAnsi(EchoTextOf(wide));
    AppendConsoleText("> " + echo + "\r\n", RGB(0, 0, 0), true);
    if (produced) {
        std::u16string text;
        result.ToString(text, false);
        AppendConsoleText(WideAnsi(text) + "\r\n", RGB(0, 0, 0), false);
    } else {
        // Also reached after an instruction that succeeded, with error still empty.
        AppendConsoleText(WideAnsi(MaskSecretOf(wide, error)) + "\r\n", kErrorColour, false);
    }
    SetWindowTextA(m_consoleInput, "");
    // The history holds each echo once, at its latest place: with a, b, c stored, running a again
    // leaves b, c, a. The old copy is zeroed before its memory is released.
    auto earlier = std::find(m_consoleHistory.begin(), m_consoleHistory.end(), echo);
    if (earlier != m_consoleHistory.end()) {
        SecureZero(earlier->data(), earlier->size());
        m_consoleHistory.erase(earlier);
    }
    m_consoleHistory.push_back(echo);
    // One past the newest entry, so the next Up shows the line just run.
    m_historyIndex = static_cast<INT>(m_consoleHistory.size());
}

LRESULT CALLBACK RootWindow::ConsoleInputProc(HWND input, UINT message, WPARAM wParam, LPARAM lParam)
{
    RootWindow& root = *reinterpret_cast<RootWindow*>(GetWindowLongPtrA(input, GWLP_USERDATA));
    if (message == WM_KEYDOWN) {
        const INT count = static_cast<INT>(root.m_consoleHistory.size());
        switch (wParam) {
        case VK_RETURN: {
            std::string line = InputText(input);
            if (!line.empty())
                root.RunConsoleLine(line);
            SecureZero(line.data(), line.size());
            return 0;
        }
        case VK_UP:
            if (count) {
                // Stops at 0, so further presses of Up keep showing the oldest entry.
                root.m_historyIndex = std::max(root.m_historyIndex - 1, 0);
                ShowInInput(input, root.m_consoleHistory[static_cast<std::size_t>(root.m_historyIndex)]);
            }
            return 0;
        case VK_DOWN:
            if (count) {
                // With 3 entries, Down from index 2 reaches 3 and clears the input. Another Down
                // reaches 4, which leaves the text alone and falls back to 3, so a line being
                // typed past the end of the history is not lost.
                ++root.m_historyIndex;
                if (root.m_historyIndex < count) {
                    ShowInInput(input, root.m_consoleHistory[static_cast<std::size_t>(root.m_historyIndex)]);
                } else {
                    if (root.m_historyIndex == count)
                        SetWindowTextA(input, "");
                    root.m_historyIndex = count;
                }
            }
            return 0;
        case VK_ESCAPE:
            SetWindowTextA(input, "");
            break;
        default:
            break;
        }
    } else if (message == WM_CHAR && (wParam == '\r' || wParam == '\n')) {
        return 0;  // the line never takes a line break
    }
    return CallWindowProcA(root.m_savedInputProc, input, message, wParam, lParam);
}

INT_PTR CALLBACK RootWindow::QueryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        RootWindow& root = AdoptTabPage(page, lParam);
        root.m_consoleInput = FindWindowExA(page, nullptr, "Edit", "EditCommands");
        if (!root.m_consoleInput)
            RaiseWindowError("FindWindowEx call failed", "FindWindowEx");
        // Must precede the change of procedure below, because ConsoleInputProc dereferences this
        // pointer on every message without a check.
        SetWindowLongPtrA(root.m_consoleInput, GWLP_USERDATA, lParam);
        root.m_savedInputProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(root.m_consoleInput, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ConsoleInputProc)));
        SetWindowTextA(root.m_consoleInput, "type \"q\" for help");
        root.m_consoleFont = ConsoleFont(-11);
        root.m_consoleInputFont = ConsoleFont(-12);
        SendMessageA(root.m_consoleInput, WM_SETFONT, reinterpret_cast<WPARAM>(root.m_consoleInputFont), FALSE);
        // The RichEdit20A class exists only while riched20.dll is loaded, which RunModal takes
        // care of for the life of the dialog.
        root.m_consoleOutput = CreateWindowExA(WS_EX_STATICEDGE, "RichEdit20A", "", 0x50013844, 0, 0, 10, 10, page,
                                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)), nullptr, nullptr);
        if (!root.m_consoleOutput)
            RaiseWindowError("CreateWindow call failed", "CreateWindow");
        // Raises the rich edit's much smaller default text limit, so that the output can keep
        // growing.
        SendMessageA(root.m_consoleOutput, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        SetWindowTextA(root.m_consoleOutput, "Results will appear here.\r\n");
        SendMessageA(root.m_consoleOutput, EM_SETBKGNDCOLOR, 0, RGB(245, 244, 235));
        SendMessageA(root.m_consoleOutput, WM_SETFONT, reinterpret_cast<WPARAM>(root.m_consoleFont), FALSE);
        ShowScrollBar(root.m_consoleOutput, SB_VERT, TRUE);
        return 1;
    }
    RootWindow* root = RootOfPage(page);
    if (!root)
        return 0;
    if (message == WM_SIZE) {
        RECT client{};
        GetClientRect(page, &client);
        // The two controls meet without overlap: in a page 300 high the input spans 275 to 295 and
        // the output 5 to 275.
        MoveWindow(root->m_consoleInput, client.left + 4, client.bottom - 25, client.right - 6, 20, TRUE);
        MoveWindow(root->m_consoleOutput, client.left + 4, client.top + 5, client.right - 6, client.bottom - 30, TRUE);
        return 0;
    }
    if (message == WM_SHOWWINDOW) {
        if (wParam)
            SetFocus(root->m_consoleInput);
        // Selecting everything lets the first key typed replace the hint or whatever text was left
        // there.
        SendMessageA(root->m_consoleInput, EM_SETSEL, 0, -1);
        return 0;
    }
    return 0;
}
