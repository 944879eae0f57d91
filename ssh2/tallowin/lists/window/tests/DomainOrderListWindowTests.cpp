// The page of the domain order: an entry clashes with another that names the same domain (A to Z
// folded) before priorities are compared, in the Add and in the Edit editor; an edited entry is
// never compared with itself.
#include "AccessListSteps.h"

#include <gtest/gtest.h>

namespace {

using namespace accesslisttest;
using namespace listwindowtest;

// The list holds 100 CORP and 200 LAB.
void FillCorpAndLab(RootWindow& window)
{
    RunOnList(window, u"domainOrder",
              {u"New.domain \"CORP\"", u"NewCommit", u"New.priority 200", u"New.domain \"LAB\"", u"NewCommit"});
}

TEST(DomainOrderList, AddRefusesAnEqualPriorityAndADomainTakenInOtherCase)
{
    WithListPages({[](RootWindow& window) {
        DomainOrderList& list = Tree(window).m_domainOrder;
        FillCorpAndLab(window);
        RootWindow& editor = OpenAddEditor(window, list);
        DomainOrderEntry& added = *list.PendingElement();
        EXPECT_EQ(ConfirmWith(editor, added, {}), kNewEqualInOrder);  // priority 100, no domain
        EXPECT_EQ(ConfirmWith(editor, added, {{u"domain", "corp"}, {u"priority", "300"}}), kNewNotUnique);
        EXPECT_EQ(ConfirmWith(editor, added, {{u"domain", "\xC3\x89" "cole"}}), "");
        ASSERT_FALSE(EditorOpen(list));
        EXPECT_EQ(RowTexts(list.m_listView, 2), (Texts{"300", "\xC3\x89" "cole"}));
        EXPECT_EQ(Query(window, u"domainOrder.Count"), "3");
    }});
}

TEST(DomainOrderList, EditTestsTheDomainBeforeThePriorityAndNeverAgainstItself)
{
    WithListPages({[](RootWindow& window) {
        DomainOrderList& list = Tree(window).m_domainOrder;
        FillCorpAndLab(window);
        ShowList(window, list);
        EditOnlyRow(list, 0);
        RootWindow& editor = EditorOf(list);
        DomainOrderEntry& corp = *list.ElementAt(0);
        // Its own domain in other case, its own priority.
        EXPECT_EQ(ConfirmWith(editor, corp, {{u"domain", "corp"}}), "");
        ASSERT_FALSE(EditorOpen(list));
        EXPECT_EQ(RowTexts(list.m_listView, 0), (Texts{"100", "corp"}));

        EditOnlyRow(list, 0);
        EXPECT_EQ(ConfirmWith(editor, corp, {{u"domain", "lab"}, {u"priority", "200"}}), kEditedNotUnique);
        EXPECT_EQ(ConfirmWith(editor, corp, {{u"domain", "DMZ"}}), kEditedEqualInOrder);
        // Beyond its neighbour: it moves behind LAB.
        EXPECT_EQ(ConfirmWith(editor, corp, {{u"priority", "4294967295"}}), "");
        ASSERT_FALSE(EditorOpen(list));
        EXPECT_EQ(Query(window, u"domainOrder.All.domain"), "\"LAB\"\r\n\"DMZ\"\r\n");
        EXPECT_EQ(ColumnValues(list.m_listView, 0), (Texts{"4294967295", "200"}));

        // Cancel after changing both members leaves the entry as it was.
        EditOnlyRow(list, 1);
        DomainOrderEntry& lab = *list.ElementAt(0);
        TypeMember(lab, u"domain", "X");
        TypeMember(lab, u"priority", "1");
        Click(editor.m_cancelButton);
        EXPECT_EQ(Query(window, u"domainOrder.All.priority"), "200\r\n4294967295\r\n");
        EXPECT_EQ(lab.m_domain, u"LAB");
        EXPECT_EQ(RowTexts(list.m_listView, 1), (Texts{"200", "LAB"}));
    }});
}

} // namespace
