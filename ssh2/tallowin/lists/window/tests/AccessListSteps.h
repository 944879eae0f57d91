// What the tests of the group, account and domain order list pages add to the list window steps:
// the entry editor's refusal texts, picking an item of a member's combo box, and running lines of
// the command language on one list.
#pragma once

#include "ListWindowSession.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace accesslisttest {

using Texts = std::vector<std::string>;

// The texts of the entry editor's refusals at its OK button.
inline const std::string kNewNotUnique = "The new entry is not unique. \n\nPlease check fields with underlined names.";
inline const std::string kNewEqualInOrder = "The new entry would be equal in order to another already in the list. \n\n"
                                            "Please check fields with bolded-type names";
inline const std::string kEditedNotUnique =
    "The entry would not been unique. \n\nPlease check fields with underlined names.";
inline const std::string kEditedEqualInOrder =
    "The entry would be equal in sort order to another entry in the list. \n\n"
    "Please check fields with bolded-type names.";

// Shows the list's page and clicks Add; the entry editor that opened.
RootWindow& OpenAddEditor(RootWindow& window, SortedListEvaluatorBase& list);

// A text typed into the control of a member of the edited element.
struct Typed {
    const char16_t* member;
    const char* text;
};
// Types the texts in order, then clicks the editor's OK: the balloon's text, "" when none is shown.
std::string ConfirmWith(RootWindow& editor, Evaluator& element, std::initializer_list<Typed> typed);

// Opens the Edit editor of the row, with every other row unselected first: selecting a row from
// code leaves the row selected before it selected too.
void EditOnlyRow(SortedListEvaluatorBase& list, int row);

// Picks the item with the given text in the combo box of an element's member, as the user would.
void ChooseMember(Evaluator& element, const char16_t* member, const char* item);

// Runs each line on the list at path ("access.winGroups"); each must run without an error.
void RunOnList(RootWindow& window, const std::u16string& path, const std::vector<std::u16string>& lines);

} // namespace accesslisttest
