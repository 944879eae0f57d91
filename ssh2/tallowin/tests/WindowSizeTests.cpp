// The main window and the entry editors sized as a person and a window manager size them, with and
// without a window manager: set from outside (as a window manager sets a size), dragged by the sizing
// corner or the frame's, held at the minimum, maximised and restored. At every size the window lays
// out again: its tab control, buttons and size grip stand where the window's size puts them, and the
// page's controls keep their distance from the window's right and bottom edges.
#include "EditorOnScreen.h"

#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace windowsize {

using screentest::EditorOnScreen;
using testsupport::DumpBox;
using testsupport::DumpLine;
using testsupport::WidgetDump;

constexpr const char* kMainTitle = "Pellmar Settings";
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;  // the test display's
constexpr int kMinimumWidth = 500, kMinimumHeight = 240;  // whole windows, frame included

struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// A control's distance from the window's right and bottom edges.
struct Gap {
    int right = 0, bottom = 0;
    bool operator==(const Gap&) const = default;
};

// Which of the window's edges a control follows.
enum class Edges { Right, Bottom, Both };

Gap GapOf(const DumpBox& window, const DumpBox& box)
{
    return {window.x + window.width - box.x - box.width, window.y + window.height - box.y - box.height};
}

// The smallest width and height a page gives a control (-1: none), which the control keeps where the
// window is too small for its distance from the edges.
struct Smallest {
    int width = -1, height = -1;
};

// A page control that keeps its distance from the window's right edge, bottom edge, or both.
struct Follower {
    std::string what;
    Edges edges;
    std::function<const DumpLine*(const WidgetDump&)> find;
    Smallest smallest;
    Gap gap{};

    bool Kept(const Gap& now, const DumpBox& box) const
    {
        const bool right = now.right == gap.right || (now.right < gap.right && box.width == smallest.width);
        const bool bottom = now.bottom == gap.bottom || (now.bottom < gap.bottom && box.height == smallest.height);
        return (edges == Edges::Bottom || right) && (edges == Edges::Right || bottom);
    }
};

std::string BoxText(const DumpBox& box)
{
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
           std::to_string(box.height);
}

// The size grip: the window's empty 15x15 label, if shown.
const DumpLine* GripOf(const WidgetDump& dump, const std::string& title)
{
    for (const DumpLine* label : dump.WidgetsIn(title, "QLabel"))
        if (label->text.empty() && label->box.width == 15 && label->box.height == 15)
            return label;
    return nullptr;
}

// Where the window's layout misplaces its controls at the window's present size; empty when it has
// laid them all out. A maximised window has no size grip.
std::string LayoutFaults(const WidgetDump& dump, const std::string& title, const std::vector<Follower>& followers,
                         bool maximised)
{
    const DumpLine* window = dump.Window(title);
    if (!window)
        return "no window " + title;
    const DumpBox w = window->box;
    std::ostringstream faults;
    const auto expect = [&](const std::string& what, const DumpLine* line, const DumpBox& wanted) {
        if (!line)
            faults << what << " not shown; ";
        else if (line->box.x != wanted.x || line->box.y != wanted.y || line->box.width != wanted.width ||
                 line->box.height != wanted.height)
            faults << what << " at " << BoxText(line->box) << ", not " << BoxText(wanted) << "; ";
    };
    const auto tabs = dump.WidgetsIn(title, "QTabBar");
    expect("the tab control", tabs.empty() ? nullptr : tabs.front(), {w.x + 10, w.y + 10, w.width - 20, w.height - 52});
    const DumpLine* cancel = dump.WidgetIn(title, "QPushButton", "Cancel");
    const DumpLine* ok = dump.WidgetIn(title, "QPushButton", "OK");
    if (cancel && ok) {
        expect("Cancel", cancel, {w.x + w.width - 20 - cancel->box.width, w.y + w.height - 34, cancel->box.width, cancel->box.height});
        expect("OK", ok, {cancel->box.x - 10 - ok->box.width, w.y + w.height - 34, ok->box.width, ok->box.height});
    } else {
        faults << "OK or Cancel not shown; ";
    }
    const DumpLine* grip = GripOf(dump, title);
    if (maximised && grip)
        faults << "a size grip on the maximised window; ";
    if (!maximised)
        expect("the size grip", grip, {w.x + w.width - 15, w.y + w.height - 15, 15, 15});
    for (const Follower& follower : followers) {
        const DumpLine* line = follower.find(dump);
        if (!line)
            faults << follower.what << " not shown; ";
        else if (!follower.Kept(GapOf(w, line->box), line->box))
            faults << follower.what << " at " << BoxText(line->box) << " in " << BoxText(w) << ", " << GapOf(w, line->box).right
                   << "/" << GapOf(w, line->box).bottom << " from the edges, not " << follower.gap.right << "/"
                   << follower.gap.bottom << "; ";
    }
    return faults.str();
}

