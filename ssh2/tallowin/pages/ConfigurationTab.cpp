// The Configuration tab: the navigation tree of the evaluator tree, the header (title, dotted path,
// description, Load Defaults link) and the splitter between tree and page.
#include "ssh2/tallowin/pages/PathCopyLabel.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/TemplateDialogs.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/support/window/ArrowCursorStatic.h"
#include "ssh2/tallowin/support/window/HyperlinkControl.h"
#include "ssh2/tallowin/support/window/RichEditLink.h"
#include "ssh2/tallowin/support/window/SplitterBar.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <cryptopp/cryptlib.h>
#include <richedit.h>
#include <uxtheme.h>

namespace {

constexpr COLORREF kTitleColour = RGB(0, 70, 213);
constexpr COLORREF kPathColour = RGB(53, 53, 53);
constexpr COLORREF kDisabledItemColour = RGB(172, 168, 153);

// Reads the root window from the page's DWLP_USER slot. It is null until a pointer has been stored
// there, and ConfigurationPageProc ignores messages that arrive in that state.
RootWindow* RootOfPage(HWND page)
{
    return reinterpret_cast<RootWindow*>(GetWindowLongPtrA(page, DWLP_USER));
}

// The pointer is the lParam that InsertEvaluator gave the item. Null comes back for a null item,
// such as the old item of a first selection, and for a failed lookup, so callers must test it.
Evaluator* EvaluatorOfItem(HWND tree, HTREEITEM item)
{
    if (!item)
        return nullptr;
    TVITEMA data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!TreeView_GetItem(tree, &data))
        return nullptr;
    return reinterpret_cast<Evaluator*>(data.lParam);
}

// The position is provisional, as WM_SIZE places the header controls. They share the id 1000, so
// WM_COMMAND has to tell its senders apart by window handle.
HWND CreateHeaderControl(HWND page, const char* className, const char* text, DWORD style, int width, int height)
{
    HWND control = CreateWindowExA(0, className, text, style, 200, 5, width, height, page,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)), nullptr, nullptr);
    if (!control)
        RaiseWindowError("CreateWindow call failed", "CreateWindow");
    return control;
}

void SizeLabelToText(HWND label, HFONT font, const cpstring& text)
{
    // Set first, because FitWindowToText is given only the window and the font, not the text.
    SetWindowTextA(label, text.c_str());
    FitWindowToText(label, font);
}

// The first enabled sibling from the old item in the direction of the new one, or null.
HTREEITEM NextEnabledSibling(HWND tree, HTREEITEM oldItem, HTREEITEM newItem)
{
    // With siblings A, B, C and B disabled, Down from A proposes B. The forward walk from B does
    // not meet A, the backward walk does, so the direction is next, and the search from A passes
    // over B and returns C.
    UINT direction = 0;
    for (HTREEITEM item = newItem; item && !direction; item = TreeView_GetNextSibling(tree, item))
        if (item == oldItem)
            direction = TVGN_PREVIOUS;  // the old item lies after the new one: moving up
    for (HTREEITEM item = newItem; item && !direction; item = TreeView_GetNextItem(tree, item, TVGN_PREVIOUS))
        if (item == oldItem)
            direction = TVGN_NEXT;
    // The old item is no sibling of the new one, for example when the move goes from a parent to
    // its child, or there was no old item.
    if (!direction)
        return nullptr;
    for (HTREEITEM item = TreeView_GetNextItem(tree, oldItem, direction); item;
         item = TreeView_GetNextItem(tree, item, direction)) {
        Evaluator* evaluator = EvaluatorOfItem(tree, item);
        if (evaluator && evaluator->m_visible)
            return item;
    }
    return nullptr;
}

} // namespace

