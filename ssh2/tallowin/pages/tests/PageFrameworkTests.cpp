// The page framework and the Configuration tab: the tree of pages, placing a page below the header,
// grey items that cannot be selected, the path label's copy, enabling, and which records have sub-pages.
#include "PageSession.h"
#include "ProbeRecord.h"

#include "ssh2/tallowin/pages/PathCopyLabel.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pagetest::WithEditor;

SettingsRoot& Tree(RootWindow& window)
{
    return static_cast<SettingsRoot&>(window.Top());
}

using pagetest::RectIn;
using pagetest::TextOf;

TEST(PageFramework, EveryPageHasItsItemCaptionAndPath)
{
    WithEditor({[](RootWindow& window) {
        SettingsRoot& tree = Tree(window);
        struct PageCase {
            Evaluator* page;
            const char* caption;
            const char* path;
        };
        const PageCase pages[] = {
            {&tree, "Settings", ""},
            {&tree.m_server, "Server", "server"},
            {&tree.m_server.m_bindings, "Bindings", "server.bindings"},
            {&tree.m_access, "Access control", "access"},
        };
        for (const PageCase& c : pages) {
            EXPECT_NE(c.page->m_hwnd, nullptr) << c.path;
            EXPECT_NE(c.page->m_treeItem, nullptr) << c.path;
            EXPECT_EQ(std::string(c.page->m_title), c.caption);
            EXPECT_EQ(std::string(c.page->m_subtitle), c.path);
            EXPECT_EQ(c.page->m_parented, 0);
            EXPECT_EQ(RootWindowOf(*c.page), &window);
        }
        EXPECT_EQ(tree.m_server.m_parent, &tree);
        EXPECT_EQ(tree.m_server.m_headerText, tree.GetMemberMap().Find(u"server")->m_help);
    }});
}

// A page without description starts 38 pixels below the tab page's top and is 40 pixels shorter.
TEST(PageFramework, ShownPageSitsBelowTheHeader)
{
    WithEditor({[](RootWindow& window) {
        SettingsRoot& tree = Tree(window);
        TreeView_SelectItem(window.m_navigationTree, tree.m_server.m_bindings.m_treeItem);
        EXPECT_EQ(window.m_currentPage, &tree.m_server.m_bindings);
        EXPECT_TRUE(IsWindowVisible(tree.m_server.m_bindings.m_hwnd));
        EXPECT_FALSE(IsWindowVisible(tree.m_hwnd));
        RECT tab{};
        GetWindowRect(window.m_configurationPage, &tab);
        const RECT page = RectIn(tree.m_server.m_bindings.m_hwnd, window.m_configurationPage);
        if (tree.m_server.m_bindings.m_headerText.empty()) {
            EXPECT_EQ(page.top, 38);
            EXPECT_EQ(page.bottom - page.top, (tab.bottom - tab.top) - 40);
        } else {
            EXPECT_GT(page.top, 48);
        }
        EXPECT_EQ(TextOf(window.m_headerTitle), "Bindings");
        EXPECT_EQ(TextOf(window.m_headerPath), "server.bindings");
    }});
}

TEST(PageFramework, GreyItemsCannotBeSelected)
{
    WithEditor({[](RootWindow& window) {
        SettingsRoot& tree = Tree(window);
        TreeView_SelectItem(window.m_navigationTree, tree.m_server.m_treeItem);
        tree.m_algs.m_visible = false;
        TreeView_SelectItem(window.m_navigationTree, tree.m_algs.m_treeItem);
        EXPECT_EQ(TreeView_GetSelection(window.m_navigationTree), tree.m_server.m_treeItem);
        EXPECT_EQ(window.m_currentPage, &tree.m_server);
        tree.m_algs.m_visible = true;
        TreeView_SelectItem(window.m_navigationTree, tree.m_algs.m_treeItem);
        EXPECT_EQ(window.m_currentPage, &tree.m_algs);
    }});
}

