// The main window and the entry editor windows: life, creation, layout and commands.
#include "ssh2/tallowin/pages/RootWindow.h"

#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/pages/MessageHooks.h"
#include "ssh2/tallowin/pages/TemplateDialogs.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "foundation/SecureZero.h"
#include "ssh2/tallowin/support/window/DecorativeControls.h"
#include "ssh2/tallowin/support/window/DialogTemplate.h"
#include "ssh2/tallowin/support/window/SplitterBar.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <objbase.h>
#include <shlwapi.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr int kSizeGripId = 1000;
// The smallest size, in pixels, to which the user can drag the window; it covers the whole window,
// frame included.
constexpr INT kMinimumWidth = 500;
constexpr INT kMinimumHeight = 240;

// Finds a control by class and window text, so the texts in BuildWindowTemplate must match those
// asked for in OnInitDialog. A miss raises an error rather than returning null.
HWND FindChild(HWND parent, const char* className, const char* text)
{
    HWND child = FindWindowExA(parent, nullptr, className, text);
    if (!child)
        RaiseWindowError("FindWindowEx call failed", "FindWindowEx");
    return child;
}

HFONT CreateFontOf(const char* face, LONG height, LONG weight, bool underline)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfUnderline = underline ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    // The structure starts zeroed and the last byte is never written, so a face name that is too
    // long is cut but still terminated.
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectA(&font);
    if (!handle)
        RaiseWindowError("Error creating font", "CreateFontIndirect");
    return handle;
}

// Clears the caller's handle as well, so a second call does nothing.
void DeleteFont(HFONT& font)
{
    if (font)
        DeleteObject(font);
    font = nullptr;
}

// A member's help button or a page's "Expand / Collapse all help" link.
bool IsHelpControl(HWND control)
{
    // The control's parent is taken as the page; it may have no record, in which case the
    // identifier alone decides.
    const MemberMapEvaluator* record = MemberPage::RecordOf(GetParent(control));
    return GetDlgCtrlID(control) == IdHelpToggle || (record && control == record->m_allHelpLink);
}

RootWindow* RootOfDialog(HWND window)
{
    return reinterpret_cast<RootWindow*>(GetWindowLongPtrA(window, DWLP_USER));
}

} // namespace

RootWindow* RootWindowOf(const Evaluator& evaluator)
{
    // An unchecked downcast: it holds only while every m_root that is set points to a RootWindow.
    // Null passes through, and callers test for it.
    return static_cast<RootWindow*>(evaluator.m_root);
}

// Packs the version as major * 65536 + minor, so versions compare as plain integers: 5.80 gives
// 0x50050 and 6.0 gives 0x60000. A library without DllGetVersion gives 0, which fails every
// minimum tested in RunModal; one that cannot be loaded raises an error.
INT GetDllVersion(const char* name)
{
    HMODULE module = LoadLibraryA(name);
    if (!module)
        RaiseWindowError((std::string("LoadLibrary() for '") + name + "' returned 0").c_str(), "LoadLibrary");
    INT version = 0;
    if (auto getVersion =
            reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")))) {
        DLLVERSIONINFO info{};
        info.cbSize = 20;
        getVersion(&info);
        version = static_cast<INT>(info.dwMajorVersion * 65536 + (info.dwMinorVersion & 0xFFFF));
    }
    FreeLibrary(module);
    return version;
}

RootWindow::RootWindow(Evaluator& top) : RootEvaluator(top), m_title(GetACP())
{
    ResetWindowState();
}

// A window never outlives its object: one left open by an exception out of its message loop would
// go on painting pages whose evaluators are gone.
RootWindow::~RootWindow()
{
    // DestroyWindow sends WM_DESTROY to DialogProc, which still uses this object's mode, fonts and
    // history, so it has to run while the members are alive.
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    WipeConsoleHistory();
}

void RootWindow::WipeConsoleHistory()
{
    // Clearing the vector would release the memory with the text still in it, so each line is
    // overwritten first.
    for (std::string& line : m_consoleHistory)
        SecureZero(line.data(), line.size());
    m_consoleHistory.clear();
}

