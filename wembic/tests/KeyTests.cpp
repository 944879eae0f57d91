// Key presses into the bytes the xterm description gives them, and local scrolling.
#include "wembic/tests/TerminalFixture.h"

namespace {

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kShift = SHIFT_PRESSED;

struct KeyCase {
    const char* name;
    const char* modes; // bytes fed first
    WORD key;
    DWORD state;
    WCHAR character;
    std::string bytes;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class Keys : public TerminalFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, Encode)
{
    const KeyCase& c = GetParam();
    Feed(c.modes);
    EXPECT_EQ(m_emulator->encodeKey(c.key, c.state, c.character), c.bytes);
}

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
        KeyCase{"CtrlAltF2WithoutItsString", "", VK_F2, kCtrl | kAlt, 0, ""},
        KeyCase{"CtrlAltF9", "", VK_F9, kCtrl | kAlt, 0, ""},
        KeyCase{"CtrlShiftWithoutItsString", "", VK_SHIFT, kCtrl | kShift, 0, ""}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

using LocalScrolling = TerminalFixture;

TEST_F(LocalScrolling, ShiftPageUpMovesTheWindowOverTheScrollBack)
{
    for (int i = 0; i < 15; ++i)
        Feed("L" + std::to_string(i) + "\r\n");
    ASSERT_EQ(m_emulator->OriginRow(), 6);
    const auto top = [this] {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(m_output, &info);
        return info.srWindow.Top;
    };
    EXPECT_EQ(top(), 6);
    m_emulator->encodeKey(VK_PRIOR, kShift, 0);
    EXPECT_EQ(top(), 0); // 13 lines asked, 6 there
    m_emulator->encodeKey(VK_NEXT, kCtrl, 0);
    EXPECT_EQ(top(), 1);
}

TEST_F(LocalScrolling, RepeatedKeysGoOutInOneWrite)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent = KEY_EVENT_RECORD{TRUE, 3, VK_UP, 0, {0}, 0};
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(m_input, &record, 1, &written));
    m_emulator->SendInput();
    EXPECT_EQ(m_sent, "[:\x1b[A\x1b[A\x1b[A]");
}

} // namespace
