// SettingsRoot: the root record of the settings tree. It owns the six sections by value; copies
// between trees go section by section and change only settings data, so every section object
// keeps its identity and its evaluator state.
#pragma once

#include "ssh2/tallowin/model/AccessSection.h"
#include "ssh2/tallowin/model/AlgsSection.h"
#include "ssh2/tallowin/model/DomainOrderEntry.h"
#include "ssh2/tallowin/model/ProxyProfileList.h"
#include "ssh2/tallowin/model/ServerSection.h"
#include "ssh2/tallowin/model/SessionSection.h"

class SettingsRoot : public MemberMapEvaluator {
public:
    // Every section at its defaults.
    SettingsRoot();
    ~SettingsRoot() override;
    SettingsRoot(const SettingsRoot&) = delete;
    SettingsRoot& operator=(const SettingsRoot&) = delete;

    // Copies the other tree's settings data into this one, section by section. False when a list
    // could not be copied whole (its failure stays in the list's af_); the sections copied before
    // and after it hold the other tree's data.
    bool Assign(const SettingsRoot& other);

    void DescribeMembers(MemberMap& map) override;

    // The server, algorithms and session sections one after the other, as the settings file
    // holds them.
    DWORD EncodeSections(EncodeContext& context) const;
    DWORD DecodeSections(DecodeContext& context);

    ServerSection m_server;
    AlgsSection m_algs;
    SessionSection m_session;
    DomainOrderList m_domainOrder;
    ProxyProfileList m_proxyProfiles;
    AccessSection m_access;

private:
    template <class Coder, class Self>
    static DWORD CodeSections(Coder&& coder, Self& self);
};
