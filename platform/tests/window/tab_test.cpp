// The tab control: tabs by messages, the display area (below the tab row, which only tabs make), and a
// tab change asked of the parent.
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(TabControl, TabsDisplayAreaAndVeto)
{
    window_test::Recorder parent(400, 300);
    HWND tabs = CreateWindowExA(4, WC_TABCONTROLA, "TabControl", 0x56004040, 10, 10, 380, 250, parent.window, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(tabs, nullptr);
    // Without tabs there is no tab row: the display area is inside the frame on every side alike.
    RECT bare{0, 0, 380, 250};
    TabCtrl_AdjustRect(tabs, FALSE, &bare);
    EXPECT_EQ(bare.top, bare.left);
    EXPECT_EQ(250 - bare.bottom, bare.left);
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPSTR>("&Configuration");
    item.lParam = 1;
    EXPECT_EQ(TabCtrl_InsertItem(tabs, 0, &item), 0);
    item.pszText = const_cast<LPSTR>("&Query");
    item.lParam = 2;
    EXPECT_EQ(TabCtrl_InsertItem(tabs, 1, &item), 1);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
    EXPECT_EQ(TabCtrl_SetCurSel(tabs, 1), 0);
    EXPECT_EQ(TabCtrl_SetCurSel(tabs, 5), -1);
    EXPECT_TRUE(parent.NotifyCodes().empty());

    RECT area{0, 0, 380, 250};
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    EXPECT_GT(area.top, 10);
    EXPECT_GT(area.left, 0);
    RECT back = area;
    TabCtrl_AdjustRect(tabs, TRUE, &back);
    EXPECT_EQ(back.top, 0);
    EXPECT_EQ(back.right, 380);

    bool refuse = true;
    parent.onNotify = [&](NMHDR& header) -> LRESULT { return header.code == TCN_SELCHANGING && refuse; };
    ShowWindow(parent.window, SW_SHOW);
    RECT first{};
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    const LPARAM onFirst = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, onFirst);
    SendMessageA(tabs, WM_LBUTTONUP, 0, onFirst);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
    refuse = false;
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, onFirst);
    SendMessageA(tabs, WM_LBUTTONUP, 0, onFirst);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
    EXPECT_EQ(parent.NotifyCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
}

} // namespace
