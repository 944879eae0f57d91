// Keys as the window system delivers them (with its key codes: the kernel's key number plus 8) become
// the messages Windows posts: WM_KEYDOWN or WM_SYSKEYDOWN with the virtual key, scan code and flags,
// then from TranslateMessage the characters the key typed, dead keys waiting for the next key.
#include "window_test_support.h"

#include <window_layer.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message as the probe window received it, without the window itself. The defaulted equality
// compares all three fields, so comparing two vectors checks kind, contents and order of the
// messages together.
struct KeyMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const KeyMessage&) const = default;
};

// A window procedure is a plain function with no fixture to write to, so the record lives here. It
// outlasts a single test, which is why SetUp empties it.
std::vector<KeyMessage> g_keyMessages;

LRESULT CALLBACK KeyProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bounds take in key down, key up, characters and dead characters in both their plain and
    // their system forms. Other messages, such as those for focus and painting, go unrecorded.
    // Recorded ones still reach DefWindowProcA.
    if (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR)
        g_keyMessages.push_back(KeyMessage{message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// GoogleTest finds this operator by the type's namespace and prints the messages with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const KeyMessage& key)
{
    // std::hex stays set on a stream, so std::dec puts it back for whatever is printed next.
    return out << "{0x" << std::hex << key.message << ", 0x" << key.wParam << ", 0x" << key.lParam << std::dec << "}";
}

// lParam of a key message: repeat count 1, the scan code, the extended bit, Alt held, and for a release
// the previous-state and transition bits.
LPARAM Data(unsigned scanCode, bool extended = false, bool alt = false, bool release = false)
{
    // Data(0x34) gives 0x00340001: the scan code starts at bit 16. The extended flag adds
    // 0x01000000 and Alt adds 0x20000000. A release sets bits 30 and 31, so Data(0x34, false,
    // false, true) gives 0xC0340001.
    DWORD data = 1 | (scanCode << 16) | (extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0);
    if (release)
        data |= 3u << 30;
    // The value is unsigned until here, so a release with bit 31 set widens to LPARAM with zeros
    // above it and not with copies of the sign.
    return static_cast<LPARAM>(data);
}

constexpr quint32 kKeyCodeOffset = 8;  // the window system's key codes are the kernel's key numbers plus 8

// One key as the toolkit would report it. The toolkit's key and the kernel's number are given
// separately because a layout may move letters: in LettersFollowTheLayout key number 16 arrives as
// A, while AltGr on the same number arrives as the at sign.
struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 keyNumber;  // the kernel's key number; 0 for an event without a key code
    // UTF-16 text carried by the event. A key that types nothing has u"" here, not a null pointer,
    // because Send builds a string from it.
    const char16_t* text;
};

struct KeyCase {
    // Also becomes the suffix of the test's name, so it has to be unique in the suite and keep to
    // letters and digits.
    const char* what;
    std::vector<Press> presses;  // each pressed and released in turn
    std::vector<KeyMessage> expected;
};

// Serves both the table-driven test and the TEST_F tests below. GetParam has a value only in the
// TEST_P one, so SetUp and Send must not call it.
class Keyboard : public testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override
    {
        probe = CreateWindowExA(0, window_test::RegisteredClass("KeyProbe", KeyProbeProcedure), "", WS_CHILD | WS_VISIBLE,
                                0, 0, 100, 100, parent.window, nullptr, nullptr, nullptr);
        // The probe can take the focus once its parent is shown. Pumping then delivers what
        // showing and focusing queued, and the record is cleared last so that each test starts
        // from an empty one.
        ShowWindow(parent.window, SW_SHOW);
        SetFocus(probe);
        window_test::Pump();
        g_keyMessages.clear();
    }

    void Send(QEvent::Type type, const Press& press, bool repeat = false)
    {
        // Key number 52 is sent as 60. Zero stays zero, since adding the offset would turn an
        // event without a key code into one with code 8.
        const quint32 code = press.keyNumber ? press.keyNumber + kKeyCodeOffset : 0;
        QKeyEvent event(type, press.key, press.modifiers, code, 0, 0, QString::fromStdU16String(press.text), repeat);
        // sendEvent runs the widget's handler before it returns, but the resulting key messages
        // are posted. A test therefore has to pump before it reads the record or the key state.
        QApplication::sendEvent(platform::WidgetOfWindow(probe), &event);
    }

    window_test::Recorder parent;
    HWND probe = nullptr;
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// The dead-key cases show the path best. The acute alone gives U+00B4 as two WM_DEADCHAR, 0xC2 and
// 0xB4. A following e joins it to U+00E9, sent as WM_CHAR 0xC3 and 0xA9, whereas x cannot join, so
// the accent's two bytes come first and then x. Keys with higher kernel numbers show that the scan
// code is not always that number: 96 becomes 0x1C with the extended bit, and 183 becomes 0x64.
TEST_P(Keyboard, KeysPostTheMessagesWindowsPosts)
{
    // The queue is drained after each key, so a dead key has to be remembered across separate
    // pumps until the next key arrives.
    for (const Press& press : GetParam().presses) {
        Send(QEvent::KeyPress, press);
        Send(QEvent::KeyRelease, press);
        window_test::Pump();
    }
    EXPECT_EQ(g_keyMessages, GetParam().expected);
}

// The ANSI code page is UTF-8: a character beyond ASCII arrives as one WM_CHAR per byte.
INSTANTIATE_TEST_SUITE_P(
    Keys, Keyboard,
    testing::Values(
        KeyCase{"Period", {{Qt::Key_Period, kNone, 52, u"."}},
                {{WM_KEYDOWN, VK_OEM_PERIOD, Data(0x34)}, {WM_CHAR, '.', Data(0x34)}, {WM_KEYUP, VK_OEM_PERIOD, Data(0x34, false, false, true)}}},
        KeyCase{"ShiftedSemicolonIsAColon", {{Qt::Key_Colon, kShift, 39, u":"}},
                {{WM_KEYDOWN, VK_OEM_1, Data(0x27)}, {WM_CHAR, ':', Data(0x27)}, {WM_KEYUP, VK_OEM_1, Data(0x27, false, false, true)}}},
        KeyCase{"QuoteBackslashMinusUnderscore",
                {{Qt::Key_QuoteDbl, kShift, 40, u"\""}, {Qt::Key_Backslash, kNone, 43, u"\\"},
                 {Qt::Key_Minus, kNone, 12, u"-"}, {Qt::Key_Underscore, kShift, 12, u"_"}},
                {{WM_KEYDOWN, VK_OEM_7, Data(0x28)}, {WM_CHAR, '"', Data(0x28)}, {WM_KEYUP, VK_OEM_7, Data(0x28, false, false, true)},
                 {WM_KEYDOWN, VK_OEM_5, Data(0x2B)}, {WM_CHAR, '\\', Data(0x2B)}, {WM_KEYUP, VK_OEM_5, Data(0x2B, false, false, true)},
                 {WM_KEYDOWN, VK_OEM_MINUS, Data(0x0C)}, {WM_CHAR, '-', Data(0x0C)}, {WM_KEYUP, VK_OEM_MINUS, Data(0x0C, false, false, true)},
                 {WM_KEYDOWN, VK_OEM_MINUS, Data(0x0C)}, {WM_CHAR, '_', Data(0x0C)}, {WM_KEYUP, VK_OEM_MINUS, Data(0x0C, false, false, true)}}},
        KeyCase{"ShiftedEightAndTheKeypadsStar",
                {{Qt::Key_Asterisk, kShift, 9, u"*"}, {Qt::Key_Asterisk, kKeypad, 55, u"*"}},
                {{WM_KEYDOWN, '8', Data(0x09)}, {WM_CHAR, '*', Data(0x09)}, {WM_KEYUP, '8', Data(0x09, false, false, true)},
                 {WM_KEYDOWN, VK_MULTIPLY, Data(0x37)}, {WM_CHAR, '*', Data(0x37)}, {WM_KEYUP, VK_MULTIPLY, Data(0x37, false, false, true)}}},
        KeyCase{"KeypadEnterIsAnExtendedReturn", {{Qt::Key_Enter, kKeypad, 96, u"\r"}},
                {{WM_KEYDOWN, VK_RETURN, Data(0x1C, true)}, {WM_CHAR, '\r', Data(0x1C, true)}, {WM_KEYUP, VK_RETURN, Data(0x1C, true, false, true)}}},
        KeyCase{"KeypadSevenWithAndWithoutNumLock",
                {{Qt::Key_7, kKeypad, 71, u"7"}, {Qt::Key_Home, kKeypad, 71, u""}, {Qt::Key_Home, kNone, 102, u""}},
                {{WM_KEYDOWN, VK_NUMPAD7, Data(0x47)}, {WM_CHAR, '7', Data(0x47)}, {WM_KEYUP, VK_NUMPAD7, Data(0x47, false, false, true)},
                 {WM_KEYDOWN, VK_HOME, Data(0x47)}, {WM_KEYUP, VK_HOME, Data(0x47, false, false, true)},
                 {WM_KEYDOWN, VK_HOME, Data(0x47, true)}, {WM_KEYUP, VK_HOME, Data(0x47, true, false, true)}}},
        KeyCase{"FunctionKeysToF24", {{Qt::Key_F5, kNone, 63, u""}, {Qt::Key_F13, kNone, 183, u""}, {Qt::Key_F24, kNone, 194, u""}},
                {{WM_KEYDOWN, VK_F5, Data(0x3F)}, {WM_KEYUP, VK_F5, Data(0x3F, false, false, true)},
                 {WM_KEYDOWN, VK_F13, Data(0x64)}, {WM_KEYUP, VK_F13, Data(0x64, false, false, true)},
                 {WM_KEYDOWN, VK_F24, Data(0x76)}, {WM_KEYUP, VK_F24, Data(0x76, false, false, true)}}},
        KeyCase{"DeleteTypesNothing", {{Qt::Key_Delete, kNone, 111, u"\x7f"}},
                {{WM_KEYDOWN, VK_DELETE, Data(0x53, true)}, {WM_KEYUP, VK_DELETE, Data(0x53, true, false, true)}}},
        KeyCase{"AltQIsASystemKeyAndCharacter",
                {{Qt::Key_Q, Qt::AltModifier, 16, u"q"}},
                {{WM_SYSKEYDOWN, 'Q', Data(0x10, false, true)}, {WM_SYSCHAR, 'q', Data(0x10, false, true)},
                 {WM_SYSKEYUP, 'Q', Data(0x10, false, true, true)}}},
        KeyCase{"AltGrTypesItsSymbolAsAPlainKey", {{Qt::Key_At, kNone, 16, u"@"}},
                {{WM_KEYDOWN, 'Q', Data(0x10)}, {WM_CHAR, '@', Data(0x10)}, {WM_KEYUP, 'Q', Data(0x10, false, false, true)}}},
        KeyCase{"LettersFollowTheLayout", {{Qt::Key_A, kNone, 16, u"a"}},
                {{WM_KEYDOWN, 'A', Data(0x10)}, {WM_CHAR, 'a', Data(0x10)}, {WM_KEYUP, 'A', Data(0x10, false, false, true)}}},
        KeyCase{"DeadAcuteThenE",
                {{Qt::Key_Dead_Acute, kNone, 40, u""}, {Qt::Key_E, kNone, 18, u"e"}},
                {{WM_KEYDOWN, VK_OEM_7, Data(0x28)}, {WM_DEADCHAR, 0xC2, Data(0x28)}, {WM_DEADCHAR, 0xB4, Data(0x28)},
                 {WM_KEYUP, VK_OEM_7, Data(0x28, false, false, true)},
                 {WM_KEYDOWN, 'E', Data(0x12)}, {WM_CHAR, 0xC3, Data(0x12)}, {WM_CHAR, 0xA9, Data(0x12)},
                 {WM_KEYUP, 'E', Data(0x12, false, false, true)}}},
        KeyCase{"DeadAcuteThenXTypesBoth",
                {{Qt::Key_Dead_Acute, kNone, 40, u""}, {Qt::Key_X, kNone, 45, u"x"}},
                {{WM_KEYDOWN, VK_OEM_7, Data(0x28)}, {WM_DEADCHAR, 0xC2, Data(0x28)}, {WM_DEADCHAR, 0xB4, Data(0x28)},
                 {WM_KEYUP, VK_OEM_7, Data(0x28, false, false, true)},
                 {WM_KEYDOWN, 'X', Data(0x2D)}, {WM_CHAR, 0xC2, Data(0x2D)}, {WM_CHAR, 0xB4, Data(0x2D)}, {WM_CHAR, 'x', Data(0x2D)},
                 {WM_KEYUP, 'X', Data(0x2D, false, false, true)}}},
        KeyCase{"WithoutAKeyCodeTheToolkitKeyDecides",
                {{Qt::Key_Minus, kNone, 0, u"-"}, {Qt::Key_Eacute, kNone, 0, u"\u00e9"}},
                {{WM_KEYDOWN, VK_OEM_MINUS, Data(0)}, {WM_CHAR, '-', Data(0)}, {WM_KEYUP, VK_OEM_MINUS, Data(0, false, false, true)},
                 {WM_KEYDOWN, VK_PACKET, Data(0)}, {WM_CHAR, 0xC3, Data(0)}, {WM_CHAR, 0xA9, Data(0)},
                 {WM_KEYUP, VK_PACKET, Data(0, false, false, true)}}}),
    [](const auto& info) { return std::string(info.param.what); });

// A held key comes from the toolkit as release and press pairs marked as repeats. The marked
// release must give no WM_KEYUP, while the marked press gives another WM_KEYDOWN and another
// character.
TEST_F(Keyboard, AHeldKeyRepeatsItsKeyDownOnly)
{
    const Press key{Qt::Key_Period, kNone, 52, u"."};
    Send(QEvent::KeyPress, key);
    Send(QEvent::KeyRelease, key, true);
    Send(QEvent::KeyPress, key, true);
    Send(QEvent::KeyRelease, key);
    window_test::Pump();
    // Bit 30 says the key was already down, so the repeated messages carry 0x40340001 where the
    // first carry 0x00340001. The repeat count stays 1 because each repeat is a message of its
    // own.
    const LPARAM repeated = Data(0x34) | (LPARAM{1} << 30);
    EXPECT_EQ(g_keyMessages, (std::vector<KeyMessage>{{WM_KEYDOWN, VK_OEM_PERIOD, Data(0x34)},
                                                      {WM_CHAR, '.', Data(0x34)},
                                                      {WM_KEYDOWN, VK_OEM_PERIOD, repeated},
                                                      {WM_CHAR, '.', repeated},
                                                      {WM_KEYUP, VK_OEM_PERIOD, Data(0x34, false, false, true)}}));
}

// Alt pressed and released by itself ends in WM_SYSKEYUP. When another key came in between, the
// release is a plain WM_KEYUP. In both cases the release has the Alt bit clear, since Alt is no
// longer held.
TEST_F(Keyboard, AltAloneIsASystemKeyAndItsReleaseAfterAnotherKeyIsNot)
{
    const Press alt{Qt::Key_Alt, Qt::AltModifier, 56, u""};
    Send(QEvent::KeyPress, alt);
    Send(QEvent::KeyRelease, alt);
    Send(QEvent::KeyPress, alt);
    // C is not released in this test, so the expected list has no key up for it.
    Send(QEvent::KeyPress, Press{Qt::Key_C, Qt::AltModifier, 46, u"c"});
    Send(QEvent::KeyRelease, alt);
    window_test::Pump();
    EXPECT_EQ(g_keyMessages, (std::vector<KeyMessage>{{WM_SYSKEYDOWN, VK_MENU, Data(0x38, false, true)},
                                                      {WM_SYSKEYUP, VK_MENU, Data(0x38, false, false, true)},
                                                      {WM_SYSKEYDOWN, VK_MENU, Data(0x38, false, true)},
                                                      {WM_SYSKEYDOWN, 'C', Data(0x2E, false, true)},
                                                      {WM_SYSCHAR, 'c', Data(0x2E, false, true)},
                                                      {WM_KEYUP, VK_MENU, Data(0x38, false, false, true)}}));
    // GetKeyState sets the top bit of its signed result while a key is down, so a negative value
    // means held and zero or more means up.
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

// Key number 54 is the right Shift. Pressing it must mark both the general VK_SHIFT and VK_RSHIFT
// as held but leave VK_LSHIFT up. The state follows the messages taken from the queue, hence the
// pump before each group of checks.
TEST_F(Keyboard, ShiftStatesAreKeptForBothSides)
{
    const Press right{Qt::Key_Shift, kShift, 54, u""};
    Send(QEvent::KeyPress, right);
    window_test::Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
    Send(QEvent::KeyRelease, right);
    window_test::Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
}

// One entry for each WM_KEYDOWN the hook takes: whether Shift counted as held at that moment.
std::vector<bool> g_shiftSeenByHook;

// Takes every key from the loop, as the hook of a modeless dialog's keys does that hands them to
// IsDialogMessage itself.
LRESULT CALLBACK KeyTakingHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    // A message that is only peeked at stays in the queue and would come by again, so acting on
    // PM_REMOVE alone counts each key once. A negative code has to be passed on untouched.
    if (code >= 0 && wParam == PM_REMOVE && message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
        if (message->message == WM_KEYDOWN)
            g_shiftSeenByHook.push_back(GetKeyState(VK_SHIFT) < 0);
        // The hook may rewrite the message the loop is about to handle. As WM_NULL it produces no
        // character and reaches the probe as nothing the record takes.
        message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Keyboard, TheKeyStateFollowsTheKeysAGetMessageHookTakes)
{
    g_shiftSeenByHook.clear();
    // With a null module and this thread's id, the hook covers only the messages of the test's own
    // thread.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, KeyTakingHook, nullptr, GetCurrentThreadId());
    const Press shift{Qt::Key_Shift, kShift, 42, u""};
    const Press home{Qt::Key_Home, kShift, 102, u""};
    Send(QEvent::KeyPress, shift);
    Send(QEvent::KeyPress, home);
    Send(QEvent::KeyRelease, home);
    window_test::Pump();
    // Shift has been pressed but not yet released, so it must read as held although the hook took
    // its message.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    Send(QEvent::KeyRelease, shift);
    window_test::Pump();
    // A hook left in place would go on taking the keys of the tests that follow.
    UnhookWindowsHookEx(hook);
    // The first entry is Shift's own key down, so the state has to change before the hook runs and
    // not after it. The second is Home's.
    EXPECT_EQ(g_shiftSeenByHook, (std::vector<bool>{true, true}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_TRUE(g_keyMessages.empty());
}

TEST_F(Keyboard, KeysGoToTheFocusWindowWhicheverWidgetTheWindowSystemGaveThemTo)
{
    SetFocus(parent.window);
    g_keyMessages.clear();
    Send(QEvent::KeyPress, Press{Qt::Key_Period, kNone, 52, u"."});
    // Pumped while the parent still has the focus, so the press is delivered before the focus
    // moves back to the probe.
    window_test::Pump();
    EXPECT_TRUE(g_keyMessages.empty());
    SetFocus(probe);
    // Sent to the same widget as the press, but now the probe has the focus and records it. A
    // release types nothing, so one WM_KEYUP is all that arrives.
    Send(QEvent::KeyRelease, Press{Qt::Key_Period, kNone, 52, u"."});
    window_test::Pump();
    EXPECT_EQ(g_keyMessages, (std::vector<KeyMessage>{{WM_KEYUP, VK_OEM_PERIOD, Data(0x34, false, false, true)}}));
}

TEST_F(Keyboard, AnInputMethodsCommittedTextArrivesAsCharacters)
{
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("\u00fc!"));
    QApplication::sendEvent(platform::WidgetOfWindow(probe), &committed);
    window_test::Pump();
    // U+00FC is the bytes 0xC3 and 0xBC in UTF-8, so the two committed characters give three
    // messages. No key was pressed: there is no key down or up, and lParam holds just the repeat
    // count of 1, with no scan code.
    EXPECT_EQ(g_keyMessages, (std::vector<KeyMessage>{{WM_CHAR, 0xC3, 1}, {WM_CHAR, 0xBC, 1}, {WM_CHAR, '!', 1}}));
}

} // namespace
