// The generated member pages of a purpose-built record: rows by member kind, their positions, help
// texts, values, the help shift inside and across an inline page, and the scroll rules.
#include "PageSession.h"
#include "SampleRecord.h"

#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/IpAddressField.h"

#include <win/window_relations.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <strings.h>

namespace {

using pagetest::InnerRecord;
using pagetest::SampleRecord;

using pagetest::RectIn;
using pagetest::TextOf;

// Holds up to 63 characters; the zeroed buffer makes a failed call read as an empty name.
std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The name must be in the record's map, because the result of Find is dereferenced at once. The
// reference points at the record's own entry, so it is valid only as long as the record.
MemberInfo& Member(MemberMapEvaluator& record, const char16_t* name)
{
    return *record.GetMemberMap().Find(name);
}

// Toggles are keyed by their help button. For a member without one, at() throws and ends the test
// instead of adding an empty entry.
MemberMapEvaluator::HelpToggle& ToggleOf(MemberMapEvaluator& record, const char16_t* name)
{
    return record.m_helpToggles.at(Member(record, name).m_helpButton);
}

// Runs the steps over the sample record shown as the top page.
void WithSample(std::vector<pagetest::Step> steps)
{
    // The record is destroyed when this function returns, so steps must not leave references to it
    // behind.
    SampleRecord record;
    pagetest::WithPages(record, std::move(steps));
}

// The cast is unchecked: it holds only while the top page is the sample record that WithSample put
// there.
SampleRecord& Sample(RootWindow& window)
{
    return static_cast<SampleRecord&>(window.Top());
}

TEST(MemberPageRows, EachKindGetsItsControl)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        // The values index the fonts array below, so both must keep the same order.
        enum Font { PageFont, Bold, Underlined, BoldUnderlined };
        struct Row {
            const char16_t* member;
            const char* className;
            int id;
            bool label;
            Font font;
            DWORD style;  // bits the control must have
        };
        // A style of 0 checks nothing, since any style masked with 0 gives 0. The check box and
        // the link carry their own text, which is why their rows expect no label.
        const Row rows[] = {
            {u"flag", "Button", IdCheckBox, false, PageFont, BS_AUTOCHECKBOX | BS_LEFTTEXT},
            {u"count", "Edit", IdEdit, true, PageFont, ES_AUTOHSCROLL},
            {u"shade", "ComboBox", IdComboBox, true, PageFont, CBS_DROPDOWNLIST},
            {u"address", "Edit", IdAddress, true, PageFont, 0},
            {u"small", "Edit", IdEdit, true, Underlined, 0},
            {u"level", "ComboBox", IdComboBox, true, PageFont, CBS_DROPDOWNLIST},
            {u"name", "Edit", IdEdit, true, BoldUnderlined, 0},
            {u"narrow", "Edit", IdEdit, true, PageFont, 0},
            {u"buffer", "Edit", IdEdit, true, PageFont, 0},
            {u"secret", "Edit", IdPasswordEdit, true, PageFont, 0},
            {u"blob", "Edit", IdEdit, true, PageFont, 0},
            {u"choice", "ComboBox", IdComboBox, true, PageFont, CBS_DROPDOWN},
            {u"number", "ComboBox", IdComboBox, true, PageFont, CBS_DROPDOWN},
            {u"linked", "Static", IdLink, false, PageFont, SS_NOTIFY},
        };
        // The plain font comes from the page, the three marked ones from the root window.
        const HFONT fonts[] = {record.m_font, window.m_boldFont, window.m_underlinedFont, window.m_boldUnderlinedFont};
        for (const Row& row : rows) {
            const MemberInfo& member = Member(record, row.member);
            SCOPED_TRACE(WideAnsi(row.member));
            ASSERT_NE(member.m_control, nullptr);
            // Window class names do not depend on case, so the comparison ignores it.
            EXPECT_EQ(strcasecmp(ClassOf(member.m_control).c_str(), row.className), 0) << ClassOf(member.m_control);
            EXPECT_EQ(GetDlgCtrlID(member.m_control), row.id);
            // Masking with the wanted bits lets the control have further styles, such as WS_CHILD,
            // without failing the row.
            EXPECT_EQ(GetWindowLongA(member.m_control, GWL_STYLE) & row.style, row.style);
            EXPECT_EQ(GetParent(member.m_control), record.m_hwnd);
            EXPECT_EQ(member.m_label != nullptr, row.label);
            if (member.m_label) {
                EXPECT_EQ(GetDlgCtrlID(member.m_label), IdLabel);
                EXPECT_EQ(TextOf(member.m_label), WideAnsi(member.CaptionOrName()));
                EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(member.m_label, WM_GETFONT, 0, 0)), fonts[row.font]);
            }
            // The pointer compared is the address of the entry in the member map, so a control set
            // up with a copy of the member would fail here.
            if (member.IsPrimitive()) {
                EXPECT_EQ(GetWindowLongPtrA(member.m_control, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&member));
            }
            // Tested both ways: a member with help text must have a toggle, and one without must
            // not.
            EXPECT_EQ(member.m_helpButton != nullptr, !member.m_help.empty());
        }
        EXPECT_EQ(TextOf(Member(record, u"flag").m_control), "Flag");
        EXPECT_EQ(TextOf(Member(record, u"narrow").m_label), "narrow");  // no caption: the key

        // The enumeration lists by value, a value without caption by its name.
        HWND shade = Member(record, u"shade").m_control;
        // Fatal, so the loop does not ask for entries the list lacks.
        ASSERT_EQ(SendMessageA(shade, CB_GETCOUNT, 0, 0), 3);
        const char* listed[] = {"Light shade", "mid", "Dark shade"};
        for (int i = 0; i < 3; ++i) {
            char text[64] = {};
            SendMessageA(shade, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            EXPECT_STREQ(text, listed[i]);
            // The map takes a list position to the value it stands for; in this enumeration the
            // two happen to be equal, 0 to 2.
            EXPECT_EQ(record.m_enumCombos.at(shade).at(i), static_cast<DWORD>(i));
        }

        // Value lists: an editable combo whose edit part has the handler; numbers limited to 9 or 3 digits.
        struct Limit {
            const char16_t* member;
            LRESULT limit;
        };
        // Nine digits end at 999999999, which stays below the 4294967295 a DWORD can hold.
        for (const Limit& c : {Limit{u"number", 9}, Limit{u"tiny", 3}}) {
            const MemberInfo& member = Member(record, c.member);
            // The digits-only style and the length limit belong to the combo's inner edit window,
            // so that child is looked up by its class.
            HWND edit = FindWindowExA(member.m_control, nullptr, "Edit", nullptr);
            ASSERT_NE(edit, nullptr);
            EXPECT_NE(member.m_valueList, nullptr);
            EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_NUMBER);
            EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), c.limit);
        }
        EXPECT_NE(Member(record, u"choice").m_valueList, nullptr);

        // A file member's browse link; a nested record behind a link stands in the tree.
        HWND browse = Member(record, u"buffer").m_extraControl;
        ASSERT_NE(browse, nullptr);
        EXPECT_EQ(TextOf(browse), "browse");
        EXPECT_EQ(GetDlgCtrlID(browse), IdLink);
        // The map leads from the link's window to the nested record by address, so it must hold
        // the member itself and not a copy.
        EXPECT_EQ(record.m_nestedLinks.at(Member(record, u"linked").m_control), &record.linked);
        // The nested page has its window already, without the link having been pressed.
        EXPECT_NE(record.linked.m_hwnd, nullptr);
        EXPECT_EQ(TreeView_GetParent(window.m_navigationTree, record.linked.m_treeItem), record.m_treeItem);

        // The inline sub-page lives in the page; its own nested record is registered under the parent's
        // item with the inline page's caption in front.
        EXPECT_EQ(Member(record, u"inner").m_control, record.inner.m_hwnd);
        EXPECT_EQ(GetParent(record.inner.m_hwnd), record.m_hwnd);
        // The inline record counts how often it was given a parent; a second call would show as 2.
        EXPECT_EQ(record.inner.m_parented, 1);
        EXPECT_EQ(record.m_inlinePages, std::vector<Evaluator*>{&record.inner});
        // Sharing the parent's tree item is what puts the inline page's own nested record directly
        // below the parent in the tree.
        EXPECT_EQ(record.inner.m_treeItem, record.m_treeItem);
        EXPECT_EQ(TreeView_GetParent(window.m_navigationTree, record.inner.deep.m_treeItem), record.m_treeItem);
        char text[64] = {};
        TVITEMA item{};
        // The tree fills in only the fields named in the mask, and writes the text into the
        // caller's buffer, so pszText and cchTextMax must be set before the call.
        item.mask = TVIF_TEXT;
        item.hItem = record.inner.deep.m_treeItem;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        TreeView_GetItem(window.m_navigationTree, &item);
        EXPECT_STREQ(text, "Inner: Deep");
        EXPECT_EQ(record.inner.m_headerText, u"The inner part.");
        EXPECT_EQ(record.inner.m_labelWidth, record.m_labelWidth);  // the columns line up
    }});
}

