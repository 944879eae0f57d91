/*
 * Drives a SecureEdit attached to an edit control and compares two views of it: the masks the
 * window shows and the text that SecureEdit_GetText returns. The fixture generates the handler's
 * keys before attaching it, so a test begins with an empty field that can already encrypt. Input
 * arrives as sent messages, and refused actions are counted through a beep observer. The clipboard
 * is shared with the rest of the system, so the tests that use it first put their own text there.
 * One test also exchanges encrypted text with a key block held by the caller.
 */
#include "ssh2/tallowin/support/window/SecureEdit.h"

#include "testsupport/editor/SecretFixture.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int g_beeps = 0;

class SecureEditTest : public RandomSourceTest {
protected:
    void SetUp() override
    {
        RandomSourceTest::SetUp();
        g_beeps = 0;
        // The lambda captures nothing and counts in a global, which SetUp has just reset.
        previousObserver = platform::SetBeepObserver([](UINT) { ++g_beeps; });
        parent = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 20, parent, nullptr, nullptr, nullptr);
        auto* handler = new SecureEdit;
        ErrorInfo errors;
        ASSERT_TRUE(handler->GenerateKeys(errors));
        ASSERT_TRUE(SubclassWindow(edit, RefPtr<SubclassHandler>(handler)));
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        platform::SetBeepObserver(previousObserver);
    }

    // The repeat count goes into the low word of lParam, as for a held key. The cast to BYTE keeps
    // a byte such as 0xC3 from being sign-extended in wParam.
    void Type(const char* text, WORD repeat = 1)
    {
        for (; *text; ++text)
            SendMessageA(edit, WM_CHAR, static_cast<BYTE>(*text), repeat);
    }
    // The returned length bounds the string. At most 63 characters fit, with the terminator.
    std::string Shown() const
    {
        char buffer[64];
        return std::string(buffer, static_cast<std::size_t>(GetWindowTextA(edit, buffer, sizeof buffer)));
    }
    std::u16string Text() const
    {
        widestring text;
        EXPECT_TRUE(SecureEdit_GetText(edit, &text));
        return std::u16string(text.begin(), text.end());
    }
    void Select(int start, int end) { SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(start), end); }
    void PutOnClipboard(const char* text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // CF_TEXT needs the terminating null, hence the extra byte. Once SetClipboardData succeeds
        // the system owns the memory, so it is not freed here.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        std::memcpy(GlobalLock(memory), text, std::strlen(text) + 1);
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
        CloseClipboard();
    }
    std::string Clipboard()
    {
        EXPECT_TRUE(OpenClipboard(nullptr));
        HANDLE data = GetClipboardData(CF_TEXT);
        // The text is copied while the clipboard is open, because the handle still belongs to the
        // clipboard.
        std::string text = data ? static_cast<const char*>(GlobalLock(data)) : "";
        if (data)
            GlobalUnlock(data);
        CloseClipboard();
        return text;
    }

    platform::BeepObserver previousObserver = nullptr;
    HWND parent = nullptr;
    HWND edit = nullptr;
};

TEST_F(SecureEditTest, TypedTextIsHeldEncryptedAndShownAsMasks)
{
    Type("abc");
    EXPECT_EQ(Shown(), "***");
    EXPECT_EQ(Text(), u"abc");
    Type("x", 3);
    EXPECT_EQ(Shown(), "******");
    EXPECT_EQ(Text(), u"abcxxx");
    EXPECT_FALSE(SecureEdit_IsEmpty(edit));
}

TEST_F(SecureEditTest, BackspaceAndDeleteSpendTheirFirstRepeatOnTheSelection)
{
    struct Case {
        const char* what;
        int start, end;
        UINT message;
        WPARAM key;
        WORD repeat;
        const char16_t* left;
    };
    // From "abcde" with "bc" selected, one backspace leaves "ade", and a repeat of 2 also takes
    // the "a". Delete at position 1 with repeat 2 takes "b" and "c". At position 4 only "e" is
    // left to delete, whatever the repeat.
    const Case cases[] = {
        {"backspace removes only the selection", 1, 3, WM_CHAR, VK_BACK, 1, u"ade"},
        {"backspace with repeat 2: selection and one more", 1, 3, WM_CHAR, VK_BACK, 2, u"de"},
        {"delete at the caret with repeat 2", 1, 1, WM_KEYDOWN, VK_DELETE, 2, u"ade"},
        {"delete beyond the end stops there", 4, 4, WM_KEYDOWN, VK_DELETE, 5, u"abcd"},
        {"backspace at the start does nothing", 0, 0, WM_CHAR, VK_BACK, 1, u"abcde"},
    };
    for (const Case& c : cases) {
        // All cases share one edit, so each starts by emptying it.
        SecureEdit::Clear(edit);
        Type("abcde");
        Select(c.start, c.end);
        SendMessageA(edit, c.message, c.key, c.repeat);
        EXPECT_EQ(Text(), c.left) << c.what;
        EXPECT_EQ(Shown(), std::string(std::char_traits<char16_t>::length(c.left), '*')) << c.what;
    }
}

