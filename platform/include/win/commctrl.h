// The common controls: list view with its header, tree view, tab control and tool tips, and the
// notifications they send their parents as WM_NOTIFY. ANSI forms only; every structure passed in lParam
// is pointer-sized where the item data is.
#pragma once

#include "win/types.h"
#include "win/gdi.h"
#include "win/user.h"

// Declares the message protocol between a program and the common controls: message numbers,
// notification codes, flag bits and the structures they carry. Requests go down through the inline
// helpers, which cast typed arguments into WPARAM and LPARAM, call SendMessageA and cast the
// result back. Events come up as WM_NOTIFY with a pointer to a structure whose first member is
// this header, so a handler reads hwndFrom, idFrom and code first and only then casts to the
// larger type that the code implies. Since SendMessageA returns after the control has handled the
// message, helpers can pass structures that live on their own stack.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

// Common notification codes.
#define NM_FIRST 0u
// Codes are counted downwards from zero in unsigned arithmetic, which wraps by definition: 0u - 2u
// is 0xFFFFFFFE. They match the UINT code field without a signed comparison. Each control family
// starts at its own offset (100, 300, 400, 520, 550 below zero), so a new code must stay inside
// its family's gap.
#define NM_CLICK (NM_FIRST - 2u)
#define NM_DBLCLK (NM_FIRST - 3u)
#define NM_RETURN (NM_FIRST - 4u)
#define NM_RCLICK (NM_FIRST - 5u)
#define NM_SETFOCUS (NM_FIRST - 7u)
#define NM_KILLFOCUS (NM_FIRST - 8u)
#define NM_CUSTOMDRAW (NM_FIRST - 12u)

// Custom draw: the parent answers NM_CUSTOMDRAW with CDRF_ flags (in DWLP_MSGRESULT from a dialog).
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
// Stages are bit combinations, so compare the whole value rather than test one bit: this one is
// 0x00010001, and a list view cell before painting is CDDS_ITEMPREPAINT | CDDS_SUBITEM,
// 0x00030001. A test for CDDS_PREPAINT alone with & would match all three prepaint stages.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Has the same value as CDRF_NOTIFYITEMDRAW on purpose; the stage being answered tells them apart.
// Returned for CDDS_PREPAINT it asks for a notification per item, returned for CDDS_ITEMPREPAINT
// it asks for one per subitem. A handler that wants cells must therefore give the answer at both
// stages.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDIS_SELECTED 0x0001
#define CDIS_FOCUS 0x0010
// The part of custom draw shared by the controls. dwItemSpec is pointer-sized because its meaning
// depends on the sender: a row index from a list view, an HTREEITEM from a tree view. The list and
// tree variants embed this structure as their first member, so a pointer to either can be read as
// this type before the sender is known.
typedef struct tagNMCUSTOMDRAWINFO {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// Initialisation: the controls need none, the calls are kept for programs that make them.
typedef struct tagINITCOMMONCONTROLSEX {
    // The caller sets this to sizeof(INITCOMMONCONTROLSEX) before the call; it is how Win32
    // structures of this kind tell their version.
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000
void WINAPI InitCommonControls();
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// The header control ("SysHeader32"); a list view's header is its child window.
#define WC_HEADERA "SysHeader32"
#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
// mask selects the fields that take part in a get or set, and the rest are ignored. For a text
// read the caller supplies both pszText and its capacity in cchTextMax.
typedef struct _HD_ITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    // Alignment and sort arrow share this one field. To change the arrow, read fmt with
    // HDI_FORMAT, clear HDF_SORTUP and HDF_SORTDOWN, add the new one and write it back; writing
    // only the arrow bit would reset the alignment to HDF_LEFT, which is zero.
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
    UINT type;
    void* pvFilter;
    UINT state;
} HDITEMA, *LPHDITEMA;
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA
#define HDN_FIRST (0u - 300u)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0u)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1u)
#define HDN_ITEMCLICKA (HDN_FIRST - 2u)
// With HDN_FIRST at 0u - 300u this is 302 below zero, 0xFFFFFED2. The header sends it to its own
// parent, which is the list view when the header belongs to one.
#define HDN_ITEMCLICK HDN_ITEMCLICKA
typedef struct tagNMHEADERA {
    NMHDR hdr;
    int iItem;
    int iButton;  // 0 left, 1 right, 2 middle
    HDITEMA* pitem;
} NMHEADERA, *LPNMHEADERA;
typedef NMHEADERA NMHEADER;

// The list view ("SysListView32"), report view. Item indices are rows; check boxes are state images
// 1 (unchecked) and 2 (checked). LVN_ITEMCHANGING comes before a change and a TRUE answer refuses it.
#define WC_LISTVIEWA "SysListView32"
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// Extended styles are a separate set of bits from the LVS_ window styles and overlap them in value
// (LVS_EX_CHECKBOXES equals LVS_SINGLESEL). They are set with LVM_SETEXTENDEDLISTVIEWSTYLE, not in
// the style passed when the window is created.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_STATEIMAGEMASK 0xF000
// The state image index sits in bits 12 to 15 of the item state, the bits covered by
// LVIS_STATEIMAGEMASK. Index 1 becomes 0x1000 and index 2 becomes 0x2000; an index above 15 would
// spill out of the mask.
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Negative widths are requests to measure, not sizes: this one fits the column to its item texts,
// the next also takes the header text into account.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
// For LVM_GETITEMRECT the wanted part is passed in the left member of the RECT that receives the
// answer, so left must be set before the call.
#define LVIR_BOUNDS 0
// One structure serves inserting, reading and writing. mask names the valid fields, and stateMask
// further narrows which bits of state count. iSubItem 0 is the row's own first column, and further
// columns start at 1. cchTextMax matters only when text is read into pszText.
typedef struct tagLVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    PUINT puColumns;
    int* piColFmt;
    int iGroup;
} LVITEMA, *LPLVITEMA;
typedef LVITEMA LVITEM;
typedef struct tagLVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
    int cxMin;
    int cxDefault;
    int cxIdeal;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef LVCOLUMNA LVCOLUMN;
