// Comma-separated name-lists: names compare byte for byte; no blanks around commas. Splitting
// yields the text between commas, so ",," holds an empty element and a trailing comma adds none.
#pragma once

#include <string>

namespace SSH {

// True when one element of the list equals the name.
bool NameListContains(const std::string& list, const std::string& name);
// Appends each element of names that the list does not contain yet, in order.
void NameListAppend(std::string& list, const std::string& names);
// False for an empty list, an empty element, or an element not in supported.
bool NameListValidate(const std::string& list, const std::string& supported);
// The non-empty elements of first that second contains, in first's order, without duplicates.
std::string NameListIntersect(const std::string& first, const std::string& second);
// The first element of the client's list that the server's list contains; empty when none.
std::string ChooseAlgorithm(const std::string& clientList, const std::string& serverList);

} // namespace SSH
