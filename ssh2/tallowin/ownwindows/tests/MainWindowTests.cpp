// The windows as the editor reaches them: the logging page's event list link opens the event list
// window, and its OK marks the main window modified.
#include "OwnWindowTestSupport.h"

#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <win/window_relations.h>

#include <gtest/gtest.h>

namespace {

using namespace ownwindowtest;

// Finds the link by the address of the nested member, so it must be given the very object inside
// the record, not an equal copy. Returns null when the record has no such link.
HWND LinkTo(const MemberMapEvaluator& record, const Evaluator& member)
{
    for (const auto& [link, nested] : record.m_nestedLinks)
        if (nested == &member)
            return link;
    return nullptr;
}

TEST(MainWindow, TheEventListLinkOfTheLoggingPageOpensTheEventListWindow)
{
    SettingsRoot tree;
    tree.SetDefaults(true);
    LoggingSection& logging = tree.m_server.m_logging;
    EventList& events = logging.m_eventLogEventList;
    const DWORD index = ErrorEvents[0] % 1000;
    // Both registrations are made before the root window and, as locals are destroyed in reverse
    // order, outlast it. The windows are therefore registered for the whole modal run.
    PageWindowsInstalled pages;
    OwnWindowsInstalled windows;
    RootWindow root(tree);
    root.ResetWindowState();
    RunWithSteps(
        [&] {
            INT x = 0, y = 0, width = 900, height = 700;
            // Blocks until the main window closes, and the steps below run from its message loop.
            root.RunModal(nullptr, nullptr, AnsiText("Pellmar Settings"), x, y, width, height,
                          GetModuleHandleA(nullptr));
        },
        {
            [&] {
                EXPECT_FALSE(root.IsModified());
                HWND link = LinkTo(logging, events);
                ASSERT_NE(link, nullptr) << "the logging page has no link to its event list";
                Click(link);  // the event list window runs the next step
            },
            [&] {
                ASSERT_NE(events.m_hwnd, nullptr);
                HWND list = FindWindowExA(events.m_hwnd, nullptr, "SysListView32", "EventListView");
                // Looks for the row by the event index in lParam, since the row position need not
                // match it.
                for (int row = 0; row < ListView_GetItemCount(list); ++row) {
                    LVITEMA item{};
                    item.mask = LVIF_PARAM;
                    item.iItem = row;
                    if (ListView_GetItem(list, &item) && static_cast<DWORD>(item.lParam) == index)
                        ListView_SetCheckState(list, row, FALSE);
                }
                // Closes the event list window, so the click on the link returns and the third
                // step runs in the main window's loop.
                Click(FindWindowExA(events.m_hwnd, nullptr, "Button", "OK"));
            },
            [&] {
                EXPECT_EQ(events.m_flags[index - 1], 0);
                EXPECT_TRUE(root.IsModified());
                EXPECT_TRUE(IsWindowEnabled(root.m_okButton));
                // Ends RunModal, without which RunWithSteps would not return.
                SendMessageA(root.m_window, WM_COMMAND, IDCANCEL, 0);
            },
        });
}

} // namespace
