/*
 * Drives the event list window and checks that the row check boxes, the five level boxes and
 * list.m_flags stay in step. Rows are identified by the event number modulo 1000, which is kept in
 * the row's lParam, and the flag of that event is at this index minus one. The flags change while
 * the window is open, so the tests look at them both before and after it is left. OK keeps the
 * changes and marks the root modified, while Cancel puts the old flags back.
 */
#include "OwnWindowTestSupport.h"

#include "ssh2/tallowin/codec/EventList.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <gtest/gtest.h>

namespace {

using namespace ownwindowtest;

// The position is the level number, 0 for errors up to 4 for dumps, which LevelBox and the order
// of LevelStates rely on.
const char* const kLevelBoxes[] = {"Log Errors", "Log Warnings", "Log Info", "Log Trace", "Log Dump"};

class EventListWindowTest : public testing::Test {
protected:
    HWND Window() const { return list.m_hwnd; }
    // Finds direct children by class and caption, so a changed caption gives a null handle, which
    // Click reports as a failure.
    HWND Child(const char* className, const char* text) const { return FindWindowExA(Window(), nullptr, className, text); }
    HWND ListView() const { return Child("SysListView32", "EventListView"); }
    HWND Ok() const { return Child("Button", "OK"); }
    HWND Cancel() const { return Child("Button", "Cancel"); }
    HWND LevelBox(int level) const { return Child("Button", kLevelBoxes[level]); }
    std::vector<LRESULT> LevelStates() const
    {
        std::vector<LRESULT> states;
        for (int level = 0; level < 5; ++level)
            states.push_back(SendMessageA(LevelBox(level), BM_GETCHECK, 0, 0));
        return states;
    }
    // Searches by lParam because sorting moves the rows about, so a row position says nothing
    // about the event. A missing event is recorded as a test failure.
    int RowOf(DWORD index) const
    {
        for (int row = 0; row < ListView_GetItemCount(ListView()); ++row) {
            LVITEMA item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            if (ListView_GetItem(ListView(), &item) && static_cast<DWORD>(item.lParam) == index)
                return row;
        }
        ADD_FAILURE() << "no row for event " << index;
        return -1;
    }
    // The user's click on a row's check box.
    void SetRowCheck(DWORD index, bool on) const { ListView_SetCheckState(ListView(), RowOf(index), on); }
    // Column 1 holds the event number as text, so this shows which event the current sorting has
    // put on top.
    DWORD FirstRowIndex() const { return static_cast<DWORD>(std::stoul(RowTexts(ListView(), 0, 2)[1])); }