// Forgets the handles without destroying or releasing what they refer to, so it suits an object
// that has no window.
void RootWindow::ResetWindowState()
{
    m_window = m_configurationPage = m_queryPage = m_tabControl = m_sizeGrip = m_navigationTree = nullptr;
    m_consoleInput = m_consoleOutput = m_okButton = m_cancelButton = m_hintBar = m_balloonTip = nullptr;
    m_balloonControl = nullptr;
    m_instance = nullptr;
    m_smallIcon = m_bigIcon = nullptr;
    m_dialogFont = m_consoleFont = m_consoleInputFont = nullptr;
    m_splitter = nullptr;
    m_currentPage = nullptr;
    m_savedInputProc = nullptr;
    m_ownerWindow = nullptr;
    m_editedEvaluator = nullptr;
    m_mode = MainWindow;
    m_historyIndex = 0;
    m_commonControlsVersion = m_shellVersion = 0;
    WipeConsoleHistory();
    m_modelessWindows.clear();
    m_enabled = 1;
    m_showTree = 1;
    m_modified = 0;
    m_balloonsAvailable = m_comInitialised = m_themesActive = 0;
}

std::vector<BYTE> RootWindow::BuildWindowTemplate() const
{
    // The button texts and "TabControl" are lookup keys for OnInitDialog. Layout moves all three
    // controls and resizes the tab control, but the buttons keep the size given here.
    DialogTemplate dialog = EditorDialogTemplate(0x92CF00C0, 0x04010100, 10, 10, 415, 220, m_title.c_str());
    dialog.items = {TemplateItem("Button", "OK", 0x58010000, 0, 10, 60, 55, 14, IDOK),
                    TemplateItem("Button", "Cancel", 0x50010000, 0, 160, 190, 55, 14, IDCANCEL),
                    TemplateItem("SysTabControl32", "TabControl", 0x56004040, 4, 0, 0, 0, 0, 0)};
    // A dialog template's header carries the number of its controls, so the count is brought up to
    // date after the list is filled and before the bytes are made.
    dialog.UpdateItemCount();
    return dialog.Serialize();
}

// Shows the main window and blocks until it closes; true means it was closed by an accepted OK.
// The position and size are read on entry and written back after either button, so the caller can
// keep them after a cancel too.
bool RootWindow::RunModal(HICON smallIcon, HICON bigIcon, const cpstring& title, INT& x, INT& y, INT& width,
                          INT& height, HINSTANCE instance)
{
    m_rect[0] = x;
    m_rect[1] = y;
    m_rect[2] = width;
    m_rect[3] = height;
    InitCommonControls();
    HMODULE richEdit = LoadLibraryA("riched20.dll");
    // Frees the library on every way out, including the errors raised below, but not before the
    // dialog and its rich edit control are gone.
    struct RichEditModule {
        HMODULE module;
        ~RichEditModule()
        {
            if (module)
                FreeLibrary(module);
        }
    } richEditGuard{richEdit};
    m_title.assign(title);
    m_instance = instance;
    m_smallIcon = smallIcon;
    m_bigIcon = bigIcon;
    m_mode = MainWindow;
    m_commonControlsVersion = GetDllVersion("Comctl32.dll");
    m_shellVersion = GetDllVersion("Shell32.dll");
    // Themes need common controls 6.0; the next line asks for common controls 5.80 and shell 5.0
    // before balloons count as available.
    m_themesActive = m_commonControlsVersion >= 0x60000 && IsThemeActive();
    m_balloonsAvailable = m_commonControlsVersion >= 0x50050 && m_shellVersion >= 0x50000;
    if (m_shellVersion >= 0x50000) {
        // Tells the WM_DESTROY handling that CoUninitialize is due.
        m_comInitialised = 1;
        if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != S_OK)
            RaiseWindowError("Initializetion of COM library failed.", "CoInitializeEx");
    }
    const INT_PTR result = RunDialog(nullptr);
    x = m_rect[0];
    y = m_rect[1];
    // m_rect changes meaning on the way: it goes in as x, y, width, height and Layout overwrites
    // it with screen edges. 100, 50, 800, 600 becomes 100, 50, 900, 650, and the subtraction gives
    // 800 and 600 again.
    width = m_rect[2] - m_rect[0];
    height = m_rect[3] - m_rect[1];
    return result == 1;
}

