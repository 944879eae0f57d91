// The controls of the member pages: window classes, styles, identifiers, fonts and handlers.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "DuDarLib/ErrorInfo.h"
#include "ssh2/tallowin/pages/HelpToggleButton.h"
#include "ssh2/tallowin/pages/InfoBox.h"
#include "ssh2/tallowin/pages/PageControlHook.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/DecorativeControls.h"
#include "ssh2/tallowin/support/window/HyperlinkControl.h"
#include "ssh2/tallowin/support/window/IpAddressField.h"
#include "ssh2/tallowin/support/window/SecureEdit.h"

#include <richedit.h>

namespace {

// Creates the child windows of a page. The creators go through CreateControl, which reports a
// failed creation as an error, and then add what their kind needs: a font, a handler that changes
// its behaviour, and for controls that can take the focus a PageControlHook. Labels, separators
// and help boxes get no such hook.
void SetFont(HWND window, HFONT font)
{
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

} // namespace

// The page window must already exist, as it becomes the parent. For a child window the menu
// argument carries the control identifier, by which the page commands tell the roles apart.
HWND MemberPage::CreateControl(const char* className, const std::string& text, DWORD style, DWORD exStyle,
                               const ControlRect& rect, WORD id)
{
    RootWindow* root = Root();
    HWND window = CreateWindowExA(exStyle, className, text.c_str(), style, rect.x, rect.y, rect.width, rect.height,
                                  m_record.m_hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                  root ? root->m_instance : nullptr, nullptr);
    if (!window)
        RaiseWindowError("CreateWindow call failed", "CreateWindow");
    return window;
}

void MemberPage::HookControl(HWND control)
{
    // Each control gets a hook object of its own, told which page window it belongs to.
    SubclassWindow(control, RefPtr<SubclassHandler>(new PageControlHook(m_record.m_hwnd)));
}

HWND MemberPage::CreateEdit(const std::string& text, const ControlRect& rect)
{
    HWND edit = CreateControl("Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                              rect, IdEdit);
    SetFont(edit, m_record.m_font);
    HookControl(edit);
    return edit;
}

HWND MemberPage::CreateComboBox(const std::string& text, const ControlRect& rect, bool editable)
{
    // The editable form contains an inner edit, which InsertControl looks up to limit the input
    // and attach the value list; the drop-down list accepts only its own entries.
    const DWORD kind = editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL : CBS_DROPDOWNLIST;
    HWND combo = CreateControl("COMBOBOX", text,
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT | kind, 0,
                               rect, IdComboBox);
    SetFont(combo, m_record.m_font);
    HookControl(combo);
    return combo;
}

HWND MemberPage::CreateAddressControl(const std::string& text, const ControlRect& rect)
{
    HWND address = CreateControl("Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                 WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE, rect, IdAddress);
    SubclassWindow(address, RefPtr<SubclassHandler>(new IpAddressField(m_record.m_font)));
    // Has to run after IpAddressField is attached, because it hooks the child windows present at
    // that point. The hooks sit on these children, not on the outer window, and the font is passed
    // to the handler instead of being set here.
    for (HWND octet = GetWindow(address, GW_CHILD); octet; octet = GetWindow(octet, GW_HWNDNEXT))
        HookControl(octet);
    return address;
}

HWND MemberPage::CreateCheckBox(const std::string& text, const ControlRect& rect)
{
    // BS_NOTIFY makes the button also report gaining and losing the focus, which a plain button
    // does not send to its parent.
    HWND box = CreateControl("Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_NOTIFY,
                             0, rect, IdCheckBox);
    SetFont(box, m_record.m_font);
    HookControl(box);
    return box;
}

HWND MemberPage::CreatePasswordEdit(const std::string& text, const ControlRect& rect)
{
    HWND edit = CreateControl("Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                              rect, IdPasswordEdit);
    SetFont(edit, m_record.m_font);
    auto* secret = new SecureEdit;
    ErrorInfo errors;
    // Keys and mask are set up before the handler is attached, so it does not see window messages
    // half prepared. The edit has no ES_PASSWORD style; the mask character is given to the
    // handler.
    secret->GenerateKeys(errors);
    secret->mask = '*';
    SubclassWindow(edit, RefPtr<SubclassHandler>(secret));
    HookControl(edit);
    return edit;
}

HWND MemberPage::CreateLink(const std::string& text, const ControlRect& rect)
{
    // SS_NOTIFY is needed because a static control without it sends no click notifications to its
    // parent.
    HWND link = CreateControl("STATIC", text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | SS_NOTIFY, 0,
                              rect, IdLink);
    auto* handler = new HyperlinkControl;
    handler->SetTooltipText(text.c_str());
    SubclassWindow(link, RefPtr<SubclassHandler>(handler));
    SetFont(link, m_record.m_font);
    HookControl(link);
    return link;
}

HWND MemberPage::CreateLabel(const std::string& text, const ControlRect& rect, HFONT font)
{
    HWND label = CreateControl("STATIC", text, WS_CHILD | WS_VISIBLE, 0, rect, IdLabel);
    SetFont(label, font);
    return label;
}

HWND MemberPage::CreateSeparator(const std::string& text, const ControlRect& rect)
{
    HWND line = CreateControl("STATIC", text, WS_CHILD | WS_VISIBLE, 0, rect, IdSeparator);
    SubclassWindow(line, RefPtr<SubclassHandler>(new EtchedLine));
    SetFont(line, m_record.m_font);
    return line;
}

HWND MemberPage::CreateHelpBox(const std::string& text, const ControlRect& rect)
{
    // The class exists only once the rich edit library is loaded, otherwise the creation fails.
    // WS_VISIBLE is left out on purpose of the toggles: a box starts collapsed.
    HWND box = CreateControl("RichEdit20A", "", WS_CHILD | ES_MULTILINE | ES_READONLY, WS_EX_STATICEDGE, rect,
                             IdHelpBox);
    RootWindow* root = Root();
    const COLORREF border = root && root->m_themesActive ? RGB(120, 152, 181) : RGB(113, 111, 100);
    SubclassWindow(box, RefPtr<SubclassHandler>(new InfoBox(border, GetSysColor(COLOR_INFOBK), m_record.m_font)));
    // The box measures its explicit line breaks as CR LF pairs.
    std::string shown;
    // Adds a CR only where a line feed lacks one, so a blank line written as LF LF becomes CR LF
    // CR LF and existing CR LF pairs stay as they are.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            shown += '\r';
        shown += text[i];
    }
    // The text is set after subclassing rather than at creation, so that it passes through
    // InfoBox, which measures the text it has stored.
    SetWindowTextA(box, shown.c_str());
    SendMessageA(box, EM_AUTOURLDETECT, TRUE, 0);
    return box;
}

HWND MemberPage::CreateHelpToggle(const std::string& text, const ControlRect& rect)
{
    // With BS_OWNERDRAW the system does not paint the button or its text, so no font is set here.
    HWND button = CreateControl("Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_OWNERDRAW, 0, rect,
                                IdHelpToggle);
    SubclassWindow(button, RefPtr<SubclassHandler>(new HelpToggleButton));
    HookControl(button);
    return button;
}
