/*
 * Implements membership, merging, validation, intersection and choice on comma-separated
 * name-lists. Each operation splits its lists anew and compares whole elements, so "aes" does not
 * match inside "aes128-cbc".
 */
#include "ssh2/sshlib/NameList.h"

#include <sstream>
#include <vector>

namespace SSH {

namespace {

// An empty list gives no elements, and "a,,b" gives "a", "" and "b".
std::vector<std::string> SplitNameList(const std::string& list)
{
    std::vector<std::string> names;
    std::istringstream stream(list);
    for (std::string name; std::getline(stream, name, ',');)
        names.push_back(name);
    return names;
}

} // namespace

bool NameListContains(const std::string& list, const std::string& name)
{
    for (const std::string& element : SplitNameList(list))
        if (element == name)
            return true;
    return false;
}

void NameListAppend(std::string& list, const std::string& names)
{
    // The list is searched again after each addition, so repeats within names are dropped too:
    // appending "a,b,a" to "b" gives "b,a".
    for (const std::string& name : SplitNameList(names)) {
        if (NameListContains(list, name))
            continue;
        if (!list.empty())
            list += ',';
        list += name;
    }
}

bool NameListValidate(const std::string& list, const std::string& supported)
{
    if (list.empty())
        return false;
    for (const std::string& name : SplitNameList(list))
        if (name.empty() || !NameListContains(supported, name))
            return false;
    return true;
}

std::string NameListIntersect(const std::string& first, const std::string& second)
{
    std::string result;
    if (first.empty() || second.empty())
        return result;
    for (const std::string& name : SplitNameList(first))
        if (!name.empty() && NameListContains(second, name))
            NameListAppend(result, name);
    return result;
}

// The client's order decides: client "a,b,c" with server "c,b" gives "b", although the server
// lists "c" first.
std::string ChooseAlgorithm(const std::string& clientList, const std::string& serverList)
{
    for (const std::string& name : SplitNameList(clientList))
        if (NameListContains(serverList, name))
            return name;
    return {};
}

} // namespace SSH