TEST(MemberPageRows, PositionsOfTheRows)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        HWND page = record.m_hwnd;
        const INT label = record.m_labelWidth;
        // The column width depends on the font, so it is taken from the record and the horizontal
        // positions below are built on it.
        EXPECT_EQ(label, MemberPage(record).GetLabelWidth() + 30);
        // With help texts: the all-help link at 12, a separator line at 39, the first row at 58; a
        // separator between rows adds 16 and lies 29 below where it was inserted.
        const INT flagTop = 58, countTop = 85, shadeTop = 85 + 16 + 27, innerTop = shadeTop + 12 * 27;
        // Rows are 27 apart, so shadeTop is 85 + 16 + 27 = 128 and innerTop is 128 + 12 * 27 =
        // 452. The inline page takes the place of a row and pushes the next one down by its own
        // height.
        const INT innerHeight = record.inner.m_contentBottom + 10;
        const INT linkedTop = innerTop + innerHeight + 25 + 27;
        HWND inner = record.inner.m_hwnd;
        struct Place {
            const char* what;
            HWND window;
            HWND parent;
            INT x, y, width, height;  // width or height -1: not checked
        };
        // Within a row the toggle sits 2 below the row's top and a label or check box 4 below it,
        // while an edit starts at the top. The inline page lies at x 5 and uses 5 and 25 where the
        // outer page uses 10 and 30, so its toggles and labels fall into the same columns.
        const Place places[] = {
            {"all help link", record.m_allHelpLink, page, 5, 12, -1, 15},
            {"first separator", record.m_separators.at(0), page, 5, 39, -1, 4},
            {"flag toggle", Member(record, u"flag").m_helpButton, page, 10, flagTop + 2, 18, 17},
            {"flag check box", Member(record, u"flag").m_control, page, 30, flagTop + 4, label + 13, 15},
            {"count label", Member(record, u"count").m_label, page, 30, countTop + 4, label, 15},
            {"count edit", Member(record, u"count").m_control, page, 30 + label, countTop, -1, 21},
            {"second separator", record.m_separators.at(1), page, 5, countTop + 29, -1, 4},
            {"shade label", Member(record, u"shade").m_label, page, 30, shadeTop + 4, label, 15},
            {"inner page", inner, page, 5, innerTop + 4, -1, -1},
            {"linked link", Member(record, u"linked").m_control, page, 30, linkedTop + 4, label, 15},
            {"inner description toggle", record.inner.m_helpToggles.begin()->first, inner, 5, 0, 18, 17},
            {"port toggle", Member(record.inner, u"port").m_helpButton, inner, 5, 27 + 2, 18, 17},
            {"port label", Member(record.inner, u"port").m_label, inner, 25, 27 + 4, label, 15},
            {"enabled check box", Member(record.inner, u"enabled").m_control, inner, 25, 54 + 4, label + 13, 15},
            {"deep link", Member(record.inner, u"deep").m_control, inner, 25, 81 + 4, label, 15},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.what);
            // Fatal, because the rectangle of a missing window would only produce misleading
            // position errors.
            ASSERT_NE(p.window, nullptr);
            const RECT rect = RectIn(p.window, p.parent);
            EXPECT_EQ(rect.left, p.x);
            EXPECT_EQ(rect.top, p.y);
            if (p.width >= 0) {
                EXPECT_EQ(rect.right - rect.left, p.width);
            }
            if (p.height >= 0) {
                EXPECT_EQ(rect.bottom - rect.top, p.height);
            }
        }
        // The content bottom is the top of the last row, not its lower edge; the scroll range adds
        // its own margin below it.
        EXPECT_EQ(record.m_contentBottom, linkedTop);
        // A record without help texts has no all-help link and its first row at 27.
        EXPECT_EQ(record.linked.m_allHelpLink, nullptr);
        // Without the all-help link and the first separator the page starts 31 pixels higher than
        // the sample's 58.
        EXPECT_EQ(RectIn(Member(record.linked, u"limit").m_control, record.linked.m_hwnd).top, 27);
        // The browse link follows its edit: 2 pixels right of it, 14 above its bottom.
        const RECT buffer = RectIn(Member(record, u"buffer").m_control, page);
        const RECT browse = RectIn(Member(record, u"buffer").m_extraControl, page);
        EXPECT_EQ(browse.left, buffer.right + 2);
        EXPECT_EQ(browse.top, buffer.bottom - 14);
    }});
}

