// The insert and reposition results of the settings lists for each element type: a clash is
// reported before a repeated id and a repeated id before an equal sort key, each type with its own
// order and clash test.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/AcceptRules.h"
#include "ssh2/tallowin/model/Account.h"
#include "ssh2/tallowin/model/BindingList.h"
#include "ssh2/tallowin/model/ConnectRules.h"
#include "ssh2/tallowin/model/DomainOrderEntry.h"
#include "ssh2/tallowin/model/Group.h"
#include "ssh2/tallowin/model/ProxyProfileList.h"
#include "ssh2/tallowin/model/ShareMapping.h"

#include <memory>

using namespace modeltest;

namespace {

// Offers pairs of elements to each settings list and checks the result code, then changes elements
// inside a list and checks how it repositions them. Offer works with ready-made entries from
// MakeEntry, which lets a test choose a repeated id, while CommitElement goes through the pending
// element of the list. Both paths meet the same tests on an element: clash first, then id where
// one is given, then sort key. Reposition reports the result together with the keys that are left,
// because a refused element is taken out of its list.
template <class List, class T>
typename List::Entry* MakeEntry(List& list, DWORD id, const T& element)
{
    // The entry is built around a clone, so the element passed in stays with the caller and can be
    // a temporary.
    return new typename List::Entry(id, list.CloneEntry(&element));
}

// A list holding existing with id 1 is offered added with addedId: InsertEntry's result.
template <class List, class T>
DWORD Offer(const T& existing, const T& added, DWORD addedId)
{
    List list;
    // A list may be built with default entries, as the listen rules of a group are; emptying it
    // makes the counts of 1 and 2 below hold for every type.
    list.DeleteAll();
    EXPECT_EQ(list.InsertEntry(MakeEntry(list, 1, existing)), InsertDone);
    // The list takes over the entry only when it reports InsertDone. Until then the unique_ptr
    // owns it and frees a refused entry; without the release after success the entry would have
    // two owners.
    std::unique_ptr<typename List::Entry> entry(MakeEntry(list, addedId, added));
    const DWORD result = list.InsertEntry(entry.get());
    if (result == InsertDone)
        entry.release();
    EXPECT_EQ(list.EntryCount(), result == InsertDone ? 2u : 1u);
    return result;
}

// Adds an element without choosing an id, for tests that are about order and clashes only.
template <class List, class T>
DWORD CommitElement(List& list, const T& element)
{
    *list.CreateNew() = element;
    const DWORD result = list.CommitNew();
    list.DiscardNew();
    return result;
}

Binding MakeBinding(DWORD address, DWORD port)
{
    Binding binding;
    binding.m_interface = address;
    binding.m_port = port;
    return binding;
}

Group RuleWinGroup(DWORD priority, BYTE type, const char16_t* name = u"")
{
    Group group;
    group.m_priority = priority;
    group.m_groupType = type;
    group.m_group = name;
    return group;
}

VirtGroup NamedVirtGroup(const char16_t* name)
{
    VirtGroup group;
    group.m_group = name;
    return group;
}

Account RuleWinAccount(const char16_t* domain, const char16_t* name)
{
    Account account;
    account.m_winDomain = domain;
    account.m_winAccount = name;
    return account;
}

VirtAccount NamedVirtAccount(const char16_t* name)
{
    VirtAccount account;
    account.m_virtAccount = name;
    return account;
}

DomainOrderEntry Domain(DWORD priority, const char16_t* domain)
{
    DomainOrderEntry entry;
    entry.m_priority = priority;
    entry.m_domain = domain;
    return entry;
}

ShareMapping RuleShare(const char16_t* drive, const char16_t* remoteDir)
{
    ShareMapping share;
    share.m_localDrive = drive;
    share.m_remoteDir = remoteDir;
    return share;
}

ProxyProfile Profile(const char* name)
{
    ProxyProfile profile;
    profile.m_profileName = DuDarString(name);
    return profile;
}

IpConnectRule ConnectRule(DWORD address, BYTE bits)
{
    IpConnectRule rule;
    rule.m_ipRule.m_ip = address;
    rule.m_ipRule.m_sigBits = bits;
    // Both ends of the port range are the same in every rule made here, so the masked address
    // alone decides whether two rules are equal.
    rule.m_portRangeRule.m_portFrom = rule.m_portRangeRule.m_portTo = 22;
    return rule;
}

IpAcceptRule AcceptRule(DWORD address, BYTE bits)
{
    IpAcceptRule rule;
    rule.m_ipRule.m_ip = address;
    rule.m_ipRule.m_sigBits = bits;
    return rule;
}

struct InsertCase {
    const char* what;
    // A plain function pointer hides the list and element types, so cases for different lists fit
    // in one table. Nothing is inserted until the test calls it.
    DWORD (*offer)();
    DWORD result;
};

const InsertCase InsertCases[] = {
    {"binding: any address clashes with one address on its port",
     [] { return Offer<BindingList>(MakeBinding(0, 22), MakeBinding(0xC0A80105, 22), 2); }, InsertClash},
    {"binding: a clash comes before a repeated id",
     [] { return Offer<BindingList>(MakeBinding(0x0A000001, 22), MakeBinding(0x0A000001, 22), 1); }, InsertClash},
    {"binding: a repeated id", [] { return Offer<BindingList>(MakeBinding(0x0A000001, 22), MakeBinding(0x0A000002, 22), 1); },
     InsertDuplicateId},
    {"binding: another address", [] { return Offer<BindingList>(MakeBinding(0x0A000001, 22), MakeBinding(0x0A000002, 22), 2); },
     InsertDone},
    {"Windows group: two everyone entries clash, also with a repeated id",
     [] { return Offer<WinGroupList>(RuleWinGroup(1, GroupEveryone), RuleWinGroup(2, GroupEveryone), 1); }, InsertClash},
    {"Windows group: the same priority",
     [] { return Offer<WinGroupList>(RuleWinGroup(5, GroupLocal, u"A"), RuleWinGroup(5, GroupLocal, u"B"), 2); }, InsertEqualKey},
    {"Windows group: a repeated id comes before the same priority",
     [] { return Offer<WinGroupList>(RuleWinGroup(5, GroupLocal, u"A"), RuleWinGroup(5, GroupLocal, u"B"), 1); },
     InsertDuplicateId},
    {"virtual group: the same name in other case is equal, never a clash",
     [] { return Offer<VirtGroupList>(NamedVirtGroup(u"Sales"), NamedVirtGroup(u"SALES"), 2); }, InsertEqualKey},
    {"Windows account: the same domain and name in other case",
     [] { return Offer<WinAccountList>(RuleWinAccount(u"Corp", u"Admin"), RuleWinAccount(u"CORP", u"admin"), 2); },
     InsertEqualKey},
    {"Windows account: the same name in another domain",
     [] { return Offer<WinAccountList>(RuleWinAccount(u"Corp", u"Admin"), RuleWinAccount(u"LAB", u"Admin"), 2); }, InsertDone},
    {"virtual account: the same name in other case",
     [] { return Offer<VirtAccountList>(NamedVirtAccount(u"joe"), NamedVirtAccount(u"JOE"), 2); }, InsertEqualKey},
    {"domain order: the same domain at another priority clashes",
     [] { return Offer<DomainOrderList>(Domain(7, u"corp"), Domain(5, u"CORP"), 2); }, InsertClash},
    {"domain order: another domain at the same priority",
     [] { return Offer<DomainOrderList>(Domain(100, u"CORP"), Domain(100, u"LAB"), 2); }, InsertEqualKey},
    {"domain order: a repeated id", [] { return Offer<DomainOrderList>(Domain(5, u"CORP"), Domain(7, u"LAB"), 1); },
     InsertDuplicateId},
    {"share: the same drive letter in other case and the same resource",
     [] { return Offer<ShareList>(RuleShare(u"X:", u"\\\\srv\\x"), RuleShare(u"x:", u"\\\\srv\\x"), 2); }, InsertEqualKey},
    {"proxy profile: the same name", [] { return Offer<ProxyProfileList>(Profile("Default"), Profile("Default"), 2); },
     InsertEqualKey},
    {"proxy profile: names differ in case", [] { return Offer<ProxyProfileList>(Profile("Default"), Profile("default"), 2); },
     InsertDone},
    {"IP connect rule: the same masked address and ports",
     [] { return Offer<RuleList<IpConnectRule>>(ConnectRule(0x0A000000, 8), ConnectRule(0x0A000000, 16), 2); },
     InsertEqualKey},
    {"IP accept rule: the same masked address",
     [] { return Offer<RuleList<IpAcceptRule>>(AcceptRule(0x0A000000, 8), AcceptRule(0x0A010000, 8), 2); },
     InsertEqualKey},
};

TEST(ListElementRules, InsertResultsPerElementType)
{
    for (const InsertCase& c : InsertCases)
        EXPECT_EQ(c.offer(), c.result) << c.what;
}

// The list after the element at index was changed: RepositionEntry's result and the entries' keys.
template <class List, class Key>
std::pair<LONG, std::string> Reposition(List& list, DWORD index, Key key)
{
    // Receives the entry that RepositionEntry took out of the list, which then belongs to the
    // caller. It starts as null so that the delete does nothing when no entry was removed.
    typename List::Entry* removed = nullptr;
    const LONG result = list.RepositionEntry(index, removed);
    delete removed;
    // Joins the keys in list order with single spaces, so one string such as "0 1 2" shows both
    // which elements are left and how they are sorted.
    std::string keys;
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        keys += (i ? " " : "") + key(*list.ElementAt(i));
    return {result, keys};
}

struct GroupChange {
    const char* what;
    DWORD priority;
    const char16_t* name;
    LONG result;
    const char* left;  // the priorities left in the list
};

TEST(ListElementRules, RepositioningAWindowsGroupTestsTheClashFirst)
{
    // Each change applies to "Admins", which starts at index 2 with priority 3. Priority 0 moves
    // it to the front, giving "0 1 2", while a refusal leaves "1 2". The last row repeats both the
    // name and the priority of "Users" and must report the clash.
    const GroupChange changes[] = {
        {"still between its neighbours", 3, u"Admins", RepositionInPlace, "1 2 3"},
        {"moved in front of the others", 0, u"Admins", RepositionMoved, "0 1 2"},
        {"the same priority as another", 2, u"Admins", RepositionEqualKey, "1 2"},
        {"names the other local group", 3, u"users", RepositionClash, "1 2"},
        {"clashes and has the same priority", 2, u"USERS", RepositionClash, "1 2"},
    };
    for (const GroupChange& c : changes) {
        WinGroupList list;
        list.DeleteAll();
        for (const Group& group : {RuleWinGroup(1, GroupEveryone), RuleWinGroup(2, GroupLocal, u"Users"),
                                   RuleWinGroup(3, GroupLocal, u"Admins")})
            ASSERT_EQ(CommitElement(list, group), InsertDone);
        // Writing through this reference bypasses the list, so its order and clash rules may be
        // broken until Reposition has run.
        Group& changed = *list.ElementAt(2);
        changed.m_priority = c.priority;
        changed.m_group = c.name;
        const auto [result, left] =
            Reposition(list, 2, [](const Group& group) { return std::to_string(group.m_priority); });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(ListElementRules, RepositioningADomainOrderEntryTestsTheDomainAndThePriority)
{
    // The list starts as CORP at 5 and LAB at 7, and the second entry is changed. "Corp" at 7
    // repeats the domain, 5 repeats the priority, and 1 puts LAB in front.
    for (const auto& [priority, domain, expected] :
         {std::tuple{DWORD{7}, u"Corp", RepositionClash}, std::tuple{DWORD{5}, u"LAB", RepositionEqualKey},
          std::tuple{DWORD{1}, u"LAB", RepositionMoved}}) {
        DomainOrderList list;
        ASSERT_EQ(CommitElement(list, Domain(5, u"CORP")), InsertDone);
        ASSERT_EQ(CommitElement(list, Domain(7, u"LAB")), InsertDone);
        list.ElementAt(1)->m_priority = priority;
        list.ElementAt(1)->m_domain = domain;
        const auto [result, left] =
            Reposition(list, 1, [](const DomainOrderEntry& entry) { return ToUtf8(entry.m_domain); });
        EXPECT_EQ(result, expected) << ToUtf8(domain);
        // A moved entry is listed before CORP; after either refusal CORP is alone.
        EXPECT_EQ(left, expected == RepositionMoved ? "LAB CORP" : "CORP") << ToUtf8(domain);
    }
}

} // namespace
