// TerminalEmulator: key presses into the terminal's byte strings, local scrolling through the
// scroll-back, and the window-change request that reports a new terminal size.
#include "wembic/TerminalEmulator.h"

#include "wembic/QlrException.h"
#include "wembic/Utf8Text.h"

#include "foundation/ConsoleBindings.h"
#include "foundation/Kernel32Dll.h"
#include "mulib/OsVersion.h"

#include <algorithm>

namespace qlr {
namespace {

// SendInput is the entry for keyboard work: it takes queued console records, passes each key press
// to encodeKey and sends the collected bytes to the peer in one write. encodeKey takes most
// special keys from the loaded terminal block through AppendKeyString, and falls back to the typed
// character when no key case applies. Some keys act locally, scrolling the window or showing the
// help box, and then yield no bytes. SendWindowChange stands apart from the key path and builds a
// channel request from the current columns and rows.
constexpr DWORD kRecordsPerRead = 50;
constexpr int kShiftScrollLines = 13;

// Key string indexes (block offset 0x26 + 2k).
enum KeyString : size_t {
    kBackspace = 0, kCtrlAltF4 = 1, kClear = 2, kCtrlAltF3 = 3, kDelete = 4, kCtrlAltF6 = 5, kDown = 6,
    kDownKeypad = 7, kInsertOn = 8, kCtrlAltF7 = 9, kCtrlAltF8 = 10, kHome = 11, kInsertOff = 12,
    kCtrlAltF5 = 13, kLeft = 14, kLeftKeypad = 15, kShift = 16, kPageDown = 17, kPageUp = 18,
    kRight = 19, kRightKeypad = 20, kCtrlAltF11 = 21, kCtrlAltF12 = 22, kCtrlAltF2 = 23, kBackTab = 24,
    kUp = 25, kUpKeypad = 26, kEnd = 27, kCtrlAltF10 = 28, kF1 = 29, kF13 = 41
};

const char kHelpText[] = "Extended terminal keys:\nCtrl+Alt+F1 - this help box\nCtrl+Alt+F2 - set tab\nCtrl+Alt+F3 - clear tab\nCtrl+Alt+F4 - clear all tabs\nCtrl+Alt+F5 - insert line\nCtrl+Alt+F6 - delete line\nCtrl+Alt+F7 - clear to end of line\nCtrl+Alt+F8 - clear to end of screen\nCtrl+Alt+F10 - F0 function key\nCtrl+Alt+F11 - scroll forward\nCtrl+Alt+F12 - scroll backward\n";

// The console window where the system offers its handle (from Windows 2000 on), else none.
HWND ConsoleWindow()
{
    if (!(OsVersion::GetCurrent() >= OsVersion::Windows2000))
        return nullptr;
    using GetConsoleWindowFunction = HWND WINAPI();
    return Kernel32Dll::Instance().Lookup<GetConsoleWindowFunction>("GetConsoleWindow")();
}

} // namespace

void TerminalEmulator::AppendKeyString(std::string& out, size_t k)
{
    // The text starts empty, so a lookup that leaves it untouched adds nothing. Only a string
    // place outside the block is an error, and the exception then carries the index, such as
    // encodeKey17 for Page Down.
    std::string_view text;
    const block::StringPlace place = block::StringAt(m_block, block::kKeys + 2 * k, text);
    if (place == block::StringPlace::Outside)
        throw TEmException(2, ("encodeKey" + std::to_string(k)).c_str(), "invalid pointer");
    out += text;
}

void TerminalEmulator::ScrollWindow(int lines, const char* readLabel, const char* setLabel)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(m_output, &info))
        throw TEmException(6, readLabel, int(GetLastError()));
    // Both window edges are inclusive, hence the + 1 here and the - 1 when the new bottom is
    // formed.
    const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    // The window stops at either end of the buffer. With 300 buffer rows and a window on rows 275
    // to 299, scrolling by 13 asks for 288 but is held at 275, while scrolling by -13 gives rows
    // 262 to 286.
    const int top = std::clamp(info.srWindow.Top + lines, 0, std::max(info.dwSize.Y - height, 0));
    const SMALL_RECT window{info.srWindow.Left, SHORT(top), info.srWindow.Right, SHORT(top + height - 1)};
    // TRUE makes the rectangle absolute buffer coordinates, not offsets from the present window.
    if (!SetConsoleWindowInfo(m_output, TRUE, &window))
        throw TEmException(6, setLabel, int(GetLastError()));
}