    // Must come before test, whose destructor still detaches the root from this list.
    EventList list;
    OwnWindowTest test{list};
};

// Short names let the five expected box states of a case be read as one row, from Error to Dump.
constexpr LRESULT U = BST_UNCHECKED, C = BST_CHECKED, I = BST_INDETERMINATE;

TEST_F(EventListWindowTest, LevelBoxesFollowTheRowCheckBoxes)
{
    struct Case {
        const char* what;
        std::function<void(EventList&)> preset;
        std::vector<std::pair<DWORD, bool>> rowClicks;  // event index, checked
        std::vector<LRESULT> boxes;                     // Error ... Dump
    };
    // An event whose number ends in 005 has index 5 and its flag at m_flags[4].
    const DWORD lastError = ErrorEvents[0] % 1000;
    const Case cases[] = {
        // the defaults: Error, Warning and Info on, Trace and Dump off
        {"defaults", [](EventList&) {}, {}, {C, C, C, U, U}},
        // one Trace row checked in an all-off level of several events
        {"one trace row", [](EventList&) {}, {{TraceEvents[0] % 1000, true}}, {C, C, C, I, U}},
        // the last checked Error row unchecked
        {"last error row off",
         [](EventList& l) {
             // Switches the whole level off and then a single event on again, so the row click
             // takes away the last checked Error event and the box must end unchecked, not
             // indeterminate.
             l.SetLevelEvents(ErrorEvents, false);
             l.m_flags[ErrorEvents[0] % 1000 - 1] = 1;
         },
         {{lastError, false}},
         {U, C, C, U, U}},
        // one Warning row unchecked of an all-on level
        {"one warning row off", [](EventList&) {}, {{WarningEvents[1] % 1000, false}}, {C, I, C, U, U}},
        // every event on
        {"all on", [](EventList& l) { l.SetToLogLevel(4); }, {}, {C, C, C, C, C}},
    };
    for (const Case& c : cases) {
        // The cases share one list, so each starts again from the defaults. The preset is applied
        // before the window opens, the row clicks while it is open.
        list.SetDefaults(true);
        c.preset(list);
        test.ShowWith({[&] {
            for (const auto& [index, on] : c.rowClicks)
                SetRowCheck(index, on);
            EXPECT_EQ(LevelStates(), c.boxes) << c.what;
            Click(Cancel());
        }});
    }
}

TEST_F(EventListWindowTest, LevelBoxClickSwitchesTheWholeLevel)
{
    // One checked event in a level that is otherwise off. From this mixed state the first click
    // switches the whole level on and the second switches it off.
    list.m_flags[TraceEvents[0] % 1000 - 1] = 1;  // Trace shows indeterminate
    test.ShowWith({[&] {
        ASSERT_EQ(LevelStates()[3], I);
        EXPECT_FALSE(IsWindowEnabled(Ok()));
        Click(LevelBox(3));
        EXPECT_EQ(LevelStates()[3], C);
        // The event arrays end with a zero, which stops the loop.
        for (const DWORD* event = TraceEvents; *event; ++event)
            EXPECT_EQ(list.m_flags[*event % 1000 - 1], 1) << *event;
        EXPECT_TRUE(ListView_GetCheckState(ListView(), RowOf(TraceEvents[1] % 1000)));
        Click(LevelBox(3));
        EXPECT_EQ(LevelStates()[3], U);
        for (const DWORD* event = TraceEvents; *event; ++event)
            EXPECT_EQ(list.m_flags[*event % 1000 - 1], 0) << *event;
        Click(LevelBox(0));  // checked: every Error event off
        EXPECT_EQ(LevelStates()[0], U);
        EXPECT_EQ(list.m_flags[ErrorEvents[0] % 1000 - 1], 0);
        EXPECT_TRUE(IsWindowEnabled(Ok()));
        Click(Ok());
    }});
    EXPECT_TRUE(test.RootModified());
    EXPECT_EQ(list.m_flags[ErrorEvents[0] % 1000 - 1], 0);
}

TEST_F(EventListWindowTest, CancelEscapeAndCloseBoxRestoreTheSelection)
{
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"Cancel", [this](HWND) { Click(Cancel()); }},
        {"Escape", [](HWND window) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
        {"close box", [](HWND window) { SendMessageA(window, WM_CLOSE, 0, 0); }},
    };
    // Each way out must lead back to this copy, which also means that every round starts from the
    // same flags.
    const EventList::Flags before = list.m_flags;
    for (const auto& [what, leave] : ways) {
        // A C++17 lambda cannot capture a structured binding by name, so leave gets an
        // init-capture of its own.
        test.ShowWith({[&, leave = leave] {
            SetRowCheck(ErrorEvents[0] % 1000, false);
            Click(LevelBox(4));
            // Proves that the flags did change while the window was open. Without this the
            // comparison after closing would pass even if nothing had been restored.
            ASSERT_NE(list.m_flags, before);
            leave(Window());
        }});
        EXPECT_EQ(list.m_flags, before) << what;
        EXPECT_FALSE(test.RootModified()) << what;
    }
}

TEST_F(EventListWindowTest, OkKeepsARowChangeAndMarksTheRootModified)
{
    const DWORD index = ErrorEvents[0] % 1000;
    test.ShowWith({[&] {
        EXPECT_FALSE(IsWindowEnabled(Ok()));
        SetRowCheck(index, false);
        // The flag follows the check box at once, before OK is clicked.
        EXPECT_EQ(list.m_flags[index - 1], 0);
        EXPECT_TRUE(IsWindowEnabled(Ok()));
        Click(Ok());
    }});
    EXPECT_EQ(list.m_flags[index - 1], 0);
    EXPECT_TRUE(test.RootModified());
}