TEST(MemberPageRows, ControlWidthFollowsThePageEdge)
{
    WithSample({[](RootWindow& window) {
        HWND edit = Member(Sample(window), u"count").m_control;
        RECT control{};
        GetWindowRect(edit, &control);
        // The width is the distance from the control to the page's right edge less 70, but at
        // least 140: 100 gives 30 and so 140, 210 gives exactly 140, and 500 gives 430. The edge
        // is in screen coordinates, like the rectangle from GetWindowRect.
        const struct {
            LONG right;
            INT width;
        } cases[] = {{control.left + 100, 140}, {control.left + 210, 140}, {control.left + 500, 430}};
        for (const auto& c : cases)
            EXPECT_EQ(MemberPage::ControlWidth(RECT{0, 0, c.right, 100}, edit), c.width);
    }});
}

TEST(MemberPageRows, RefusedControlTypesAndNotifications)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        MemberPage page(record);
        // Called without a member, InsertControl takes a separator but none of these types. Called
        // with a member, further down, it refuses the separator instead.
        for (INT type : std::initializer_list<INT>{0, ControlComboBox, ControlInlinePage, 9}) {
            // Caught by hand rather than with EXPECT_THROW, so that the message can be compared
            // too.
            try {
                page.InsertControl({type});
                ADD_FAILURE() << "separator form took type " << type;
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "MemberMapEvaluator::InsertControl() - invalid control type");
            }
        }
        for (INT type : std::initializer_list<INT>{0, ControlSeparator})
            EXPECT_THROW(page.InsertControl({type}, Member(record, u"count")), std::invalid_argument);
        // A missing header answers 0, while a header with a code the page does not know answers 1.
        EXPECT_EQ(page.OnNotify(record.m_hwnd, 0, nullptr), 0);
        NMHDR other{record.m_hwnd, 0, 12345};
        EXPECT_EQ(page.OnNotify(record.m_hwnd, 0, &other), 1);
    }});
}