INT_PTR RootWindow::RunDialog(HWND parent)
{
    const std::vector<BYTE> bytes = BuildWindowTemplate();
    const INT_PTR result = DialogBoxIndirectParamA(m_instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent,
                                                   DialogProc, reinterpret_cast<LPARAM>(this));
    if (result == -1)
        RaiseWindowError("DialogBoxIndirect call failed", "DialogBoxIndirectParam");
    return result;
}

void RootWindow::CreateModeless(HWND parent)
{
    const std::vector<BYTE> bytes = BuildWindowTemplate();
    // WM_INITDIALOG is handled inside this call, so the controls and the tree already exist when
    // the focus is set below.
    m_window = CreateDialogIndirectParamA(m_instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent,
                                          DialogProc, reinterpret_cast<LPARAM>(this));
    if (!m_window)
        RaiseWindowError("CreateDialogIndirectParam call failed", "CreateDialogIndirectParam");
    FocusFirstPageControl();
}

// The first tab stop of the edited entry's page that is not one of its help buttons or links, rather
// than the tree or the header's link that come before it in the window.
void RootWindow::FocusFirstPageControl()
{
    HWND page = m_editedEvaluator ? m_editedEvaluator->m_hwnd : nullptr;
    const HWND first = page ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
    HWND control = first;
    // GetNextDlgTabItem wraps round, so coming back to the first control means the page has
    // nothing but help controls; the focus then stays where it was.
    while (control && IsHelpControl(control))
        if ((control = GetNextDlgTabItem(page, control, FALSE)) == first)
            return;
    // WM_NEXTDLGCTL, unlike a bare SetFocus, also lets the dialog manager update the default
    // button.
    if (control)
        SendMessageA(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void RootWindow::CreateFonts()
{
    const char* face = DialogFontFace();
    m_titleFont = CreateFontOf("Arial", -16, 600, false);
    m_pathFont = CreateFontOf("Courier New", -11, 400, false);
    m_boldFont = CreateFontOf(face, -11, 800, false);
    m_underlinedFont = CreateFontOf(face, -11, 400, true);
    m_boldUnderlinedFont = CreateFontOf(face, -11, 800, true);
}

// m_dialogFont is left out because it came from WM_GETFONT and belongs to the dialog.
void RootWindow::DeleteOwnedFonts()
{
    DeleteFont(m_titleFont);
    DeleteFont(m_pathFont);
    DeleteFont(m_consoleFont);
    DeleteFont(m_consoleInputFont);
    DeleteFont(m_boldFont);
    DeleteFont(m_underlinedFont);
    DeleteFont(m_boldUnderlinedFont);
}

// Builds the window's contents in both modes. The main window installs the hooks and the shared
// fonts and gets two tabs, while an entry editor adds itself to the list of modeless dialogs and
// has the configuration page alone.
void RootWindow::OnInitDialog(HWND window)
{
    if (m_mode == MainWindow) {
        InstallMainWindowHooks(window, &m_modelessWindows);
        CreateFonts();
    } else if (std::vector<HWND>* modeless = ModelessDialogList()) {
        modeless->push_back(window);
    }
    // Stored at once, because Layout and the tab handling use m_window and can run before creation
    // has returned the handle to the caller.
    m_window = window;
    m_dialogFont = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (!m_dialogFont)
        RaiseWindowError("WM_GETFONT message returned invalid font handle", "WM_GETFONT");
    m_okButton = FindChild(window, "Button", "OK");
    m_cancelButton = FindChild(window, "Button", "Cancel");
    m_tabControl = FindChild(window, "SysTabControl32", "TabControl");
    m_sizeGrip = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 15, 15, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSizeGripId)), m_instance, nullptr);
    if (!m_sizeGrip)
        RaiseWindowError("CreateWindow call failed", "CreateWindow");
    SubclassWindow(m_sizeGrip, RefPtr<SubclassHandler>(new SizeGrip));
    m_configurationPage = CreateConfigurationPage(window, ConfigurationPageProc, reinterpret_cast<LPARAM>(this));
    if (m_mode == MainWindow) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>("&Configuration");
        TabCtrl_InsertItem(m_tabControl, 0, &item);
        item.pszText = const_cast<LPSTR>("&Query");
        TabCtrl_InsertItem(m_tabControl, 1, &item);
        m_queryPage = CreateQueryPage(window, QueryPageProc, reinterpret_cast<LPARAM>(this));
        ShowWindow(m_queryPage, SW_HIDE);  // the layer shows a child without WS_VISIBLE with its shown parent
        SetWindowLongA(m_tabControl, GWL_STYLE, GetWindowLongA(m_tabControl, GWL_STYLE) | WS_TABSTOP);
        // A change of size sends WM_SIZE at once and so runs Layout, which is why the buttons, the
        // grip and both pages are created first.
        SetWindowPos(window, nullptr, m_rect[0], m_rect[1], m_rect[2], m_rect[3],
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    } else {
        CenterWindow(window, CenterOnParent);
    }
    // The Tab key follows the z-order. These three calls leave OK, then Cancel, then the tab
    // control at the bottom, so the pages are visited before the buttons.
    SetWindowPos(m_okButton, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_cancelButton, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_tabControl, m_cancelButton, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    FillNavigationTree();
    // Makes Enter arrive as command 8, which OnCommandMessage hands to the current page, instead
    // of pressing OK and closing the window.
    SendMessageA(window, DM_SETDEFID, 8, 0);
    RECT client{};
    GetClientRect(window, &client);
    // Needed even after the SetWindowPos above, since a window whose size did not change gets no
    // WM_SIZE.
    Layout(client.right, client.bottom);
}