TEST_F(SecureEditTest, CopyCutUndoAreRefusedAndTheClipboardIsUntouched)
{
    PutOnClipboard("before");
    Type("secret");
    Select(0, 3);
    // The refused copy must leave the selection alone, since the cut that follows acts on the same
    // three characters.
    Type("\x03");  // Ctrl+C
    EXPECT_EQ(g_beeps, 1);
    Type("\x18");  // Ctrl+X still deletes the selection
    EXPECT_EQ(g_beeps, 2);
    EXPECT_EQ(Text(), u"ret");
    EXPECT_EQ(Clipboard(), "before");
    SendMessageA(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(g_beeps, 3);
    EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), 0);
}

TEST_F(SecureEditTest, PasteTypesTheClipboardAndDropsLineBreaks)
{
    PutOnClipboard("ab\r\ncd");
    Type("X");
    Select(0, 1);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), u"abcd");
    // The carriage return and the line feed cause one beep each.
    EXPECT_EQ(g_beeps, 2);
    Type("\x16");  // Ctrl+V
    EXPECT_EQ(Text(), u"abcdabcd");
}

TEST_F(SecureEditTest, MultiByteCharactersTypedByteByByte)
{
    Type("\xC3\xA9");  // e acute in the UTF-8 ANSI page, one WM_CHAR per byte
    // Two messages make one character, and so one mask.
    EXPECT_EQ(Text(), u"\u00E9");
    EXPECT_EQ(Shown(), "*");
}

TEST_F(SecureEditTest, BlocksMoveTheTextUnderTheOwnersKeys)
{
    FixedKeyBlock owner;
    // An empty field is a success with nothing encrypted, not an error.
    EXPECT_TRUE(SecureEdit_GetRecrypted(edit, &owner)) << "an empty field";
    EXPECT_TRUE(owner.encrypted.empty());

    Type("pw");
    ASSERT_TRUE(SecureEdit_GetRecrypted(edit, &owner));
    ErrorInfo errors;
    ASSERT_TRUE(owner.SetPlainFromCrypt(errors));
    // The plain bytes are UTF-16 with the low byte first, two for each character.
    EXPECT_EQ(Contents(owner.plain), (std::vector<BYTE>{'p', 0, 'w', 0}));

    SetBytes(owner.plain, {'n', 0, 'e', 0, 'w', 0});
    ASSERT_TRUE(owner.SetCryptFromPlain(errors));
    // With the plain bytes emptied, "new" can reach the field only through the encrypted ones.
    owner.plain.resize(0);
    ASSERT_TRUE(SecureEdit_SetFromCryptBlock(edit, &owner));
    EXPECT_EQ(Text(), u"new");

    // A block that fails must not disturb the field, so the text set before is still there.
    owner.encrypted[0] ^= 1;  // the tag no longer verifies
    EXPECT_FALSE(SecureEdit_SetFromCryptBlock(edit, &owner));
    EXPECT_EQ(Text(), u"new");
}

TEST_F(SecureEditTest, SetTextClearAndDeletingTheLastCharacter)
{
    widestring text(u"abc");
    // Passing the address of a local is fine because SendMessageA returns only after the message
    // has been handled.
    EXPECT_EQ(SendMessageA(edit, SecureEditSetText, 0, reinterpret_cast<LPARAM>(&text)), 1);
    EXPECT_EQ(Shown(), "***");
    SecureEdit::Clear(edit);
    EXPECT_TRUE(SecureEdit_IsEmpty(edit));
    EXPECT_EQ(Shown(), "");
    Type("z");
    Type("\b");
    EXPECT_TRUE(SecureEdit_IsEmpty(edit));
}

} // namespace