TEST(MemberHelp, DefaultValueAndKeySentences)
{
    // No window is opened here: the help text is composed from the member's data alone.
    SampleRecord record;
    DWORD value = 0;
    // The variable holds 0 while the expected sentence says 4, which shows that the default comes
    // from the member and not from the current value.
    MemberInfo unique(u"u", &value, 4);
    unique.SetHelp(u"U.");
    unique.m_unique = 1;
    MemberInfo silent(u"s", &value, 4);
    silent.m_sortOrder = 1;
    // The defaults cover each way of writing a value: true for a flag, the caption for an
    // enumeration, dotted parts for an address, quotes around text, hex digits for raw bytes and
    // "(empty)" for an empty string. The inline page has no default sentence.
    const struct {
        const MemberInfo* member;
        const char16_t* help;
    } cases[] = {
        {&Member(record, u"flag"), u"Turns it on.\n\nDefault value: true\n\nThis field is part of sort order for this entry."},
        {&Member(record, u"count"), u"How many.\n\nDefault value: 7"},
        {&Member(record, u"shade"), u"Its shade.\n\nDefault value: Dark shade"},
        {&Member(record, u"address"), u"Where.\n\nDefault value: 10.0.0.1"},
        {&Member(record, u"name"), u"The name.\n\nDefault value: \"none\"\n\nThis field is part of sort order as well "
                                   u"as a unique constraint for this entry."},
        {&Member(record, u"narrow"), u"Narrow text.\n\nDefault value: \"n\u00e9\""},
        {&Member(record, u"secret"), u"Kept secret.\n\nDefault value: (empty)"},
        {&Member(record, u"blob"), u"Raw bytes.\n\nDefault value: \"01AB\""},
        {&Member(record, u"inner"), u"The inner part."},
        {&unique, u"U.\n\nDefault value: 4\n\nThis field is part of a unique constraint for this entry."},
        {&silent, u""},  // no help text: no box, whatever its default and flags
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeMemberHelp(*c.member), c.help) << WideAnsi(c.member->m_name);
}

