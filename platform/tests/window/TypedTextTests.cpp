// Typed text from the key to the control: the WM_CHAR bytes of the ANSI code page that a subclass sees
// on their way become the characters in the text of every control that takes typing, and Alt with a
// character key types nothing, in the layer's controls as in the toolkit's own widgets.
#include "window_test_support.h"

#include <richedit.h>
#include <window_layer.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::string g_bytesSeen;
WNDPROC g_procedureBelow = nullptr;
int g_typingBeeps = 0;

// A subclass that notes the WM_CHAR bytes and passes every message on.
LRESULT CALLBACK NoteCharBytes(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR)
        g_bytesSeen += static_cast<char>(wParam);
    return CallWindowProcA(g_procedureBelow, window, message, wParam, lParam);
}

struct Keystroke {
    int key;
    const char16_t* text;  // what the key types; empty for a dead key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 keyCode = 0;  // the window system's, for a key of the layout
};

// Keys that type characters no key of a US layout has, as an input method or a layout gives them.
Keystroke Typing(const char16_t* text)
{
    return {Qt::Key_unknown, text};
}

struct TypingCase {
    const char* what;
    const char* className;
    DWORD style;
    std::vector<Keystroke> keys;
    const char* bytesSeen;  // UTF-8: the bytes of WM_CHAR, one a message
    const char* text;
    int beeps;
};

void PrintTo(const TypingCase& typing, std::ostream* out)
{
    *out << typing.what;
}

class TypedText : public testing::TestWithParam<TypingCase> {
protected:
    void SetUp() override
    {
        richEdit = LoadLibraryA("riched20.dll");
        ShowWindow(parent.window, SW_SHOW);
        control = parent.Child(GetParam().className, WS_VISIBLE | GetParam().style, 7000);
        ASSERT_NE(control, nullptr);
        // An editable combo box takes typing in its edit.
        typedInto = GetWindow(control, GW_CHILD) ? GetWindow(control, GW_CHILD) : control;
        g_procedureBelow = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(typedInto, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoteCharBytes)));
        SetFocus(typedInto);
        window_test::Pump();
        g_bytesSeen.clear();
        g_typingBeeps = 0;
        previousBeeps = platform::SetBeepObserver([](UINT) { ++g_typingBeeps; });
    }
    void TearDown() override
    {
        platform::SetBeepObserver(previousBeeps);
        FreeLibrary(richEdit);
    }

    void Press(const Keystroke& stroke)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, stroke.key, stroke.modifiers, stroke.keyCode, 0, 0, QString::fromStdU16String(stroke.text));
            QApplication::sendEvent(platform::WidgetOfWindow(typedInto), &event);
        }
        window_test::Pump();
    }

    HMODULE richEdit = nullptr;
    window_test::Recorder parent;
    HWND control = nullptr;
    HWND typedInto = nullptr;
    platform::BeepObserver previousBeeps = nullptr;
};

TEST_P(TypedText, KeysBecomeTheirCharactersInTheText)
{
    for (const Keystroke& stroke : GetParam().keys)
        Press(stroke);
    EXPECT_EQ(g_bytesSeen, GetParam().bytesSeen);
    EXPECT_EQ(window_test::TextOf(control), GetParam().text);
    EXPECT_EQ(g_typingBeeps, GetParam().beeps);
}

const std::vector<Keystroke> kEveryScript = {
    Typing(u"Ü"), Typing(u"ß"), {Qt::Key_Dead_Acute, u"", Qt::NoModifier, 21},
    {Qt::Key_E, u"e", Qt::NoModifier, 26}, Typing(u"Ω"), Typing(u"λ"),
    Typing(u"漢"), Typing(u"字"), Typing(u"\U0001F600"), Typing(u"\U00020000"),
};
constexpr const char* kEveryScriptText = "Üßé" "Ωλ" "漢字" "\U0001F600\U00020000";

INSTANTIATE_TEST_SUITE_P(
    Controls, TypedText,
    testing::Values(
        TypingCase{"Edit", "Edit", ES_AUTOHSCROLL, kEveryScript, kEveryScriptText, kEveryScriptText, 0},
        TypingCase{"EditableCombosEdit", "ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, kEveryScript, kEveryScriptText,
                   kEveryScriptText, 0},
        TypingCase{"RichEdit", RICHEDIT_CLASSA, ES_MULTILINE | ES_AUTOVSCROLL, kEveryScript, kEveryScriptText,
                   kEveryScriptText, 0},
        // Each refused character beeps once, whatever its number of bytes.
        TypingCase{"NumberEditTakesOnlyDigits", "Edit", ES_NUMBER,
                   {Typing(u"1"), Typing(u"é"), Typing(u"2"), Typing(u"\U0001F600"), Typing(u"3")},
                   "1é2\U0001F6003", "123", 2},
        // Alt with a letter is a system key (WM_SYSCHAR); AltGr, Ctrl and Alt for the layout, types.
        TypingCase{"AltLetterTypesNothingAltGrTypes", "Edit", ES_AUTOHSCROLL,
                   {{Qt::Key_O, u"o", Qt::AltModifier}, {Qt::Key_At, u"@", Qt::ControlModifier | Qt::AltModifier},
                    {Qt::Key_unknown, u"€", Qt::ControlModifier | Qt::AltModifier}},
                   "@€", "@€", 0}),
    [](const auto& info) { return std::string(info.param.what); });

// A subclass that sends the edit a character's bytes itself, one message each, gets the character; a
// byte that no other completes is one replacement character.
TEST(TypedBytes, BytesSentOneAMessageMakeTheirCharacter)
{
    window_test::Recorder parent;
    HWND edit = parent.Child("Edit", WS_VISIBLE | ES_AUTOHSCROLL, 1);
    for (const char byte : std::string("\xE2\x82\xAC" "\xC3" "a" "\xF0\x9F\x98\x80"))
        SendMessageA(edit, WM_CHAR, static_cast<BYTE>(byte), 1);
    EXPECT_EQ(window_test::TextOf(edit), "€\xEF\xBF\xBD" "a\U0001F600");
}

// The toolkit's own widgets, which a program may use beside the layer's windows: Alt with a letter
// presses its mnemonic and types nothing, Ctrl and Alt (AltGr) types.
TEST(TypedBytes, AltLetterTypesNothingInTheToolkitsWidgets)
{
    window_test::Recorder layerFirst;  // the application the layer makes
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* button = new QPushButton("&Options", &window);
    button->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    line->setFocus();
    // Through the window, as the window system's keys come: shortcuts first, then the focus widget.
    QWindow* keys = window.windowHandle();
    QTest::keyClick(keys, 'a');
    QTest::keyClick(keys, 'b');
    QTest::keyClick(keys, 'x', Qt::AltModifier);
    QTest::keyClick(keys, 'o', Qt::AltModifier);
    QTest::keyClick(keys, '@', Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(line->text(), "ab@");
    EXPECT_TRUE(QTest::qWaitFor([&clicks] { return clicks == 1; }, 5000));  // a button's mnemonic clicks it shortly after
}

} // namespace
