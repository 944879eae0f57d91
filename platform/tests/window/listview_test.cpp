// The list view in report view, driven by messages: rows and columns, check boxes with the parent's
// veto before a change, selection from code in single- and multiple-selection views, sorting by the
// rows' indices, the header's item data and clicks, custom draw, cells aligned as their column's format,
// and captions that end in an ellipsis where their column is too narrow.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using window_test::Recorder;

// Gives each test a fresh report view with no columns or rows. The parent must stay declared
// before the list, because members are initialised in that order and creating the list needs the
// parent's window.
struct ListFixture : testing::Test {
    Recorder parent{400, 300};
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 300,
                                200, parent.window, reinterpret_cast<HMENU>(50), nullptr, nullptr);

    // Appends columns of 100 pixels each, so column n starts at n times 100; tests that click or
    // read pixels at x = 150 rely on that to hit the second one. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void Columns(std::initializer_list<const char*> titles)
    {
        int at = 0;
        for (const char* title : titles) {
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 100;
            // The structure has a non-const pointer because it also serves for reading text back.
            // Inserting only reads from it.
            column.pszText = const_cast<LPSTR>(title);
            ASSERT_EQ(ListView_InsertColumn(list, at, &column), at);
            ++at;
        }
    }

    // Appends a row by inserting at the current count and returns its index. The second text goes
    // in by a separate call, since an insertion sets column 0 only.
    int Row(const char* first, const char* second, LPARAM data)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = ListView_GetItemCount(list);
        item.pszText = const_cast<LPSTR>(first);
        item.lParam = data;
        const int at = ListView_InsertItem(list, &item);
        ListView_SetItemText(list, at, 1, const_cast<LPSTR>(second));
        return at;
    }

    // The buffer starts zeroed, so a cell that yields no text comes back as an empty string.
    std::string Text(int row, int column)
    {
        char buffer[260] = {};
        ListView_GetItemText(list, row, column, buffer, sizeof buffer);
        return buffer;
    }

    // Counts over everything the parent has recorded since the fixture was built, not since the
    // last check, so expected numbers add up in the course of a test.
    int Count(UINT code) const
    {
        const std::vector<UINT> codes = parent.NotifyCodes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
};

TEST_F(ListFixture, RowsColumnsAndItemData)
{
    ASSERT_NE(list, nullptr);
    Columns({"Name", "Port"});
    // Needs more than 32 bits, so the comparison below fails if the item data is cut to an int
    // anywhere on its way in or out.
    const LPARAM wide = static_cast<LPARAM>(0x123456789ABCll);
    EXPECT_EQ(Row("alpha", "22", wide), 0);
    EXPECT_EQ(Row("beta", "80", 7), 1);
    EXPECT_EQ(ListView_GetItemCount(list), 2);
    EXPECT_EQ(Text(1, 1), "80");
    EXPECT_EQ(Count(LVN_INSERTITEM), 2);

    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = 0;
    ASSERT_TRUE(ListView_GetItem(list, &item));
    EXPECT_EQ(item.lParam, wide);
    // The list has two rows, so index 5 must be refused.
    item.iItem = 5;
    EXPECT_FALSE(ListView_GetItem(list, &item));

    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = 7;
    // A start of -1 searches from the first row. The result is the row's index, here 1 for beta,
    // and not its data.
    EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);

    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1);
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 1);
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // Selecting and focusing were set in one call, so they count as one change: the parent is
    // asked once and told once.
    EXPECT_EQ(Count(LVN_ITEMCHANGING), 1);
    EXPECT_EQ(Count(LVN_ITEMCHANGED), 1);

    // Deleting alpha moves beta up to row 0.
    EXPECT_TRUE(ListView_DeleteItem(list, 0));
    EXPECT_EQ(Text(0, 0), "beta");
    EXPECT_TRUE(ListView_DeleteAllItems(list));
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    // One from deleting alpha and one from clearing the list, which then held only beta.
    EXPECT_EQ(Count(LVN_DELETEITEM), 2);
}