TEST(MemberPageValues, EveryKindShowsItsValue)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        // Written as a raw byte because assigning 2 to the flag would turn it into true.
        std::memset(&record.flag, 2, 1);  // neither 0 nor 1: unchecked
        record.count = 42;
        record.shade = 0;
        record.address = 0xC0A80001;
        record.level = 2;
        // The field holds UTF-8, two bytes for the accented letter, while the control is expected
        // to show the same letter in the ANSI code page.
        record.narrow = "n\xc3\xa9";
        // The length is given so that exactly two bytes are stored; each must appear as two upper
        // case hex digits.
        record.blob = std::string("\x0a\x1b", 2);
        record.inner.port = 2222;
        // Changing the fields does not touch the controls; this call copies the values across.
        record.RefreshControls(0);
        EXPECT_EQ(SendMessageA(Member(record, u"flag").m_control, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(TextOf(Member(record, u"count").m_control), "42");
        EXPECT_EQ(SendMessageA(Member(record, u"shade").m_control, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendMessageA(Member(record, u"level").m_control, CB_GETCURSEL, 0, 0), 2);
        // The field writes its value through the pointer in wParam, so the variable must live
        // until the call returns.
        DWORD address = 0;
        SendMessageA(Member(record, u"address").m_control, IPM_GETADDRESS_VALUE, reinterpret_cast<WPARAM>(&address), 0);
        EXPECT_EQ(address, 0xC0A80001u);
        EXPECT_EQ(TextOf(Member(record, u"narrow").m_control), WideAnsi(u"n\u00e9"));
        EXPECT_EQ(TextOf(Member(record, u"buffer").m_control), "buf");
        EXPECT_EQ(TextOf(Member(record, u"blob").m_control), "0A1B");
        EXPECT_EQ(TextOf(Member(record, u"name").m_control), "none");
        EXPECT_EQ(TextOf(Member(record.inner, u"port").m_control), "2222");  // inline pages refresh too
        record.flag = true;
        record.RefreshControls(0);
        // Refreshed a second time so that the box is seen going from unchecked to checked, not
        // merely starting that way.
        EXPECT_EQ(SendMessageA(Member(record, u"flag").m_control, BM_GETCHECK, 0, 0), BST_CHECKED);
    }});
}

// Typing marks the settings modified at once; the address is stored when the field is left.
TEST(MemberPageValues, AnAddressTypedIntoItsPartsMarksAndIsStoredWhenAPartLosesTheFocus)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        HWND field = Member(record, u"address").m_control;
        std::vector<HWND> parts;
        // The four number boxes are child windows of the address field, and walking the siblings
        // yields them in the order of the address parts.
        for (HWND part = GetWindow(field, GW_CHILD); part; part = GetWindow(part, GW_HWNDNEXT))
            parts.push_back(part);
        ASSERT_EQ(parts.size(), 4u);
        // Focus must be inside the field first, otherwise moving it to another control later would
        // not count as leaving the field.
        SetFocus(parts[3]);
        const DWORD before = record.address;
        // Checked before typing, so the mark seen afterwards can only come from the new texts.
        EXPECT_FALSE(window.IsModified());
        const char* typed[] = {"192", "168", "10", "20"};
        for (std::size_t i = 0; i < parts.size(); ++i)
            SetWindowTextA(parts[i], typed[i]);
        EXPECT_TRUE(window.IsModified());
        EXPECT_EQ(record.address, before);
        SetFocus(Member(record, u"count").m_control);
        // 192, 168, 10 and 20 are C0, A8, 0A and 14 in hex, joined from the highest byte down.
        EXPECT_EQ(record.address, 0xC0A80A14u);
    }});
}

// The present tops of every child of a page.
std::map<HWND, LONG> Tops(HWND page)
{
    // Hidden children such as closed help boxes are included, but the controls inside an inline
    // page are not, since only direct children are walked. The tops are relative to the page, so a
    // moved window does not change them.
    std::map<HWND, LONG> tops;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        tops[child] = RectIn(child, page).top;
    return tops;
}