HWND RootWindow::CreateConfigurationPage(HWND parent, DLGPROC procedure, LPARAM parameter)
{
    DialogTemplate page = EditorDialogTemplate(0x52C00440, 0, 10, 10, 400, 220, "Settings");
    // WM_INITDIALOG looks both controls up by class and text, so a text changed here must be
    // changed there too.
    page.items = {TemplateItem("SysTreeView32", "NavigationTreeView", 0x50B10037, 0, 3, 3, 45, 35, 0),
                  TemplateItem("Static", "", 0x50800100, 0, 125, 3, 3, 162, 0)};
    return CreateTemplateDialog(m_instance, page, parent, procedure, parameter);
}

// The tree item keeps a bare pointer to the evaluator, which must therefore outlive the item. An
// evaluatorType other than 0 or 1 throws before anything is inserted.
HTREEITEM RootWindow::InsertEvaluator(HTREEITEM parent, const cpstring& text, INT evaluatorType, Evaluator* evaluator)
{
    if (evaluatorType != 0 && evaluatorType != 1)
        throw CryptoPP::InvalidArgument("RootEvaluator::InsertEvaluator() - invalid evaluatorType argument");
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<LPSTR>(text.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(evaluator);
    // Type 0 lets the tree ask through TVN_GETDISPINFO whether the item has children, each time it
    // needs to know; type 1 is fixed as an item without children.
    insert.item.cChildren = evaluatorType == 0 ? I_CHILDRENCALLBACK : 0;
    HTREEITEM item = TreeView_InsertItem(m_navigationTree, &insert);
    evaluator->m_parented = 0;
    evaluator->m_treeItem = item;
    if (parent)
        TreeView_Expand(m_navigationTree, parent, TVE_EXPAND);
    return item;
}

// Rebuilds the tree from nothing: from Top() in the main window, otherwise from the edited
// evaluator alone. Without an edited evaluator the tree stays empty.
void RootWindow::FillNavigationTree()
{
    TreeView_DeleteAllItems(m_navigationTree);
    if (m_mode == MainWindow) {
        Top().SetRoot(this, reinterpret_cast<UINT_PTR>(this));
        Top().CreatePage(nullptr, AnsiText("Settings"), cpstring(GetACP()), false, m_configurationPage,
                         nullptr);
        Top().RefreshControls(0);
        // Selecting the item is what brings up the page: the tree sends TVN_SELCHANGING, which
        // refuses an evaluator whose m_visible is clear, and then TVN_SELCHANGED, which sets
        // m_currentPage and calls Show().
        TreeView_SelectItem(m_navigationTree, Top().m_treeItem);
    } else if (m_editedEvaluator) {
        m_editedEvaluator->CreatePage(nullptr, m_editedEvaluator->m_title, m_editedEvaluator->m_subtitle, false,
                                      m_configurationPage, m_editedEvaluator);
        m_editedEvaluator->RefreshControls(0);
        TreeView_SelectItem(m_navigationTree, m_editedEvaluator->m_treeItem);
        // Comes after the page is created, since the window size is computed from the page's
        // height and label width.
        FitEntryEditorWindow();
    }
}

void RootWindow::SetHeaderTitle(const cpstring& text)
{
    SizeLabelToText(m_headerTitle, m_titleFont, text);
}

void RootWindow::SetHeaderPath(const cpstring& text)
{
    SizeLabelToText(m_headerPath, m_pathFont, text);
}

// Returns the height the description takes, or 0 when it is empty or no page is current. WM_SIZE
// moves the page down by this result.
INT RootWindow::SetHeaderDescription(const std::u16string& text, INT width)
{
    if (text.empty()) {
        ShowWindow(m_headerDescription, SW_HIDE);
        return 0;
    }
    ShowWindow(m_headerDescription, SW_SHOW);
    if (!m_currentPage)
        return 0;
    const std::string ansi = WideAnsi(text);
    SetWindowTextA(m_headerDescription, ansi.c_str());
    SendMessageA(m_headerDescription, EM_AUTOURLDETECT, TRUE, 0);
    HDC dc = GetDC(m_headerDescription);
    // A fresh device context does not carry the control's font, so the font must be selected for
    // the measurement to match what is shown.
    HGDIOBJ previous = SelectObject(dc, m_dialogFont);
    RECT bounds{0, 0, width, 0};
    // DT_CALCRECT draws nothing; it only sets the bottom of bounds to the height of the text
    // wrapped at width.
    DrawTextA(dc, ansi.c_str(), static_cast<int>(ansi.size()), &bounds, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, previous);
    ReleaseDC(m_headerDescription, dc);
    const INT height = bounds.bottom - bounds.top;
    SetWindowPos(m_headerDescription, nullptr, 0, 0, width + 4, height, SWP_NOMOVE | SWP_NOZORDER);
    return height;
}

void RootWindow::PlaceHeaderButton()
{
    const INT tree = GetWindowWidth(m_navigationTree);
    const INT title = GetWindowWidth(m_headerTitle);
    const INT link = GetWindowWidth(m_loadDefaultsLink);
    const INT page = m_currentPage && m_currentPage->m_hwnd ? GetWindowWidth(m_currentPage->m_hwnd) : 0;
    // Right-aligned if there is room, else just after the title. With tree 100, title 120 and link
    // 80 the sum is 324: a page 500 wide puts the link at 415, a page 300 wide at 240. Without a
    // page the width is 0, which also selects the place after the title.
    const INT x = tree + title + link + 24 < page ? page - link - 5 : tree + title + 20;
    SetWindowPos(m_loadDefaultsLink, nullptr, x, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// WM_INITDIALOG builds the controls; the other messages work on the root window found through the
// page. Being a dialog procedure, it returns nonzero for a handled message and passes an actual
// notification result through DWLP_MSGRESULT.
INT_PTR CALLBACK RootWindow::ConfigurationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        RootWindow& root = AdoptTabPage(page, lParam);
        // Looked up before the header is built: at this point the splitter is the only static with
        // an empty text, while the title and path labels are created with one as well.
        HWND splitter = FindWindowExA(page, nullptr, "Static", "");
        root.m_navigationTree = FindWindowExA(page, nullptr, "SysTreeView32", "NavigationTreeView");
        if (!splitter || !root.m_navigationTree)
            RaiseWindowError("FindWindowEx call failed", "FindWindowEx");
        root.m_headerTitle = CreateHeaderControl(page, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10);
        SendMessageA(root.m_headerTitle, WM_SETFONT, reinterpret_cast<WPARAM>(root.m_titleFont), FALSE);
        // SS_NOTIFY makes the label take mouse clicks, which a plain static lets through to its
        // parent.
        root.m_headerPath = CreateHeaderControl(page, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10);
        SendMessageA(root.m_headerPath, WM_SETFONT, reinterpret_cast<WPARAM>(root.m_pathFont), FALSE);
        SubclassWindow(root.m_headerPath, RefPtr<SubclassHandler>(new PathCopyLabel));
        // The class exists only once the rich edit library is loaded; otherwise creation fails and
        // raises. The control starts without WS_VISIBLE, and SetHeaderDescription shows it when
        // there is text.
        root.m_headerDescription = CreateHeaderControl(
            page, "RichEdit20A", "", WS_CHILD | WS_CLIPSIBLINGS | ES_READONLY | ES_MULTILINE, 10, 10);
        SendMessageA(root.m_headerDescription, WM_SETFONT, reinterpret_cast<WPARAM>(root.m_dialogFont), FALSE);
        SendMessageA(root.m_headerDescription, EM_SETBKGNDCOLOR, 0,
                     root.m_themesActive ? RGB(251, 250, 251) : GetSysColor(COLOR_BTNFACE));
        // Without this mask the control sends no EN_LINK, and clicks on links would never reach
        // WM_NOTIFY below.
        SendMessageA(root.m_headerDescription, EM_SETEVENTMASK, 0, ENM_LINK);
        SubclassWindow(root.m_headerDescription, RefPtr<SubclassHandler>(new ArrowCursorStatic));
        root.m_loadDefaultsLink = CreateWindowExA(0, "STATIC", "Load Defaults", 0x54010100, 5, 300, 90, 15, page,
                                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)), nullptr,
                                                  nullptr);
        if (!root.m_loadDefaultsLink)
            RaiseWindowError("CreateWindow call failed", "CreateWindow");
        SendMessageA(root.m_loadDefaultsLink, WM_SETFONT, reinterpret_cast<WPARAM>(root.m_dialogFont), FALSE);
        auto link = new HyperlinkControl;
        link->SetTooltipText("Load default values.");
        SubclassWindow(root.m_loadDefaultsLink, RefPtr<SubclassHandler>(link));
        FitWindowToText(root.m_loadDefaultsLink, root.m_dialogFont);
        // The bar is told about the tree and the header only. The current page is not registered
        // with it; a WM_COMMAND from the bar calls that page's Show() instead.
        auto* bar = new SplitterBar;
        bar->SetMargins(120, 120);
        bar->AddWidened(root.m_navigationTree);
        bar->AddMoved(root.m_headerTitle);
        bar->AddMoved(root.m_headerPath);
        bar->AddMoved(root.m_headerDescription);
        root.m_splitter = bar;
        SubclassWindow(splitter, RefPtr<SubclassHandler>(bar));
        if (!root.m_showTree) {
            SetWindowPos(root.m_navigationTree, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
            SetWindowPos(splitter, nullptr, 0, 0, 4, 10, SWP_NOMOVE | SWP_NOZORDER);
            ShowWindow(root.m_navigationTree, SW_HIDE);
            ShowWindow(splitter, SW_HIDE);
        }
        return 1;
    }
    // A dialog receives some messages before WM_INITDIALOG, when there is no root window to work
    // on yet.
    RootWindow* root = RootOfPage(page);
    if (!root)
        return 0;
    HWND splitter = FindWindowExA(page, nullptr, "Static", "");
    switch (message) {
    case WM_SIZE: {
        const INT width = LOWORD(lParam), height = HIWORD(lParam);
        // A zero width or height, as when the window is minimised, keeps the present layout.
        if (!width || !height || !splitter)
            return 0;
        RECT bar{};
        ::GetWindowRect(splitter, &bar);
        ScreenToClientRect(page, bar);
        SetWindowPos(splitter, nullptr, 0, 0, 4, height - 8, SWP_NOMOVE | SWP_NOZORDER);
        // The right edge of the bar, from which the rest is laid out. A bar at 150 gives s = 154,
        // a tree 144 wide and header controls at x = 159.
        const INT s = bar.left + 4;
        // A hidden tree is sized too: its width places the "Load Defaults" link and sizes an entry editor.
        SetWindowPos(root->m_navigationTree, nullptr, 0, 0, s - 10, height - 10, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(root->m_headerTitle, nullptr, s + 5, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetWindowPos(root->m_headerPath, nullptr, s + 5, 21, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetWindowPos(root->m_headerDescription, nullptr, s + 5, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (root->m_currentPage && root->m_currentPage->m_hwnd) {
            const INT pageWidth = width - s - 4;
            // Must run before the page is moved, because the page starts below the description.
            // With height 400 and a description of 30, d is 40 and the page runs from 78 to 398;
            // without a description it runs from 38 to 398.
            const INT description = root->SetHeaderDescription(root->m_currentPage->m_headerText, pageWidth - 10);
            const INT d = description ? description + 10 : 0;
            MoveWindow(root->m_currentPage->m_hwnd, s, d + 38, pageWidth, height - d - 40, TRUE);
        }
        return 0;
    }
    case WM_SHOWWINDOW:
        if (wParam)
            SetFocus(root->m_navigationTree);
        return 0;
    case WM_COMMAND:
        // The high word of wParam is the notification code, so OnLoadDefaults sees which event the
        // link reported.
        if (reinterpret_cast<HWND>(lParam) == root->m_loadDefaultsLink && root->m_currentPage)
            root->m_currentPage->OnLoadDefaults(HIWORD(wParam));
        else if (reinterpret_cast<HWND>(lParam) == splitter && root->m_currentPage)
            root->m_currentPage->Show();
        return 1;
    case WM_CTLCOLORSTATIC: {
        HWND control = reinterpret_cast<HWND>(lParam);
        if (control == root->m_headerTitle || control == root->m_headerPath) {
            SetTextColor(reinterpret_cast<HDC>(wParam), control == root->m_headerTitle ? kTitleColour : kPathColour);
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            // The colour messages are an exception for dialog procedures: the brush is returned
            // directly, not through DWLP_MSGRESULT. Returning 0 for other statics keeps their
            // default colours.
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return 0;
    }
    case WM_NOTIFY: {
        NMHDR& header = *reinterpret_cast<NMHDR*>(lParam);
        if (header.hwndFrom == root->m_headerDescription && header.code == EN_LINK) {
            OpenRichEditLink(reinterpret_cast<ENLINK*>(lParam));
            return 1;
        }
        if (header.hwndFrom != root->m_navigationTree)
            return 0;
        HWND tree = root->m_navigationTree;
        if (header.code == TVN_GETDISPINFOA) {
            auto& info = reinterpret_cast<NMTVDISPINFOA&>(header);
            // Answered from the children present at this moment, so nothing has to be updated on
            // the parent when items are added or removed.
            if (info.item.mask & TVIF_CHILDREN)
                info.item.cChildren = TreeView_GetChild(tree, info.item.hItem) ? 1 : 0;
            return 1;
        }
        if (header.code == TVN_SELCHANGINGA) {
            auto& change = reinterpret_cast<NMTREEVIEWA&>(header);
            Evaluator* next = EvaluatorOfItem(tree, change.itemNew.hItem);
            LONG_PTR refuse = 0;
            if (!next || !next->m_visible) {
                refuse = 1;
                if (change.action == TVC_BYKEYBOARD)
                    if (HTREEITEM item = NextEnabledSibling(tree, change.itemOld.hItem, change.itemNew.hItem))
                        TreeView_SelectItem(tree, item);
            }
            // Has to follow the nested selection above, whose own TVN_SELCHANGING writes 0 into
            // the same slot and would otherwise turn the refusal into consent.
            SetWindowLongPtrA(page, DWLP_MSGRESULT, refuse);
            return 1;
        }
        if (header.code == TVN_SELCHANGEDA) {
            auto& change = reinterpret_cast<NMTREEVIEWA&>(header);
            Evaluator* previous = EvaluatorOfItem(tree, change.itemOld.hItem);
            Evaluator* next = EvaluatorOfItem(tree, change.itemNew.hItem);
            // Set before Hide and Show, so that header and layout methods reading m_currentPage
            // during those calls already find the new page.
            root->m_currentPage = next;
            if (previous)
                previous->Hide();
            if (next)
                next->Show();
            return 1;
        }
        if (header.code == NM_CUSTOMDRAW) {
            auto& draw = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
            LONG_PTR result = CDRF_DODEFAULT;
            if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
                // Asks for a notification for each item; without it the item stage below would
                // never be reached.
                result = CDRF_NOTIFYITEMDRAW;
            } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                Evaluator* evaluator = reinterpret_cast<Evaluator*>(draw.nmcd.lItemlParam);
                if (evaluator && !evaluator->m_visible) {
                    draw.clrText = kDisabledItemColour;
                    // Tells the tree that the drawing attributes were changed, here the text
                    // colour of a disabled item.
                    result = CDRF_NEWFONT;
                }
            }
            SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}
