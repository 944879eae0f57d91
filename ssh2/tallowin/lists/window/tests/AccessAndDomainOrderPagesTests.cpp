// The group, account and domain order list pages as tables: the columns each shows (captions and a
// sample entry's row) and what Load Defaults asks and leaves.
#include "AccessListSteps.h"

#include "ssh2/tallowin/pages/WindowErrors.h"

#include <message_box_responder.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace accesslisttest;
using namespace listwindowtest;

using ListOf = std::function<SortedListEvaluatorBase&(SettingsRoot&)>;

// Ties a command language path to the function that finds the same list in a window's tree.
// Entries are made and queried through the path, while the page's columns, rows and buttons are
// reached through the evaluator, so both members must name one list. A function is needed because
// the tree exists only once WithListPages has a window.
struct ListCase {
    const char16_t* path;
    ListOf list;
};

const ListCase kWinGroups{u"access.winGroups", [](SettingsRoot& t) -> SortedListEvaluatorBase& {
                              return t.m_access.m_winGroups;
                          }};
const ListCase kVirtGroups{u"access.virtGroups", [](SettingsRoot& t) -> SortedListEvaluatorBase& {
                               return t.m_access.m_virtGroups;
                           }};
const ListCase kWinAccounts{u"access.winAccounts", [](SettingsRoot& t) -> SortedListEvaluatorBase& {
                                return t.m_access.m_winAccounts;
                            }};
const ListCase kVirtAccounts{u"access.virtAccounts", [](SettingsRoot& t) -> SortedListEvaluatorBase& {
                                 return t.m_access.m_virtAccounts;
                             }};
const ListCase kDomainOrder{u"domainOrder", [](SettingsRoot& t) -> SortedListEvaluatorBase& {
                                return t.m_domainOrder;
                            }};

// The count is cut to the texts there are, so a page with too few columns fails the comparison
// instead of reading past the end: asked for 6 of 2 texts, it returns the 2.
Texts Leading(const Texts& texts, std::size_t count)
{
    return Texts(texts.begin(), texts.begin() + std::min(count, texts.size()));
}

// The columns are the element's members in member order (nested records add theirs; lists and the
// password none); the leading ones name the entry.
TEST(AccessAndDomainOrderPages, ColumnsAndASampleRow)
{
    struct Case {
        ListCase list;
        std::vector<std::u16string> sample;  // makes the list hold only the sample entry
        Texts captions;                      // the leading captions
        Texts row;                           // the sample's leading cells
        // All the columns of the page, also those after the captions listed above.
        std::size_t columns;
    };
    // The group lists start with Clear because a fresh tree already holds a default entry in them;
    // the account lists and the domain order start empty. 4294967295 is the largest DWORD and must
    // show unsigned. The literals around the accented letter are split because the c after it
    // would be read as another hex digit; the same letter is one UTF-16 unit in the command and
    // two UTF-8 bytes in the cell.
    const Case cases[] = {
        {kWinGroups,
         {u"Clear", u"New.priority 4294967295", u"New.groupType domain", u"New.winDomain \"CORP\"",
          u"New.group \"Staff\"", u"NewCommit"},
         {"Priority", "Group type", "Domain", "Group", "Login allowed", "Logon type"},
         {"4294967295", "domain", "CORP", "Staff", "true", "interactive"},
         34},
        {kVirtGroups,
         {u"Clear", u"New.group \"Sales\"", u"New.winDomain \"CORP\"", u"New.winAccount \"svc\"", u"NewCommit"},
         {"Group", "Windows account domain", "Windows account name", "Login allowed", "Logon type"},
         {"Sales", "CORP", "svc", "true", "network"},
         33},
        {kWinAccounts,
         {u"New.winDomain \"CORP\"", u"New.winAccount \"Admin\"", u"New.specifyGroup true", u"New.groupType local",
          u"New.group \"Users\"", u"NewCommit"},
         {"Windows account domain", "Windows account name", "Specify group", "Group type", "Group name",
          "Login allowed"},
         {"CORP", "Admin", "true", "local", "Users", "default"},
         41},
        {kVirtAccounts,
         {u"New.virtAccount \"Bob\"", u"New.group \"Sales\"", u"NewCommit"},
         {"Virtual account name", "Virtual group", "Use default Windows account", "Windows account domain",
          "Windows account name", "Login allowed"},
         {"Bob", "Sales", "true", "", "", "default"},
         41},
        {kDomainOrder,
         {u"New.priority 4294967295", u"New.domain \"\xC9" u"cole\"", u"NewCommit"},
         {"Priority", "Domain"},
         {"4294967295", "\xC3\x89" "cole"},
         2},
    };
    // One window serves all the cases. Each works on a list of its own, so no case sees another's
    // entries.
    WithListPages({[&](RootWindow& window) {
        for (const Case& c : cases) {
            SortedListEvaluatorBase& list = c.list.list(Tree(window));
            // The sample is committed before the page is shown, so the page has to pick up an
            // entry that was there first.
            RunOnList(window, c.list.path, c.sample);
            ShowList(window, list);
            const Texts captions = HeaderTexts(list.m_listView);
            EXPECT_EQ(Leading(captions, c.captions.size()), c.captions) << c.captions.front();
            // The comparison above stops at the listed captions; the total catches a column that
            // was added or lost further right.
            EXPECT_EQ(captions.size(), c.columns) << c.captions.front();
            // Row 0 is read next, so a wrong count must end the run here. ASSERT returns from the
            // lambda, which skips the remaining cases too.
            ASSERT_EQ(ListView_GetItemCount(list.m_listView), 1) << c.captions.front();
            EXPECT_EQ(Leading(RowTexts(list.m_listView, 0), c.row.size()), c.row) << c.captions.front();
        }
    }});
}

