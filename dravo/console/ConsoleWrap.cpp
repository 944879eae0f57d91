// The two writers of a coloured write, under the console lock: colour runs and word wrap.
#include "dravo/console/Console.h"

#include "dravo/console/ConsoleState.h"
#include "dravo/console/TextLayout.h"

#include <algorithm>

using namespace ConsoleInternals;


// Writes text in colour, either as given or wrapped to the screen first. WriteWrapped measures the
// screen, has the text laid out and passes the result, with the colour map that belongs to it, to
// WriteColorRuns, which alternates between writing a stretch and switching the attribute. Both
// take the console lock, so one thread takes it twice and the lock must allow that.
void Console::WriteColorRuns(const widestring& text, const ColourMap& colours)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr)
        return;
    const WORD base = colours.empty() ? 0 : GetScreenBufferInfo().wAttributes;
    WORD current = base;
    const uint32_t count = text.CharCount();
    size_t start = 0;
    for (const auto& [position, index] : colours) {
        if (position >= count)
            break;
        if (position > start)
            WriteText(widestring(text, start, position - start));
        start = std::max<size_t>(start, position);
        const WORD attribute = ColourAttribute(index, base);
        if (attribute != current) {
            SetTextAttribute(attribute);
            current = attribute;
        }
    }
    // The stretch after the last change: with one change at 2 in "abcdef", the loop wrote "ab" and
    // this writes "cdef".
    if (start < text.size())
        WriteText(widestring(text, start));
    if (current != base)
        SetTextAttribute(base);
}

void Console::WriteWrapped(const widestring& text, const ColourMap& colours, int32_t indent)
{
    ConsoleState& state = State();
    // Held until the text is out, so that the width and cursor column read below still apply when
    // it is written.
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr)
        return;
    const CONSOLE_SCREEN_BUFFER_INFO info = GetScreenBufferInfo();
    const WrappedText wrapped = WrapText(text, colours, static_cast<uint32_t>(std::max<SHORT>(info.dwSize.X, 0)),
                                         static_cast<uint32_t>(std::max<SHORT>(info.dwCursorPosition.X, 0)), indent,
                                         ScreenColumns());
    WriteColorRuns(wrapped.text, wrapped.colours);
}
