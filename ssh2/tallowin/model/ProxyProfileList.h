// ProxyProfileList: the root's proxy profiles, ordered by name. Every profile it makes is the
// default-named variant, and its defaults are one profile "Default" (id 1). Stored with the
// rule-list framing; a profile named like an earlier one is dropped with a warning.
#pragma once

#include "ssh2/tallowin/model/ProxyProfile.h"
#include "ssh2/tallowin/model/RuleList.h"

class ProxyProfileList : public RuleList<ProxyProfile> {
public:
    ProxyProfileList();
    ~ProxyProfileList() override;

    ProxyProfileList& operator=(const ProxyProfileList& other) = default;

    // The first profile whose name has the same bytes as name (case matters), or null.
    ProxyProfile* FindByName(const DuDarString& name) const;
    // Deletes the first profile named name, if any; ids and the pending entry stay.
    void EraseByName(const DuDarString& name);

private:
    void InstallEntryFactory();
    DWORD IndexOfName(const DuDarString& name) const;
};