void RootWindow::Layout(INT width, INT height)
{
    // A minimised window reports a zero size. Leaving here keeps the last real rectangle in
    // m_rect, which RunModal returns to its caller.
    if (width == 0 || height == 0)
        return;
    RECT screen{};
    if (::GetWindowRect(m_window, &screen)) {
        m_rect[0] = screen.left;
        m_rect[1] = screen.top;
        m_rect[2] = screen.right;
        m_rect[3] = screen.bottom;
    }
    MoveWindow(m_tabControl, 10, 10, width - 20, height - 52, TRUE);
    SetWindowPos(m_sizeGrip, nullptr, width - 15, height - 15, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT ok{}, cancel{};
    ::GetWindowRect(m_okButton, &ok);
    ::GetWindowRect(m_cancelButton, &cancel);
    const INT cancelWidth = cancel.right - cancel.left;
    const INT okWidth = ok.right - ok.left;
    // The buttons are placed from the right edge: in a client area 600 wide with buttons of 80,
    // Cancel starts at 500 and OK at 410, leaving 10 between them and 20 at the edge.
    SetWindowPos(m_cancelButton, nullptr, width - cancelWidth - 20, height - 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(m_okButton, nullptr, width - cancelWidth - okWidth - 30, height - 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(m_cancelButton, nullptr, TRUE);
    InvalidateRect(m_okButton, nullptr, TRUE);
    if (m_hintBar)
        MoveWindow(m_hintBar, 10, height - 37, width - 214, 30, TRUE);
    RECT area{};
    ::GetWindowRect(m_tabControl, &area);
    // The pages are children of this window, so the tab control's rectangle must be in client
    // coordinates before it is narrowed to the display area and used for them.
    ScreenToClientRect(m_window, area);
    TabCtrl_AdjustRect(m_tabControl, FALSE, &area);
    if (m_mode == MainWindow) {
        MoveWindow(m_configurationPage, area.left - 2, area.top, area.right - 12, area.bottom - 32, TRUE);
        MoveWindow(m_queryPage, area.left - 2, area.top, area.right - 12, area.bottom - 32, TRUE);
    } else {
        MoveWindow(m_configurationPage, area.left - 2, area.top, area.right - 12, area.bottom - 14, TRUE);
    }
    // A maximised window cannot be dragged larger, so it shows no grip.
    ShowWindow(m_sizeGrip, IsZoomed(m_window) ? SW_HIDE : SW_SHOW);
}

void RootWindow::MarkModified()
{
    // Remembered as well as shown, so that EnableControls can restore the OK button after the
    // controls were disabled.
    m_modified = 1;
    EnableWindow(m_okButton, TRUE);
}

void RootWindow::EnableControls(bool enable)
{
    m_enabled = enable ? 1 : 0;
    EnableWindow(m_loadDefaultsLink, enable);
    // OK needs both conditions: enabling the controls again does not enable it while nothing has
    // been modified.
    EnableWindow(m_okButton, enable && m_modified);
    if (m_mode == EntryEditor) {
        if (m_editedEvaluator)
            m_editedEvaluator->EnableControls(enable);
    } else {
        Top().EnableControls(enable);
        EnableWindow(m_consoleInput, enable);
    }
    // Comes last, so that the page settles the states of its own controls after the general switch
    // above.
    if (m_currentPage)
        m_currentPage->UpdateControlStates();
}

void RootWindow::RefreshTopPage()
{
    Top().RefreshControls(0);
}

// The return value is false on every path; success shows in the window closing. Nothing happens
// while a balloon tip is set, and a page that cannot commit its controls keeps the window open.
bool RootWindow::OnOK(HWND window, WPARAM, LPARAM)
{
    if (m_balloonTip)
        return false;
    if (!Top().CommitControls())
        return false;
    if (m_mode == EntryEditor) {
        // An entry editor does not close itself; its owner receives the command and decides, as it
        // does for Cancel.
        SendMessageA(m_ownerWindow, WM_COMMAND, IDOK, 0);
        return false;
    }
    if (m_onAccept) {
        // If accepting fails, the message is shown and the window stays open with the user's
        // edits.
        try {
            m_onAccept();
        } catch (const std::exception& failure) {
            MessageBoxA(window, failure.what(), "Pellmar Settings Error", MB_ICONERROR);
            return false;
        }
    }
    EndDialog(window, 1);
    return false;
}

RootWindow& RootWindow::AdoptTabPage(HWND page, LPARAM parameter)
{
    if (!parameter)
        RaiseMissingRoot();
    // Later messages to the page find their root window through this value, so it is stored before
    // the page's own setup goes on.
    SetWindowLongPtrA(page, DWLP_USER, parameter);
    RootWindow& root = *reinterpret_cast<RootWindow*>(parameter);
    if (root.m_themesActive)
        EnableThemeDialogTexture(page, ETDT_ENABLETAB);
    return root;
}

void RootWindow::SelectTab(INT tab)
{
    TabCtrl_SetCurSel(m_tabControl, tab);
    // TabCtrl_SetCurSel does not send TCN_SELCHANGE, so the notification is made by hand; without
    // it the tab would change but not the page under it.
    NMHDR header{m_tabControl, 0, TCN_SELCHANGE};
    SendMessageA(m_window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

INT_PTR RootWindow::OnCommandMessage(WPARAM wParam, LPARAM lParam)
{
    const UINT command = LOWORD(wParam);
    // Accelerators come with 1 in the high word and no control handle. Commands 0 and 1 select the
    // tabs, and other values go to the current page.
    if (HIWORD(wParam) == 1 && lParam == 0) {  // an accelerator
        if (m_mode == EntryEditor) {
            if (command == 0)
                SetFocus(m_navigationTree);
            else if (m_currentPage)
                m_currentPage->OnAccelerator(command);
            return 1;
        }
        // The main window can receive a key meant for another window in front, such as an open
        // entry editor, so the command is posted on to that window.
        HWND foreground = GetForegroundWindow();
        if (foreground && foreground != m_window) {
            PostMessageA(foreground, WM_COMMAND, wParam, lParam);
            return 1;
        }
        if (command == 0 || command == 1) {
            // Choosing the Configuration tab when it is already selected moves the focus to the
            // tree instead.
            if (TabCtrl_GetCurSel(m_tabControl) == static_cast<int>(command)) {
                if (command == 0)
                    SetFocus(m_navigationTree);
            } else {
                SelectTab(static_cast<INT>(command));
            }
        } else if (TabCtrl_GetCurSel(m_tabControl) == 0 && m_currentPage) {
            m_currentPage->OnAccelerator(command);
        }
        return 1;
    }
    switch (command) {
    case IDOK:
        return OnOK(m_window, wParam, lParam);
    case IDCANCEL:
        if (m_mode == EntryEditor)
            SendMessageA(m_ownerWindow, WM_COMMAND, IDCANCEL, 0);
        else
            EndDialog(m_window, 2);
        return 1;
    case 8:
        if (m_currentPage)
            m_currentPage->OnEnterKey();
        return 1;
    default:
        return 1;
    }
}

INT_PTR RootWindow::OnNotifyMessage(NMHDR& header)
{
    if (header.code == TTN_GETDISPINFOA) {
        auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
        // For a tab control's tooltip, idFrom is the index of the tab under the mouse.
        info.lpszText = const_cast<LPSTR>(header.idFrom == 0 ? "Configuration tab: use Alt + C to switch to this tab"
                                                             : "Query tab: use Alt + Q to switch to this tab");
        return 1;
    }
    if (header.code == TCN_SELCHANGING)
        return 0;
    if (header.code == TCN_SELCHANGE) {
        const int selected = TabCtrl_GetCurSel(m_tabControl);
        // Both pages are hidden before the selected one is shown, so the two never overlap.
        ShowWindow(m_configurationPage, SW_HIDE);
        if (m_queryPage)
            ShowWindow(m_queryPage, SW_HIDE);
        ShowWindow(selected == 0 ? m_configurationPage : m_queryPage, SW_SHOW);
        // Instructions run in the console may have changed settings without touching the pages, so
        // the top page is refreshed on the way back.
        if (m_enabled && selected == 0)
            RefreshTopPage();
        return 1;
    }
    return 1;
}

INT_PTR CALLBACK RootWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            RaiseMissingRoot();
        // Stored before OnInitDialog, because the messages sent while it runs, such as WM_SIZE,
        // come back through this procedure and need the pointer.
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        reinterpret_cast<RootWindow*>(lParam)->OnInitDialog(window);
        return 1;
    }
    RootWindow* root = RootOfDialog(window);
    // Messages that arrive before WM_INITDIALOG find no object and get the default handling.
    if (!root)
        return 0;
    switch (message) {
    case WM_DESTROY:
        // Undoes what opening the window set up: the main window leaves COM and drops its hooks
        // and fonts, while an entry editor only removes itself from the shared list.
        if (root->m_mode == MainWindow) {
            if (root->m_comInitialised)
                CoUninitialize();
            RemoveMainWindowHooks();
            root->DeleteOwnedFonts();
            root->WipeConsoleHistory();
        } else if (std::vector<HWND>* modeless = ModelessDialogList()) {
            auto found = std::find(modeless->begin(), modeless->end(), window);
            if (found != modeless->end())
                modeless->erase(found);
        }
        return 0;
    case WM_SIZE:
        root->Layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSEACTIVATE:
        root->HideBalloonTip();
        return 1;
    case WM_GETMINMAXINFO: {
        root->HideBalloonTip();
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = kMinimumWidth;
        info->ptMinTrackSize.y = kMinimumHeight;
        return 0;
    }
    case WM_NCHITTEST: {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        // Screen coordinates are signed: on a monitor left of or above the primary one they are
        // negative, and without the casts they would read as large positive numbers.
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // Makes the corner of 20 by 20 pixels resize the window: with a frame ending at 900, 650,
        // the point 885, 640 lies 15 and 10 away and counts as the corner.
        if (frame.bottom - point.y < 20 && frame.right - point.x < 20) {
            // A dialog procedure's return value only says that the message was handled; the
            // hit-test answer itself has to go through DWLP_MSGRESULT.
            SetWindowLongPtrA(window, DWLP_MSGRESULT, HTBOTTOMRIGHT);
            return 1;
        }
        return 0;
    }
    case WM_NOTIFY:
        return root->OnNotifyMessage(*reinterpret_cast<NMHDR*>(lParam));
    case WM_TIMER:
        return 0;
    case WM_COMMAND:
        return root->OnCommandMessage(wParam, lParam);
    default:
        return 0;
    }
}
