// The body the five accept, connect and listen rules share: the stored form is the parts in member
// order, a copy stops at the first part that fails, and only the parts before the instructions order.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/DnsNameAcceptRule.h"
#include "ssh2/tallowin/model/DnsNameConnectRule.h"
#include "ssh2/tallowin/model/IpAcceptRule.h"
#include "ssh2/tallowin/model/IpConnectRule.h"
#include "ssh2/tallowin/model/ListenRule.h"

#include <string>
#include <tuple>
#include <vector>

using namespace ruletest;

namespace {

// Per rule type: its parts in member order, a rule whose every part differs from a new rule's, and
// a change of its instructions alone.
template <class Rule>
struct MatchRuleCase;

// Like the other fill helpers, picks values that differ from a new part's. The copy tests tell a
// copied part from an untouched one by this difference.
void FillIp(IpRule& part)
{
    part.m_ip = Ip(10, 0, 0, 0);
    part.m_sigBits = 8;
}

void FillPorts(PortRangeRule& part)
{
    part.m_portFrom = 1000;
    part.m_portTo = 2000;
}

void FillConnect(ConnectInstructions& part)
{
    part.m_allowConnect = true;
    part.m_targetHost = DuDarString("target.lan");
    part.m_targetPort = 22;
}

template <>
struct MatchRuleCase<IpAcceptRule> {
    // The tie holds references, so a change made through it reaches the rule itself;
    // SetPartFailure depends on that. The order must be the member order, since the stored form is
    // compared with it.
    static auto Parts(IpAcceptRule& rule) { return std::tie(rule.m_ipRule, rule.m_instr); }
    static void Fill(IpAcceptRule& rule)
    {
        FillIp(rule.m_ipRule);
        rule.m_instr.m_allowConnect = true;
    }
    // Flipping the flag changes the stored form whatever its value was, and leaves the address
    // alone.
    static void ChangeInstructions(IpAcceptRule& rule) { rule.m_instr.m_allowConnect = !rule.m_instr.m_allowConnect; }
};

template <>
struct MatchRuleCase<DnsNameAcceptRule> {
    static auto Parts(DnsNameAcceptRule& rule) { return std::tie(rule.m_dnsNameRule, rule.m_instr); }
    static void Fill(DnsNameAcceptRule& rule)
    {
        rule.m_dnsNameRule.m_dnsName = DuDarString("*.lan");
        rule.m_instr.m_allowConnect = true;
    }
    static void ChangeInstructions(DnsNameAcceptRule& rule)
    {
        rule.m_instr.m_allowConnect = !rule.m_instr.m_allowConnect;
    }
};

template <>
struct MatchRuleCase<IpConnectRule> {
    static auto Parts(IpConnectRule& rule) { return std::tie(rule.m_ipRule, rule.m_portRangeRule, rule.m_instr); }
    static void Fill(IpConnectRule& rule)
    {
        FillIp(rule.m_ipRule);
        FillPorts(rule.m_portRangeRule);
        FillConnect(rule.m_instr);
    }
    // Turns the filled target port 22 into 23. This is the port in the instructions, not the
    // matched range, which takes part in the ordering.
    static void ChangeInstructions(IpConnectRule& rule) { rule.m_instr.m_targetPort += 1; }
};

template <>
struct MatchRuleCase<DnsNameConnectRule> {
    static auto Parts(DnsNameConnectRule& rule)
    {
        return std::tie(rule.m_dnsNameRule, rule.m_portRangeRule, rule.m_instr);
    }
    static void Fill(DnsNameConnectRule& rule)
    {
        rule.m_dnsNameRule.m_dnsName = DuDarString("*.lan");
        FillPorts(rule.m_portRangeRule);
        FillConnect(rule.m_instr);
    }
    static void ChangeInstructions(DnsNameConnectRule& rule) { rule.m_instr.m_targetPort += 1; }
};

template <>
struct MatchRuleCase<ListenRule> {
    static auto Parts(ListenRule& rule) { return std::tie(rule.m_ipRule, rule.m_portRangeRule, rule.m_instr); }
    static void Fill(ListenRule& rule)
    {
        FillIp(rule.m_ipRule);
        FillPorts(rule.m_portRangeRule);
        // The nested accept lists stay as a new rule has them; the flag is enough to make this
        // part differ.
        rule.m_instr.m_allowListen = true;
    }
    static void ChangeInstructions(ListenRule& rule) { rule.m_instr.m_allowListen = !rule.m_instr.m_allowListen; }
};

template <class Rule>
Rule FilledRule()
{
    Rule rule;
    MatchRuleCase<Rule>::Fill(rule);
    return rule;
}

// The stored form of each part, in member order.
template <class Rule>
std::vector<std::string> PartForms(Rule& rule)
{
    std::vector<std::string> forms;
    // A fold over the comma operator runs from left to right, so the forms come out in the order
    // of the tie.
    std::apply([&forms](auto&... part) { (forms.push_back(Encoded(part)), ...); }, MatchRuleCase<Rule>::Parts(rule));
    return forms;
}

// Puts a failure word on one part, counted from 0 in member order, and leaves the rule's own word
// untouched. An index past the last part changes nothing.
template <class Rule>
void SetPartFailure(Rule& rule, size_t index, DWORD word)
{
    size_t position = 0;
    // The counter moves on for every part, matching or not. Both branches are void so that the
    // conditional has a single type.
    std::apply([&](auto&... part) { ((position++ == index ? void(part.m_allocFailure = word) : void()), ...); },
               MatchRuleCase<Rule>::Parts(rule));
}

template <class Rule>
class MatchRuleBody : public ::testing::Test {};

using MatchRuleTypes = ::testing::Types<IpAcceptRule, DnsNameAcceptRule, IpConnectRule, DnsNameConnectRule, ListenRule>;
// Runs every test of this suite once for each of the five rule types.
TYPED_TEST_SUITE(MatchRuleBody, MatchRuleTypes);

TYPED_TEST(MatchRuleBody, TheStoredFormIsThePartsInMemberOrder)
{
    TypeParam rule = FilledRule<TypeParam>();
    std::string parts;
    for (const std::string& form : PartForms(rule))
        parts += form;
    // Plain concatenation: the rule adds no header, length or separator of its own around its
    // parts.
    EXPECT_EQ(Encoded(rule), parts);
}

// The parts before the failed one are the source's, those after it keep the target's values, and
// the rule takes the part's failure word; a copy made by the copy constructor is the same.
TYPED_TEST(MatchRuleBody, AFailedPartStopsTheCopyThere)
{
    TypeParam source = FilledRule<TypeParam>();
    const std::vector<std::string> sourceForms = PartForms(source);
    TypeParam fresh;
    // What an untouched target part looks like, for the parts that come after the failure.
    const std::vector<std::string> freshForms = PartForms(fresh);
    for (size_t failed = 0; failed < sourceForms.size(); ++failed) {
        SCOPED_TRACE(failed);
        // Each position gets its own word, 50, 51 and so on, so the target's word tells which
        // part's failure it took.
        const DWORD word = 50 + static_cast<DWORD>(failed);
        TypeParam failing = source;
        // Set after the copy from the intact source, so that all the parts are already filled when
        // the failure is added.
        SetPartFailure(failing, failed, word);
        TypeParam target;
        target = failing;
        EXPECT_EQ(target.m_allocFailure, word);
        const std::vector<std::string> copied = PartForms(target);
        for (size_t i = 0; i < failed; ++i)
            EXPECT_EQ(copied[i], sourceForms[i]) << i;
        // With the middle of three parts failing, part 0 is the source's and part 2 is still a new
        // rule's. The failed part itself is left out of both loops.
        for (size_t i = failed + 1; i < copied.size(); ++i)
            EXPECT_EQ(copied[i], freshForms[i]) << i;
        TypeParam constructed(failing);
        EXPECT_EQ(constructed.m_allocFailure, word);
        // This comparison includes the failed part, so construction and assignment must agree
        // there too.
        EXPECT_EQ(PartForms(constructed), copied);
    }
}

TYPED_TEST(MatchRuleBody, ASourceWithAFailureCopiesNothing)
{
    TypeParam source = FilledRule<TypeParam>();
    // Here the word is on the rule and not on a part, which stops the copy before the first part.
    // The target takes over the word and nothing else.
    source.m_allocFailure = 9;
    TypeParam target;
    target = source;
    EXPECT_EQ(target.m_allocFailure, 9u);
    TypeParam fresh;
    EXPECT_EQ(PartForms(target), PartForms(fresh));
}

TYPED_TEST(MatchRuleBody, TheInstructionsDoNotOrder)
{
    TypeParam rule = FilledRule<TypeParam>();
    TypeParam other = FilledRule<TypeParam>();
    MatchRuleCase<TypeParam>::ChangeInstructions(other);
    // Confirms that the change shows in the stored form, so the equal comparison below is not
    // between identical rules.
    ASSERT_NE(Encoded(rule), Encoded(other));
    EXPECT_EQ(TypeParam::CompareSortOrder(rule, other), 0);
    // The counterpart: a new rule differs in the parts before the instructions, and there the
    // comparison must notice.
    EXPECT_NE(TypeParam::CompareSortOrder(rule, TypeParam()), 0);
}

} // namespace
