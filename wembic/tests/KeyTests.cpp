// Key presses into the bytes the xterm description gives them, and local scrolling.
#include "wembic/tests/TerminalFixture.h"

#include "kernel/message_box.h"

namespace {

// Checks how the emulator turns key presses into bytes, mostly from a table: a case first feeds
// mode bytes, then passes one key, its modifier state and its character to encodeKey and compares
// the result. Keys that act locally return an empty string, so separate tests observe their effect
// elsewhere, in a captured message box or in the console window's position. The last test goes
// through the console input queue and SendInput instead, and looks at what was sent.
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kShift = SHIFT_PRESSED;

// An empty `bytes` is an expectation too: the key must send nothing, whether it acts locally or
// has no character.
struct KeyCase {
    const char* name;
    const char* modes; // bytes fed first
    WORD key;
    DWORD state;
    WCHAR character;
    std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace;
// otherwise a failure prints the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class Keys : public TerminalFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, Encode)
{
    const KeyCase& c = GetParam();
    // Modes must be set before the key is encoded: after ESC [ ? 1 h, Up gives ESC O A instead of
    // ESC [ A.
    Feed(c.modes);
    EXPECT_EQ(m_emulator->encodeKey(c.key, c.state, c.character), c.bytes);
}

// The modified function keys carry xterm's modifier parameter, 1 plus 2 for Alt plus 4 for Ctrl,
// so Ctrl+Alt+F5 ends in ";7~". In "\x1b" "a" the literal is split because the hex escape would
// otherwise take the "a" as another digit. Case names become test names, so they must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Xterm, Keys,
    testing::Values(
        KeyCase{"Letter", "", 'A', 0, u'a', "a"},
        KeyCase{"AltLetterGetsEscape", "", 'A', kAlt, u'a', "\x1b" "a"},
        KeyCase{"CtrlAltLetterHasNoEscape", "", 'A', kCtrl | kAlt, u'a', "a"},
        KeyCase{"CtrlLetter", "", 'C', kCtrl, u'\x03', "\x03"},
        KeyCase{"NonAsciiAsUtf8", "", 0xDE, 0, u'\u00e9', "\xc3\xa9"},
        KeyCase{"NoCharacterSendsNothing", "", VK_CONTROL, kCtrl, 0, ""},
        KeyCase{"Enter", "", VK_RETURN, 0, u'\r', "\r"},
        KeyCase{"EnterInNewlineMode", "\x1b[20h", VK_RETURN, 0, u'\r', "\r\n"},
        KeyCase{"EscapeTwice", "", VK_ESCAPE, 0, u'\x1b', "\x1b\x1b"},
        KeyCase{"Tab", "", VK_TAB, 0, u'\t', "\t"},
        KeyCase{"ShiftTab", "", VK_TAB, kShift, u'\t', "\x1b[Z"},
        KeyCase{"Backspace", "", VK_BACK, 0, u'\b', "\x7f"},
        KeyCase{"Delete", "", VK_DELETE, 0, 0, "\x1b[3~"},
        KeyCase{"Up", "", VK_UP, 0, 0, "\x1b[A"},
        KeyCase{"UpInCursorKeyMode", "\x1b[?1h", VK_UP, 0, 0, "\x1bOA"},
        KeyCase{"LeftAfterCursorKeyModeEnds", "\x1b[?1h\x1b[?1l", VK_LEFT, 0, 0, "\x1b[D"},
        KeyCase{"Home", "", VK_HOME, 0, 0, "\x1bOH"},
        KeyCase{"PageUp", "", VK_PRIOR, 0, 0, "\x1b[5~"},
        KeyCase{"ShiftPageUpScrollsLocally", "", VK_PRIOR, kShift, 0, ""},
        KeyCase{"ShiftPageUpOnTheAlternateScreenIsSent", "\x1b[?1049h", VK_PRIOR, kShift, 0, "\x1b[5~"},
        KeyCase{"F1", "", VK_F1, 0, 0, "\x1bOP"},
        KeyCase{"F12", "", VK_F12, 0, 0, "\x1b[24~"},
        KeyCase{"F13", "", 0x7C, 0, 0, "\x1b[1;2P"},
        // The terminal functions the help box lists.
        KeyCase{"CtrlAltF2SetTab", "", VK_F2, kCtrl | kAlt, 0, "\x1b[1;7Q"},
        KeyCase{"CtrlAltF3ClearTab", "", VK_F3, kCtrl | kAlt, 0, "\x1b[1;7R"},
        KeyCase{"CtrlAltF4ClearAllTabs", "", VK_F4, kCtrl | kAlt, 0, "\x1b[1;7S"},
        KeyCase{"CtrlAltF5InsertLine", "", VK_F5, kCtrl | kAlt, 0, "\x1b[15;7~"},
        KeyCase{"CtrlAltF6DeleteLine", "", VK_F6, kCtrl | kAlt, 0, "\x1b[17;7~"},
        KeyCase{"CtrlAltF7ClearToEndOfLine", "", VK_F7, kCtrl | kAlt, 0, "\x1b[18;7~"},
        KeyCase{"CtrlAltF8ClearToEndOfScreen", "", VK_F8, kCtrl | kAlt, 0, "\x1b[19;7~"},
        KeyCase{"CtrlAltF10FunctionKeyZero", "", VK_F10, kCtrl | kAlt, 0, "\x1b[21;7~"},
        KeyCase{"CtrlAltF11ScrollForward", "", VK_F11, kCtrl | kAlt, 0, "\x1b[1;2B"},
        KeyCase{"CtrlAltF12ScrollBackward", "", VK_F12, kCtrl | kAlt, 0, "\x1b[1;2A"},
        KeyCase{"CtrlAltF9", "", VK_F9, kCtrl | kAlt, 0, ""},
        KeyCase{"CtrlF2IsF2", "", VK_F2, kCtrl, 0, "\x1bOQ"},
        KeyCase{"CtrlShiftWithoutItsString", "", VK_SHIFT, kCtrl | kShift, 0, ""}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// RecordHelpBox has no parameter for a log, so it reaches it here; this must point to a live
// string while that backend is installed.
std::string* g_helpBoxes = nullptr;

int RecordHelpBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, int button)
{
    *g_helpBoxes += std::string(caption.begin(), caption.end()) + (owner ? " owned" : "") + "|" +
                    std::string(text.begin(), text.end()) + "|" + std::to_string(type);
    // Hands back the button it was given, so the caller goes on as if the box had been answered.
    return button;
}

using HelpBox = TerminalFixture;

TEST_F(HelpBox, CtrlAltF1ShowsTheExtendedKeysAndSendsNothing)
{
    std::string boxes;
    g_helpBoxes = &boxes;
    // The backend is shared beyond this test, so it is put back right after the key. The check in
    // between is an EXPECT, which lets the restore run even when it fails.
    const platform::MessageBoxBackend previous = platform::SetMessageBoxBackend(RecordHelpBox);
    EXPECT_EQ(m_emulator->encodeKey(VK_F1, kCtrl | kAlt, 0), "");
    platform::SetMessageBoxBackend(previous);
    // One entry without " owned" proves a single box with no owner window; the number after the
    // last bar is its type.
    EXPECT_EQ(boxes, "wembic Help|Extended terminal keys:\nCtrl+Alt+F1 - this help box\nCtrl+Alt+F2 - set tab\n"
                     "Ctrl+Alt+F3 - clear tab\nCtrl+Alt+F4 - clear all tabs\nCtrl+Alt+F5 - insert line\n"
                     "Ctrl+Alt+F6 - delete line\nCtrl+Alt+F7 - clear to end of line\n"
                     "Ctrl+Alt+F8 - clear to end of screen\nCtrl+Alt+F10 - F0 function key\n"
                     "Ctrl+Alt+F11 - scroll forward\nCtrl+Alt+F12 - scroll backward\n|" +
                         std::to_string(MB_SETFOREGROUND));
}

using LocalScrolling = TerminalFixture;

TEST_F(LocalScrolling, ShiftPageUpMovesTheWindowOverTheScrollBack)
{
    for (int i = 0; i < 15; ++i)
        Feed("L" + std::to_string(i) + "\r\n");
    // Fifteen line ends leave the cursor on row 15, so 16 rows are in use; the ten-row screen then
    // starts at 16 - 10 = 6.
    ASSERT_EQ(m_emulator->OriginRow(), 6);
    const auto top = [this] {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(m_output, &info);
        return info.srWindow.Top;
    };
    EXPECT_EQ(top(), 6);
    m_emulator->encodeKey(VK_PRIOR, kShift, 0);
    EXPECT_EQ(top(), 0); // 13 lines asked, 6 there
    // Ctrl with Page Down moves the window by a single line, from 0 to 1.
    m_emulator->encodeKey(VK_NEXT, kCtrl, 0);
    EXPECT_EQ(top(), 1);
}

TEST_F(LocalScrolling, RepeatedKeysGoOutInOneWrite)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    // The 3 is the repeat count: one record stands for three presses.
    record.Event.KeyEvent = KEY_EVENT_RECORD{TRUE, 3, VK_UP, 0, {0}, 0};
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(m_input, &record, 1, &written));
    m_emulator->SendInput();
    // Each bracket pair is one write, with the empty channel name before the colon; three separate
    // writes would show three pairs.
    EXPECT_EQ(m_sent, "[:\x1b[A\x1b[A\x1b[A]");
}

} // namespace