// The copy's GlobalUnlock answers FALSE, as for every block whose last lock it drops: the copy goes
// on rather than ending the program.
TEST(PageFramework, PathLabelCopiesThePathAsPlainText)
{
    WithEditor({[](RootWindow& window) {
        TreeView_SelectItem(window.m_navigationTree, Tree(window).m_server.m_bindings.m_treeItem);
        SendMessageA(window.m_headerPath, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        ASSERT_TRUE(OpenClipboard(window.m_window));
        HANDLE data = GetClipboardData(CF_TEXT);
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "server.bindings");
        GlobalUnlock(data);
        CloseClipboard();
    }});
}

// While another window holds the clipboard the click copies nothing, and the editor goes on.
TEST(PageFramework, PathLabelCopiesNothingWhileTheClipboardIsHeld)
{
    WithEditor({[](RootWindow& window) {
        TreeView_SelectItem(window.m_navigationTree, Tree(window).m_server.m_bindings.m_treeItem);
        ASSERT_TRUE(OpenClipboard(window.m_window));
        ASSERT_TRUE(EmptyClipboard());
        EXPECT_EQ(SendMessageA(window.m_headerPath, WM_LBUTTONUP, 0, MAKELPARAM(2, 2)), 0);
        EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
        CloseClipboard();
        EXPECT_TRUE(IsWindow(window.m_headerPath));
        EXPECT_EQ(TextOf(window.m_headerPath), "server.bindings");
    }});
}

TEST(PageFramework, EnableControlsFollowsTheModifiedFlag)
{
    WithEditor({[](RootWindow& window) {
        window.EnableControls(false);
        EXPECT_FALSE(IsWindowEnabled(window.m_consoleInput));
        EXPECT_FALSE(IsWindowEnabled(window.m_loadDefaultsLink));
        window.EnableControls(true);
        EXPECT_TRUE(IsWindowEnabled(window.m_consoleInput));
        EXPECT_FALSE(IsWindowEnabled(window.m_okButton));  // nothing modified yet
        window.MarkModified();
        window.EnableControls(false);
        window.EnableControls(true);
        EXPECT_TRUE(IsWindowEnabled(window.m_okButton));
    }});
}

TEST(PageFramework, SubPagesAndHelpTextsOfTheRealTree)
{
    SettingsRoot tree;
    EXPECT_TRUE(tree.HasSubPages());
    EXPECT_TRUE(tree.m_server.HasSubPages());   // bindings and logging stand in the tree
    EXPECT_FALSE(tree.m_session.HasSubPages());
    EXPECT_FALSE(tree.m_algs.m_kex.HasSubPages());
    EXPECT_TRUE(tree.HasHelpText());
    tree.m_server.m_hwnd = reinterpret_cast<HWND>(1);
    tree.m_server.m_parented = 1;
    tree.m_server.m_scrollOffset = -20;
    tree.m_server.ResetWindowState();
    EXPECT_EQ(tree.m_server.m_hwnd, nullptr);
    EXPECT_EQ(tree.m_server.m_parented, 0);
    EXPECT_EQ(tree.m_server.m_scrollOffset, 0);
    EXPECT_TRUE(tree.m_server.m_visible);
}

// A record that notes what it still holds when its page tells it the window is gone.
class DestroyProbe : public probe::Leaf {
public:
    void OnWindowDestroyed() override
    {
        ++m_told;
        m_hadWindow = m_hwnd != nullptr;
    }
    int m_told = 0;
    bool m_hadWindow = false;
};

// The page's destroy message reaches OnWindowDestroyed first, then the window state is reset.
TEST(PageFramework, ADestroyedPageIsToldBeforeItsStateIsReset)
{
    DestroyProbe record;
    pagetest::WithPages(record, {[&](RootWindow&) {
        ASSERT_NE(record.m_hwnd, nullptr);
        DestroyWindow(record.m_hwnd);
        EXPECT_EQ(record.m_told, 1);
        EXPECT_TRUE(record.m_hadWindow);
        EXPECT_EQ(record.m_hwnd, nullptr);
    }});
}

} // namespace
