// The tree view: items by messages, the selection asked of the parent with the action that asked for
// it, and children told by the parent.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

namespace {

using window_test::Recorder;

// Each test gets a parent that records notifications and a tree inside it. The parent is declared
// first because the tree's initializer uses its window. The tree has the visible style but cannot
// be seen until a test shows the parent, which the tests that click, paint or look at scroll bars
// do first.
struct TreeFixture : testing::Test {
    Recorder parent{300, 300};
    HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT |
                                                         TVS_SHOWSELALWAYS,
                                0, 0, 250, 250, parent.window, reinterpret_cast<HMENU>(60), nullptr, nullptr);

    // Every item is inserted with its child count, so passing I_CHILDRENCALLBACK for children
    // makes the tree ask the parent instead. The default of 0 states that there are none.
    HTREEITEM Add(HTREEITEM under, const char* text, LPARAM data, HTREEITEM after = TVI_LAST, int children = 0)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = under;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = const_cast<LPSTR>(text);
        insert.item.lParam = data;
        insert.item.cChildren = children;
        return TreeView_InsertItem(tree, &insert);
    }

    std::string Text(HTREEITEM item)
    {
        char buffer[64] = {};
        TVITEMA fields{};
        fields.mask = TVIF_TEXT;
        fields.hItem = item;
        fields.pszText = buffer;
        fields.cchTextMax = sizeof buffer;
        return TreeView_GetItem(tree, &fields) ? buffer : "<none>";
    }
};

TEST_F(TreeFixture, ItemsByMessages)
{
    ASSERT_NE(tree, nullptr);
    HTREEITEM root = Add(TVI_ROOT, "Settings", 1);
    HTREEITEM b = Add(root, "beta", 2, TVI_SORT);
    // Inserted after beta but sorted before it, so the sibling checks below tell sorting from
    // insertion order.
    HTREEITEM a = Add(root, "Alpha", 3, TVI_SORT);
    Add(b, "leaf", 4);
    EXPECT_EQ(TreeView_GetRoot(tree), root);
    EXPECT_EQ(TreeView_GetChild(tree, root), a);
    EXPECT_EQ(TreeView_GetNextSibling(tree, a), b);
    EXPECT_EQ(TreeView_GetParent(tree, b), root);
    EXPECT_EQ(TreeView_GetNextSibling(tree, b), nullptr);
    EXPECT_EQ(Text(b), "beta");
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 4);

    TVITEMA fields{};
    fields.mask = TVIF_PARAM;
    fields.hItem = a;
    // The value needs more than 32 bits, so a cut to 32 bits anywhere on the way would show.
    const LPARAM wide = static_cast<LPARAM>(0x123456789ABCll);
    fields.lParam = wide;
    EXPECT_TRUE(TreeView_SetItem(tree, &fields));
    // Cleared first, so that the value compared must have come from the tree.
    fields.lParam = 0;
    TreeView_GetItem(tree, &fields);
    EXPECT_EQ(fields.lParam, wide);

    EXPECT_TRUE(TreeView_DeleteItem(tree, b));
    EXPECT_EQ(Text(b), "<none>");
    // Deleting beta takes its leaf along, hence two notifications. The codes are fetched before
    // TreeView_DeleteAllItems, whose own deletions would raise the count.
    std::vector<UINT> codes = parent.NotifyCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TVN_DELETEITEMA), 2);
    EXPECT_TRUE(TreeView_DeleteAllItems(tree));
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeFixture, SelectionIsAskedForWithItsAction)
{
    HTREEITEM first = Add(TVI_ROOT, "first", 10);
    HTREEITEM second = Add(TVI_ROOT, "second", 20);
    HTREEITEM third = Add(TVI_ROOT, "third", 30);
    ShowWindow(parent.window, SW_SHOW);
    bool refuse = false;
    std::vector<std::pair<UINT, UINT>> asked;     // (action, new lParam) of TVN_SELCHANGING
    std::vector<std::pair<UINT, UINT>> changed;   // the same of TVN_SELCHANGED
    parent.onNotify = [&](NMHDR& header) -> LRESULT {
        // The header is the first member of the larger structure, so the cast reaches the rest.
        // The extra fields are read only under the two selection codes, whose notifications carry
        // them.
        const auto& change = reinterpret_cast<NMTREEVIEWA&>(header);
        if (header.code == TVN_SELCHANGINGA) {
            asked.emplace_back(change.action, static_cast<UINT>(change.itemNew.lParam));
            // A nonzero answer refuses the change and keeps the old selection.
            return refuse ? TRUE : FALSE;
        }
        if (header.code == TVN_SELCHANGEDA)
            changed.emplace_back(change.action, static_cast<UINT>(change.itemNew.lParam));
        return 0;
    };

    // A selection made by the program asks the parent too, with TVC_UNKNOWN as its action.
    EXPECT_TRUE(TreeView_SelectItem(tree, first));
    EXPECT_EQ(TreeView_GetSelection(tree), first);

    RECT rect{};
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle and then
    // overwrites them with the result. TRUE asks for the caption's rectangle, not the whole row.
    std::memcpy(&rect, &third, sizeof third);
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    // Three pixels into the caption, halfway down the row, so the click lands on the text and not
    // on a button or line.
    const LPARAM onThird = MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2);
    refuse = true;
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, onThird);
    SendMessageA(tree, WM_LBUTTONUP, 0, onThird);
    EXPECT_EQ(TreeView_GetSelection(tree), first);
    // The refused click left the first item selected, so the down key asks for the second, 20, and
    // is refused as well.
    SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(TreeView_GetSelection(tree), first);
    EXPECT_FALSE(TreeView_SelectItem(tree, second));

    refuse = false;
    SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(TreeView_GetSelection(tree), second);
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, onThird);
    SendMessageA(tree, WM_LBUTTONUP, 0, onThird);
    EXPECT_EQ(TreeView_GetSelection(tree), third);

    using Pairs = std::vector<std::pair<UINT, UINT>>;
    // Six requests: one accepted, three refused (mouse 30, key 20, program 20), then two accepted.
    // Only the accepted three appear in the list of changes below.
    EXPECT_EQ(asked, (Pairs{{TVC_UNKNOWN, 10}, {TVC_BYMOUSE, 30}, {TVC_BYKEYBOARD, 20}, {TVC_UNKNOWN, 20},
                            {TVC_BYKEYBOARD, 20}, {TVC_BYMOUSE, 30}}));
    EXPECT_EQ(changed, (Pairs{{TVC_UNKNOWN, 10}, {TVC_BYKEYBOARD, 20}, {TVC_BYMOUSE, 30}}));
}

