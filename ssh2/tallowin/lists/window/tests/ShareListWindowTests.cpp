// The share lists in their pages: two mappings clash when their drive letters are the same in
// either case, whatever follows the letter, and their remote directories are identical; a remote
// directory that differs only in case does not clash.
#include "ListWindowSession.h"

#include <gtest/gtest.h>

using namespace listwindowtest;

namespace {

TEST(ShareListWindow, DriveLettersClashInEitherCase)
{
    WithListPages({[](RootWindow& window) {
        ASSERT_EQ(RunLine(window, u"access.winGroups.1.shares.New.localDrive \"C:\""), "");
        ASSERT_EQ(RunLine(window, u"access.winGroups.1.shares.New.remoteDir \"docs\""), "");
        ASSERT_EQ(RunLine(window, u"access.winGroups.1.shares.NewCommit"), "");
        RootWindow& groupEditor = EditFirstEntry(window, Tree(window).m_access.m_winGroups);
        ShareList& shares = Tree(window).m_access.m_winGroups.ElementAt(0)->m_shares;
        ShowList(groupEditor, shares);
        Click(shares.m_addButton);
        ASSERT_TRUE(EditorOpen(shares));
        RootWindow& shareEditor = EditorOf(shares);
        ShareMapping& share = *shares.PendingElement();
        TypeMember(share, u"remoteDir", "docs");
        for (const char* drive : {"c:", "C:x"}) {
            TypeMember(share, u"localDrive", drive);
            Click(shareEditor.m_okButton);
            EXPECT_EQ(BalloonText(shareEditor), kNewEqualInOrderBalloon) << drive;
            shareEditor.HideBalloonTip();
        }
        TypeMember(share, u"remoteDir", "Docs");
        Click(shareEditor.m_okButton);
        ASSERT_FALSE(EditorOpen(shares)) << BalloonText(shareEditor);
        EXPECT_EQ(ColumnValues(shares.m_listView, 2), (std::vector<std::string>{"docs", "Docs"}));
        EXPECT_EQ(ColumnValues(shares.m_listView, 0), (std::vector<std::string>{"C:", "C:x"}));
        Click(groupEditor.m_cancelButton);
    }});
}

} // namespace
