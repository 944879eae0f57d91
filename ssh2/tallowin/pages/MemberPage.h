// MemberPage: the generated page of a settings record. A record (MemberMapEvaluator) has no hand-made
// dialog: its page is a child dialog built row by row from its member descriptors, with help toggles
// and help boxes, labels, value controls by member kind, separators, nested records shown inline or
// reached through a link. The page state lives in the record (MemberMapEvaluator's page fields) and in
// the window fields of its MemberInfo copies; a MemberPage is a short-lived view over one record that
// the page framework (PageWindows) and the page procedure make whenever they act on the page.
//
// Coordinates are client coordinates of the page window in pixels. Window failures raise
// CryptoPP::OS_Error naming the failed call; an unknown control type raises std::invalid_argument.
#pragma once

#include "foundation/TextClasses.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <windows.h>

#include <map>
#include <string>

class RootWindow;

// The identifiers of the page controls by role; the page commands dispatch on them.
enum PageControlId : WORD {
    IdEdit = 7000,
    IdComboBox = 7001,
    IdLink = 7002,  // nested page link, browse link, "Expand / Collapse all help"
    IdAddress = 7003,
    IdCheckBox = 7004,
    IdPasswordEdit = 7005,
    IdHelpBox = 7006,
    IdLabel = 7007,  // caption label and nested-member summary text
    IdSeparator = 7008,
    IdHelpToggle = 7009,
};

// The control types of InsertControl.
enum PageControlType : INT {
    ControlComboBox = 1,
    ControlAddress = 2,
    ControlEdit = 3,
    ControlCheckBox = 4,
    ControlPasswordEdit = 5,
    ControlLink = 6,
    ControlInlinePage = 7,
    ControlSeparator = 8,
};

// What InsertControl builds: the type, and for combo boxes whether the member has a value list.
struct ControlDescription {
    INT type = 0;
    bool editable = false;  // ControlComboBox: an editable combo (value-list expression), else a drop-down list
};

// A rectangle as the control creators take it.
struct ControlRect {
    INT x = 0;
    INT y = 0;
    INT width = 0;
    INT height = 0;
};

// Windows and their rectangles in one page's client coordinates; moves are made here and then applied
// in one deferred batch (ApplyMoveList).
using MoveList = std::map<HWND, RECT>;

// Row geometry of the pages.
namespace PageGeometry {
constexpr INT RowAdvance = 27;        // each member row moves the layout position by this much
constexpr INT SeparatorAdvance = 16;  // a separator moves it by this much
constexpr INT SeparatorOffset = 29;   // the line lies this far below the position it was inserted at
constexpr INT LeftMargin = 30;        // label, check box and link x of a stand-alone page
constexpr INT InlineLeftMargin = 25;  // the same on an inline page
constexpr INT ValueWidth = 140;       // width of the value controls as built
constexpr INT ValueHeight = 21;
constexpr INT LabelHeight = 15;
constexpr INT MinimumValueWidth = 140;  // the layout never makes a value control narrower
constexpr INT ValueRightGap = 70;       // the layout ends value controls this far before the page's right edge
constexpr INT ScrollLine = 10;          // one line of the scroll bar
constexpr INT ScrollPage = 20;          // one page of the scroll bar (and one wheel notch)
constexpr INT ScrollSlack = 30;         // the scroll range ends this far below the content
} // namespace PageGeometry

// The caption of a member in the ANSI code page: its caption, or its key when the caption is empty.
std::string MemberCaptionText(const MemberInfo& member);
// The help text of a member's help box: its help, the default value and the key-flag sentence;
// empty when the member has no help text.
std::u16string ComposeMemberHelp(const MemberInfo& member);

class MemberPage {
public:
    explicit MemberPage(MemberMapEvaluator& record) : m_record(record) {}

    MemberMapEvaluator& Record() const { return m_record; }
    // The window object that shows the record (its SetRoot); null before that.
    RootWindow* Root() const;
    // The page of a page window (its DWL_USER), null when the window is no member page.
    static MemberMapEvaluator* RecordOf(HWND page);

    // Construction (MemberPageBuild.cpp, MemberPageControls.cpp).
    // Builds the page (hidden), registers a stand-alone page in the navigation tree and builds the pages
    // of the nested records and lists in the same pass.
    void CreatePage(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                    HWND parentWindow, Evaluator* parent);
    // Separator form: type ControlSeparator only.
    void InsertControl(const ControlDescription& description);
    // Member form: types 1 to 7; subPage is the nested page window of type ControlInlinePage.
    void InsertControl(const ControlDescription& description, MemberInfo& member, HWND subPage = nullptr);
    // EN_LINK of a help box opens the link and gives 0; a null header gives 0; anything else 1.
    INT OnNotify(HWND page, WPARAM controlId, NMHDR* header);