std::string TerminalEmulator::encodeKey(WORD key, DWORD state, WCHAR character)
{
    const bool ctrl = state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    const bool alt = state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    const bool shift = state & SHIFT_PRESSED;
    const bool keypad = Flag(block::KeypadMode);
    std::string out;
    switch (key) {
    case VK_BACK: AppendKeyString(out, kBackspace); break;
    case 0x0C: AppendKeyString(out, kClear); break;
    case VK_DELETE: AppendKeyString(out, kDelete); break;
    case VK_HOME: AppendKeyString(out, kHome); break;
    case VK_END: AppendKeyString(out, kEnd); break;
    // Plain Tab is a fixed byte and needs no block string; only Shift+Tab looks one up.
    case VK_TAB:
        if (shift)
            AppendKeyString(out, kBackTab);
        else
            out = "\t";
        break;
    case VK_RETURN: out = Flag(block::NewlineMode) ? "\r\n" : "\r"; break;
    case VK_ESCAPE: out = "\x1b\x1b"; break;
    case VK_SHIFT:
        if (ctrl && !alt)
            AppendKeyString(out, kShift);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // Local scrolling works on the main screen only. While the alternate screen is active, the
        // paging keys go to the peer even with Ctrl or Shift held. Shift wins over Ctrl, so both
        // together move 13 lines.
        if ((ctrl || shift) && !m_alternate) {
            const int lines = shift ? kShiftScrollLines : 1;
            // The result stays empty on this path, so nothing is sent. The two labels tell the
            // read and the set failure of each direction apart.
            if (key == VK_PRIOR)
                ScrollWindow(-lines, "encodeKey21", "encodeKey22");
            else
                ScrollWindow(lines, "encodeKey18", "encodeKey19");
        } else {
            AppendKeyString(out, key == VK_PRIOR ? kPageUp : kPageDown);
        }
        break;
    case VK_UP: AppendKeyString(out, keypad ? kUpKeypad : kUp); break;
    case VK_DOWN: AppendKeyString(out, keypad ? kDownKeypad : kDown); break;
    case VK_LEFT: AppendKeyString(out, keypad ? kLeftKeypad : kLeft); break;
    case VK_RIGHT: AppendKeyString(out, keypad ? kRightKeypad : kRight); break;
    // The string depends on the present insert state, which this key does not change here;
    // m_insert follows the mode switches from the peer.
    case VK_INSERT: AppendKeyString(out, m_insert ? kInsertOn : kInsertOff); break;
    default:
        if (key >= VK_F1 && key <= VK_F12) {
            if (ctrl && alt) {
                // Indexed by key - VK_F1. The zeros for F1 and F9 are fillers that are never used
                // as indexes: F1 opens the help box, and F9 with Ctrl+Alt produces nothing.
                static const size_t ctrlAlt[12] = {0, kCtrlAltF2, kCtrlAltF3, kCtrlAltF4, kCtrlAltF5, kCtrlAltF6,
                                                   kCtrlAltF7, kCtrlAltF8, 0, kCtrlAltF10, kCtrlAltF11, kCtrlAltF12};
                // The message box is modal, so input handling waits here until it is closed.
                if (key == VK_F1)
                    MessageBoxA(ConsoleWindow(), kHelpText, "wembic Help", MB_SETFOREGROUND);
                else if (key != VK_F9)
                    AppendKeyString(out, ctrlAlt[key - VK_F1]);
            } else {
                // The strings for F1 to F12 are consecutive: F5 gives 29 + 4 = 33 and F12 gives
                // 40, just below kF13. Shift, Ctrl or Alt alone does not change the string.
                AppendKeyString(out, kF1 + size_t(key - VK_F1));
            }
        } else if (key >= 0x7C && key <= 0x87) {
            AppendKeyString(out, kF13 + size_t(key - 0x7C));
        } else if (character == 0) {
        } else if (character < 128) {
            // Alt+x is sent as ESC followed by x. With Ctrl held too there is no prefix, because
            // AltGr is reported as Ctrl+Alt and the character it produces must arrive unchanged.
            if (alt && !ctrl)
                out += '\x1b';
            out += char(character);
        } else {
            AppendUtf8(out, character);
        }
    }
    return out;
}

void TerminalEmulator::SendInput()
{
    // A zero timeout only polls. Without this test, reading an empty console queue would block the
    // caller until the next event.
    if (WaitForSingleObject(m_input, 0) != WAIT_OBJECT_0)
        return;
    // Declared outside the try block so that bytes encoded before a failure are still sent after
    // the error has been shown in the title.
    std::string out;
    try {
        INPUT_RECORD records[kRecordsPerRead];
        DWORD count = 0;
        if (!KvLib::PeekOrReadConsoleInput(true, m_input, records, kRecordsPerRead, &count, Kernel32Dll::Instance()))
            throw TEmException(6, "SendInput1", int(GetLastError()));
        for (DWORD i = 0; i < count; ++i) {
            const INPUT_RECORD& record = records[i];
            // Key releases are ignored, otherwise each key would be sent twice.
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
                const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
                const std::string bytes = encodeKey(key.wVirtualKeyCode, key.dwControlKeyState, key.uChar.UnicodeChar);
                // A held key can arrive as one record with a count, so its bytes are repeated; a
                // count of 0 is taken as 1. encodeKey itself ran once, so a local scroll happens
                // once per record.
                for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n)
                    out += bytes;
            } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                CheckTerminal();
            }
        }
    } catch (const QlrException& error) {
        ShowErrorInTitle(error.what());
    }
    if (out.empty())
        return;
    // The 0 means no message end: keystrokes are a continuous stream. The flush then pushes them
    // out at once.
    m_attachment->Put2(reinterpret_cast<const CryptoPP::byte*>(out.data()), out.size(), 0, true);
    FlushAttachment();
}

void TerminalEmulator::SendWindowChange()
{
    // The 34 bytes are a 4-byte length (13), the 13 letters of the request name, one reply flag
    // and four 4-byte numbers. A different name would change the length byte and all later
    // offsets.
    BYTE body[34] = {0, 0, 0, 13};
    std::memcpy(body + 4, "window-change", 13);
    // A zero flag asks the peer for no reply.
    body[17] = 0;
    // The last two fields are the size in pixels, left at 0 so that the character counts apply.
    const DWORD fields[4] = {DWORD(Columns()), DWORD(Rows()), 0, 0};
    for (int f = 0; f < 4; ++f) {
        // Numbers go out with the highest byte first: 132 columns become 00 00 00 84.
        for (int b = 0; b < 4; ++b)
            body[18 + 4 * f + b] = BYTE(fields[f] >> (24 - 8 * b));
    }
    static const std::string channel = "channel-request";
    m_attachment->ChannelPut2(channel, body, sizeof body, 0, true);
    // The message end closes the request so that it is handled as one unit, unlike the open-ended
    // keystroke data.
    m_attachment->ChannelMessageEnd(channel, -1, true);
    FlushAttachment();
}

} // namespace qlr
