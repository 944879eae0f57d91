// The Query console driven by key messages, and the main window's accelerators and tabs.
#include "testsupport/editor/ConsoleTyping.h"
#include "testsupport/editor/EditorSession.h"
#include "testsupport/Files.h"

#include "ssh2/tallowin/evaluator/Evaluator.h"

#include <win/window_relations.h>
#include <window_layer.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using consoletest::ConsoleText;
using consoletest::EnterLine;
using consoletest::PressKey;
using editortest::RunEditor;
using editortest::WithEditor;
using testsupport::TempDir;

// Holds up to 255 characters; a longer input would come back cut off.
std::string InputOf(const RootWindow& window)
{
    char text[256] = {};
    GetWindowTextA(window.m_consoleInput, text, sizeof text);
    return text;
}


TEST(Console, EchoResultsAndErrors)
{
    WithEditor({[](RootWindow& window) {
        EnterLine(window, "server.omitVersion true");
        EnterLine(window, "q server.omitVersion");
        EnterLine(window, "server.bindings.Clear");
        EnterLine(window, "q server.bindings.Count");  // the number 0 is printed
        EnterLine(window, "Q server.omitVersion");     // an instruction: refused
        const std::string text = ConsoleText(window);
        EXPECT_NE(text.find("> server.omitVersion true"), std::string::npos) << text;
        EXPECT_NE(text.find("> q server.omitVersion"), std::string::npos) << text;
        EXPECT_NE(text.find("true"), std::string::npos) << text;
        const std::size_t count = text.find("> q server.bindings.Count");
        ASSERT_NE(count, std::string::npos) << text;
        // The result stands on the line after the echo. From the echo the inner search finds the
        // end of its line, and the outer one skips the line break to the next line's first
        // character. Two characters are compared, so "0\r" matches a line that is just 0 and not
        // one that merely starts with it.
        EXPECT_EQ(text.substr(text.find_first_not_of("\r\n", text.find_first_of("\r\n", count)), 2), "0\r") << text;
        EXPECT_NE(text.find("> Q server.omitVersion"), std::string::npos) << text;
        // The input is empty again even though the last line was refused.
        EXPECT_EQ(InputOf(window), "");
        EXPECT_TRUE(window.Top().IsDefault() == false);
    }});
}

TEST(Console, AFailedInstructionKeepsTheEarlierEditsModified)
{
    WithEditor({[](RootWindow& window) {
        // OK starts out disabled; it is the first successful edit that enables it.
        EXPECT_FALSE(IsWindowEnabled(window.m_okButton));
        EnterLine(window, "server.omitVersion true");
        EXPECT_TRUE(window.IsModified());
        // The failure must not reset the modified state, or the edit before it could no longer be
        // confirmed with OK.
        EnterLine(window, "server.noSuchMember 1");
        EXPECT_TRUE(window.IsModified());
        EXPECT_TRUE(IsWindowEnabled(window.m_okButton));
    }});
}

TEST(Console, AFailedFirstInstructionLeavesOkDisabled)
{
    WithEditor({[](RootWindow& window) {
        EnterLine(window, "server.noSuchMember 1");
        EXPECT_FALSE(window.IsModified());
        EXPECT_FALSE(IsWindowEnabled(window.m_okButton));
    }});
}

TEST(Console, PasswordsAreMaskedInEchoErrorsAndHistory)
{
    WithEditor({[](RootWindow& window) {
        EnterLine(window, "proxyProfiles.New.proxyPassword.Set \"hunter2\"");
        // Names a member that does not exist, so that the error path is checked for the password
        // as well as the echo.
        EnterLine(window, "proxyProfiles.New.noSuchPassword.Set \"hunter2\"");
        const std::string text = ConsoleText(window);
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        // The member's name stays readable in the echo and only the value is replaced.
        EXPECT_NE(text.find("proxyPassword.Set ********"), std::string::npos) << text;
        // The history is checked separately because Up would bring a stored line back into the
        // input.
        for (const std::string& line : window.m_consoleHistory)
            EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }});
}

// History: a repeated line moves to the newest place; Up stops at the oldest; Down past the newest
// clears the input once.
TEST(Console, HistoryWithUpAndDown)
{
    WithEditor({[](RootWindow& window) {
        // Four lines are entered but three remain: the second "q 1" replaces the first and becomes
        // the newest.
        for (const char* line : {"q 1", "q 2", "q 3", "q 1"})
            EnterLine(window, line);
        EXPECT_EQ(window.m_consoleHistory, (std::vector<std::string>{"q 2", "q 3", "q 1"}));
        // The key to press, then the input's text and the history index expected after it.
        struct KeyCase {
            WPARAM key;
            const char* input;
            INT index;
        };
        // The steps build on each other, so their order matters. With three lines the index rests
        // at 3, past the newest. Up goes to 2, 1 and 0 and stays at 0; Down goes to 1 and 2, then
        // to 3 with an empty input, and stays there.
        const KeyCase keys[] = {
            {VK_UP, "q 1", 2}, {VK_UP, "q 3", 1}, {VK_UP, "q 2", 0}, {VK_UP, "q 2", 0},
            {VK_DOWN, "q 3", 1}, {VK_DOWN, "q 1", 2}, {VK_DOWN, "", 3}, {VK_DOWN, "", 3},
        };
        for (const KeyCase& c : keys) {
            PressKey(window.m_consoleInput, c.key);
            EXPECT_EQ(InputOf(window), c.input) << (c.key == VK_UP ? "Up" : "Down");
            EXPECT_EQ(window.m_historyIndex, c.index);
        }
        SetWindowTextA(window.m_consoleInput, "typed");
        PressKey(window.m_consoleInput, VK_ESCAPE);
        EXPECT_EQ(InputOf(window), "");
        PressKey(window.m_consoleInput, VK_RETURN);  // an empty line does nothing
        // Still three: neither the text dropped with Escape nor the empty line was stored.
        EXPECT_EQ(window.m_consoleHistory.size(), 3u);
    }});
}

