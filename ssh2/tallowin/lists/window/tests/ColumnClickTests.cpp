// A click on the list view's column header sorts the rows and is kept as the list's last column click.
#include "testsupport/editor/TestElement.h"
#include "ssh2/tallowin/lists/window/ListColumnClick.h"

#include <gtest/gtest.h>

namespace {

using liststest::ItemList;

// The window procedure is a plain function and cannot reach the fixture, so the list under test is
// handed over here. It is set before the page is created and cleared after the page is destroyed.
ItemList* g_list = nullptr;

// The list page's part in a header click: the notification goes to the list.
LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The header belongs to the list view, which passes the notification on to its parent, this
    // page. The page is an ANSI window, hence the A form of the code and the structure.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == HDN_ITEMCLICKA) {
        OnListColumnClick(g_list->m_listView, g_list->m_lastColumnClick, *reinterpret_cast<NMHEADERA*>(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class ColumnClick : public liststest::ListFixture {
protected:
    void SetUp() override
    {
        // The static runs the registration once per process; registering the same class name again
        // for a later test would fail and give a zero atom.
        static const ATOM atom = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = PageProcedure;
            windowClass.lpszClassName = "ListsTestPage";
            return RegisterClassA(&windowClass);
        }();
        ASSERT_NE(atom, 0);
        g_list = &m_list;
        page = CreateWindowExA(0, "ListsTestPage", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        m_list.m_listView = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200,
                                            page, nullptr, nullptr, nullptr);
        ASSERT_NE(m_list.m_listView, nullptr);
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 100;
        column.pszText = const_cast<LPSTR>("Port");
        ListView_InsertColumn(m_list.m_listView, 0, &column);
        // The ports go in unsorted, neither ascending nor descending, so a sort in either
        // direction changes the rows. Using the item count as the index appends each one.
        for (const char* port : {"22", "8022", "443"}) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = ListView_GetItemCount(m_list.m_listView);
            item.pszText = const_cast<LPSTR>(port);
            ListView_InsertItem(m_list.m_listView, &item);
        }
        ShowWindow(page, SW_SHOW);
    }
    void TearDown() override
    {
        // Destroys the list view with its parent. The page's own handle is used because a test may
        // have cleared m_listView by then.
        DestroyWindow(page);
        g_list = nullptr;
    }

    // The first column from top to bottom, joined by commas, such as "22,8022,443" before any
    // click.
    std::string Rows()
    {
        std::string rows;
        for (int i = 0; i < ListView_GetItemCount(m_list.m_listView); ++i) {
            char text[16];
            ListView_GetItemText(m_list.m_listView, i, 0, text, sizeof text);
            rows += (i ? "," : "") + std::string(text);
        }
        return rows;
    }

    HWND page = nullptr;
};

TEST_F(ColumnClick, HeaderClickSortsAndIsKept)
{
    EXPECT_EQ(m_list.m_lastColumnClick.hdr.hwndFrom, nullptr);
    HWND header = ListView_GetHeader(m_list.m_listView);
    // Button down and up at the same point make a click. x = 40 lies within the only column, which
    // is 100 wide, so the item clicked is 0.
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
    EXPECT_EQ(Rows(), "8022,443,22");  // a column's first sort runs descending
    EXPECT_EQ(m_list.m_lastColumnClick.hdr.hwndFrom, header);
    EXPECT_EQ(m_list.m_lastColumnClick.hdr.code, HDN_ITEMCLICKA);
    EXPECT_EQ(m_list.m_lastColumnClick.iItem, 0);
    EXPECT_EQ(m_list.m_lastColumnClick.pitem, nullptr);

    // A right click sorts nothing and leaves the kept click alone.
    NMHEADERA right = m_list.m_lastColumnClick;
    // Button 1 is the right one. Item 3 differs from the kept 0, so the check below would notice
    // if this click were stored.
    right.iButton = 1;
    right.iItem = 3;
    OnListColumnClick(m_list.m_listView, m_list.m_lastColumnClick, right);
    EXPECT_EQ(Rows(), "8022,443,22");
    EXPECT_EQ(m_list.m_lastColumnClick.iItem, 0);

    // Both the kept click and the list view's handle are dropped, although the window itself still
    // exists until TearDown.
    m_list.ResetWindowState();
    EXPECT_EQ(m_list.m_lastColumnClick.hdr.hwndFrom, nullptr);
    EXPECT_EQ(m_list.m_listView, nullptr);
}

} // namespace
