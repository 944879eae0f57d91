/*
 * Orders a list view by the clicked header column and colours its rows in stripes. Sort settles
 * the direction and the kind of comparison once, then hands both to CompareItems through a
 * ListViewSortInfo that lives on its stack during the sort. Between clicks the direction is kept
 * in the header item's data, not in this class.
 */
#include "ssh2/tallowin/support/window/ListViewSorter.h"

#include "ssh2/tallowin/support/DigitText.h"

#include <cryptopp/cryptlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kTextCapacity = 260;
constexpr COLORREF kOddRowBackground = RGB(255, 249, 238);
constexpr COLORREF kRowText = RGB(30, 15, 200);

// Compares without the overflow of a subtraction of two longs.
int CompareNumbers(long first, long second)
{
    return first < second ? -1 : first > second ? 1 : 0;
}

std::string CellText(HWND list, int row, int column)
{
    char text[kTextCapacity] = {};
    ListView_GetItemText(list, row, column, text, kTextCapacity);
    return text;
}

// One decision serves the whole column because mixing the rules could form a circle: 9 < 10 as
// numbers, yet "10" < "1a" < "9" as texts.
bool ColumnIsNumeric(HWND list, int column)
{
    for (int row = 0; row < ListView_GetItemCount(list); ++row)
        if (!IsAllDigits(CellText(list, row, column).c_str()))
            return false;
    return true;
}

} // namespace

bool ListViewSorter::Sort(const NMHEADERA& click, HWND list, PFNLVCOMPARE compare)
{
    if (click.iButton != 0)
        return true;
    HWND header = click.hdr.hwndFrom;
    HDITEMA item{};
    item.mask = HDI_LPARAM;
    if (!Header_GetItem(header, click.iItem, &item))
        return false;
    // The old bit 0 gives this sort's direction, then the complement stores the opposite for the
    // next click. Data of 0 sorts descending first and becomes -1, which sorts ascending.
    ListViewSortInfo info{(item.lParam & 1) != 0, click.iItem, list, ColumnIsNumeric(list, click.iItem)};
    item.lParam = ~item.lParam;
    if (!Header_SetItem(header, click.iItem, &item))
        return false;
    if (!ListView_SortItemsEx(list, compare, reinterpret_cast<LPARAM>(&info)))
        throw CryptoPP::OS_Error(CryptoPP::Exception::OTHER_ERROR, "ListView_SortItemsEx call failed",
                                 "ListView_SortItemsEx", 0);
    return true;
}

int CALLBACK ListViewSorter::CompareItems(LPARAM first, LPARAM second, LPARAM sortInfo)
{
    const auto& info = *reinterpret_cast<const ListViewSortInfo*>(sortInfo);
    // ListView_SortItemsEx passes row indexes rather than item data, so the cells can be read
    // directly.
    const std::string a = CellText(info.list, static_cast<int>(first), info.column);
    const std::string b = CellText(info.list, static_cast<int>(second), info.column);
    const int order = info.numeric ? CompareNumbers(std::strtol(a.c_str(), nullptr, 10), std::strtol(b.c_str(), nullptr, 10))
                                   : std::strcmp(a.c_str(), b.c_str());
    return info.ascending ? order : -order;
}

LRESULT OnListViewCustomDraw(HWND dialog, NMLVCUSTOMDRAW& draw)
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // A dialog procedure returns notification results through DWLP_MSGRESULT. Without this
        // answer the control would not send the per-item stage.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, CDRF_NOTIFYITEMDRAW);
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // dwItemSpec is the row index, so the stripes stay in place when the rows are sorted.
        draw.clrTextBk = (draw.nmcd.dwItemSpec % 2) ? kOddRowBackground : GetSysColor(COLOR_WINDOW);
        draw.clrText = kRowText;
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, CDRF_NEWFONT);
        return CDRF_NEWFONT;
    default:
        return 1;
    }
}