TEST(Console, HistoryIsWipedWhenTheWindowCloses)
{
    TempDir dir;
    RootWindow* seen = nullptr;
    RunEditor({dir.File("wipe.zmk"), "-createNew"},
              {[&](RootWindow& window) {
                   seen = &window;
                   EnterLine(window, "q 1");
                   EXPECT_EQ(window.m_consoleHistory.size(), 1u);
                   // Destroyed from inside the step, while the RootWindow object still exists and
                   // its history can be read.
                   DestroyWindow(window.m_window);
                   EXPECT_TRUE(window.m_consoleHistory.empty());
               }});
    // Shows that the step ran at all; otherwise its checks would have been skipped unnoticed. The
    // pointer is only compared, not followed.
    EXPECT_NE(seen, nullptr);
}

TEST(Console, OutputHoldsMoreThan32767Characters)
{
    WithEditor({[](RootWindow& window) {
        // The line has 204 characters, so 200 echoes alone make 40,800, more than the 40,000 asked
        // for below.
        const std::string line = "q \"" + std::string(200, 'x') + "\"";
        for (int i = 0; i < 200; ++i)
            EnterLine(window, line);
        EXPECT_GT(GetWindowTextLengthA(window.m_consoleOutput), 40000);
    }});
}

// Alt+Q and Alt+C through the message-filter hook of the modal loop.
TEST(Accelerators, AltKeysSwitchTabsThroughTheMessageFilterHook)
{
    // Bit 29 of a key message's lParam says that Alt is held down; the 1 added to it below is the
    // repeat count.
    constexpr LPARAM kAlt = 1 << 29;
    // PostMessageA only queues the key, so each result is checked in the step after the one that
    // posts it, once the modal loop has fetched the message.
    WithEditor({
        [](RootWindow& window) {
            EXPECT_EQ(TabCtrl_GetCurSel(window.m_tabControl), 0);
            SetFocus(window.m_navigationTree);
            EXPECT_EQ(GetForegroundWindow(), window.m_window);
            PostMessageA(window.m_navigationTree, WM_SYSCHAR, 'q', kAlt | 1);
        },
        [](RootWindow& window) {
            EXPECT_EQ(TabCtrl_GetCurSel(window.m_tabControl), 1);
            EXPECT_TRUE(IsWindowVisible(window.m_queryPage));
            EXPECT_FALSE(IsWindowVisible(window.m_configurationPage));
            // An upper-case letter this time, sent to the console input rather than the tree:
            // neither the case nor the focused control may matter.
            PostMessageA(window.m_consoleInput, WM_SYSCHAR, 'C', kAlt | 1);
        },
        [](RootWindow& window) {
            EXPECT_EQ(TabCtrl_GetCurSel(window.m_tabControl), 0);
            EXPECT_TRUE(IsWindowVisible(window.m_configurationPage));
            // Asks for the tab that is already showing; the next step expects the same tab, with
            // the focus in the tree.
            PostMessageA(window.m_navigationTree, WM_SYSCHAR, 'c', kAlt | 1);
        },
        [](RootWindow& window) {
            EXPECT_EQ(TabCtrl_GetCurSel(window.m_tabControl), 0);
            EXPECT_EQ(GetFocus(), window.m_navigationTree);
        },
    });
}

TEST(MainWindow, TitleTreeAndLayout)
{
    WithEditor({[](RootWindow& window) {
        char title[64] = {};
        GetWindowTextA(window.m_window, title, sizeof title);
        EXPECT_STREQ(title, "Pellmar Settings");
        EXPECT_TRUE(IsWindowVisible(window.m_configurationPage));
        EXPECT_FALSE(IsWindowVisible(window.m_queryPage));
        HTREEITEM top = TreeView_GetRoot(window.m_navigationTree);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(window.m_currentPage, &window.Top());
        char text[64] = {};
        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = top;
        // The caller supplies the buffer, and cchTextMax keeps the control from writing past its
        // end.
        item.pszText = text;
        item.cchTextMax = sizeof text;
        TreeView_GetItem(window.m_navigationTree, &item);
        EXPECT_STREQ(text, "Settings");
        EXPECT_NE(TreeView_GetChild(window.m_navigationTree, top), nullptr);
        RECT client{}, cancel{}, ok{};
        GetClientRect(window.m_window, &client);
        GetWindowRect(window.m_cancelButton, &cancel);
        GetWindowRect(window.m_okButton, &ok);
        // Both rectangles are in screen coordinates, so they can be subtracted directly: OK sits
        // 10 pixels left of Cancel.
        EXPECT_EQ(cancel.left - ok.right, 10);

        // The window paints: its picture has more than one colour. TALLOWIN_TEST_SCREENSHOT names a
        // file to keep the picture in.
        const QImage picture = platform::WidgetOfWindow(window.m_window)->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        // Compares a point near the corner with the middle, which would be the same in a window
        // that painted nothing.
        EXPECT_NE(picture.pixel(5, 5), picture.pixel(picture.width() / 2, picture.height() / 2));
        if (const char* keep = std::getenv("TALLOWIN_TEST_SCREENSHOT"))
            picture.save(keep);
    }});
}

} // namespace