TEST(MemberPageHelp, ExpandingMovesTheRowsBelowAndCollapsingMovesThemBack)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        HWND page = record.m_hwnd;
        MemberMapEvaluator::HelpToggle& toggle = ToggleOf(record, u"count");
        const RECT button = RectIn(toggle.button, page);
        const RECT box = RectIn(toggle.helpBox, page);
        // An opened box needs its own height plus 20 pixels of space.
        const INT delta = box.bottom - box.top + 20;
        const std::map<HWND, LONG> before = Tops(page);
        const INT bottom = record.m_contentBottom;

        MemberPage(record).ToggleHelp(toggle);
        EXPECT_TRUE(toggle.expanded);
        EXPECT_TRUE(IsWindowVisible(toggle.helpBox));
        EXPECT_EQ(RectIn(toggle.helpBox, page).top, button.bottom + 5);
        EXPECT_EQ(record.m_contentBottom, bottom + delta);
        for (const auto& [child, top] : before) {
            if (child != toggle.helpBox) {
                // The limit is the top of the opened box. The toggle of "count" starts at 87 and
                // is 17 high, so the limit is 87 + 17 + 5 = 109: the edit at 85 stays, while the
                // separator at 114 moves. The box itself is left out, as its place is checked
                // above.
                EXPECT_EQ(RectIn(child, page).top, top > button.bottom + 5 ? top + delta : top);
            }
        }

        MemberPage(record).ToggleHelp(toggle);
        EXPECT_FALSE(toggle.expanded);
        EXPECT_FALSE(IsWindowVisible(toggle.helpBox));
        // Collapsing must take away exactly what expanding added, or the page would grow with each
        // pair of presses.
        EXPECT_EQ(record.m_contentBottom, bottom);
        for (const auto& [child, top] : before) {
            if (child != toggle.helpBox) {
                EXPECT_EQ(RectIn(child, page).top, top);
            }
        }
    }});
}

TEST(MemberPageHelp, ExpandingInsideAnInlinePageMovesTheParentPageToo)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        InnerRecord& inner = record.inner;
        MemberMapEvaluator::HelpToggle& toggle = ToggleOf(inner, u"port");
        const RECT box = RectIn(toggle.helpBox, inner.m_hwnd);
        // Measured before the press, while the box is closed, because this height is what both
        // pages must move by.
        const INT delta = box.bottom - box.top + 20;
        HWND enabled = Member(inner, u"enabled").m_control;
        HWND linked = Member(record, u"linked").m_control;
        HWND flag = Member(record, u"flag").m_control;
        const LONG enabledTop = RectIn(enabled, inner.m_hwnd).top;
        const LONG linkedTop = RectIn(linked, record.m_hwnd).top;
        const LONG flagTop = RectIn(flag, record.m_hwnd).top;
        const INT innerBottom = inner.m_contentBottom, outerBottom = record.m_contentBottom;

        MemberPage(inner).ToggleHelp(toggle);
        // The move happens twice: first among the rows of the inline page, then among the rows of
        // the parent below that page.
        EXPECT_EQ(RectIn(enabled, inner.m_hwnd).top, enabledTop + delta);
        EXPECT_EQ(RectIn(linked, record.m_hwnd).top, linkedTop + delta);
        EXPECT_EQ(RectIn(flag, record.m_hwnd).top, flagTop);  // above the inline page
        // Both content bottoms must grow, since each page keeps its own and the parent's one sets
        // the scroll range.
        EXPECT_EQ(inner.m_contentBottom, innerBottom + delta);
        EXPECT_EQ(record.m_contentBottom, outerBottom + delta);
        // The layout then gives the inline page its new height.
        pagetest::Pump();
        const RECT page = RectIn(inner.m_hwnd, record.m_hwnd);
        // Read only after the messages have been handled, since the inline page's window is not
        // resized by the toggle call itself.
        EXPECT_EQ(page.bottom - page.top, inner.m_contentBottom + 10 + 35);
    }});
}

TEST(MemberPageHelp, AllHelpExpandsTheRestThenCollapsesAll)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        MemberMapEvaluator::HelpToggle& count = ToggleOf(record, u"count");
        // One box is already open, so expanding everything must leave it alone; flipping every
        // toggle blindly would close it.
        MemberPage(record).ToggleHelp(count);
        pagetest::Pump();
        // Checks the stored state and the visible box of each toggle, on the page and on its
        // inline page.
        auto all = [&](bool expanded) {
            for (MemberMapEvaluator* page : {static_cast<MemberMapEvaluator*>(&record),
                                             static_cast<MemberMapEvaluator*>(&record.inner)})
                for (auto& [button, toggle] : page->m_helpToggles) {
                    EXPECT_EQ(toggle.expanded, expanded);
                    EXPECT_EQ(IsWindowVisible(toggle.helpBox) != 0, expanded);
                }
        };
        // Sent the way the link reports a click. Links share the id IdLink, so the window handle
        // in lParam says which one was pressed.
        SendMessageA(record.m_hwnd, WM_COMMAND, MAKEWPARAM(IdLink, 0), reinterpret_cast<LPARAM>(record.m_allHelpLink));
        EXPECT_TRUE(record.m_allHelpExpanded);
        all(true);
        // Every box lies 5 pixels below its toggle.
        for (auto& [button, toggle] : record.m_helpToggles)
            EXPECT_EQ(RectIn(toggle.helpBox, record.m_hwnd).top, RectIn(button, record.m_hwnd).bottom + 5);
        pagetest::Pump();
        // This time the method is called directly, and with everything open it takes the
        // collapsing path.
        MemberPage(record).ToggleAllHelp();
        EXPECT_FALSE(record.m_allHelpExpanded);
        all(false);
    }});
}