typedef struct tagLVFINDINFOA {
    UINT flags;
    LPCSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
} LVFINDINFOA;
// The caller fills pt in client coordinates of the list; the control fills the rest, with iItem -1
// when no row is hit.
typedef struct tagLVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
} LVHITTESTINFO;
// Returns negative, zero or positive for the order of the first two arguments; the third is the
// caller's sort value. With LVM_SORTITEMS the first two are the items' lParam values, with
// LVM_SORTITEMSEX they are the current row indices.
typedef int (CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);
// Message ranges are 0x100 apart: list view 0x1000, tree view 0x1100, header 0x1200, tab control
// 0x1300. The same number means something else to another control, so a message must go to a
// window of the right class.
#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0u)
#define LVN_ITEMCHANGED (LVN_FIRST - 1u)
#define LVN_INSERTITEM (LVN_FIRST - 2u)
#define LVN_DELETEITEM (LVN_FIRST - 3u)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4u)
#define LVN_COLUMNCLICK (LVN_FIRST - 8u)
#define LVN_KEYDOWN (LVN_FIRST - 55u)
typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
// Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags at the end, so code that
// needs only the common fields can read either through an NMLISTVIEW pointer.
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
typedef struct tagLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;
// The handler changes clrText and clrTextBk in place, and the control reads them back after the
// notification returns. iSubItem is meaningful at the subitem stages.
typedef struct tagNMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
    DWORD dwItemType;
    COLORREF clrFace;
    int iIconEffect;
    int iIconPhase;
    int iPartId;
    int iStateId;
    RECT rcText;
    UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