TEST_F(TreeFixture, ChildrenToldByTheParent)
{
    HTREEITEM told = Add(TVI_ROOT, "lazy", 1, TVI_LAST, I_CHILDRENCALLBACK);
    int asked = 0;
    // Answers that the item has a child, although none was inserted, and counts the requests.
    parent.onNotify = [&](NMHDR& header) -> LRESULT {
        if (header.code == TVN_GETDISPINFOA) {
            auto& info = reinterpret_cast<NMTVDISPINFOA&>(header);
            EXPECT_EQ(info.item.hItem, told);
            EXPECT_TRUE(info.item.mask & TVIF_CHILDREN);
            info.item.cChildren = 1;
            ++asked;
        }
        return 0;
    };
    ShowWindow(parent.window, SW_SHOW);
    // Rendering the widget into a pixmap paints the tree right away, and painting is when it has
    // to know whether to draw a button.
    platform::WidgetOfWindow(tree)->grab();
    // How often the tree asks depends on its painting, so only the fact that it asked is checked.
    EXPECT_GT(asked, 0);
    TVITEMA fields{};
    fields.mask = TVIF_CHILDREN;
    fields.hItem = told;
    TreeView_GetItem(tree, &fields);
    // The parent's answer served that one request and was not stored; the item still refers to the
    // callback.
    EXPECT_EQ(fields.cChildren, I_CHILDRENCALLBACK);
}

} // namespace

namespace {

// A caption wider than the tree is never cut: its text runs past the tree's edge and the tree scrolls
// sideways to it, unless TVS_NOHSCROLL keeps the tree from scrolling sideways.
TEST_F(TreeFixture, WideCaptionsScrollSidewaysUnlessTheStyleForbids)
{
    // Placed at y 260, below the first tree, which ends at 250. It has the same width and caption,
    // so the style is what should make the difference.
    HWND clipped = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_NOHSCROLL, 0, 260, 250, 40,
                                   parent.window, reinterpret_cast<HMENU>(61), nullptr, nullptr);
    const char* caption = "Data integrity protection, a caption far wider than the tree that shows it";
    const HTREEITEM item = Add(TVI_ROOT, caption, 1);
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPSTR>(caption);
    TreeView_InsertItem(clipped, &insert);
    ShowWindow(parent.window, SW_SHOW);
    window_test::Pump();
    RECT text{};
    *reinterpret_cast<HTREEITEM*>(&text) = item;
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)));
    // The tree is 250 wide, so a right edge beyond that shows the caption's rectangle was not cut
    // to the tree.
    EXPECT_GT(text.right, 250);
    auto* scrolling = qobject_cast<QAbstractScrollArea*>(platform::WidgetOfWindow(tree));
    auto* fixed = qobject_cast<QAbstractScrollArea*>(platform::WidgetOfWindow(clipped));
    // The casts give null for a widget that is no scroll area, so this must come before the scroll
    // bars are used.
    ASSERT_TRUE(scrolling && fixed);
    // A Qt widget counts as visible only when its ancestors are shown, which is why the parent was
    // shown earlier.
    EXPECT_TRUE(scrolling->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(fixed->horizontalScrollBar()->isVisible());
}

} // namespace