TEST_F(ListFixture, CheckBoxChangesAskTheParentFirst)
{
    Columns({"Event"});
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    Row("first", "", 0);
    Row("second", "", 1);
    // State image 1 is the empty box and 2 the checked one, kept in the state from bit 12 on:
    // 0x1000 and 0x2000. A new row must start with the empty box.
    EXPECT_EQ(ListView_GetItemState(list, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));

    bool refuse = true;
    std::vector<std::pair<UINT, UINT>> changes;  // (new, old) state images seen while asked
    // Set after the rows are added, so only later changes are seen. It captures refuse by
    // reference, which lets the test turn the parent's answer round later without replacing the
    // callback. A nonzero answer to LVN_ITEMCHANGING forbids the change.
    parent.onNotify = [&](NMHDR& header) -> LRESULT {
        if (header.code != LVN_ITEMCHANGING)
            return 0;
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        changes.emplace_back(change.uNewState & LVIS_STATEIMAGEMASK, change.uOldState & LVIS_STATEIMAGEMASK);
        // The row still shows its old state while the parent is asked.
        EXPECT_EQ(ListView_GetItemState(list, change.iItem, LVIS_STATEIMAGEMASK), change.uOldState & LVIS_STATEIMAGEMASK);
        return refuse ? TRUE : FALSE;
    };

    ListView_SetCheckState(list, 0, TRUE);
    EXPECT_FALSE(ListView_GetCheckState(list, 0));
    EXPECT_EQ(Count(LVN_ITEMCHANGED), 0);

    // A click on the box asks as well.
    LVHITTESTINFO hit{};
    RECT row{};
    SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    // Steps right one pixel at a time along the middle of row 1 until the hit test reports the
    // box, since its position depends on the style. The search gives up at x = 40, and the ASSERT
    // after it then stops the test.
    for (hit.pt = POINT{1, (row.top + row.bottom) / 2}; hit.pt.x < 40; ++hit.pt.x) {
        SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags == LVHT_ONITEMSTATEICON)
            break;
    }
    ASSERT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
    EXPECT_FALSE(ListView_GetCheckState(list, 1));

    refuse = false;
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
    EXPECT_TRUE(ListView_GetCheckState(list, 1));
    // Refused changes are not announced as done, so only the last click counts.
    EXPECT_EQ(Count(LVN_ITEMCHANGED), 1);
    const std::pair<UINT, UINT> checking{INDEXTOSTATEIMAGEMASK(2), INDEXTOSTATEIMAGEMASK(1)};
    // Three requests: the check from code on row 0, the refused click and the accepted click on
    // row 1. Each goes from image 1 to image 2, because neither refusal left anything changed.
    EXPECT_EQ(changes, (std::vector<std::pair<UINT, UINT>>{checking, checking, checking}));
}

// Selection set from code: a single-selection view keeps one selected row, deselecting the one before
// with its own notification; a multiple-selection view adds to the selection.
struct SelectionCase {
    const char* name;
    // Added to the report-view style when the list is created; 0 leaves multiple selection, the
    // default.
    DWORD style;
    std::vector<std::pair<int, bool>> steps;  // (row, selected)
    const char* selected;                      // rows left selected
    const char* changes;                       // LVN_ITEMCHANGED seen: row and + (selected) or - (cleared)
};

// Has no list of its own: the style differs from case to case, so the test creates the window
// itself.
class ListSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(ListSelection, FollowsTheSelectionStyle)
{
    const SelectionCase& test = GetParam();
    Recorder parent{400, 300};
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | test.style, 0, 0, 300, 200,
                                parent.window, reinterpret_cast<HMENU>(51), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<LPSTR>("Name");
    ListView_InsertColumn(list, 0, &column);
    for (int i = 0; i < 3; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPSTR>("row");
        ListView_InsertItem(list, &item);
    }
    std::string changes;
    // Installed once the rows exist, so the string holds only what the steps cause. For
    // SingleSelectsAnother, selecting row 0 and then row 2 gives "0+ 0- 2+": the old row is
    // cleared before the new one is reported. A step that changes nothing, such as selecting row 1
    // twice, adds nothing the second time.
    parent.onNotify = [&](NMHDR& header) -> LRESULT {
        if (header.code == LVN_ITEMCHANGED) {
            const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
            changes += (changes.empty() ? "" : " ") + std::to_string(change.iItem) +
                       ((change.uNewState & LVIS_SELECTED) ? "+" : "-");
        }
        return 0;
    };
    // The mask names only the selected bit, so the focus and other states stay as they are.
    for (const auto& [row, selected] : test.steps)
        ListView_SetItemState(list, row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);

