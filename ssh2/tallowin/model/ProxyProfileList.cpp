/*
 * Fills the list with default-named profiles and serves both lookup and deletion by name from one
 * linear search, which returns DuDarNotFound when nothing matches.
 */
#include "ssh2/tallowin/model/ProxyProfileList.h"

#include "ssh2/tallowin/model/RuleEntryVariants.h"

#include <cstring>

ProxyProfileList::ProxyProfileList()
{
    InstallEntryFactory();
}

ProxyProfileList::~ProxyProfileList() = default;

void ProxyProfileList::InstallEntryFactory()
{
    // Factory and flag go in before SetDefaults, which makes the default entry from them.
    m_entryFactory = &DefaultNamedProxyProfile::Create;
    m_hasDefaultEntry = true;
    SetDefaults(true);
}

DWORD ProxyProfileList::IndexOfName(const DuDarString& name) const
{
    for (DWORD i = 0; i < EntryCount(); ++i) {
        const DuDarString& candidate = ElementAt(i)->m_profileName;
        // Equal sizes are checked first, so memcmp stays inside both names.
        if (candidate.size() == name.size() && std::memcmp(candidate.c_str(), name.c_str(), name.size()) == 0)
            return i;
    }
    return DuDarNotFound;
}

ProxyProfile* ProxyProfileList::FindByName(const DuDarString& name) const
{
    const DWORD index = IndexOfName(name);
    return index != DuDarNotFound ? ElementAt(index) : nullptr;
}

void ProxyProfileList::EraseByName(const DuDarString& name)
{
    const DWORD index = IndexOfName(name);
    if (index != DuDarNotFound)
        EraseEntry(index);
}
