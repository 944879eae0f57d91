// The listen rules of groups and accounts. A group's list makes its rules through the open
// listen-rule variant and holds one such rule by default (any interface, every port, listening
// allowed, connections accepted from anywhere); an account's list makes plain rules and is empty.
#pragma once

#include "ssh2/tallowin/model/ListenRule.h"
#include "ssh2/tallowin/model/RuleList.h"

// The help text of a group's "listenRules" member; an account's continues it.
inline constexpr char16_t ListenRulesHelp[] =
    u"For client-initiated server-2-client port forwarding, these settings control what interfaces and ports the "
    u"client can request listening on, as well as what origin addresses connections will be accepted from.";

class GroupListenRules : public RuleList<ListenRule> {
public:
    GroupListenRules();
    // The factory and the default entry as a new list, then the deep copy of other.
    GroupListenRules(const GroupListenRules& other);
    ~GroupListenRules() override;

    GroupListenRules& operator=(const GroupListenRules& other) = default;

private:
    void InstallRuleFactory();
};

class AccountListenRules : public RuleList<ListenRule> {
public:
    AccountListenRules() = default;
    AccountListenRules(const AccountListenRules& other);
    ~AccountListenRules() override;

    AccountListenRules& operator=(const AccountListenRules& other) = default;
};