class SizedWindow {
public:
    SizedWindow(EditorOnScreen& editor, std::string title, bool windowManager)
        : m_editor(editor), m_title(std::move(title)), m_windowManager(windowManager)
    {
        m_id = editor.X().XdoTool({"search", "--onlyvisible", "--name", "^" + m_title + "$"});
        m_id = m_id.substr(0, m_id.find('\n'));
        EXPECT_FALSE(m_id.empty()) << "no X window named " << m_title;
    }

    DumpBox Box() const
    {
        const WidgetDump dump = m_editor.Dump();
        const DumpLine* window = dump.Window(m_title);
        return window ? window->box : DumpBox{};
    }

    // The window manager's frame around the window, none without one.
    Frame FrameNow() const
    {
        const std::string text = testsupport::RunToEnd({"xprop", "-id", m_id, "_NET_FRAME_EXTENTS"}, {"DISPLAY=" + m_editor.X().Name()});
        Frame frame;
        if (const std::size_t equals = text.find('='); equals != std::string::npos) {
            std::istringstream values(text.substr(equals + 1));
            char comma = 0;
            values >> frame.left >> comma >> frame.right >> comma >> frame.top >> comma >> frame.bottom;
        }
        return frame;
    }

    // Follows a control from now on: its present distance from the window's edges is kept.
    void Follow(const std::string& what, Edges edges, std::function<const DumpLine*(const WidgetDump&)> find,
                Smallest smallest = {})
    {
        const WidgetDump dump = m_editor.Dump();
        const DumpLine* window = dump.Window(m_title);
        const DumpLine* line = find(dump);
        ASSERT_TRUE(window && line) << what << " not shown\n" << m_editor.Report();
        m_followers.push_back({what, edges, std::move(find), smallest, GapOf(window->box, line->box)});
    }

    // Waits for the window's client area to be `width` x `height` and laid out.
    void AwaitLaidOut(const std::string& what, int width, int height, bool maximised = false)
    {
        const bool laidOut = m_editor.AwaitState(what + ": " + std::to_string(width) + "x" + std::to_string(height) + " laid out",
                                                 [&](const WidgetDump& dump) {
                                                     const DumpLine* window = dump.Window(m_title);
                                                     return window && window->box.width == width && window->box.height == height &&
                                                            LayoutFaults(dump, m_title, m_followers, maximised).empty();
                                                 });
        if (!laidOut)
            ADD_FAILURE() << LayoutFaults(m_editor.Dump(), m_title, m_followers, maximised);
    }

    // Sets the whole window's size from outside, as a window manager or a tool does (the frame, if
    // there is one, stays the manager's own).
    void SizeFromOutside(int wholeWidth, int wholeHeight)
    {
        const Frame frame = FrameNow();
        m_editor.X().XdoTool({"windowsize", m_id, std::to_string(wholeWidth - frame.left - frame.right),
                              std::to_string(wholeHeight - frame.top - frame.bottom)});
    }

    // Drags the point by the offset with the left button, in steps, as a hand does.
    void Drag(int x, int y, int dx, int dy) const
    {
        m_editor.X().Press(x, y);
        for (int step = 1; step <= 4; ++step)
            m_editor.X().MoveTo(x + dx * step / 4, y + dy * step / 4);
        m_editor.X().Release();
    }

