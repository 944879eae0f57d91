// The console message box: drawn over a full screen, which is drawn again where it covered once the box
// closes; otherwise on the terminal's own screen. Control characters are removed from its texts.
#include "console/console_message_box.h"

#include "console/box_rows.h"
#include "console/console_state.h"
#include "kernel/codepage_registry.h"
#include "kernel/message_box.h"

namespace platform::console {
namespace {

std::string Sanitised(std::u16string_view text)
{
    std::u16string shown;
    for (char16_t unit : text)
        if (unit == u'\t' || unit == u'\n' || (unit >= 0x20 && !(unit >= 0x7F && unit <= 0x9F)))
            shown += unit;
    return WideToUtf8(shown);
}

// Runs `step` on the renderer when it is drawing, under the console lock.
template <class Step>
void OnRenderer(Console& console, Step&& step)
{
    std::lock_guard guard(console.lock);
    if (console.renderer == nullptr || console.ended)
        return;
    std::string out;
    step(out);
    WriteAll(console.outputFd, out);
}

void WaitForEnter(Console& console)
{
    HANDLE input = NewInputHandle();
    if (input == nullptr)
        return;
    for (;;) {
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0)
            break;
        INPUT_RECORD record{};
        if (console.input->Take(&record, 1, true) == 1 && record.EventType == KEY_EVENT
            && record.Event.KeyEvent.bKeyDown && record.Event.KeyEvent.wVirtualKeyCode == VK_RETURN)
            break;
    }
    CloseHandle(input);
}

int ShowOnTerminal(HWND, std::u16string_view text, std::u16string_view caption, UINT, int defaultButton)
{
    Console& console = TheConsole();
    bool drawnOver = false;
    OnRenderer(console, [&](std::string& out) {
        console.dirty = true;
        RenderNow(console);
        drawnOver = console.renderer->DrawBox(BoxRows(caption, text, console.terminalSize), out);
        if (!drawnOver)
            console.renderer->End(out);
        console.overlaid = true;
    });
    if (!drawnOver || !IsTerminal(2)) // standard error keeps the text when it is a file or a pipe
        WriteAll(2, Sanitised(caption) + "\n" + Sanitised(text) + "\n");
    bool interactive;
    {
        std::lock_guard guard(console.lock);
        interactive = console.inputFd >= 0 && !console.ended;
    }
    if (interactive)
        WaitForEnter(console);
    OnRenderer(console, [&](std::string& out) {
        console.overlaid = false;
        if (!drawnOver) {
            console.renderer->Begin(out);
            console.renderer->Forget();
        }
        MarkChanged(console);
    });
    return defaultButton;
}

} // namespace

void InstallConsoleMessageBox() { SetMessageBoxBackend(ShowOnTerminal); }

} // namespace platform::console