    std::string rows;
    // Each search starts after the row it is given, so -1 begins at row 0 and the last result
    // leads on to the next. A result of -1 ends the walk.
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row != -1; row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        rows += (rows.empty() ? "" : ",") + std::to_string(row);
    EXPECT_EQ(rows, test.selected);
    EXPECT_EQ(changes, test.changes);
    // The number of rows is the number of commas plus one, unless the string is empty: "0,2" gives
    // 1 + 1 = 2 and "" gives 0 + 0 = 0.
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), static_cast<LRESULT>(std::count(rows.begin(), rows.end(), ',') + !rows.empty()));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ListSelection,
    testing::Values(SelectionCase{"SingleSelectsAnother", LVS_SINGLESEL, {{0, true}, {2, true}}, "2", "0+ 0- 2+"},
                    SelectionCase{"SingleSelectsTheSameAgain", LVS_SINGLESEL, {{1, true}, {1, true}}, "1", "1+"},
                    SelectionCase{"SingleClears", LVS_SINGLESEL, {{0, true}, {2, true}, {2, false}}, "", "0+ 0- 2+ 2-"},
                    SelectionCase{"SingleClearsAnUnselectedRow", LVS_SINGLESEL, {{0, true}, {1, false}}, "0", "0+"},
                    SelectionCase{"MultipleAdds", 0, {{0, true}, {2, true}}, "0,2", "0+ 2+"},
                    SelectionCase{"MultipleClearsOne", 0, {{0, true}, {2, true}, {0, false}}, "2", "0+ 2+ 0-"}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// Reaches CompareNumbers as a pointer inside the sort call's LPARAM, so it has to live until that
// call returns.
struct SortInfo {
    HWND list;
    int column;
    bool ascending;
};

// Numbers compare as numbers, read from the rows by their indices while the sort runs.
int CALLBACK CompareNumbers(LPARAM first, LPARAM second, LPARAM info)
{
    // ListView_SortItemsEx passes row indices as the first two arguments, where the plain sort
    // would pass the rows' item data. That is why they can be used to read cell text.
    const auto& sort = *reinterpret_cast<const SortInfo*>(info);
    char a[260], b[260];
    ListView_GetItemText(sort.list, static_cast<int>(first), sort.column, a, sizeof a);
    ListView_GetItemText(sort.list, static_cast<int>(second), sort.column, b, sizeof b);
    // A positive result puts the first row after the second: 100 against 9 gives 91, so 100 sorts
    // later, although as text it would come first. Negating the difference reverses the order.
    const long difference = std::strtol(a, nullptr, 10) - std::strtol(b, nullptr, 10);
    return static_cast<int>(sort.ascending ? difference : -difference);
}

TEST_F(ListFixture, SortsByIndicesAndKeepsSelection)
{
    Columns({"Name", "Port"});
    Row("a", "100", 1);
    Row("b", "9", 2);
    Row("c", "10", 3);
    // Selects b, whose port is 9. It moves to row 0 in the ascending sort, and the selection has
    // to move with it.
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    SortInfo info{list, 1, true};
    ASSERT_TRUE(ListView_SortItemsEx(list, CompareNumbers, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(Text(0, 1) + "," + Text(1, 1) + "," + Text(2, 1), "9,10,100");
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 0);
    info.ascending = false;
    ListView_SortItemsEx(list, CompareNumbers, reinterpret_cast<LPARAM>(&info));
    // Descending by port is 100, 10, 9, which are rows a, c and b.
    EXPECT_EQ(Text(0, 0) + Text(1, 0) + Text(2, 0), "acb");
}

TEST_F(ListFixture, HeaderItemDataAndClicksReachTheParent)
{
    Columns({"Name", "Port"});
    HWND header = ListView_GetHeader(list);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(GetParent(header), list);
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
    HDITEMA item{};
    item.mask = HDI_LPARAM;
    // With every bit set, the value comes back equal only if its full width is kept.
    item.lParam = ~static_cast<LPARAM>(0);
    ASSERT_TRUE(Header_SetItem(header, 1, &item));
    // Cleared so that the comparison cannot pass on the value left over from setting it.
    item.lParam = 0;
    ASSERT_TRUE(Header_GetItem(header, 1, &item));
    EXPECT_EQ(item.lParam, ~static_cast<LPARAM>(0));
    // Two columns have indices 0 and 1, so 2 is past the end.
    EXPECT_FALSE(Header_GetItem(header, 2, &item));
    char title[16];
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    Header_GetItem(header, 0, &item);
    EXPECT_STREQ(title, "Name");

    int clicked = -1;
    parent.onNotify = [&](NMHDR& notice) -> LRESULT {
        if (notice.code == HDN_ITEMCLICKA)
            clicked = reinterpret_cast<NMHEADERA&>(notice).iItem;
        return 0;
    };
    ShowWindow(parent.window, SW_SHOW);
    // In the header's own coordinates, x = 150 lies in the second column, which spans 100 to 199.
    // The press and the release together make a click.
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 5));
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(150, 5));
    EXPECT_EQ(clicked, 1);
    // The header is a child of the list, so its notice has to be passed on to the list's parent,
    // which also gets the list's own notice of the same click.
    EXPECT_EQ(Count(LVN_COLUMNCLICK), 1);
}