    // Control creators: children of the page with the root window's instance.
    HWND CreateEdit(const std::string& text, const ControlRect& rect);
    HWND CreateComboBox(const std::string& text, const ControlRect& rect, bool editable);
    HWND CreateAddressControl(const std::string& text, const ControlRect& rect);
    HWND CreateCheckBox(const std::string& text, const ControlRect& rect);
    HWND CreatePasswordEdit(const std::string& text, const ControlRect& rect);
    HWND CreateLink(const std::string& text, const ControlRect& rect);
    HWND CreateLabel(const std::string& text, const ControlRect& rect, HFONT font);
    HWND CreateSeparator(const std::string& text, const ControlRect& rect);
    HWND CreateHelpBox(const std::string& text, const ControlRect& rect);
    HWND CreateHelpToggle(const std::string& text, const ControlRect& rect);
    // The label font of a member by its key flags: bold (sort order), underlined (unique), both, or the page font.
    HFONT LabelFont(const MemberInfo& member) const;

    // Values and help (MemberPageValues.cpp, MemberPageHelp.cpp).
    // The record's RefreshControls: mode 0 writes the values into the controls; 1 first resets the
    // record, its inline records and the members with windows of their own to their defaults; 2 every
    // record below it too.
    void RefreshControls(INT mode) { m_record.RefreshControls(mode); }
    // The window half of RefreshControls, after the record has reset what the mode asks: writes every
    // member's value into its control (mode 0 also refreshes the nested pages), then UpdateControlStates.
    void WriteValues(INT mode);
    void ToggleHelp(MemberMapEvaluator::HelpToggle& toggle);
    void ToggleAllHelp();
    MoveList SetAllHelp(MoveList& parentList, bool allExpanded);
    void ApplyHelpVisibility();
    void ShiftWindowsBelow(MoveList& list, INT y, INT delta);
    void ShiftForHelp(MoveList& list, MemberMapEvaluator::HelpToggle& toggle, INT delta);
    void SetAllHelpExpanded(bool expanded) { m_record.m_allHelpExpanded = expanded; }

    // Layout, scrolling, measurements (MemberPageLayout.cpp, MemberPageScroll.cpp).
    // The WM_SIZE reaction (the sizes are not used: the parent's client rectangle is read); 0.
    INT Resize();
    void UpdateScrollBar();
    // The WM_VSCROLL reaction: request is LOWORD(wParam), position the signed HIWORD for thumb tracking.
    void OnVScroll(WPARAM wParam);
    // Scrolls the page (its parent page when inline) line by line until the control is visible; stops
    // when the scroll position no longer changes.
    void ScrollIntoView(HWND control);
    INT GetLabelWidth();
    // Client rectangle with the bottom replaced by the content bottom.
    RECT* GetWindowRect(RECT* rect);
    INT GetWindowHeight() const { return m_record.m_contentBottom + 10; }
    static INT ControlWidth(const RECT& pageScreenRect, HWND control);
    static void SnapshotChildren(HWND window, MoveList& list);
    // Moves every window of the list to its recorded top-left corner in one deferred batch.
    static void ApplyMoveList(const MoveList& list);
    static SIZE MeasureText(const std::string& text, HWND window, HFONT font);

    // Read-back and checks (MemberPageReadBack.cpp).
    // finalCheck false: lenient (typing); true: final (leaving the control, a selection, OK).
    bool StoreControlText(bool finalCheck, MemberInfo& member, const std::u16string& text, HWND control);
    bool StoreCheckState(bool finalCheck, MemberInfo& member, bool checked, HWND control);
    bool CommitControls();
    // The stored value of a member that its text controls read back, as text; empty for other kinds.
    static std::u16string StoredValueText(const MemberInfo& member);

    // Window procedure and commands (MemberPageProc.cpp, MemberPageCommands.cpp).
    static INT_PTR CALLBACK PageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    INT OnCommand(HWND page, WPARAM wParam, LPARAM lParam);
    void OnHelpToggled(HWND button);
    bool OnEnterKey();
    void OnLoadDefaults();
    void UpdateControlStates();

private:
    void BuildMemberRow(MemberInfo& member);
    void BuildNestedMember(MemberInfo& member, HTREEITEM nestedParentItem, HWND parentWindow);
    void FillEnumeration(MemberInfo& member);
    void AddHelpRow(MemberInfo& member, INT top);
    void CreateInlineDescription();
    HWND CreateControl(const char* className, const std::string& text, DWORD style, DWORD exStyle,
                       const ControlRect& rect, WORD id);
    void HookControl(HWND control);
    INT LeftMargin() const;
    INT EnsureLabelWidth();
    void ScrollContent(INT delta);
    // Posts WM_SIZE to the parent page (inline) or the page, then to the page, to renew the layout.
    void PostLayout();

    MemberMapEvaluator& m_record;
};