inline HWND ListView_GetHeader(HWND list)
{
    return reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
}
// Gives the index the row actually got, or -1 on failure. Use the returned index for later calls,
// since a sorted list may place the row elsewhere than iItem asks. The new row's other columns are
// filled afterwards with ListView_SetItemText.
inline int ListView_InsertItem(HWND list, const LVITEMA* item)
{
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_GetItem(HWND list, LVITEMA* item)
{
    return static_cast<BOOL>(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND list, const LVITEMA* item)
{
    return static_cast<BOOL>(SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
// Searches after start, so -1 begins with the first row and passing back the last result walks all
// matches until -1 comes back. The flags travel in the low word of LPARAM, so only their lower 16
// bits arrive.
inline int ListView_GetNextItem(HWND list, int start, UINT flags)
{
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}
inline int ListView_GetItemCount(HWND list)
{
    return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}
inline BOOL ListView_SortItemsEx(HWND list, PFNLVCOMPARE compare, LPARAM sort)
{
    // The order of arguments is easy to swap: the sort value goes in WPARAM and the function
    // pointer in LPARAM, the reverse of the helper's parameter order.
    return static_cast<BOOL>(SendMessageA(list, LVM_SORTITEMSEX, static_cast<WPARAM>(sort), reinterpret_cast<LPARAM>(compare)));
}
// Changes only the bits set in mask and takes their new values from state. To clear a selection
// pass 0 as state and LVIS_SELECTED as mask; a mask of 0 changes nothing. item.mask stays zero
// because this message works from stateMask.
inline BOOL ListView_SetItemState(HWND list, int index, UINT state, UINT mask)
{
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
inline UINT ListView_GetItemState(HWND list, int index, UINT mask)
{
    return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}
inline void ListView_SetCheckState(HWND list, int index, BOOL checked)
{
    // Checked gives image 2, 0x2000, and unchecked image 1, 0x1000. The mask confines the change
    // to the image bits, so selection and focus stay as they are.
    ListView_SetItemState(list, index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}
inline BOOL ListView_GetCheckState(HWND list, int index)
{
    // State 0x2000 gives 2 - 1 = 1, checked; 0x1000 gives 0, unchecked. A row with no state image
    // gives 0 - 1, which wraps to 0xFFFFFFFF in UINT and so also reads as FALSE.
    return ((ListView_GetItemState(list, index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1 ? TRUE : FALSE;
}
inline void ListView_SetItemText(HWND list, int index, int subItem, LPSTR text)
{
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = text;
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline void ListView_GetItemText(HWND list, int index, int subItem, LPSTR text, int capacity)
{
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = text;
    // The capacity counts the terminating zero, so a buffer of 80 holds at most 79 characters of
    // text. The helper drops the returned length, so a caller can't tell cut-off text from text
    // that just fits.
    item.cchTextMax = capacity;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline int ListView_InsertColumn(HWND list, int index, const LVCOLUMNA* column)
{
    return static_cast<int>(SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}
// mask picks the styles to change and style gives their values, so one style can be switched
// without reading the others first. A mask of 0 is special: it replaces the whole set with style.
inline DWORD ListView_SetExtendedListViewStyleEx(HWND list, DWORD mask, DWORD style)
{
    return static_cast<DWORD>(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, static_cast<LPARAM>(style)));
}
inline BOOL ListView_DeleteItem(HWND list, int index)
{
    return static_cast<BOOL>(SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(index), 0));
}
inline BOOL ListView_DeleteAllItems(HWND list)
{
    return static_cast<BOOL>(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
}
inline BOOL Header_GetItem(HWND header, int index, HDITEMA* item)
{
    return static_cast<BOOL>(SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_SetItem(HWND header, int index, const HDITEMA* item)
{
    return static_cast<BOOL>(SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

// The tree view ("SysTreeView32"). A TVN_SELCHANGING answer of TRUE refuses the new selection; its action
// says how it was asked for (TVC_BYMOUSE, TVC_BYKEYBOARD, TVC_UNKNOWN for TVM_SELECTITEM).
#define WC_TREEVIEWA "SysTreeView32"
DECLARE_HANDLE(HTREEITEM);
// The TVI_ values are markers, not real items. The negative int is sign-extended to pointer width,
// giving 0xFFFFFFFFFFFF0000 with 64-bit pointers, and the next three end in 0001, 0002 and 0003.
// TVI_ROOT stands for a parent; the others go in hInsertAfter.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_TRACKSELECT 0x0200
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOHSCROLL 0x8000
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
// Put in cChildren to make the control ask its parent with TVN_GETDISPINFOA whether the item has
// children, which lets a program fill branches only when they are opened.
#define I_CHILDRENCALLBACK (-1)
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_CARET 0x0009
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
// Covers icon and label only. A click on the expand button or the indent does not match, unlike
// LVHT_ONITEM, which includes the state icon.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL)
typedef struct tagTVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEMA, *LPTVITEMA;
typedef TVITEMA TVITEM;
typedef struct tagTVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMA item;
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA;
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;
typedef struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO;
#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGINGA (TVN_FIRST - 1u)
#define TVN_SELCHANGEDA (TVN_FIRST - 2u)
#define TVN_GETDISPINFOA (TVN_FIRST - 3u)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5u)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6u)
#define TVN_DELETEITEMA (TVN_FIRST - 9u)
#define TVN_KEYDOWN (TVN_FIRST - 12u)
// itemOld and itemNew describe the item before and after the change; which of them is filled
// depends on the code. For a selection change both are used, and their hItem may be null when
// nothing was or will be selected.
typedef struct tagNMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA;
typedef NMTREEVIEWA NMTREEVIEW;
typedef struct tagTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA;
typedef struct tagTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMTVKEYDOWN;
typedef struct tagNMTVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

inline HTREEITEM TreeView_InsertItem(HWND tree, const TVINSERTSTRUCTA* insert)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert)));
}
inline HTREEITEM TreeView_GetNextItem(HWND tree, HTREEITEM item, UINT code)
{
    // The relation code goes in WPARAM and the item in LPARAM. Null comes back when there is no
    // such item, which is what ends a walk over siblings or up through parents.
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetSelection(HWND tree)
{
    // The caret is a property of the tree, not of an item, so no starting item is needed;
    // TVGN_ROOT below works the same way.
    return TreeView_GetNextItem(tree, nullptr, TVGN_CARET);
}
inline HTREEITEM TreeView_GetRoot(HWND tree)
{
    return TreeView_GetNextItem(tree, nullptr, TVGN_ROOT);
}
inline HTREEITEM TreeView_GetChild(HWND tree, HTREEITEM item)
{
    return TreeView_GetNextItem(tree, item, TVGN_CHILD);
}
inline HTREEITEM TreeView_GetNextSibling(HWND tree, HTREEITEM item)
{
    return TreeView_GetNextItem(tree, item, TVGN_NEXT);
}
inline HTREEITEM TreeView_GetParent(HWND tree, HTREEITEM item)
{
    return TreeView_GetNextItem(tree, item, TVGN_PARENT);
}
inline BOOL TreeView_SelectItem(HWND tree, HTREEITEM item)
{
    // TVGN_CARET makes this a change of selection, since the same message with another code only
    // scrolls. A null item clears the selection. The parent is notified as for a user's click, so
    // a handler that calls this must expect to be entered again.
    return static_cast<BOOL>(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_Expand(HWND tree, HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessageA(tree, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
// The caller sets hItem and mask first, and for text also pszText and cchTextMax; the control
// finds the item through hItem alone.
inline BOOL TreeView_GetItem(HWND tree, TVITEMA* item)
{
    return static_cast<BOOL>(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SetItem(HWND tree, const TVITEMA* item)
{
    return static_cast<BOOL>(SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_DeleteItem(HWND tree, HTREEITEM item)
{
    return static_cast<BOOL>(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_DeleteAllItems(HWND tree)
{
    return TreeView_DeleteItem(tree, TVI_ROOT);
}

// The tab control ("SysTabControl32"): the tabs along the top of its window; the pages are other windows
// placed in the display area that TCM_ADJUSTRECT gives. A TCN_SELCHANGING answer of TRUE keeps the
// current tab; TCM_SETCURSEL notifies nothing.
#define WC_TABCONTROLA "SysTabControl32"
#define TCS_HOTTRACK 0x0040
#define TCS_MULTILINE 0x0200
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
// The value is 0x0008 here, while LVIF_PARAM and TVIF_PARAM are 0x0004, so the flags of the
// controls cannot be exchanged.
#define TCIF_PARAM 0x0008
typedef struct tagTCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, *LPTCITEMA;
typedef TCITEMA TCITEM;
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0u)
#define TCN_SELCHANGE (TCN_FIRST - 1u)
#define TCN_SELCHANGING (TCN_FIRST - 2u)

inline int TabCtrl_InsertItem(HWND tab, int index, const TCITEMA* item)
{
    return static_cast<int>(SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
inline int TabCtrl_GetCurSel(HWND tab)
{
    return static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
}
// Gives the index that was selected before, or -1. As no TCN_SELCHANGE follows, the caller has to
// show the matching page itself.
inline int TabCtrl_SetCurSel(HWND tab, int index)
{
    return static_cast<int>(SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0));
}
// Converts rect in place. FALSE takes the tab control's window rectangle and shrinks it to the
// area for the pages; TRUE takes a wanted page area and grows it to the window rectangle that
// would hold it.
inline void TabCtrl_AdjustRect(HWND tab, BOOL larger, RECT* rect)
{
    SendMessageA(tab, TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}

// Tab tool tips: a tab control with TCS_TOOLTIPS has a tool tip with one tool per tab (the tool's id is
// the tab index) whose text it asks with TTN_GETDISPINFOA; the notification reaches the tab control's
// parent with idFrom the tab index and hwndFrom the tool tip.
#define TCM_GETTOOLTIPS (TCM_FIRST + 45)
#define TCM_SETTOOLTIPS (TCM_FIRST + 46)

// Tool tips ("tooltips_class32"): a top-level popup showing the text of the tool under the pointer,
// or of a tracking tool at the position given. Tools are told apart by their window and id; a tool
// with TTF_IDISHWND is the window in uId and covers its client area. Texts are ANSI; a text of
// LPSTR_TEXTCALLBACKA is asked of the tool's window with TTN_GETDISPINFOA each time it is shown. A
// tip's text wraps at the maximum width once one is set. The tip never takes the mouse.
#define TOOLTIPS_CLASSA "tooltips_class32"
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_BALLOON 0x40
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000
#define TTDT_AUTOMATIC 0
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define TTI_NONE 0
#define TTI_INFO 1
#define TTI_WARNING 2
#define TTI_ERROR 3
// An address of all one bits, used as a marker. It has to be compared with before lpszText is read
// as a string.
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1)))
typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
} TTTOOLINFOA, *LPTTTOOLINFOA, TOOLINFOA, *LPTOOLINFOA;
typedef TOOLINFOA TOOLINFO;
// The sizes of the older forms: cbSize at least the first; lParam is read from the second on.
#define TTTOOLINFOA_V1_SIZE offsetof(TTTOOLINFOA, lParam)
// Stops before lpReserved, so it includes lParam. With 8-byte pointers and a 16-byte RECT the
// first size is 56, this one 64 and the full structure 72. Moving or inserting a field above
// lpReserved would change the sizes that callers pass in cbSize.
#define TTTOOLINFOA_V2_SIZE offsetof(TTTOOLINFOA, lpReserved)
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOLA (WM_USER + 15)
// Tracking tools are driven by the program: TTM_TRACKPOSITION gives the place, packed as two
// 16-bit coordinates in LPARAM, and this message shows or hides the tip through WPARAM with the
// tool named in LPARAM.
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_SETTITLEA (WM_USER + 32)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
#define TTM_GETCURRENTTOOL TTM_GETCURRENTTOOLA
#define TTM_SETTITLE TTM_SETTITLEA
#define TTN_FIRST (0u - 520u)
#define TTN_GETDISPINFOA (TTN_FIRST - 0u)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
// The handler answers by copying up to 79 characters and a zero into szText, or by pointing
// lpszText at its own text. In the second case the text must outlive the handler, so a local
// buffer will not do.
typedef struct tagNMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA;
typedef NMTTDISPINFOA NMTTDISPINFO;
