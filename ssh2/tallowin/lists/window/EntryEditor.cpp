/*
 * Opens a modeless window over a list page to add an entry or edit the selected one, and carries
 * out its OK and Cancel. The open functions choose the element, and OpenWindow attaches it to the
 * editor's root and disables the list's root. CommitEditor then goes by m_editorMode: a refusal
 * shows a balloon and leaves the editor open, while success updates the rows and closes it. Commit
 * and cancel both reset the edited element and the mode and enable the list's root again.
 */
#include "ssh2/tallowin/lists/window/EntryEditor.h"

#include "DuDarLib/DuDarSortedList.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/lists/window/ListPage.h"
#include "ssh2/tallowin/lists/window/ListRows.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <string>

namespace {

using EditorMode = SortedListEvaluatorBase::EditorMode;

// A refusal of OK, shown at the editor's OK button.
struct Refusal {
    const char16_t* title;
    const char16_t* text;
};

// Across these texts, bold field names point to the fields that decide the sort order, underlined
// ones to those that must be unique.
constexpr Refusal kNewEqualInOrder{u"Entry not sortable.",
                                   u"The new entry would be equal in order to another already in the list. \n\n"
                                   u"Please check fields with bolded-type names"};
constexpr Refusal kNewDuplicateId{u"Error",
                                  u"The new entry would have a non-unique id. \n\n"
                                  u"Please check fields with underlined names."};
constexpr Refusal kNewNotUnique{u"Entry not unique.",
                                u"The new entry is not unique. \n\nPlease check fields with underlined names."};
constexpr Refusal kEditedNotUnique{u"Entry not unique",
                                   u"The entry would not been unique. \n\nPlease check fields with underlined names."};
constexpr Refusal kEditedEqualInOrder{u"Entry not sortable.",
                                      u"The entry would be equal in sort order to another entry in the list. \n\n"
                                      u"Please check fields with bolded-type names."};

// Deleter of m_editor. The cast holds because MakeEditor puts a RootWindow there. The window goes
// before the object, since DestroyWindow sends messages before it returns and the object may still
// be needed for them.
void DeleteEditorWindow(RootEvaluator* editor)
{
    auto* window = static_cast<RootWindow*>(editor);
    if (window->m_window && IsWindow(window->m_window))
        DestroyWindow(window->m_window);
    delete window;
}

RootWindow* EditorOf(const SortedListEvaluatorBase& list)
{
    return static_cast<RootWindow*>(list.m_editor.get());
}

// The object is made at the first opening and used again later; closing the editor destroys its
// window but not the object.
RootWindow& MakeEditor(SortedListEvaluatorBase& list)
{
    if (!list.m_editor)
        list.m_editor = {new RootWindow(list), DeleteEditorWindow};
    return *EditorOf(list);
}

// Turns a freshly reset window object into an entry editor owned by the list page, with what it
// shares with the window that shows the list.
void InitFromParent(RootWindow& editor, const RootWindow& parent, Evaluator& edited, HWND owner)
{
    editor.m_ownerWindow = owner;
    editor.m_editedEvaluator = &edited;
    editor.m_mode = RootWindow::EntryEditor;
    editor.m_smallIcon = parent.m_smallIcon;
    editor.m_bigIcon = parent.m_bigIcon;
    editor.m_instance = parent.m_instance;
    editor.m_commonControlsVersion = parent.m_commonControlsVersion;
    editor.m_shellVersion = parent.m_shellVersion;
    editor.m_balloonsAvailable = parent.m_balloonsAvailable;
    editor.m_comInitialised = parent.m_comInitialised;
    editor.m_themesActive = parent.m_themesActive;
    editor.m_titleFont = parent.m_titleFont;
    editor.m_pathFont = parent.m_pathFont;
    editor.m_boldFont = parent.m_boldFont;
    editor.m_underlinedFont = parent.m_underlinedFont;
    editor.m_boldUnderlinedFont = parent.m_boldUnderlinedFont;
    editor.m_showTree = edited.HasSubPages() ? 1 : 0;
}

// Shows the element in the list's editor window; the list's own root is disabled meanwhile.
void OpenWindow(SortedListEvaluatorBase& list, Evaluator& element, EditorMode mode, const std::string& title)
{
    RootWindow& root = ListPage::RootOf(list);
    RootWindow& editor = MakeEditor(list);
    element.DestroyWindowState();
    element.SetRoot(&editor, list.m_rootCookie);
    // Has to come before InitFromParent, which fills in the owner, mode, icons and fonts that a
    // later reset could wipe.
    editor.ResetWindowState();
    // Element and mode are set before the window is created, because messages arrive during
    // creation and EditorButtonOf answers 0 while the mode is None.
    list.SetEditedElement(&element);
    list.m_editorMode = mode;
    InitFromParent(editor, root, element, list.m_hwnd);
    editor.CreateModeless(list.m_hwnd);
    SetWindowTextA(editor.m_window, title.c_str());
    root.EnableControls(false);
    // Changes the stacking order alone; the flags make the four zeros for position and size count
    // for nothing.
    SetWindowPos(editor.m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void DestroyEditorWindow(SortedListEvaluatorBase& list)
{
    RootWindow* editor = EditorOf(list);
    if (!editor || !editor->m_window)
        return;
    editor->HideBalloonTip();  // owned by the editor window, but not destroyed with it
    HWND window = editor->m_window;
    // Cleared before DestroyWindow, so that a call made while the window is being destroyed
    // returns at the check above.
    editor->m_window = nullptr;
    if (IsWindow(window))
        DestroyWindow(window);
}

// The false result tells the caller that nothing was committed; the editor stays open so that the
// user can correct the fields.
bool Refuse(SortedListEvaluatorBase& list, const Refusal& refusal)
{
    RootWindow& editor = *EditorOf(list);
    editor.ShowBalloonTip(editor.m_okButton, refusal.text, refusal.title);
    return false;
}

// The end of every commit: the editor closed, the list's root enabled again and modified.
bool CloseAfterCommit(SortedListEvaluatorBase& list)
{
    DestroyEditorWindow(list);
    list.SetEditedElement(nullptr);
    list.m_editorMode = EditorMode::None;
    RootWindow& root = ListPage::RootOf(list);
    root.EnableControls(true);
    root.MarkModified();
    list.UpdateControlStates();
    return true;
}

bool CommitAdded(SortedListEvaluatorBase& list, Evaluator& element)
{
    if (!element.CommitControls())
        return false;
    switch (list.InsertPending()) {
    case InsertDone:
        ListRows::InsertRow(list, element);
        // CloseAfterCommit makes this call again, which then does nothing, as m_window is already
        // null.
        DestroyEditorWindow(list);
        element.DestroyWindowState();
        list.EnableControls(true);
        return CloseAfterCommit(list);
    case InsertEqualKey:
        return Refuse(list, kNewEqualInOrder);
    case InsertDuplicateId:
        return Refuse(list, kNewDuplicateId);
    case InsertClash:
        return Refuse(list, kNewNotUnique);
    // Takes the remaining results, such as InsertContainerError. No value is returned on this
    // path, so it relies on RaiseEvaluationErr not returning.
    default:
        RaiseEvaluationErr(u"An unexpected error occured while inserting the new entry");
    }
}

// The clash test runs before the entry is repositioned, so that repositioning never has to take a
// clashing entry out of the list.
bool CommitEdited(SortedListEvaluatorBase& list, Evaluator& element)
{
    // Comes first, since the two tests below have to see the element with the values from the
    // controls.
    if (!element.CommitControls())
        return false;
    if (list.EditedElementClashes())
        return Refuse(list, kEditedNotUnique);
    if (list.EditedElementSortsEqual())
        return Refuse(list, kEditedEqualInOrder);
    switch (list.RepositionEditedEntry()) {
    case RepositionInPlace:
    case RepositionMoved:
        break;
    case RepositionClash:
    case RepositionEqualKey:
    case RepositionFailed:
        // Closes the editor and enables the list's root before the error is raised; otherwise the
        // page would stay disabled.
        EntryEditor::CancelEditor(list);
        RaiseEvaluationErr(u"Removed entry should be re-inserted.");
    default:
        EntryEditor::CancelEditor(list);
        RaiseEvaluationErr(u"An unexpected error occurred while repositioning the");
    }
    ListRows::UpdateRow(list, list.m_editedRow, element);
    element.DestroyWindowState();
    return CloseAfterCommit(list);
}

} // namespace

namespace EntryEditor {

bool OpenAddEditor(SortedListEvaluatorBase& list)
{
    // An entry that is already pending is returned again instead of a new one, so the editor then
    // shows that entry with its values.
    Evaluator* element = list.CreateNew();
    if (!element)
        return false;
    element->m_title.assign(AnsiText("New entry in " + std::string(list.m_title)));
    element->m_subtitle.assign(AnsiText(std::string(list.m_subtitle) + ".new"));
    OpenWindow(list, *element, EditorMode::Adding, "Adding new entry to " + std::string(list.m_title));
    EditorOf(list)->MarkModified();
    return true;
}

bool OpenEditEditor(SortedListEvaluatorBase& list)
{
    list.m_editedRow = ListRows::SelectedRow(list);
    if (list.m_editedRow < 0)
        return false;
    Evaluator* element = ListRows::ElementOfRow(list, list.m_editedRow);
    // The position in the list is looked up through the element, as a row number need not equal
    // it. A null element gives DuDarNotFound too, so one test covers both failures.
    const DWORD index = element ? list.IndexOfElement(element) : DuDarNotFound;
    if (index == DuDarNotFound)
        return false;
    const std::string id = WideAnsi(DecimalText(list.EntryIdAt(index)));
    element->m_title.assign(AnsiText("Entry " + id + " in " + std::string(list.m_title)));
    element->m_subtitle.assign(AnsiText(std::string(list.m_subtitle) + "." + id));
    list.m_editedIndex = index;
    OpenWindow(list, *element, EditorMode::Editing, "Edit existing entry of " + std::string(list.m_title));
    return true;
}

bool CommitEditor(SortedListEvaluatorBase& list)
{
    Evaluator* element = list.EditedElement();
    // Adding also requires that the element is still the pending one. If 'New' was committed or
    // replaced meanwhile, nothing is inserted and the editor is just closed.
    if (list.m_editorMode == EditorMode::Adding && element && element == list.PendingElement())
        return CommitAdded(list, *element);
    if (list.m_editorMode == EditorMode::Editing && element)
        return CommitEdited(list, *element);
    return CloseAfterCommit(list);
}

// Unlike a commit, this restores the element and does not mark the root as modified.
// RestoreEditedElement has to run before SetEditedElement(nullptr), while the list still knows
// which element was edited. CommitEdited calls this as well when repositioning fails.
bool CancelEditor(SortedListEvaluatorBase& list)
{
    ListPage::RootOf(list).EnableControls(true);
    DestroyEditorWindow(list);
    if (Evaluator* element = list.EditedElement()) {
        element->DestroyWindowState();
        list.RestoreEditedElement();
    }
    list.SetEditedElement(nullptr);
    list.m_editorMode = EditorMode::None;
    list.UpdateControlStates();
    return true;
}

INT EditorButtonOf(const SortedListEvaluatorBase& list, WORD command, HWND control)
{
    const RootWindow* editor = EditorOf(list);
    if (!editor || list.m_editorMode == EditorMode::None)
        return 0;
    // A control handle, when there is one, decides alone: another control that sends the command
    // IDOK gives 0. The command number counts when no handle is passed.
    if ((control && control == editor->m_okButton) || (!control && command == IDOK))
        return IDOK;
    if ((control && control == editor->m_cancelButton) || (!control && command == IDCANCEL))
        return IDCANCEL;
    return 0;
}

} // namespace EntryEditor
