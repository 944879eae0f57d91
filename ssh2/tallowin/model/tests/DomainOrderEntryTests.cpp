// The domain order: defaults, priority order and the domain clash test with their result codes.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/DomainOrderEntry.h"
#include "ssh2/tallowin/model/FoldedText.h"

using namespace modeltest;

namespace {

// Commits entries to a DomainOrderList and checks which are accepted, how they are ordered and how
// a refusal reaches the console. CommitEntry fills the element from CreateNew, commits it and
// hands back the result code, which the tests compare with InsertDone, InsertEqualKey or
// InsertClash. The last test pins the ASCII case folding of CompareFoldedAscii, apart from any
// list.
DWORD CommitEntry(DomainOrderList& list, DWORD priority, const char16_t* domain)
{
    DomainOrderEntry* entry = list.CreateNew();
    entry->m_priority = priority;
    entry->m_domain = domain;
    const DWORD result = list.CommitNew();
    list.DiscardNew();
    return result;
}

TEST(DomainOrderTest, ANewEntryHasPriority100AndNoDomainAndTheListStartsEmpty)
{
    DomainOrderList list;
    EXPECT_EQ(list.EntryCount(), 0u);
    const DomainOrderEntry* entry = list.CreateNew();
    EXPECT_EQ(entry->m_priority, 100u);
    EXPECT_TRUE(entry->m_domain.empty());
    ASSERT_EQ(list.CommitNew(), InsertDone);
    // One entry is committed by now, so a count of 0 shows that setting the defaults empties the
    // list.
    list.SetDefaults(true);
    EXPECT_EQ(list.EntryCount(), 0u);
}

TEST(DomainOrderTest, EntriesAreListedByUnsignedPriority)
{
    DomainOrderList list;
    // 0x80000000 would be negative as a signed number and sort first; it is expected last.
    const DWORD priorities[] = {100, 5, 0x80000000u, 20};
    const char16_t* domains[] = {u"A", u"B", u"C", u"D"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(CommitEntry(list, priorities[i], domains[i]), InsertDone);
    const DWORD expected[] = {5, 20, 100, 0x80000000u};
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(list.ElementAt(i)->m_priority, expected[i]);
}

struct OrderClashCase {
    DWORD priority;
    const char16_t* domain;
    DWORD result;  // committing it beside {100, "CORP"} and {50, ""}
};

// {100, "corp"} breaks both rules and reports the clash, so the domain is tested before the
// priority. An empty domain counts as a domain too and clashes with the one at 50.
const OrderClashCase ClashCases[] = {
    {100, u"OTHER", InsertEqualKey}, {7, u"corp", InsertClash},    {100, u"corp", InsertClash},
    {7, u"", InsertClash},           {7, u"CORP2", InsertDone},    {7, u"\u00c4", InsertDone},
};

TEST(DomainOrderTest, SamePriorityIsRefusedAsEqualAndSameDomainAsNonUnique)
{
    for (const OrderClashCase& c : ClashCases) {
        // A fresh list for each case keeps an accepted entry from influencing the next one.
        DomainOrderList list;
        ASSERT_EQ(CommitEntry(list, 100, u"CORP"), InsertDone);
        ASSERT_EQ(CommitEntry(list, 50, u""), InsertDone);
        EXPECT_EQ(CommitEntry(list, c.priority, c.domain), c.result) << c.priority << " " << ToUtf8(c.domain);
    }
}

TEST(DomainOrderTest, ConsoleCommitReportsTheRefusal)
{
    DomainOrderList list;
    Console console(list);
    ASSERT_EQ(console.Run(u"New.domain \"LAB\""), "");
    ASSERT_EQ(console.Run(u"NewCommit"), "");
    ASSERT_EQ(console.Run(u"New.domain \"lab\""), "");
    // Moves the second entry off the default priority 100, so that only the domain can cause the
    // refusal.
    ASSERT_EQ(console.Run(u"New.priority 7"), "");
    EXPECT_NE(console.Run(u"NewCommit").find("An unexpected error occured"), std::string::npos);
    EXPECT_EQ(list.EntryCount(), 1u);
}

TEST(FoldedTextTest, OnlyAsciiLettersFoldAndAPrefixSortsFirst)
{
    EXPECT_EQ(CompareFoldedAscii(u"ADMINS", u"admins"), 0);
    EXPECT_LT(CompareFoldedAscii(u"alpha", u"Beta"), 0);
    // Letters fold to lower case: '_' (0x5F) is below 'b' (0x62) but would be above 'B' (0x42).
    EXPECT_LT(CompareFoldedAscii(u"a_b", u"aB"), 0);
    EXPECT_LT(CompareFoldedAscii(u"_x", u"Zed"), 0);
    EXPECT_LT(CompareFoldedAscii(u"ab", u"abc"), 0);
    EXPECT_NE(CompareFoldedAscii(u"\u00c4", u"\u00e4"), 0);
    EXPECT_EQ(CompareFoldedAscii(u"", u""), 0);
}

} // namespace