// Sets the page's size as the Configuration tab would.
void SizePage(MemberMapEvaluator& record, INT height)
{
    // The position and the stacking order stay; the width is fixed at 500, so tests vary only the
    // height.
    SetWindowPos(record.m_hwnd, nullptr, 0, 0, 500, height, SWP_NOMOVE | SWP_NOZORDER);
}

// GetScrollInfo needs cbSize filled in; SIF_ALL asks for range, page size and positions together.
SCROLLINFO ScrollOf(HWND page)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(page, SB_VERT, &info);
    return info;
}

TEST(MemberPageScroll, StepsRangeAndTheWindowGrowing)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        HWND page = record.m_hwnd;
        HWND flag = Member(record, u"flag").m_control;
        // Taken before any scrolling, so later tops can be compared as this value minus the scroll
        // position.
        const LONG flagTop = RectIn(flag, page).top;
        SizePage(record, 200);
        SCROLLINFO info = ScrollOf(page);
        // The range reaches 30 pixels past the content bottom, which leaves room for the last row.
        EXPECT_EQ(info.nMax, record.m_contentBottom + 30);
        EXPECT_EQ(info.nPage, 200u);
        RECT client{};
        GetClientRect(page, &client);
        // Each request starts from the position the previous one left. A line is 10 and a page 20,
        // and a tracked thumb jumps to the position in the high word. The last three leave 100
        // unchanged, even SB_THUMBPOSITION, whose high word is 0.
        const struct {
            WPARAM request;
            INT position;
        } steps[] = {
            {SB_LINEDOWN, 10}, {SB_LINEDOWN, 20}, {SB_PAGEDOWN, 40}, {SB_LINEUP, 30}, {SB_PAGEUP, 10},
            {MAKEWPARAM(SB_THUMBTRACK, 100), 100}, {SB_ENDSCROLL, 100}, {SB_THUMBPOSITION, 100}, {SB_TOP, 100},
        };
        for (const auto& step : steps) {
            SendMessageA(page, WM_VSCROLL, step.request, 0);
            EXPECT_EQ(GetScrollPos(page, SB_VERT), step.position) << LOWORD(step.request);
            // The offset is the negative of the position, so adding it to an unscrolled top gives
            // the present top.
            EXPECT_EQ(record.m_scrollOffset, -step.position);
            EXPECT_EQ(RectIn(flag, page).top, flagTop - step.position);
        }
        // Scrolled to the end, then the window grows: the next request ends the content 30 pixels
        // above the window's bottom.
        SendMessageA(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000), 0);
        const INT end = GetScrollPos(page, SB_VERT);
        // A scroll bar stops at maximum less page size plus 1, so the 30000 asked for is cut to
        // that.
        EXPECT_EQ(end, static_cast<INT>(info.nMax - info.nPage + 1));
        SizePage(record, 400);
        SendMessageA(page, WM_VSCROLL, SB_LINEDOWN, 0);
        GetClientRect(page, &client);
        // With a content bottom of 800, for example, the 400 pixel window ends at offset -430, and
        // 800 - 430 is 370, which is 400 - 30.
        EXPECT_EQ(record.m_contentBottom + record.m_scrollOffset, client.bottom - 30);
        EXPECT_EQ(RectIn(flag, page).top, flagTop + record.m_scrollOffset);
        // A window taller than the content: no thumb, and the content back at the top.
        SizePage(record, record.m_contentBottom + 100);
        info = ScrollOf(page);
        // The window is 100 higher than the content bottom and the range only 30, so the page size
        // covers the whole range and nothing is left to scroll.
        EXPECT_GE(static_cast<INT>(info.nPage), info.nMax);
        EXPECT_EQ(record.m_scrollOffset, 0);
        EXPECT_EQ(RectIn(flag, page).top, flagTop);
    }});
}

