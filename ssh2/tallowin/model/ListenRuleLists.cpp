/*
 * Sets up the listen rule lists of groups and accounts; only a group's list gets a factory and a
 * default entry, also when it is copy-constructed.
 */
#include "ssh2/tallowin/model/ListenRuleLists.h"

#include "ssh2/tallowin/model/RuleEntryVariants.h"

GroupListenRules::GroupListenRules()
{
    InstallRuleFactory();
}

GroupListenRules::GroupListenRules(const GroupListenRules& other) : GroupListenRules()
{
    *this = other;
}

GroupListenRules::~GroupListenRules() = default;

void GroupListenRules::InstallRuleFactory()
{
    m_entryFactory = &OpenListenRule::Create;
    m_hasDefaultEntry = true;
    // Stays last, so that the factory and the flag are already set when the defaults are applied.
    SetDefaults(true);
}

AccountListenRules::AccountListenRules(const AccountListenRules& other) : RuleList<ListenRule>()
{
    *this = other;
}

AccountListenRules::~AccountListenRules() = default;