    // The window's own sizing corner (inside its client area, by the size grip).
    void DragCorner(int dx, int dy) const
    {
        const DumpBox box = Box();
        Drag(box.x + box.width - 6, box.y + box.height - 6, dx, dy);
    }

    // The frame's bottom-right corner, which the window manager sizes the window by.
    void DragFrameCorner(int dx, int dy) const
    {
        const DumpBox box = Box();
        const Frame frame = FrameNow();
        Drag(box.x + box.width + frame.right - 1, box.y + box.height + frame.bottom - 1, dx, dy);
    }

    // A double click on the frame's title bar: maximises the window, or restores a maximised one.
    void DoubleClickTitle() const
    {
        const DumpBox box = Box();
        m_editor.X().DoubleClick(box.x + box.width / 3, box.y - FrameNow().top / 2);
    }

    // The story every window goes through: sized from outside larger, smaller and below its minimum,
    // its corner dragged, and, under a window manager, its frame's corner dragged and the window
    // maximised and restored.
    void SizedEveryWay()
    {
        const Frame frame = FrameNow();
        const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
        const DumpBox first = Box();
        AwaitLaidOut("as opened", first.width, first.height);

        SizeFromOutside(1050, 820);
        AwaitLaidOut("set larger", 1050 - frameWidth, 820 - frameHeight);
        SizeFromOutside(520, 300);
        AwaitLaidOut("set smaller", 520 - frameWidth, 300 - frameHeight);
        SizeFromOutside(300, 200);
        AwaitLaidOut("held at the minimum", kMinimumWidth - frameWidth, kMinimumHeight - frameHeight);

        DragCorner(230, 170);
        AwaitLaidOut("its corner dragged", kMinimumWidth + 230 - frameWidth, kMinimumHeight + 170 - frameHeight);
        DragCorner(-400, -300);
        AwaitLaidOut("its corner dragged past the minimum", kMinimumWidth - frameWidth, kMinimumHeight - frameHeight);
        if (!m_windowManager)
            return;

        DragFrameCorner(300, 250);
        AwaitLaidOut("the frame's corner dragged", kMinimumWidth + 300 - frameWidth, kMinimumHeight + 250 - frameHeight);
        const DumpBox restored = Box();
        DoubleClickTitle();
        const bool maximised = m_editor.AwaitState("maximised", [&](const WidgetDump& dump) {
            const DumpLine* window = dump.Window(m_title);
            return window && window->box.width > kScreenWidth - 20 && window->box.height > kScreenHeight - 60;
        });
        ASSERT_TRUE(maximised);
        const DumpBox full = Box();
        const Frame fullFrame = FrameNow();
        EXPECT_EQ(full.width + fullFrame.left + fullFrame.right, kScreenWidth);
        EXPECT_EQ(full.height + fullFrame.top + fullFrame.bottom, kScreenHeight);
        AwaitLaidOut("maximised", full.width, full.height, true);
        DoubleClickTitle();
        AwaitLaidOut("restored", restored.width, restored.height);
    }

private:
    EditorOnScreen& m_editor;
    std::string m_title;
    bool m_windowManager;
    std::string m_id;
    std::vector<Follower> m_followers;
};

class WindowSize : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !testsupport::WindowManager::Installed())
            GTEST_SKIP() << "openbox is not installed (debian-packages.txt lists it)";
        m_file = screentest::WriteSettingsFile(m_folder.Path(), nullptr);
        ASSERT_FALSE(m_file.empty());
        m_editor.emplace(m_folder.Path(), m_file, GetParam());
        ASSERT_TRUE(m_editor->Started());
        // A window manager activates the window it has framed and placed.
        m_editor->AwaitState("the main window active", [](const WidgetDump& dump) {
            const DumpLine* window = dump.Window(kMainTitle);
            return window && window->Has('A');
        });
    }

    // Cancels the main window: the program ends with 1 and the file as it was.
    void CancelMainWindow()
    {
        const std::string before = testsupport::ReadFile(m_file.string());
        m_editor->Click(m_editor->AwaitIn(kMainTitle, "QPushButton", "Cancel"));
        EXPECT_EQ(m_editor->AwaitExit(), 1);
        EXPECT_EQ(testsupport::ReadFile(m_file.string()), before);
    }

    testsupport::TempDir m_folder{"tallowin-size"};
    std::filesystem::path m_file;
    std::optional<EditorOnScreen> m_editor;  // ended before the folder goes
};

