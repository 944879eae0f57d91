// Building a record's page: the page window, its tree item, the "Expand / Collapse all help" link,
// and one row per member in the order of the member map, nested records inline or behind a link.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/ValueListCombo.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/RichEditLink.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"

#include <richedit.h>
#include <win/window_relations.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace PageGeometry;

// Turns a record's member map into a page of child windows. CreatePage resets the page state,
// creates the dialog and walks the map in order, giving each usable member a row through
// InsertControl. The rows share m_contentBottom as a layout cursor, which only grows during the
// walk, so the order of the calls decides the positions. Nested records get their pages built
// first by a recursive CreatePage call and are then placed inline or reached through a link.
std::string Joined(const cpstring& path, const std::string& key)
{
    return path.empty() ? key : std::string(path) + "." + key;
}

// Maps a member kind to its control. Kinds without a control of their own give type 0, which
// BuildMemberRow skips; handing that to InsertControl would throw.
ControlDescription DescriptionFor(const MemberInfo& member)
{
    const bool valueList = !member.m_restrictedValues.empty();
    switch (member.m_kind) {
    case KindBool:
        return {ControlCheckBox};
    case KindWord32Enum:
    case KindByteEnum:
        return {ControlComboBox, false};
    case KindIpAddress:
        return {ControlAddress};
    case KindCryptString:
        return {ControlPasswordEdit};
    case KindWord32:
    case KindByte:
    case KindWideString:
    case KindNarrowString:
    case KindBufferString:
    case KindBinaryString:
        return valueList ? ControlDescription{ControlComboBox, true} : ControlDescription{ControlEdit};
    default:
        return {};
    }
}

} // namespace

RootWindow* MemberPage::Root() const
{
    return RootWindowOf(m_record);
}

MemberMapEvaluator* MemberPage::RecordOf(HWND page)
{
    // The window data is read as an Evaluator pointer, so this may only be asked of dialogs that
    // keep such a pointer or zero there. Zero gives null.
    auto* evaluator = reinterpret_cast<Evaluator*>(GetWindowLongPtrA(page, DWLP_USER));
    return evaluator && evaluator->IsMemberMap() ? dynamic_cast<MemberMapEvaluator*>(evaluator) : nullptr;
}

INT MemberPage::LeftMargin() const
{
    return m_record.m_parented ? InlineLeftMargin : PageGeometry::LeftMargin;
}

void MemberPage::CreatePage(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                            HWND parentWindow, Evaluator* parent)
{
    // Without a root nothing is built, which is why BuildNestedMember calls SetRoot on a nested
    // record before its CreatePage.
    RootWindow* root = Root();
    if (!root)
        return;
    m_record.ResetWindowState();
    m_record.m_title.assign(caption);
    m_record.m_subtitle.assign(path);
    m_record.m_parent = parent;
    m_record.m_splitterWindow =
        root->m_configurationPage ? FindWindowExA(root->m_configurationPage, nullptr, "Static", "") : nullptr;
    m_record.CreatePageDialog(parentWindow, PageDialogProc, reinterpret_cast<LPARAM>(&m_record), !inlinePage);

    HTREEITEM nestedParentItem = parentItem;
    if (!inlinePage) {
        // An inline parent has no tree item of its own, so its title is put before the caption:
        // page "Limits" below inline record "Proxy" is listed as "Proxy: Limits".
        const std::string text = parent && parent->m_parented ? std::string(parent->m_title) + ": " + std::string(caption)
                                                              : std::string(caption);
        nestedParentItem = root->InsertEvaluator(parentItem, AnsiText(text), 0, &m_record);
        if (m_record.HasHelpText()) {
            m_record.m_allHelpLink = CreateLink("Expand / Collapse all help", {5, 12, 142, LabelHeight});
            // Leaves room for the link: from 10 the separator line lands at 39 and the cursor
            // moves to 26, then 31, so the first member row starts at 58.
            m_record.m_contentBottom = 10;
            InsertControl({ControlSeparator});
            m_record.m_contentBottom += 5;
        }
    } else {
        if (!m_record.m_headerText.empty())
            CreateInlineDescription();
        // The tree item is borrowed from the parent page. m_parented must be set before the rows
        // are built, because LeftMargin, AddHelpRow and EnsureLabelWidth choose their values by
        // it.
        m_record.m_treeItem = parent ? parent->m_treeItem : nullptr;
        m_record.m_parented = 1;
    }

    MemberMap& map = m_record.GetMemberMap();
    for (const MemberMap::OrderEntry& entry : map.Order()) {
        if (entry.separator)
            InsertControl({ControlSeparator});
        // The lookup also runs for separator entries, so one entry can give a line and a row below
        // it. A name the map does not hold is skipped.
        MemberInfo* member = map.Find(entry.name);
        if (!member)
            continue;
        if (member->m_kind == KindNested)
            BuildNestedMember(*member, nestedParentItem, parentWindow);
        else
            BuildMemberRow(*member);
    }
}

