// Children found by class and text, the foreground window; message boxes answered
// by the tests' responder.
#include "window_test_support.h"

#include <message_box_responder.h>
#include <win/window_relations.h>

#include <gtest/gtest.h>

namespace {

// The two buttons share class and text, so only their order tells them apart: with no start child
// the earlier one is found, and with `first` as the start the search goes on behind it. A null
// class or text matches anything.
TEST(FindWindowEx, ClassWithoutCaseTextExactlyAndAfterAChild)
{
    window_test::Recorder parent;
    HWND first = parent.Child("Button", WS_CHILD, 1, "OK");
    HWND second = parent.Child("Button", WS_CHILD, 2, "OK");
    HWND edit = parent.Child("Edit", WS_CHILD, 3, "EditCommands");
    EXPECT_EQ(FindWindowExA(parent.window, nullptr, "button", "OK"), first);
    EXPECT_EQ(FindWindowExA(parent.window, first, "Button", "OK"), second);
    EXPECT_EQ(FindWindowExA(parent.window, nullptr, "Edit", nullptr), edit);
    EXPECT_EQ(FindWindowExA(parent.window, nullptr, nullptr, "EditCommands"), edit);
    // The error is cleared first so that the code read afterwards comes from this search. Text is
    // compared with its case, so "ok" does not match "OK", although the class "button" matched
    // above.
    SetLastError(0);
    EXPECT_EQ(FindWindowExA(parent.window, nullptr, "Button", "ok"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Behind `second` there is just the edit control, whose class does not match.
    EXPECT_EQ(FindWindowExA(parent.window, second, "Button", "OK"), nullptr);
}

TEST(ForegroundWindow, TheTopLevelWindowOfTheFocus)
{
    window_test::Recorder parent;
    HWND edit = parent.Child("Edit", WS_CHILD | WS_VISIBLE, 3, "");
    // Recorder makes its window without WS_VISIBLE, so it has to be shown before the child takes
    // the focus.
    ShowWindow(parent.window, SW_SHOW);
    SetFocus(edit);
    EXPECT_EQ(GetForegroundWindow(), parent.window);
    EXPECT_FALSE(IsZoomed(parent.window));
}

TEST(MessageBoxResponder, SeesEachBoxAndAnswersIt)
{
    std::vector<platform::MessageBoxRequest> seen;
    // The lambda holds `seen` by reference, so it must be taken out again before this test
    // returns.
    platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
        seen.push_back(request);
        return IDNO;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Save changes?", "Editor", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The responder's answer is returned as it is: IDNO comes back even from a box that has just
    // an OK button.
    EXPECT_EQ(MessageBoxW(nullptr, u"gr\u00fc\u00dfe", nullptr, MB_OK), IDNO);
    // Removes the responder and checks that the one installed above is handed back.
    EXPECT_FALSE(platform::SetMessageBoxResponder(nullptr) == nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Save changes?");
    EXPECT_EQ(seen[0].caption, "Editor");
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(seen[0].defaultButton, IDYES);
    // The UTF-16 text arrives as UTF-8: U+00FC becomes C3 BC and U+00DF becomes C3 9F. The literal
    // is split because the hex escape would otherwise take in the "e" as another digit.
    EXPECT_EQ(seen[1].text, "gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(seen[1].caption, "Error");
}

} // namespace