TEST_P(WindowSize, TheMainWindowLaysOutAtEverySize)
{
    EditorOnScreen& editor = *m_editor;
    editor.OpenPage("Settings/Access control/Windows groups");
    SizedWindow main(editor, kMainTitle, GetParam());
    // Of the two views the list is the one with a header.
    const auto view = [](const WidgetDump& dump, bool headed) -> const DumpLine* {
        for (const DumpLine* view : dump.WidgetsIn(kMainTitle, "QTreeWidget")) {
            const bool hasHeader = !dump.All("widget", "QHeaderView", [&](const DumpLine& line) {
                                        return line.parent == view->widget;
                                    }).empty();
            if (hasHeader == headed)
                return view;
        }
        return nullptr;
    };
    main.Follow("the tree", Edges::Bottom, [view](const WidgetDump& dump) { return view(dump, false); });
    main.Follow("the list", Edges::Both, [view](const WidgetDump& dump) { return view(dump, true); }, Smallest{-1, 0});
    main.Follow("Add", Edges::Bottom, [](const WidgetDump& dump) { return dump.WidgetIn(kMainTitle, "QPushButton", "Add"); });
    main.SizedEveryWay();
    CancelMainWindow();
}

// The group and the account editors: their pages are taller than the screen, so the whole window,
// frame included, is as tall as the work area but for a margin, and stands in the middle of it.
TEST_P(WindowSize, EntryEditorsFitTheWorkAreaAndLayOutAtEverySize)
{
    EditorOnScreen& editor = *m_editor;
    const struct {
        const char* list;
        const char* title;
    } editors[] = {{"Settings/Access control/Windows groups", "Adding new entry to Windows groups"},
                   {"Settings/Access control/Windows accounts", "Adding new entry to Windows accounts"}};
    for (const auto& [list, title] : editors) {
        SCOPED_TRACE(title);
        const std::string shown = title;
        editor.OpenPage(list);
        editor.Click(editor.AwaitIn(kMainTitle, "QPushButton", "Add"));
        ASSERT_TRUE(editor.AwaitState("the editor active", [&](const WidgetDump& dump) {
            const DumpLine* window = dump.Window(shown);
            return window && window->Has('A');
        }));
        SizedWindow entry(editor, shown, GetParam());
        const DumpBox box = entry.Box();
        const Frame frame = entry.FrameNow();
        const int top = box.y - frame.top, bottom = box.y + box.height + frame.bottom;
        EXPECT_EQ(bottom - top, kScreenHeight - 30) << BoxText(box);
        EXPECT_EQ(top, kScreenHeight - bottom) << BoxText(box);
        const int left = box.x - frame.left, right = box.x + box.width + frame.right;
        EXPECT_NEAR(left, kScreenWidth - right, 1) << BoxText(box);

        entry.Follow(
            "a stretched value", Edges::Right, [&](const WidgetDump& dump) { return dump.WidgetIn(shown, "QLineEdit", "cmd.exe"); },
            Smallest{140, -1});
        entry.Follow("the page's bar", Edges::Both, [&](const WidgetDump& dump) -> const DumpLine* {
            for (const DumpLine* bar : dump.WidgetsIn(shown, "QScrollBar"))
                if (bar->box.height > bar->box.width)
                    return bar;
            return nullptr;
        });
        entry.SizedEveryWay();
        editor.Click(editor.AwaitIn(shown, "QPushButton", "Cancel"));
        editor.AwaitState("the editor closed", [&](const WidgetDump& dump) { return !dump.Window(shown); });
    }
    CancelMainWindow();
}

INSTANTIATE_TEST_SUITE_P(Managed, WindowSize, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "UnderAWindowManager" : "WithoutAWindowManager");
});

} // namespace windowsize
