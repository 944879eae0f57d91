// The pages of the binding, proxy profile, listen rule, forwarding rule and share lists in the
// running editor, one row of the table per list: the column captions (one per plain member of the
// element, in member order; passwords and nested lists give none), the row of a sample entry, and
// what Load Defaults asks and leaves (lists with a default entry go back to it, the others empty).
// The lists of a group or an account are shown in the entry editor of their owner.
#include "ListWindowSession.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace listwindowtest;

namespace {

// The list and the window that shows its page.
struct Shown {
    RootWindow* window;
    SortedListEvaluatorBase* list;
};

// The main window's own list.
using ListOf = std::function<SortedListEvaluatorBase&(SettingsRoot&)>;

Shown InMainWindow(RootWindow& window, const ListOf& listOf)
{
    SortedListEvaluatorBase& list = listOf(Tree(window));
    ShowList(window, list);
    return {&window, &list};
}

// A list of the first entry of an access list: shown in that entry's editor.
template <class Owner>
Shown InEditorOfFirst(RootWindow& window, SortedListEvaluator<Owner>& owners,
                      SortedListEvaluatorBase& (*listOf)(Owner&))
{
    RootWindow& editor = EditFirstEntry(window, owners);
    SortedListEvaluatorBase& list = listOf(*owners.ElementAt(0));
    ShowList(editor, list);
    return {&editor, &list};
}

SortedListEvaluatorBase& ListenRulesOfGroup(Group& group) { return group.m_listenRules; }
SortedListEvaluatorBase& ListenRulesOfAccount(Account& account) { return account.m_listenRules; }
SortedListEvaluatorBase& GroupC2S(Group& group) { return group.m_srvSideFwding.m_c2s; }
SortedListEvaluatorBase& GroupS2C(Group& group) { return group.m_srvSideFwding.m_s2c; }
SortedListEvaluatorBase& AccountShares(Account& account) { return account.m_shares; }

const std::u16string kAccount = u"access.winAccounts.New.";

struct Case {
    const char* name;
    std::vector<std::u16string> sample;  // instructions that add the sample entry
    std::function<Shown(RootWindow&)> show;
    Row captions;
    int sampleRow;
    Row sampleTexts;
    const char* loadDefaultsTitle;
    DWORD entriesAfterLoadDefaults;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// An account "alice" whose pending entry gets the lines first (the id of an entry is not known
// beforehand: the list page took one for its columns).
std::vector<std::u16string> AccountAliceWith(std::vector<std::u16string> lines)
{
    lines.insert(lines.begin(), {u"access.winAccounts.New.winDomain \"CORP\"",
                                 u"access.winAccounts.New.winAccount \"alice\""});
    lines.push_back(u"access.winAccounts.NewCommit");
    return lines;
}

constexpr const char* kSetDefaultEntry = "Confirm Set Default Entry";
constexpr const char* kRemoveEntries = "Confirm Remove Entries";

const Case kCases[] = {
    {"bindings",
     {u"server.bindings.New.interface 10.0.0.1", u"server.bindings.New.port 2222", u"server.bindings.NewCommit"},
     [](RootWindow& w) { return InMainWindow(w, [](SettingsRoot& t) -> SortedListEvaluatorBase& { return t.m_server.m_bindings; }); },
     {"Listening interface", "Listening port"},
     1,
     {"10.0.0.1", "2222"},
     kSetDefaultEntry,
     1},
    {"proxy profiles",
     {u"proxyProfiles.New.profileName \"Office\"", u"proxyProfiles.New.proxyType SOCKS5",
      u"proxyProfiles.New.proxyHost \"proxy.example\"", u"proxyProfiles.New.proxyPort 1081",
      u"proxyProfiles.New.resolveLocally true", u"proxyProfiles.New.proxyUsername \"ann\"",
      u"proxyProfiles.New.proxyPassword.Set \"secret\"", u"proxyProfiles.NewCommit"},
     [](RootWindow& w) { return InMainWindow(w, [](SettingsRoot& t) -> SortedListEvaluatorBase& { return t.m_proxyProfiles; }); },
     {"Profile name", "Proxy type", "Proxy host", "Proxy port", "Resolve locally", "Proxy username"},
     1,
     {"Office", "SOCKS5", "proxy.example", "1081", "true", "ann"},
     kSetDefaultEntry,
     1},
    {"listen rules of a group",
     {u"access.winGroups.1.listenRules.New.ipRule.ip 10.1.0.0", u"access.winGroups.1.listenRules.New.ipRule.sigBits 16",
      u"access.winGroups.1.listenRules.New.portRangeRule.portFrom 8000",
      u"access.winGroups.1.listenRules.New.portRangeRule.portTo 8080", u"access.winGroups.1.listenRules.NewCommit"},
     [](RootWindow& w) { return InEditorOfFirst(w, Tree(w).m_access.m_winGroups, &ListenRulesOfGroup); },
     {"IP address", "Significant bits", "Port from", "Port to", "Allow listening"},
     0,  // the larger masked address sorts first
     {"10.1.0.0", "16", "8000", "8080", "true"},
     kSetDefaultEntry,
     1},
    {"listen rules of an account",
     AccountAliceWith({kAccount + u"listenRules.New.portRangeRule.portFrom 2200", kAccount + u"listenRules.NewCommit"}),
     [](RootWindow& w) { return InEditorOfFirst(w, Tree(w).m_access.m_winAccounts, &ListenRulesOfAccount); },
     {"IP address", "Significant bits", "Port from", "Port to", "Allow listening"},
     0,
     {"0.0.0.0", "0", "2200", "65535", "false"},
     kRemoveEntries,
     0},
    {"client-to-server rules",
     {u"access.winGroups.1.srvSideFwding.c2s.New.listenIntf 127.0.0.1",
      u"access.winGroups.1.srvSideFwding.c2s.New.listenPort 8022",
      u"access.winGroups.1.srvSideFwding.c2s.New.targetHost \"inner\"",
      u"access.winGroups.1.srvSideFwding.c2s.New.targetPort 22",
      u"access.winGroups.1.srvSideFwding.c2s.New.proxyProfile \"Default\"",
      u"access.winGroups.1.srvSideFwding.c2s.NewCommit"},
     [](RootWindow& w) { return InEditorOfFirst(w, Tree(w).m_access.m_winGroups, &GroupC2S); },
     {"Listening interface", "Listening port", "Target host", "Target port", "Proxy profile"},
     0,
     {"127.0.0.1", "8022", "inner", "22", "Default"},
     kRemoveEntries,
     0},
    {"server-to-client rules",
     {u"access.winGroups.1.srvSideFwding.s2c.New.listenPort 9022",
      u"access.winGroups.1.srvSideFwding.s2c.New.targetHost \"back\"",
      u"access.winGroups.1.srvSideFwding.s2c.New.targetPort 80", u"access.winGroups.1.srvSideFwding.s2c.NewCommit"},
     [](RootWindow& w) { return InEditorOfFirst(w, Tree(w).m_access.m_winGroups, &GroupS2C); },
     {"Listening interface", "Listening port", "Target host", "Target port"},
     0,
     {"0.0.0.0", "9022", "back", "80"},
     kRemoveEntries,
     0},
    {"shares of an account",
     AccountAliceWith(
            {kAccount + u"shares.New.localDrive \"H:\"", kAccount + u"shares.New.remoteDir \"\\\\\\\\srv\\\\home\"",
             kAccount + u"shares.New.specifyCredentials true", kAccount + u"shares.New.username \"ann\"",
             kAccount + u"shares.New.password.Set \"secret\"", kAccount + u"shares.NewCommit"}),
     [](RootWindow& w) { return InEditorOfFirst(w, Tree(w).m_access.m_winAccounts, &AccountShares); },
     {"Local drive", "Must use this drive", "Remote directory", "Specify credentials", "Username"},
     0,
     {"H:", "false", "\\\\srv\\home", "true", "ann"},
     kRemoveEntries,
     0},
};

class ListHeaderAndRow : public ::testing::TestWithParam<Case> {};

TEST_P(ListHeaderAndRow, CaptionsSampleRowAndLoadDefaults)
{
    const Case& c = GetParam();
    const editortest::Outcome outcome = WithListPages({[&](RootWindow& window) {
        for (const std::u16string& line : c.sample)
            ASSERT_EQ(RunLine(window, line), "") << std::string(line.begin(), line.end());
        const Shown shown = c.show(window);
        SortedListEvaluatorBase& list = *shown.list;
        ASSERT_TRUE(list.m_listView);
        EXPECT_EQ(HeaderTexts(list.m_listView), c.captions);
        ASSERT_LT(c.sampleRow, ListView_GetItemCount(list.m_listView));
        EXPECT_EQ(RowTexts(list.m_listView, c.sampleRow), c.sampleTexts);

        list.OnLoadDefaults(0);  // the box is answered with OK
        EXPECT_EQ(list.EntryCount(), c.entriesAfterLoadDefaults);
        if (list.EntryCount() == 1) {
            EXPECT_EQ(list.EntryIdAt(0), 1u);  // the default entry, numbered afresh
        }
        EXPECT_EQ(ListView_GetItemCount(list.m_listView), static_cast<int>(c.entriesAfterLoadDefaults));
        const std::string path(list.m_subtitle);
        EXPECT_EQ(Query(window, std::u16string(path.begin(), path.end()) + u".%"), "SetDefaults\r\n");
        if (shown.window != &window)
            Click(shown.window->m_cancelButton);
    }});
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].caption, c.loadDefaultsTitle);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListHeaderAndRow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
