/*
 * Checks which button a message box answers with and what text reaches the function that shows it.
 * The fixture installs RecordBox as the backend, so a call to MessageBoxW or MessageBoxA ends up
 * in g_shown and returns the default button worked out for its type. The last test does without
 * the fixture and captures what the built-in backend writes to standard error.
 */
#include <windows.h>

#include "../src/kernel/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds copies, because the backend receives views that need not outlive the call.
struct Shown {
    std::u16string text, caption;
    UINT type = 0;
};
Shown g_shown;

// Returning the button it was offered lets a test read the platform's choice of default as the
// answer of the box.
int RecordBox(HWND, std::u16string_view text, std::u16string_view caption, UINT type, int defaultButton)
{
    g_shown = {std::u16string(text), std::u16string(caption), type};
    return defaultButton;
}

class MessageBoxBackend : public testing::Test {
protected:
    // The earlier backend is kept and put back, since the last test depends on the built-in one
    // being active.
    void SetUp() override { m_previous = platform::SetMessageBoxBackend(RecordBox); }
    void TearDown() override { platform::SetMessageBoxBackend(m_previous); }

private:
    platform::MessageBoxBackend m_previous = nullptr;
};

TEST_F(MessageBoxBackend, AnswersTheDefaultButton)
{
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY}, // no fourth button: the first
        {MB_ABORTRETRYIGNORE | MB_SETFOREGROUND, IDABORT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer) << c.type;
    SetLastError(0);
    // 7 is no known set of buttons, so the call fails with 0, which is no button's id.
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(MessageBoxBackend, NarrowTextIsAnsi)
{
    // The bytes C3 A9 are read as UTF-8 and give the one character U+00E9. A null caption becomes
    // "Error".
    ASSERT_EQ(MessageBoxA(nullptr, "Caf\xC3\xA9\r\nline", nullptr, MB_ICONERROR | MB_SETFOREGROUND), IDOK);
    EXPECT_EQ(g_shown.text, u"Caf\u00E9\r\nline");
    EXPECT_EQ(g_shown.caption, u"Error");
    EXPECT_EQ(g_shown.type, static_cast<UINT>(MB_ICONERROR | MB_SETFOREGROUND));
}

TEST(MessageBoxDefault, WritesPrintableTextToStandardError)
{
    testing::internal::CaptureStderr();
    // The escape and bell characters are dropped while the printable "[2J" after the escape stays;
    // tab and line end are kept. The caption gets its own line, and a newline closes the output.
    const int answer = MessageBoxA(nullptr, "a\x1B[2Jb\tc\r\nd\x07", "Assertion failed", MB_OK | MB_ICONERROR);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(written, "Assertion failed\na[2Jb\tc\r\nd\n");
}

} // namespace
