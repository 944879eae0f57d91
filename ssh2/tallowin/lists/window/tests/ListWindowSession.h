// What the list window tests of the rule, profile, binding, forwarding and share lists do in the
// running editor: show a list's page, click its buttons and rows, type into the entry editor's
// controls, read the list view, the balloon at the editor's OK button and the console's answers.
#pragma once

#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"
#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "testsupport/editor/BalloonText.h"
#include "testsupport/editor/EditorSession.h"

#include <string>
#include <vector>

namespace listwindowtest {

using Row = std::vector<std::string>;

// The balloon text at the editor's OK when a new entry is equal in sort order to a listed one.
inline const std::string kNewEqualInOrderBalloon = "The new entry would be equal in order to another already in the list. \n\n"
                                            "Please check fields with bolded-type names";

SettingsRoot& Tree(RootWindow& window);
RootWindow& EditorOf(SortedListEvaluatorBase& list);
bool EditorOpen(SortedListEvaluatorBase& list);

void Click(HWND button);
// Selects the list's tree item in the window that holds it and fills its rows from the list.
void ShowList(RootWindow& window, SortedListEvaluatorBase& list);
void SelectRow(SortedListEvaluatorBase& list, int row);
// Selects the row, then clicks Edit; asserts that the editor opened.
void EditRow(SortedListEvaluatorBase& list, int row);
// Shows the owners' list and opens the editor of its first entry, in which the lists of that entry
// have their pages; returns the editor.
template <class Owner>
RootWindow& EditFirstEntry(RootWindow& window, SortedListEvaluator<Owner>& owners)
{
    ShowList(window, owners);
    EditRow(owners, 0);
    return EditorOf(owners);
}

std::vector<std::string> ColumnValues(HWND listView, int column);
Row RowTexts(HWND listView, int row);
Row HeaderTexts(HWND listView);
using pagetest::BalloonText;
// The title of a window.
std::string TitleOf(HWND window);

// Types text into the page control of an element's member and leaves it, as the user would.
void TypeMember(Evaluator& element, const char16_t* member, const char* text);

// "" when the line ran, else the error text.
std::string RunLine(RootWindow& window, const std::u16string& instruction);
std::string Query(RootWindow& window, const std::u16string& query);

// Runs the editor on a new file with the list pages registered: the steps, then Cancel. Checks that
// every step ran and that the editor ended cancelled.
editortest::Outcome WithListPages(std::vector<editortest::Step> steps);

} // namespace listwindowtest
