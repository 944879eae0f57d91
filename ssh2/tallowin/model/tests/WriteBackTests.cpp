// The whole tree written back: a tree with entries in every kind of list, nested lists included,
// answers "*" and "%" with instructions that, typed into a fresh tree, make an equal tree.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/SettingsRoot.h"

#include <memory>

using namespace modeltest;

namespace {

// One or more entries in each list instance of the tree, with ids that are not consecutive.
constexpr const char16_t* kEntries[] = {
    u"proxyProfiles.New.profileName \"Office\"",
    u"proxyProfiles.New.proxyType SOCKS5",
    u"proxyProfiles.NewCommit",
    u"server.bindings.New.port 2222",
    u"server.bindings.NewCommit",
    u"domainOrder.New.domain \"CORP\"",
    u"domainOrder.NewCommit",
    u"domainOrder.New.domain \"LAB\"",
    u"domainOrder.New.priority 7",
    u"domainOrder.NewCommit",
    u"domainOrder.Erase 1",
    u"access.winGroups.1.shares.New.localDrive \"H:\"",
    u"access.winGroups.1.shares.New.remoteDir \"\\\\\\\\srv\\\\home\"",
    u"access.winGroups.1.shares.NewCommit",
    u"access.winGroups.1.listenRules.New.portRangeRule.portFrom 8000",
    u"access.winGroups.1.listenRules.New.portRangeRule.portTo 8080",
    u"access.winGroups.1.listenRules.NewCommit",
    u"access.winGroups.1.connectRules.ipRules.New.ipRule.ip 10.1.0.0",
    u"access.winGroups.1.connectRules.ipRules.New.ipRule.sigBits 16",
    u"access.winGroups.1.connectRules.ipRules.NewCommit",
    u"access.winGroups.1.srvSideFwding.c2s.New.listenPort 8022",
    u"access.winGroups.1.srvSideFwding.c2s.New.targetHost \"inner\"",
    u"access.winGroups.1.srvSideFwding.c2s.New.proxyProfile \"Office\"",
    u"access.winGroups.1.srvSideFwding.c2s.NewCommit",
    u"access.winGroups.1.srvSideFwding.s2c.New.listenPort 9022",
    u"access.winGroups.1.srvSideFwding.s2c.New.acceptRules.ipRules.New.ipRule.ip 192.168.0.0",
    u"access.winGroups.1.srvSideFwding.s2c.New.acceptRules.ipRules.New.ipRule.sigBits 16",
    u"access.winGroups.1.srvSideFwding.s2c.New.acceptRules.ipRules.NewCommit",
    u"access.winGroups.1.srvSideFwding.s2c.NewCommit",
    u"access.winAccounts.New.winDomain \"CORP\"",
    u"access.winAccounts.New.winAccount \"alice\"",
    u"access.winAccounts.New.listenRules.New.portRangeRule.portFrom 2200",
    u"access.winAccounts.New.listenRules.NewCommit",
    u"access.winAccounts.NewCommit",
    u"access.virtGroups.New.group \"staff\"",
    u"access.virtGroups.NewCommit",
    u"access.virtAccounts.New.virtAccount \"bob\"",
    u"access.virtAccounts.New.group \"staff\"",
    u"access.virtAccounts.New.shares.New.localDrive \"S:\"",
    u"access.virtAccounts.New.shares.NewCommit",
    u"access.virtAccounts.NewCommit",
};

class WriteBack : public ::testing::TestWithParam<const char16_t*> {};

// Trees are compared through their answers: the first tree's "*" answer is the reference, the
// answer under test is typed into a new tree, and that tree must then answer both queries as the
// first one does.
TEST_P(WriteBack, TypedIntoAFreshTreeGivesAnEqualTree)
{
    // Trees are large: on the heap.
    const auto tree = std::make_unique<SettingsRoot>();
    Console console(*tree);
    // The order of the lines matters: New lines fill a pending entry until NewCommit adds it, and
    // a nested accept rule is committed before the forwarding rule that holds it. An empty result
    // from Run() means that the line was accepted.
    for (const char16_t* line : kEntries)
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
    const std::string full = console.Query(u"*");
    // Entries missing from both answers would compare as equal, so some are looked for by text
    // first: an accept rule nested in a forwarding rule, a listen rule of an access.winAccounts
    // entry, a share of an access.virtAccounts entry, and an entry that has to be recreated under
    // its own id 2.
    for (const char* nested : {"ip 192.168.0.0", "portFrom 2200", "localDrive \"S:\"", "CreateNewWithId 2"})
        ASSERT_NE(full.find(nested), std::string::npos) << nested;

    const auto fresh = std::make_unique<SettingsRoot>();
    Console freshConsole(*fresh);
    TypeBack(freshConsole, console.Query(GetParam()));
    // The reference is the "*" answer even when "%" was typed, so a "%" answer that left out a
    // value shown by "*" would fail here.
    EXPECT_EQ(freshConsole.Query(u"*"), full);
    EXPECT_EQ(freshConsole.Query(u"%"), console.Query(u"%"));
}

// Each kind of answer gets its own run, with two new trees.
INSTANTIATE_TEST_SUITE_P(Answers, WriteBack, ::testing::Values(u"*", u"%"));

} // namespace