TEST_F(ListFixture, CustomDrawTintsOddRows)
{
    Columns({"Name", "Port"});
    for (int i = 0; i < 3; ++i)
        Row("row", "", i);
    const COLORREF tint = RGB(255, 249, 238);
    // Drawing is agreed in stages: the answer at CDDS_PREPAINT asks for a notice per row, and
    // without it CDDS_ITEMPREPAINT would not come. There dwItemSpec is the row's index, and the
    // colours written into the structure apply to that row.
    parent.onNotify = [&](NMHDR& notice) -> LRESULT {
        if (notice.code != NM_CUSTOMDRAW)
            return 0;
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(notice);
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            draw.clrTextBk = (draw.nmcd.dwItemSpec % 2) ? tint : GetSysColor(COLOR_WINDOW);
            draw.clrText = RGB(30, 15, 200);
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    };
    ShowWindow(parent.window, SW_SHOW);
    // Grabbing paints the widget into an image before it returns, so the callback has run for the
    // rows by the next line.
    const QImage image = platform::WidgetOfWindow(list)->grab().toImage();
    RECT first{}, second{};
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // Samples the second column, whose cells are empty here, so the pixel shows background and not
    // a letter.
    const QColor odd(image.pixel(150, (second.top + second.bottom) / 2));
    const QColor even(image.pixel(150, (first.top + first.bottom) / 2));
    EXPECT_EQ(odd, QColor(255, 249, 238));
    EXPECT_EQ(even, QColor(Qt::white));
}

// The first and last column of dark pixels in the rows [top, bottom) between left and right; -1 when
// there is none.
std::pair<int, int> InkBetween(const QImage& image, int left, int right, int top, int bottom)
{
    std::pair<int, int> ink{-1, -1};
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (QColor(image.pixel(x, y)).lightness() < 128) {
                // The first column found stays, while the second value moves on with each later
                // one: ink in columns 12, 13 and 20 gives 12 and 20. One dark pixel is enough, so
                // the rest of the column is skipped.
                ink = {ink.first < 0 ? x : ink.first, x};
                break;
            }
    return ink;
}