TEST(MemberPageScroll, ScrollIntoViewBringsAControlUpAndStopsAtTheEnd)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        HWND page = record.m_hwnd;
        SizePage(record, 200);
        // Taken in screen coordinates, as are the control rectangles below, so the two compare
        // directly even for a control inside an inline page.
        RECT view{};
        GetWindowRect(page, &view);
        HWND linked = Member(record, u"linked").m_control;
        MemberPage(record).ScrollIntoView(linked);
        RECT rect{};
        GetWindowRect(linked, &rect);
        EXPECT_LT(rect.bottom, view.bottom);
        // A scroll line is 10 pixels, so stopping at the first position that shows the control
        // leaves its lower edge within 10 pixels of the view's.
        EXPECT_GE(rect.bottom, view.bottom - 10);  // line by line: no further than needed
        // Back up to a control above the view.
        HWND flag = Member(record, u"flag").m_control;
        MemberPage(record).ScrollIntoView(flag);
        GetWindowRect(flag, &rect);
        EXPECT_GT(rect.top, view.top);
        // A control the range cannot reach, and one taller than the view: the walk ends at the end of
        // the range instead of asking for ever.
        HWND beyond = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 30, record.m_contentBottom + 400, 50, 15,
                                      page, nullptr, nullptr, nullptr);
        // This control lies 400 below the content bottom while the range ends 30 below it, so no
        // position can show it.
        MemberPage(record).ScrollIntoView(beyond);
        const SCROLLINFO info = ScrollOf(page);
        EXPECT_EQ(info.nPos, static_cast<INT>(info.nMax - info.nPage + 1));
        HWND tall = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 30, 0, 50, 1000, page, nullptr, nullptr,
                                    nullptr);
        MemberPage(record).ScrollIntoView(tall);
        // The 1000 pixel control cannot fit into a view of 200; already at the end of the range,
        // the request must return without moving the page.
        EXPECT_EQ(ScrollOf(page).nPos, info.nPos);
        // A control inside an inline page scrolls the parent page.
        HWND port = Member(record.inner, u"port").m_control;
        // The call names the inline record, yet the scroll bar that has to move is the one of the
        // page around it.
        MemberPage(record.inner).ScrollIntoView(port);
        GetWindowRect(port, &rect);
        EXPECT_LT(rect.bottom, view.bottom);
        EXPECT_GT(rect.top, view.top);
    }});
}

// Sets the keyboard state of a key as the message loop does when it takes the key's message.
void HoldKey(HWND window, WPARAM key, bool down)
{
    // Posted rather than sent, because a sent message skips the queue and would leave the key
    // state as it was; Pump then takes it from the queue.
    PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, key, 0);
    pagetest::Pump();
}

TEST(MemberPageScroll, TabToAControlScrollsItOrItsOpenHelpIntoView)
{
    WithSample({[](RootWindow& window) {
        SampleRecord& record = Sample(window);
        HWND page = record.m_hwnd;
        SizePage(record, 200);
        RECT view{}, rect{};
        GetWindowRect(page, &view);
        // A hidden window that receives the key messages, so the Tab only changes the key state
        // and does not itself move the focus between the controls.
        HWND sink = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 1, 1, page, nullptr, nullptr, nullptr);
        HoldKey(sink, VK_TAB, true);
        // The high bit means the key is down. Fatal, because the focus changes below would
        // otherwise scroll nothing.
        ASSERT_TRUE(GetKeyState(VK_TAB) & 0x8000);
        HWND linked = Member(record, u"linked").m_control;
        SetFocus(linked);
        GetWindowRect(linked, &rect);
        // The link is the last row, far below a view of 200 pixels, so it can only be visible if
        // the focus change scrolled the page.
        EXPECT_LT(rect.bottom, view.bottom);
        // With its help expanded, a member's help box is the part brought into view.
        MemberMapEvaluator::HelpToggle& count = ToggleOf(record, u"count");
        MemberPage(record).ToggleHelp(count);
        pagetest::Pump();
        // The page is scrolled down to the link at this point, so the focus has to bring it back
        // up to reach the box.
        SetFocus(Member(record, u"count").m_control);
        GetWindowRect(count.helpBox, &rect);
        EXPECT_GT(rect.top, view.top);
        // Released before the last step, which needs a focus change with no key held.
        HoldKey(sink, VK_TAB, false);
        // Focus moved without Tab or Enter scrolls nothing.
        SendMessageA(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
        SetFocus(linked);
        // The link is out of view again at position 0, so a page that scrolled on every focus
        // change would have moved here.
        EXPECT_EQ(GetScrollPos(page, SB_VERT), 0);
    }});
}

} // namespace