// Shows the help of the nested member at the top of its inline page. The box starts hidden,
// matching the false in its toggle entry, and the layout cursor is not moved.
void MemberPage::CreateInlineDescription()
{
    HWND button = CreateHelpToggle("", {5, 0, 18, 17});
    RECT client{};
    GetClientRect(m_record.m_hwnd, &client);
    HWND box = CreateHelpBox(WideAnsi(m_record.m_headerText), {10, 18, std::max<INT>(client.right, 280), 50});
    m_record.m_helpToggles[button] = {button, false, box};
}

void MemberPage::BuildMemberRow(MemberInfo& member)
{
    const ControlDescription description = DescriptionFor(member);
    if (description.type == 0)
        return;
    InsertControl(description, member);
    if (member.m_kind == KindWord32Enum || member.m_kind == KindByteEnum)
        FillEnumeration(member);
}

void MemberPage::BuildNestedMember(MemberInfo& member, HTREEITEM nestedParentItem, HWND parentWindow)
{
    Evaluator& nested = *member.m_nested;
    nested.SetRoot(m_record.m_root, m_record.m_rootCookie);
    // An inline page shows this text in its own description box, so InsertControl adds no help row
    // for it on the parent page.
    nested.m_headerText = member.m_help;
    const std::string key = WideAnsi(member.m_name);
    // The path grows by one key per level: subtitle "Server" and key "Log" give "Server.Log"; with
    // an empty subtitle it is just "Log".
    const cpstring path = AnsiText(Joined(m_record.m_subtitle, key));
    const cpstring caption = AnsiText(MemberCaptionText(member));
    // Only member maps can be shown inline. Any other evaluator gets a page of its own and a link,
    // even when the member is marked inline.
    if (member.m_inline && nested.IsMemberMap()) {
        nested.CreatePage(nestedParentItem, caption, path, true, parentWindow, &m_record);
        nested.SetParentWindow(m_record.m_hwnd);
        m_record.m_inlinePages.push_back(&nested);
        // Must follow the nested CreatePage, since the row takes its height from the finished
        // page.
        InsertControl({ControlInlinePage}, member, nested.m_hwnd);
        // The inline window is made 250 pixels taller than its content and reaches into the area
        // of the following rows, so it goes to the bottom of the z-order, behind its siblings.
        if (nested.m_hwnd)
            SetWindowPos(nested.m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    nested.CreatePage(nestedParentItem, caption, path, false, parentWindow, &m_record);
    InsertControl({ControlLink}, member);
    // The link window is the key, so the entry can only be made after InsertControl has created
    // it.
    m_record.m_nestedLinks[member.m_control] = &nested;
}

void MemberPage::FillEnumeration(MemberInfo& member)
{
    if (!member.m_enumInfo || !member.m_control)
        return;
    std::vector<std::u16string> names;
    member.m_enumInfo->GetPrimaryNames(names);
    // Maps list positions to enumeration values. This relies on the combo box lacking CBS_SORT:
    // strings are appended, so string i sits at position i. A sorted list would pair captions with
    // the wrong values.
    std::map<INT, DWORD>& positions = m_record.m_enumCombos[member.m_control];
    for (std::size_t i = 0; i < names.size(); ++i) {
        DWORD value = 0;
        member.m_enumInfo->FindName(names[i], value);
        positions[static_cast<INT>(i)] = value;
        std::u16string caption;
        if (!member.m_enumInfo->FindCaption(names[i], caption) || caption.empty())
            caption = names[i];
        const std::string text = WideAnsi(caption);
        SendMessageA(member.m_control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void MemberPage::InsertControl(const ControlDescription& description)
{
    if (description.type != ControlSeparator)
        throw std::invalid_argument("MemberMapEvaluator::InsertControl() - invalid control type");
    // The line is drawn below the cursor, in the gap before the next row: inserted at 100 it lies
    // at 129 to 133, the cursor moves to 116 and the next row starts at 143.
    const INT position = m_record.m_contentBottom;
    m_record.m_contentBottom = position + SeparatorAdvance;
    RECT client{};
    GetClientRect(m_record.m_hwnd, &client);
    m_record.m_separators.push_back(CreateSeparator("", {5, position + SeparatorOffset, client.right - 10, 4}));
}

void MemberPage::InsertControl(const ControlDescription& description, MemberInfo& member, HWND subPage)
{
    // The range check depends on the numbering of PageControlType: 1 to 7 are member controls,
    // while 8, the separator, belongs to the other overload.
    if (description.type < ControlComboBox || description.type > ControlInlinePage)
        throw std::invalid_argument("MemberMapEvaluator::InsertControl() - invalid control type");
    // The cursor is advanced first and then used as the top of this row, so it marks the top of
    // the last row, not its lower edge.
    m_record.m_contentBottom += RowAdvance;
    const INT top = m_record.m_contentBottom;
    if (description.type != ControlInlinePage && !member.m_help.empty())
        AddHelpRow(member, top);
    const INT labelWidth = EnsureLabelWidth();
    const INT x = LeftMargin();
    const INT valueX = x + labelWidth;
    const std::string caption = MemberCaptionText(member);
    const ControlRect label{x, top + 4, labelWidth, LabelHeight};
    const ControlRect value{valueX, top, ValueWidth, ValueHeight};
    switch (description.type) {
    case ControlComboBox:
        member.m_label = CreateLabel(caption, label, LabelFont(member));
        // For a combo box the height of 210 includes the dropped-down list, not just the visible
        // field.
        member.m_control = CreateComboBox("", {valueX, top, ValueWidth, 210}, description.editable);
        if (description.editable) {
            HWND edit = FindWindowExA(member.m_control, nullptr, "Edit", nullptr);
            if (edit && (member.m_kind == KindWord32 || member.m_kind == KindByte)) {
                // The number style and the limit go to the inner edit, which does the typing. Nine
                // digits always fit 32 bits; three digits still admit 256 to 999 for a byte, so
                // the byte range is not enforced here.
                SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | ES_NUMBER);
                SendMessageA(edit, EM_LIMITTEXT, member.m_kind == KindWord32 ? 9 : 3, 0);
            }
            auto* values = new ValueListCombo;
            // The RefPtr passed on holds the handler, so the member keeps its pointer only if the
            // subclassing succeeded.
            if (edit && SubclassWindow(edit, RefPtr<SubclassHandler>(values)))
                member.m_valueList = values;
        }
        break;
    case ControlAddress:
        member.m_label = CreateLabel(caption, label, LabelFont(member));
        member.m_control = CreateAddressControl("", value);
        break;
    case ControlEdit:
        member.m_label = CreateLabel(caption, label, LabelFont(member));
        member.m_control = CreateEdit("", value);
        if (member.m_options == 1 || member.m_options == 2) {
            // The width of 38 is provisional; FitWindowToText adapts the link to its text in the
            // page font.
            member.m_extraControl = CreateLink("browse", {valueX + ValueWidth, top + 7, 38, LabelHeight});
            FitWindowToText(member.m_extraControl, m_record.m_font);
        }
        break;
    case ControlCheckBox:
        // The check box carries the caption itself and has no label. With the box to the right of
        // its text, the extra 13 pixels put it at the start of the value column.
        member.m_control = CreateCheckBox(caption, {x, top + 4, labelWidth + 13, LabelHeight});
        break;
    case ControlPasswordEdit:
        member.m_label = CreateLabel(caption, label, LabelFont(member));
        member.m_control = CreatePasswordEdit("", value);
        break;
    case ControlLink: {
        member.m_control = CreateLink(caption, label);
        const std::string summary = member.m_nested ? WideAnsi(member.m_nested->Summary()) : std::string();
        if (!summary.empty()) {
            const SIZE extent = MeasureText(summary, m_record.m_hwnd, m_record.m_font);
            member.m_extraControl = CreateLabel(summary, {valueX, top + 4, extent.cx + 10, extent.cy}, m_record.m_font);
        }
        break;
    }
    case ControlInlinePage: {
        member.m_control = subPage;
        const INT height = member.m_nested ? member.m_nested->GetWindowHeight() : 0;
        if (subPage)
            SetWindowPos(subPage, nullptr, InlineLeftMargin, top + 4, 400, height + 250, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Reserves the nested content plus a gap: with the row at 58 and a nested height of 120
        // the cursor becomes 203, and the next row starts at 230.
        m_record.m_contentBottom += height + 25;
        break;
    }
    }
    // The window keeps the address of the MemberInfo, so the members must not move or be destroyed
    // while the page's controls exist.
    if (member.IsPrimitive() && member.m_control)
        SetWindowLongPtrA(member.m_control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&member));
}

void MemberPage::AddHelpRow(MemberInfo& member, INT top)
{
    HWND button = CreateHelpToggle(MemberCaptionText(member), {m_record.m_parented ? 5 : 10, top + 2, 18, 17});
    SetWindowLongPtrA(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&member));
    RECT client{};
    GetClientRect(m_record.m_hwnd, &client);
    // Created with a generous height and at least 280 wide, even if the page is still narrower; it
    // stays hidden until its toggle expands it.
    HWND box = CreateHelpBox(WideAnsi(ComposeMemberHelp(member)), {10, top + 20, std::max<INT>(client.right, 280), 800});
    member.m_helpButton = button;
    member.m_helpBox = box;
    m_record.m_helpToggles[button] = {button, false, box};
}

INT MemberPage::EnsureLabelWidth()
{
    // Zero means not yet measured, so the width is computed once per page. An inline page asks its
    // parent, so both use the same label width: a measured 90 gives 120.
    if (m_record.m_labelWidth == 0) {
        Evaluator* asked = m_record.m_parented && m_record.m_parent ? m_record.m_parent : &m_record;
        m_record.m_labelWidth = asked->GetLabelWidth() + 30;
    }
    return m_record.m_labelWidth;
}

HFONT MemberPage::LabelFont(const MemberInfo& member) const
{
    RootWindow* root = Root();
    if (!root)
        return m_record.m_font;
    if (member.m_sortOrder && member.m_unique)
        return root->m_boldUnderlinedFont;
    if (member.m_sortOrder)
        return root->m_boldFont;
    if (member.m_unique)
        return root->m_underlinedFont;
    return m_record.m_font;
}

INT MemberPage::OnNotify(HWND, WPARAM, NMHDR* header)
{
    if (!header)
        return 0;
    if (header->code == EN_LINK) {
        // An ENLINK starts with the NMHDR, but the cast is valid only once the code has proved to
        // be EN_LINK.
        OpenRichEditLink(reinterpret_cast<const ENLINK*>(header));
        return 0;
    }
    return 1;
}