// A column's format aligns its cells as it does its header; a column inserted before others moves
// their formats with them.
TEST_F(ListFixture, CellsAreAlignedAsTheirColumnsFormat)
{
    const auto insert = [&](int at, const char* title, int format) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.cx = 90;
        column.fmt = format;
        column.pszText = const_cast<LPSTR>(title);
        ASSERT_EQ(ListView_InsertColumn(list, at, &column), at);
    };
    // R goes in first, L pushes it to column 1, and C then pushes it to column 2. The final order
    // is L, C, R, so a format left behind at its old index would show up as a wrongly aligned
    // cell.
    insert(0, "R", LVCFMT_RIGHT);
    insert(0, "L", LVCFMT_LEFT);
    insert(1, "C", LVCFMT_CENTER);
    Row("ab", "ab", 0);
    ListView_SetItemText(list, 0, 2, const_cast<LPSTR>("ab"));
    ShowWindow(parent.window, SW_SHOW);
    QWidget* view = platform::WidgetOfWindow(list);
    const QHeaderView* header = view->findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    // Taken only after all texts are set and the window is shown, as the image does not follow
    // later changes.
    const QImage image = view->grab().toImage();
    // The only row's band: below the header, one row high.
    const int top = header->mapTo(view, QPoint(0, header->height())).y();
    RECT row{};
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    const int bottom = top + (row.bottom - row.top);
    std::vector<std::pair<int, int>> margins;  // from the cell's left and right edges to its text
    for (int column = 0; column < 3; ++column) {
        const int left = header->mapTo(view, QPoint(header->sectionViewportPosition(column), 0)).x();
        // The cell is 90 pixels wide. Leaving out a pixel at its sides, top and bottom keeps lines
        // drawn along the edges from counting as text.
        const auto [first, last] = InkBetween(image, left + 1, left + 89, top + 1, bottom - 1);
        ASSERT_GE(first, 0) << "no text in column " << column;
        // Both margins count empty pixels: ink from 5 to 16 within the cell leaves 5 on the left
        // and 90 - 1 - 16 = 73 on the right.
        margins.emplace_back(first - left, left + 90 - 1 - last);
    }
    EXPECT_LT(margins[0].first, margins[0].second);
    // Centring may leave an odd pixel over, and letters do not fill their full advance width, so a
    // difference of up to 2 is accepted.
    EXPECT_LE(std::abs(margins[1].first - margins[1].second), 2) << margins[1].first << " / " << margins[1].second;
    EXPECT_GT(margins[2].first, margins[2].second);
    EXPECT_LT(margins[2].second, 10);
    EXPECT_LT(margins[0].first, 10);
}

// Notes the caption of every header section the header draws (the empty area past them has none).
class DrawnCaptions final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        // Only labels are noted, with the text the header hands to the style, and so after any
        // shortening done before that point. The element is still drawn by the base class.
        if (element == CE_HeaderLabel)
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option); header && !header->text.isEmpty())
                drawn.push_back(header->text.toStdString());
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl is const in the base class and yet has to add to the list.
    mutable std::vector<std::string> drawn;
};

TEST_F(ListFixture, ACaptionWiderThanItsColumnKeepsItsStartAndEndsInAnEllipsis)
{
    Columns({"Windows account domain", "Port"});
    // 70 pixels is too narrow for the first caption, while Port fits in its 100.
    SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(70, 0));
    ShowWindow(parent.window, SW_SHOW);
    QHeaderView* header = platform::WidgetOfWindow(list)->findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    DrawnCaptions style;
    // setStyle does not take ownership. The header must be given back its default style before
    // this local object goes out of scope, or it would keep a pointer to a destroyed style.
    header->setStyle(&style);
    header->grab();
    header->setStyle(nullptr);
    // One entry for each section, in column order, from a single painting.
    ASSERT_EQ(style.drawn.size(), 2u);
    const std::string ellipsis = "\u2026";
    const std::string& cut = style.drawn[0];
    // The ellipsis takes three bytes in UTF-8, so the text must be longer than six bytes. That
    // proves some of the caption's start is kept, and not the ellipsis alone.
    ASSERT_GT(cut.size(), ellipsis.size() + 3) << cut;
    EXPECT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis) << cut;
    const std::string kept = cut.substr(0, cut.size() - ellipsis.size());
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the kept part is a prefix of the full caption. The next check makes sure it is a shorter
    // one.
    EXPECT_EQ(std::string("Windows account domain").rfind(kept, 0), 0u) << cut;
    EXPECT_LT(kept.size(), std::string("Windows account domain").size());
    EXPECT_EQ(style.drawn[1], "Port");  // a caption that fits is drawn whole
}

} // namespace
