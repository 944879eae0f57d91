/*
 * Keeps one record of child windows and layout widths for each open key list window, in a map
 * keyed by the member's address, and works on the rows and details through that record.
 * OpenKeyList must run before KeyListOf can find anything, and CloseKeyList ends the record. Row
 * numbers double as positions in the member's m_keys, so both must stay in the same order. Failed
 * row operations raise an error instead of returning a code.
 */
#include "ssh2/tallowin/ownwindows/KeyListControls.h"

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/ownwindows/OwnWindowFrame.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

std::map<const Evaluator*, KeyListControls>& OpenLists()
{
    static std::map<const Evaluator*, KeyListControls> open;
    return open;
}

[[noreturn]] void RaiseKeyNotFound(const char* operation)
{
    RaiseWindowError("Could not find the specified key", operation);
}

} // namespace

int SelectedCount(const KeyListControls& controls)
{
    return static_cast<int>(SendMessageA(controls.listView, LVM_GETSELECTEDCOUNT, 0, 0));
}

// The pointer stays valid while other lists open or close, since map entries do not move, but it
// dangles once CloseKeyList has erased this member.
KeyListControls* KeyListOf(const Evaluator& keys)
{
    auto found = OpenLists().find(&keys);
    return found == OpenLists().end() ? nullptr : &found->second;
}

// Assigning a fresh record also clears handles and widths left under the same address.
KeyListControls& OpenKeyList(const Evaluator& keys)
{
    return OpenLists()[&keys] = KeyListControls{};
}

void CloseKeyList(const Evaluator& keys)
{
    OpenLists().erase(&keys);
}

void InsertListItem(const KeyListControls& controls, const ClientKey& key)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(controls.listView);
    std::string algorithm = key.GetAlgorithm();
    item.pszText = algorithm.data();
    const int row = ListView_InsertItem(controls.listView, &item);
    if (row < 0)
        RaiseWindowError("Error inserting list view item", "ListView_InsertItem");
    std::string texts[] = {std::to_string(key.GetSizeInBits()), key.GetMd5Fingerprint(), key.GetBubbleBabble(),
                           key.GetInsertTimeText(0), Utf8ToAnsi(key.GetComment())};
    // Column 0 was filled by the insertion itself, so texts[0], the size, belongs to column 1 and
    // the comment to column 5.
    for (int column = 1; column <= 5; ++column)
        ListView_SetItemText(controls.listView, row, column, texts[column - 1].data());
}

int GetSelectedKey(const KeyListControls& controls, const ClientKeys& keys)
{
    // Starting from -1 makes the search include row 0.
    const int row = ListView_GetNextItem(controls.listView, -1, LVNI_SELECTED);
    if (row < 0)
        RaiseKeyNotFound("ListView_GetNextItem");
    LVITEMA item{};
    item.mask = LVIF_STATE;
    item.iItem = row;
    // The second test protects callers that index m_keys with the result: row 3 with 3 keys raises
    // the error instead of being returned.
    if (!ListView_GetItem(controls.listView, &item) || static_cast<size_t>(row) >= keys.m_keys.size())
        RaiseKeyNotFound("ListView_GetItem");
    return row;
}

void FillDetails(KeyListControls& controls, const ClientKey& key, HFONT font)
{
    const std::string texts[] = {key.GetMd5Fingerprint(), key.GetBubbleBabble(), Utf8ToAnsi(key.GetComment())};
    int widest = 0;
    for (int i = 0; i < 3; ++i) {
        SetWindowTextA(controls.values[i], texts[i].c_str());
        FitWindowToText(controls.values[i], font);
        widest = std::max(widest, GetWindowWidth(controls.values[i]));
    }
    // The widest value sets the column, with 10 pixels to spare: widths of 120, 200 and 80 give
    // 210. DetailsFit uses this, so it must be refreshed whenever a text changes.
    controls.valueColumn = widest + 10;
}

void ShowDetails(const KeyListControls& controls, bool show)
{
    for (int i = 0; i < 3; ++i) {
        ShowWindow(controls.labels[i], show ? SW_SHOW : SW_HIDE);
        ShowWindow(controls.values[i], show ? SW_SHOW : SW_HIDE);
    }
}

bool DetailsFit(const KeyListControls& controls)
{
    // An exact fit counts: with a label column of 90 and a value column of 210, a button edge of
    // 300 is enough and 299 is not.
    return SelectedCount(controls) == 1 &&
           controls.buttonEdge >= controls.labelColumn + controls.valueColumn;
}