TEST_F(EventListWindowTest, LoadDefaultsAsksFirst)
{
    // Puts every event on, so the list differs from the defaults and loading them has a visible
    // effect.
    list.SetToLogLevel(4);
    test.boxAnswers = {IDCANCEL, IDOK};
    HWND shown = nullptr;
    test.ShowWith({[&] {
        shown = Window();
        Click(Child("Static", "Load defaults"));
        EXPECT_FALSE(list.IsDefault()) << "answered Cancel";
        // The refused question must leave no trace, so OK stays disabled until the second click is
        // confirmed.
        EXPECT_FALSE(IsWindowEnabled(Ok()));
        Click(Child("Static", "Load defaults"));
        EXPECT_TRUE(list.IsDefault());
        EXPECT_EQ(LevelStates(), (std::vector<LRESULT>{C, C, C, U, U}));
        EXPECT_FALSE(ListView_GetCheckState(ListView(), RowOf(TraceEvents[0] % 1000)));
        EXPECT_TRUE(IsWindowEnabled(Ok()));
        Click(Ok());
    }});
    ASSERT_EQ(test.boxes.size(), 2u);
    EXPECT_EQ(test.boxes[0].text, "Are you sure you want to set default values?");
    EXPECT_EQ(test.boxes[0].caption, "Confirm Default Set");
    EXPECT_EQ(test.boxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_EQ(test.boxes[0].owner, shown);
}

TEST_F(EventListWindowTest, RowCheckBoxesAreRefusedWhileTheRootIsDisabled)
{
    const DWORD index = ErrorEvents[0] % 1000;
    test.ShowWith({[&] {
        // Disabled while the window is already open. The same call succeeds once the root is
        // enabled again, so the refusal depends on this state and not on the row.
        test.Root().m_enabled = 0;
        SetRowCheck(index, false);
        EXPECT_TRUE(ListView_GetCheckState(ListView(), RowOf(index)));
        EXPECT_EQ(list.m_flags[index - 1], 1);
        EXPECT_FALSE(IsWindowEnabled(Ok()));
        test.Root().m_enabled = 1;
        SetRowCheck(index, false);
        EXPECT_EQ(list.m_flags[index - 1], 0);
        Click(Cancel());
    }});
}

TEST_F(EventListWindowTest, RowsAndColumnSorting)
{
    test.ShowWith({[&] {
        // There are 246 rows although the highest number is 254, so the numbering has gaps and a
        // row position cannot be derived from an event number.
        EXPECT_EQ(ListView_GetItemCount(ListView()), 246);
        EXPECT_EQ(RowTexts(ListView(), RowOf(5), 4), (std::vector<std::string>{"", "5", "Info", "SERVICE_STARTED"}));
        ClickHeader(Window(), ListView(), 1);  // "#": the first click puts 254 first
        EXPECT_EQ(FirstRowIndex(), 254u);
        ClickHeader(Window(), ListView(), 1);
        EXPECT_EQ(FirstRowIndex(), 1u);
        ClickHeader(Window(), ListView(), 2);  // "Type": the first click puts the Error events first
        EXPECT_EQ(RowTexts(ListView(), 0, 3)[2], "Error");
        ClickHeader(Window(), ListView(), 2);
        EXPECT_EQ(RowTexts(ListView(), 0, 3)[2], "Dump");
        // the flags follow the rows' events, not their positions
        const DWORD index = FirstRowIndex();
        // The list is sorted by type at this point, so the top row is a Dump event and a flag
        // chosen by row position would be the wrong one.
        SetRowCheck(index, true);
        EXPECT_EQ(list.m_flags[index - 1], 1);
        Click(Cancel());
    }});
}

TEST_F(EventListWindowTest, DefaultsLinkKeepsItsRightEdgeAt598BelowAWidthOf610)
{
    test.ShowWith({[&] {
        HWND link = Child("Static", "Load defaults");
        const int width = GetWindowWidth(link);
        // The right edge is 12 pixels inside the client width, which counts as at least 610:
        // widths 500, 609 and 610 all give 610 - 12 = 598, and 900 gives 888.
        for (const auto& [clientWidth, right] : {std::pair{500, 598}, std::pair{609, 598}, std::pair{610, 598},
                                                 std::pair{900, 888}}) {
            list.Resize(clientWidth, 400);
            RECT frame{};
            GetWindowRect(link, &frame);
            // GetWindowRect answers in screen coordinates, while the expected edges are relative
            // to the window.
            ScreenToClientRect(Window(), frame);
            EXPECT_EQ(frame.left + width, right) << clientWidth;
            EXPECT_EQ(frame.top, 12);
        }
        Click(Cancel());
    }});
}

} // namespace
