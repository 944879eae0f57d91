// Renderers draw the active screen buffer to the terminal as escape sequences. One is chosen per
// program: full screen (the terminal's alternate screen shows the window rectangle) or inline
// (the buffer's rows flow into the terminal's own scroll-back). Called under the console lock.
#pragma once

#include "console/screen_buffer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::console {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Takes over the terminal.
    virtual void Begin(std::string& out) = 0;
    // Brings the terminal up to the buffer; `terminal` is the terminal's size.
    virtual void Draw(ScreenBuffer& buffer, COORD terminal, std::string& out) = 0;
    // Gives the terminal back as it was found.
    virtual void End(std::string& out) = 0;
    // Gives the terminal back without drawing, for a process that dies: fixed bytes, few enough to
    // be kept ready for a signal handler.
    virtual std::string_view Abandon() const = 0;
    // Another buffer became active: nothing shown can be kept.
    virtual void Forget() = 0;
    // The terminal has taken a new size, which the active buffer, still as it was, is fitted to next:
    // its width follows the terminal's, so cells beyond a narrower one are lost to it.
    virtual void Resizing(const ScreenBuffer& buffer, COORD terminal)
    {
        static_cast<void>(buffer);
        static_cast<void>(terminal);
    }
    // Draws a message box's rows (BoxRows) over the middle of what the terminal shows and returns true;
    // the next Draw shows the cells they covered again. False, by default, when the renderer leaves the
    // box to be shown outside its screen.
    virtual bool DrawBox(const std::vector<std::u16string>& rows, std::string& out)
    {
        static_cast<void>(rows);
        static_cast<void>(out);
        return false;
    }
    // The terminal comes back from a child process that wrote to it: what it shows is the child's.
    // By default everything is drawn again.
    virtual void Resume(const ScreenBuffer& buffer)
    {
        static_cast<void>(buffer);
        Forget();
    }
};

std::unique_ptr<Renderer> MakeFullScreenRenderer();
std::unique_ptr<Renderer> MakeInlineRenderer();

// Moves the terminal cursor to a 0-based cell of the screen.
void AppendCursorTo(SHORT x, SHORT y, std::string& out);
// Shows or hides the cursor with the shape its size gives (block from half a cell, else underline).
void AppendCursorState(const CONSOLE_CURSOR_INFO& info, std::string& out);

// Plain attributes, the terminal's own cursor shape, the cursor shown.
inline constexpr std::string_view kPlainTerminal = "\x1b[0m\x1b[0 q\x1b[?25h";

} // namespace platform::console
