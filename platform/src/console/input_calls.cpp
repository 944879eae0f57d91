// Reading, peeking, counting and flushing the input queue.
#include "console/console_call.h"
#include "console/narrow_text.h"

using namespace platform::console;

namespace {

// Draws whatever is pending: the user sees the screen before a read answers.
void RenderBeforeRead()
{
    Console& console = TheConsole();
    // Held for the drawing alone and released on return, so TakeRecords doesn't hold it while it
    // waits for input.
    std::lock_guard guard(console.lock);
    RenderNow(console);
}

// Shared by the read and peek calls: `remove` is handed on to the queue's Take, and `wait` decides
// whether an empty queue blocks or gives zero records.
BOOL TakeRecords(HANDLE handle, PINPUT_RECORD records, DWORD length, LPDWORD done, bool remove, bool wait)
{
    if (records == nullptr || done == nullptr)
        return InvalidParameter();
    // This reference keeps the queue alive through the wait below.
    std::shared_ptr<ConsoleInput> input = InputQueue(handle);
    if (!input)
        return FALSE;
    RenderBeforeRead();
    *done = 0;
    // Without this a waiting read of zero records could never finish, since its loop ends only on
    // a count above zero.
    if (length == 0)
        return TRUE;
    // Take is tried before each wait and again after it: a wake-up promises no records, as another
    // reader may have taken them first. If the wait fails, the count stays 0.
    while (wait && (*done = input->Take(records, length, remove)) == 0)
        if (WaitForSingleObject(handle, INFINITE) == WAIT_FAILED)
            return FALSE;
    if (!wait)
        *done = input->Take(records, length, remove);
    return TRUE;
}

void ToInputCodePage(PINPUT_RECORD records, DWORD count)
{
    const UINT codePage = GetConsoleCP();
    for (DWORD i = 0; i < count; ++i)
        if (records[i].EventType == KEY_EVENT) {
            // uChar is a union, so the UTF-16 unit is read out before the byte is stored over it;
            // clearing the whole unit first leaves no old high byte beside AsciiChar.
            auto& ch = records[i].Event.KeyEvent.uChar;
            const char16_t unit = ch.UnicodeChar;
            ch.UnicodeChar = 0;
            // Keys that carry no character keep a zero and skip the conversion.
            ch.AsciiChar = unit == 0 ? '\0' : UnitToByte(unit, codePage);
        }
}

} // namespace

BOOL WINAPI ReadConsoleInputW(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength, LPDWORD lpNumberOfEventsRead)
{
    return TakeRecords(hConsoleInput, lpBuffer, nLength, lpNumberOfEventsRead, true, true);
}

BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength, LPDWORD lpNumberOfEventsRead)
{
    if (!ReadConsoleInputW(hConsoleInput, lpBuffer, nLength, lpNumberOfEventsRead))
        return FALSE;
    // Converts only the records that were filled in; the rest of the caller's buffer is left as it
    // was.
    ToInputCodePage(lpBuffer, *lpNumberOfEventsRead);
    return TRUE;
}

BOOL WINAPI PeekConsoleInputW(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength, LPDWORD lpNumberOfEventsRead)
{
    return TakeRecords(hConsoleInput, lpBuffer, nLength, lpNumberOfEventsRead, false, false);
}

BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength, LPDWORD lpNumberOfEventsRead)
{
    // Never waits, so a count of zero is a success here and the conversion then has nothing to do.
    if (!PeekConsoleInputW(hConsoleInput, lpBuffer, nLength, lpNumberOfEventsRead))
        return FALSE;
    ToInputCodePage(lpBuffer, *lpNumberOfEventsRead);
    return TRUE;
}

BOOL WINAPI GetNumberOfConsoleInputEvents(HANDLE hConsoleInput, LPDWORD lpNumberOfEvents)
{
    if (lpNumberOfEvents == nullptr)
        return InvalidParameter();
    std::shared_ptr<ConsoleInput> input = InputQueue(hConsoleInput);
    if (!input)
        return FALSE;
    *lpNumberOfEvents = input->Count();
    return TRUE;
}

BOOL WINAPI FlushConsoleInputBuffer(HANDLE hConsoleInput)
{
    std::shared_ptr<ConsoleInput> input = InputQueue(hConsoleInput);
    if (!input)
        return FALSE;
    input->Clear();
    return TRUE;
}

BOOL WINAPI WriteConsoleInputW(HANDLE hConsoleInput, const INPUT_RECORD* lpBuffer, DWORD nLength,
                               LPDWORD lpNumberOfEventsWritten)
{
    // A null buffer is accepted when nLength is 0, but the count pointer is required in every
    // case.
    if ((lpBuffer == nullptr && nLength > 0) || lpNumberOfEventsWritten == nullptr)
        return InvalidParameter();
    std::shared_ptr<ConsoleInput> input = InputQueue(hConsoleInput);
    if (!input)
        return FALSE;
    input->Push(lpBuffer, nLength);
    *lpNumberOfEventsWritten = nLength;
    return TRUE;
}