// Load Defaults asks, and on OK leaves the default entry (id 1) of a group list or empties the
// others; Cancel leaves the list as it was.
TEST(AccessAndDomainOrderPages, LoadDefaultsAsksAndResets)
{
    // One list with the question it should ask and the number of entries that remain after OK.
    struct Case {
        ListCase list;
        std::vector<std::u16string> extra;  // an entry beside the defaults
        const char* question;
        const char* title;
        int countAfterOk;
    };
    const char* kReplace = "Do you want to replace all current entries with a default entry?";
    const char* kRemove = "Do you want to remove all current entries?";
    // The extra entry makes each list differ from its defaults, so that a reset has something to
    // remove. The group lists go from 2 entries to 1, the others from 1 to 0.
    const Case cases[] = {
        {kWinGroups, {u"New.priority 7", u"New.groupType local", u"New.group \"Users\"", u"NewCommit"}, kReplace,
         "Confirm Set Default Entry", 1},
        {kVirtGroups, {u"New.group \"Sales\"", u"NewCommit"}, kReplace, "Confirm Set Default Entry", 1},
        {kWinAccounts, {u"New.winAccount \"Admin\"", u"NewCommit"}, kRemove, "Confirm Remove Entries", 0},
        {kVirtAccounts, {u"New.virtAccount \"Bob\"", u"NewCommit"}, kRemove, "Confirm Remove Entries", 0},
        {kDomainOrder, {u"New.domain \"CORP\"", u"NewCommit"}, kRemove, "Confirm Remove Entries", 0},
    };
    WithListPages({[&](RootWindow& window) {
        for (const Case& c : cases) {
            SortedListEvaluatorBase& list = c.list.list(Tree(window));
            RunOnList(window, c.list.path, c.extra);
            ShowList(window, list);
            const std::u16string path(c.list.path);
            const std::string name = WideAnsi(path);
            // Taken after the extra entry is committed, so the text includes it and a reset
            // despite Cancel would show as a difference.
            const std::string before = Query(window, path + u".%");
            std::vector<platform::MessageBoxRequest> asked;
            // The responder captures this variable by reference: changing it between the two calls
            // turns the answer from Cancel to OK without installing another responder.
            int answer = IDCANCEL;
            // The responder refers to locals of this pass of the loop, so the previous one has to
            // be put back before they go out of scope. Only EXPECT checks stand in between, as a
            // failing ASSERT would return with this one still installed.
            const platform::MessageBoxResponder previous =
                platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
                    asked.push_back(request);
                    return answer;
                });
            list.OnLoadDefaults(0);
            EXPECT_EQ(Query(window, path + u".%"), before) << name;
            answer = IDOK;
            list.OnLoadDefaults(0);
            platform::SetMessageBoxResponder(previous);

            // One question for each call, the cancelled one included. The size must hold before
            // asked[1], the question answered with OK, is read.
            ASSERT_EQ(asked.size(), 2u) << name;
            EXPECT_EQ(asked[1].text, c.question) << name;
            EXPECT_EQ(asked[1].caption, c.title) << name;
            EXPECT_EQ(asked[1].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION)) << name;
            EXPECT_EQ(list.EntryCount(), static_cast<DWORD>(c.countAfterOk)) << name;
            // The extra entry was committed beside the default one, so id 1 shows that the default
            // entry is what remains and not the extra one.
            if (c.countAfterOk == 1) {
                EXPECT_EQ(list.EntryIdAt(0), 1u) << name;
            }
            EXPECT_TRUE(list.IsDefault()) << name;
            // The page is still shown during the reset, so its rows must follow the list without
            // another ShowList.
            EXPECT_EQ(ListView_GetItemCount(list.m_listView), c.countAfterOk) << name;
            EXPECT_TRUE(window.IsModified()) << name;
        }
    }});
}

} // namespace
