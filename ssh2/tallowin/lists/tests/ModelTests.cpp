#include "ssh2/tallowin/lists/tests/TestElement.h"

using namespace liststest;

namespace {

TEST_F(ListFixture, SummaryCountsCommittedEntriesOnly)
{
    EXPECT_EQ(U8(m_list.Summary()), "0 entries");
    m_list.CreateNew();
    EXPECT_EQ(U8(m_list.Summary()), "0 entries");
    Add(1);
    EXPECT_EQ(U8(m_list.Summary()), "1 entry");
    Add(2);
    EXPECT_EQ(U8(m_list.Summary()), "2 entries");
    EXPECT_EQ(U8(m_list.TypeName()), "sorted list");
}

} // namespace
